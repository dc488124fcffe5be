#pragma once

#include <juce_events/juce_events.h>

namespace streaming
{

// A fetched streamed track on its way to a deck: type 11 asks the deck side
// to load the file at `filePath` into deck `playerNumber` (starting it with
// playFlag). The song info is the request's track record, held for as long
// as the message lives.
class StreamingInfoMessage : public juce::Message
{
public:
    static constexpr int kLoadFetchedFile = 11;

    int type = kLoadFetchedFile;
    juce::String filePath;
    int playerNumber = 0;
    juce::var songInfo;
    bool playFlag = false;
};

} // namespace streaming
