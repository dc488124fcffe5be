#pragma once

#include "StreamingMessage.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"

#include <memory>

namespace streaming
{

// A streamed track on its way to a deck: code 11 asks the deck side to load
// `songInfo` (whose file path is the location) into deck `playerNumber`,
// starting it when `playFlag` is set. The record is held as long as the
// message lives.
class StreamingInfoMessage : public StreamingMessage
{
public:
    static constexpr int kLoadFetchedFile = 11;

    StreamingInfoMessage (int code, const juce::String& location, int player,
                          std::shared_ptr<const db::BrowseSongInfo> song, bool play)
        : StreamingMessage (code, location), playerNumber (player), songInfo (std::move (song)), playFlag (play)
    {
    }

    int playerNumber;
    std::shared_ptr<const db::BrowseSongInfo> songInfo;
    bool playFlag;
};

} // namespace streaming
