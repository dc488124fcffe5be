#pragma once

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"

#include <memory>

namespace streaming
{

// What the deck screen hears from the streaming facade about the tracks it
// has the facade fetch: when a deck can load its track, and the start,
// progress and end of the fetch. The player number is whatever the deck
// screen passed when it asked.
//
// Threads: called on the main (message) thread only.
class YvqStreamingDelegate
{
public:
    virtual ~YvqStreamingDelegate() = default;

    // The fetch has come far enough: load `song` on the deck now (and play
    // it when `playFlag` is set).
    virtual void loadStreamingFile (unsigned playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song,
                                    bool playFlag) = 0;
    virtual void willStartDownloadWithPlayerNumber (unsigned playerNumber) = 0;
    virtual void didEndDonwloadWithPlayerNumber (unsigned playerNumber) = 0;
    virtual void progressWithPlayerNumber (unsigned playerNumber, double progress) = 0;
};

} // namespace streaming
