/*
 * Keeps what one player is playing: source, beat grid, play position, and the playing and reverse
 * flags. setAudioSource stops playback and sets the start position; the queries work out from
 * these values whether there is audio to render. Queries that look into the source or grid first
 * take their own hold on it. Flags and positions are separate relaxed atomics, so one query may
 * combine values from different moments.
 */
#include "AudioPlayerState.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

AudioPlayerState::AudioPlayerState()
{
    setAudioSource (nullptr);
}

AudioPlayerState::~AudioPlayerState()
{
    beatGridHolder.reset();
    source.reset();
}

bool AudioPlayerState::needsRendering()
{
    return isOutputingAudio();
}

bool AudioPlayerState::isOutputingAudio()
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (source);
    if (held.get() == nullptr || ! playing.load (std::memory_order_relaxed))
        return false;

    const int position = playingPos.load (std::memory_order_relaxed);
    const bool backwards = reverse.load (std::memory_order_relaxed);
    // With a length of 100, forward play passes for positions 0 to 98, and reverse play from 1
    // upwards with no check against the length.
    if (position >= 0 && (backwards ? position >= 1 : position < held->getLength() - 1))
        return true;

    // Outside that range a complete warp pair still counts as output; in reverse it must also be
    // reverse-enabled.
    const auto* warp = held->getWarpPoint();
    if (warp == nullptr || ! warp->hasEntrance() || ! warp->hasExit())
        return false;
    return backwards ? warp->reverseEnabled : true;
}

bool AudioPlayerState::isPlayingNormaly()
{
    if (! playing.load (std::memory_order_relaxed))
        return false;
    const int position = playingPos.load (std::memory_order_relaxed);
    // Unlike isOutputingAudio, warps are ignored; without a source the length is 0, so forward
    // play at position 0 gives false.
    return reverse.load (std::memory_order_relaxed) ? position >= 1 : position < getTotalLengthInSample() - 1;
}

bool AudioPlayerState::isReverse()
{
    return reverse.load (std::memory_order_relaxed);
}

void AudioPlayerState::setAudioSource (IStereoAudioSource* newSource)
{
    if (newSource != nullptr)
    {
        // A source that fails confirmation leaves the whole state as it was, including playback.
        if (! ExistenceConfirmable::confirm (newSource))
        {
            VQX_CHECK_FAILED ("setAudioSource");
            return;
        }

        playing.store (false, std::memory_order_relaxed);
        // The reserved position is used once: reserve 500 and this source starts there, the next
        // at 0. Unloading with null does not consume it.
        playingPos.store (reservedPos.load (std::memory_order_relaxed), std::memory_order_relaxed);
        reservedPos.store (0, std::memory_order_relaxed);
        if (source.get() != newSource)
            source = newSource; // the previous source goes to deleteAsync
        return;
    }

    playing.store (false, std::memory_order_relaxed);
    playingPos.store (0, std::memory_order_relaxed);
    source.reset();

    // No source, no grid. A holder that still holds one is dropped (its
    // release defers the destruction off the audio thread); building an
    // empty holder here would allocate on the audio thread.
    if (beatGridHolder.get() != nullptr && beatGridHolder->getBeatGrid().get() != nullptr)
        beatGridHolder.reset();
}

int AudioPlayerState::getTotalLengthInSample()
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (source);
    if (held.get() == nullptr)
    {
        if (source.get() != nullptr)
            VQX_CHECK_FAILED ("getTotalLengthInSample");
        return 0;
    }
    return held->getLength();
}

FormattedBeatGridPtr AudioPlayerState::getFormattedBeatGrid() const
{
    BeatGridHolderPtr held;
    held.takeFrom (beatGridHolder);
    if (held.get() == nullptr)
        return {};
    return held->getBeatGrid();
}

} // namespace vqxfrm
