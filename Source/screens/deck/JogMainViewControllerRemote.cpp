// The deck screen's side of the media remote control and the usage counters:
// which deck's track is published as the now-playing information (on a
// load, on every state poll, when the crossfader opens a playing deck fully,
// when the application leaves the foreground), and the usage events the
// screen counts.

#include "JogMainViewController.h"

#include "DeckStateFormat.h"

namespace deck
{

namespace
{
constexpr std::uint32_t kPlaying = 0x110, kSlipBit = 0x10000;
}

void JogMainViewController::remoteControllerAddSongInfo (int deckNumber)
{
    if (shellHooks.remoteControllerAddSongInfo)
        shellHooks.remoteControllerAddSongInfo (deckNumber);
}

bool JogMainViewController::isRemotePlayControllerDeck1() const
{
    return shellHooks.isRemotePlayControllerDeck1 ? shellHooks.isRemotePlayControllerDeck1() : true;
}

bool JogMainViewController::remoteDeckPlays (int deckIndex) const
{
    return deckState (deckIndex) != nullptr && (playMode (deckIndex) & ~kSlipBit) == kPlaying;
}

void JogMainViewController::nowPlayingFollowsRemoteDeck()
{
    const int selected = isRemotePlayControllerDeck1() ? 1 : 2;
    if (DeckStateFormat::isLoaded (playMode (selected - 1)))
        remoteControllerAddSongInfo (selected);
}

void JogMainViewController::nowPlayingFollowsCrossFader (float value)
{
    if (value == -1.0f && remoteDeckPlays (0))
        remoteControllerAddSongInfo (1);
    else if (value == 1.0f && remoteDeckPlays (1))
        remoteControllerAddSongInfo (2);
}

void JogMainViewController::nowPlayingHandOver()
{
    // Playing here includes the back-cue state while it plays.
    const auto plays = [this] (int deckIndex) {
        const auto mode = playMode (deckIndex);
        return DeckStateFormat::isPlaying (mode) || mode == 4368;
    };
    const int selected = isRemotePlayControllerDeck1() ? 1 : 2, other = 3 - selected;
    if (plays (selected - 1))
        return;
    if (plays (other - 1))
        remoteControllerAddSongInfo (other);
}

bool JogMainViewController::saveUsageEvent (const juce::String& category, const juce::String& action,
                                            const juce::String& label, std::int64_t value)
{
    return shellHooks.saveUsageEvent ? shellHooks.saveUsageEvent (category, action, label, value) : false;
}

} // namespace deck
