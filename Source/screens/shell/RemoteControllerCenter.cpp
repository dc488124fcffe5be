/*
 * Turns remote play and pause commands into play/pause events on the deck chosen by
 * isRemotePlayControllerDeck1_, and publishes a deck's track to the now-playing centre. Publishing
 * is also what chooses the deck, so later commands follow the deck last published. Both directions
 * read the play mode through deckPlays, and both reach the decks through the shared deck screen,
 * which numbers them from 0 while this class counts from 1.
 */
#include "RemoteControllerCenter.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Services/NowPlayingInfoCenter.h"
#include "Source/screens/deck/JogMainViewController.h"

namespace shell
{

namespace
{
using Command = platform::RemoteCommandCenter::Command;
constexpr std::uint32_t kPlaying = 0x110, kSlipBit = 0x10000;
}

// The handlers capture this, and this is also the key they are registered under, so the destructor
// can remove them all before the object they point to is gone.
RemoteControllerCenter::RemoteControllerCenter() : jmvc (deck::JogMainViewController::sharedInstance())
{
    auto& centre = platform::RemoteCommandCenter::shared();
    centre.addTarget (Command::play, this, [this] { return playCommand(); });
    centre.addTarget (Command::pause, this, [this] { return pauseCommand(); });
    centre.addTarget (Command::nextTrack, this, [this] { return nextTrackCommand(); });
    centre.addTarget (Command::previousTrack, this, [this] { return previousTrackCommand(); });
    centre.setEnabled (Command::play, true);
    centre.setEnabled (Command::pause, true);
    centre.setEnabled (Command::nextTrack, false);
    centre.setEnabled (Command::previousTrack, false);
}

RemoteControllerCenter::~RemoteControllerCenter()
{
    platform::RemoteCommandCenter::shared().removeTargets (this);
}

// The slip bit is masked out before comparing, so 0x110 and 0x10110 both count as playing. A deck
// without a state counts as not playing.
bool RemoteControllerCenter::deckPlays (int deckNumber) const
{
    auto* state = jmvc->deckState (deckNumber - 1);
    return state != nullptr && (state->getPlayMode() & ~kSlipBit) == kPlaying;
}

RemoteControllerCenter::Status RemoteControllerCenter::playCommand()
{
    const int selected = isRemotePlayControllerDeck1_ ? 1 : 2;
    // The event sent below toggles between play and pause, so sending it to a deck that already
    // plays would stop it.
    if (deckPlays (selected))
        return Status::success;
    platform::NotificationCenter::defaultCenter().post ("RequestStartAudioSession");
    if (auto* player = jmvc->player (selected - 1))
        player->eventPlay();
    return Status::success;
}

RemoteControllerCenter::Status RemoteControllerCenter::pauseCommand()
{
    // 3 - selected gives the other deck: 2 for 1, and 1 for 2.
    const int selected = isRemotePlayControllerDeck1_ ? 1 : 2, other = 3 - selected;
    if (! deckPlays (selected))
        return Status::success;
    if (auto* player = jmvc->player (selected - 1))
        player->eventPlay();
    // The other deck is checked on its own because the toggle would start it if it were stopped.
    if (deckPlays (other))
        if (auto* player = jmvc->player (other - 1))
            player->eventPlay();
    return Status::success;
}

void RemoteControllerCenter::remoteControllerAddSongInfo (int deckNumber)
{
    const auto& kept = deckNumber == 1 ? jmvc->SongInfo1_ : jmvc->SongInfo2_;
    // Works on a copy, so that clearing the artwork further down leaves the deck screen's own
    // record as it was.
    auto song = kept != nullptr ? *kept : db::BrowseSongInfo();
    isRemotePlayControllerDeck1_ = deckNumber == 1;
    const int rate = (deckNumber == 1 || deckNumber == 2) && deckPlays (deckNumber) ? 1 : 0;
    // The state poll publishes many times a second: an artwork already
    // published is given again as it is, not encoded and decoded anew.
    const auto artwork = song.artworkImage;
    const bool publishedBefore = artwork.isValid() && artwork == artworkSource;
    // Without an image in the record there is nothing for createPlayingInfoWithSongInfo to encode;
    // the artwork object kept from before is put into the info instead.
    if (publishedBefore)
        song.artworkImage = {};
    const auto playing = db::BrowseSongInfo::createPlayingInfoWithSongInfo (song);

    using Info = platform::NowPlayingInfoCenter;
    juce::NamedValueSet info;
    info.set (Info::title, playing[db::BrowseSongInfo::kPlayingInfoTitle]);
    info.set (Info::artist, playing[db::BrowseSongInfo::kPlayingInfoArtist]);
    info.set (Info::playbackDuration, playing[db::BrowseSongInfo::kPlayingInfoDuration]);
    info.set (Info::playbackRate, rate);
    auto* state = jmvc->deckState (deckNumber - 1);
    info.set (Info::elapsedPlaybackTime, state != nullptr ? state->getElapsedTimeMs (false) / 1000 : 0);
    if (publishedBefore)
        info.set (Info::artwork, artworkPublished);
    else if (const auto* png = playing.getVarPointer (db::BrowseSongInfo::kPlayingInfoArtwork))
        if (const auto* block = png->getBinaryData())
        {
            const auto image = juce::ImageFileFormat::loadFrom (block->getData(), block->getSize());
            // The lambda holds its own reference to the decoded image, so the pixels outlive this
            // call, and it returns that image whatever size is asked for.
            artworkPublished = new platform::MediaItemArtwork (image.getBounds(), [image] (juce::Rectangle<int>) { return image; });
            // Remembered only once an artwork object has been made; a record whose artwork gave no
            // data is tried again on the next call.
            artworkSource = artwork;
            info.set (Info::artwork, artworkPublished);
        }
    Info::defaultCenter().setNowPlayingInfo (info);
}

} // namespace shell
