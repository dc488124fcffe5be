/*
 * Enters a track in the play history once it has played for a set time without interruption. A new
 * track clears the `registered` flag and stops the countdown; play-state and scan changes start or
 * stop it, and the timer makes the entry. Once `registered` is set, further changes are ignored
 * until the next track.
 */
#include "PlayHistoryRegisterer.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
constexpr const char* kHistoryPath = "Source/DJ/DjPlayer/Others/PlayHistoryRegisterer";
} // namespace

PlayHistoryRegisterer::PlayHistoryRegisterer (std::int32_t deckNumber, std::int32_t delaySeconds)
    : deck (deckNumber), intervalMs (intervalMsFor (delaySeconds))
{
}

PlayHistoryRegisterer::~PlayHistoryRegisterer()
{
    stopTimer();
}

std::int32_t PlayHistoryRegisterer::intervalMsFor (std::int32_t delaySeconds) noexcept
{
    // Zero or less gives one minute, and longer delays are capped at ten: 30 becomes 30000 ms, 900
    // becomes 600000.
    return delaySeconds <= 0 ? 60000 : std::min (delaySeconds, 600) * 1000;
}

void PlayHistoryRegisterer::onAudioSourceChanged (IControlClient*, IDjPlayerState* state)
{
    stopTimer();
    registered = false;
    track = {};
    if (ExistenceConfirmable::confirm (state))
        if (auto info = state->refAudioSourceInfo(); ExistenceConfirmable::confirm (info.get()))
            track = { info->sourceKind, info->libraryKey };
}

void PlayHistoryRegisterer::onPlayStateChanged (IControlClient*, IDjPlayerState* state)
{
    checkPlayState (state);
}

void PlayHistoryRegisterer::onScanModeChanged (IControlClient*, IDjPlayerState* state)
{
    checkPlayState (state);
}

void PlayHistoryRegisterer::checkPlayState (IDjPlayerState* state)
{
    if (registered)
        return;
    const auto mode = ExistenceConfirmable::confirm (state) ? state->getPlayMode() : 0u;
    const auto playing = IDjPlayerState::kTrackLoaded | IDjPlayerState::kPlaying;
    // Both bits must be set; a deck with only one of them stops the countdown.
    if ((mode & playing) == playing)
        startTimer (intervalMs); // a running countdown starts over
    else
        stopTimer();
}

void PlayHistoryRegisterer::timerCallback()
{
    stopTimer();
    if (registered || track.sourceKind == 0)
    {
        CheckMessage::report (kHistoryPath, "timerCallback");
        return;
    }
    if (target == nullptr)
    {
        // With no target the track still counts as done, so no further countdown starts for it.
        registered = true;
        return;
    }
    if (! ExistenceConfirmable::confirm (target))
    {
        CheckMessage::report (kHistoryPath, "timerCallback");
        return;
    }
    target->registerPlayedTrack (track, deck);
    registered = true;
}

} // namespace vqxfrm
