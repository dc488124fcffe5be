#pragma once

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Services/RemoteCommandCenter.h"

#include <functional>
#include <memory>

namespace deck
{
class JogMainViewController;
}

namespace shell
{

// Connects the media remote commands to one deck of the deck screen and
// publishes that deck's track as the now-playing information. Play starts
// the selected deck (unless it plays); pause stops it and, when the other
// deck plays too, that one as well; next and previous track do nothing.
// Commands go to the decks through their UI players' play/pause event, as
// the deck screen's play buttons do.
//
// Threads: the main thread only.
class RemoteControllerCenter
{
public:
    using Status = platform::RemoteCommandCenter::Status;

    // Registers the commands (play and pause enabled, next and previous
    // disabled) on the shared command centre; the destructor removes them.
    RemoteControllerCenter();
    ~RemoteControllerCenter();

    // Selects deck 1 or 2 and publishes its track: the record the deck
    // screen keeps for it (a cleared record when it has none).
    void remoteControllerAddSongInfo (int deckNumber);

    Status playCommand();
    Status pauseCommand();
    Status nextTrackCommand() { return Status::success; }
    Status previousTrackCommand() { return Status::success; }

    // The deck the commands act on: true deck 1, false deck 2.
    bool isRemotePlayControllerDeck1_ = true;

    // Whether deck 1 or 2 plays (its published play mode, the slip bit
    // aside, is 0x110).
    bool deckPlays (int deckNumber) const;

private:
    std::shared_ptr<deck::JogMainViewController> jmvc;
    // The record's artwork last published and what was published for it
    // (kept, so the same image is never taken for another).
    juce::Image artworkSource;
    juce::var artworkPublished;
};

} // namespace shell
