#pragma once

#include <juce_core/juce_core.h>

namespace deck
{

class JogMainViewController;

// The recorder's reports on the deck screen's header: while a recording
// runs the record button shows its selected image and the recording time
// stands in the logo's place; the time reads "mm:ss", minutes unbounded.
// The record button reads the label's visibility to choose between start
// and stop.
//
// Threads: the main thread only (the screen forwards the engine's reports).
class DeckDJSystemNotifyRec
{
public:
    static void changeRecordingState (JogMainViewController& screen, bool recording, const juce::String& filePath, int result);
    static void updateRecordingTime (JogMainViewController& screen, int seconds);
};

} // namespace deck
