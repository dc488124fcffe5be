#pragma once

#include "JogMainViewController.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace deck
{

// The recorder's reports on the deck screen's header: while a recording
// runs the record button shows its selected image and the recording time
// stands in the logo's place; the time reads "mm:ss", minutes unbounded.
// The record button reads the label's visibility to choose between start
// and stop.
//
// A recording that the recorder keeps (result 8 finished, 9 stopped for
// free space) leaves its cue sheet beside it: the recording's name with
// ".cue", listing the tracks of the on-air list with the recording time at
// which each went on air ("hh:mm:ss", not the frames form of the CUE
// standard: the upload reads it back as hours, minutes and seconds).
//
// Threads: the main thread only (the screen forwards the engine's reports).
class DeckDJSystemNotifyRec
{
public:
    static void changeRecordingState (JogMainViewController& screen, bool recording, const juce::String& filePath, int result);
    static void updateRecordingTime (JogMainViewController& screen, int seconds);

    // Stops the on-air timer and, for result 8 or 9 and a list that is not
    // empty, replaces the sheet beside `filePath` in one step (an old sheet
    // stays whole when the new one cannot be written). The flag is unused.
    static void createCueSheet (JogMainViewController& screen, bool recording, const juce::String& filePath, int result);

    // The sheet's text: `date` on the REM DATE line, then the recording's
    // header and one TRACK entry per on-air entry, each line ended by a line
    // feed. Titles and performers are written with a double quote as ' and
    // a line break as a space, so each stays one quoted line.
    static juce::String cueSheetText (const juce::File& recording,
                                      const std::vector<JogMainViewController::OnAirEntry>& onAir,
                                      const juce::String& date);
    // A value made safe for a quoted line of the sheet.
    static juce::String cueSheetValue (const juce::String& text);

    // The recorder's results after which the recording is registered in the
    // library (finished; stopped for free space).
    static constexpr int kResultFinished = 8;
    static constexpr int kResultStorageShortage = 9;
};

} // namespace deck
