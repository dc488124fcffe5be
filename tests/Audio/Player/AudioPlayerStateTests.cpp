/*
 * Checks AudioPlayerState by itself, without a core or audio thread. Installing a source is the
 * central step: it consumes the reserved position, stops playback and swaps the held reference,
 * and unloading also drops the beat grid. The last test covers when a playing state counts as
 * giving output at either end of the source.
 */
#include "Audio/AudioSource/paging/MemoryAudioSource.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerState.h"

#include <gtest/gtest.h>

using namespace vqxfrm;
using pagingtest::MemoryAudioSource;

TEST (AudioPlayerState, FreshStateIsSilentAndEmpty)
{
    AudioPlayerState state;
    EXPECT_FALSE (state.playing.load());
    EXPECT_EQ (state.playingPos.load(), 0);
    EXPECT_EQ (state.source.get(), nullptr);
    EXPECT_FALSE (state.isOutputingAudio());
    EXPECT_EQ (state.getTotalLengthInSample(), 0);
}

// The reserved position is used once and goes back to 0. A reference count of 2 is the test's
// holder plus the state; it is still 2 after installing the same source again, so the replaced
// reference was released.
TEST (AudioPlayerState, NewSourceStartsAtTheReservedPosition)
{
    AudioPlayerState state;
    StereoAudioSourcePtr<MemoryAudioSource> source (new MemoryAudioSource (44100));
    state.reservedPos = 5000;
    state.setAudioSource (source.get());
    EXPECT_EQ (state.playingPos.load(), 5000);
    EXPECT_EQ (state.reservedPos.load(), 0);
    EXPECT_FALSE (state.playing.load());
    EXPECT_EQ (source->getReferenceCount(), 2);
    EXPECT_EQ (state.getTotalLengthInSample(), 44100);

    state.playing = true;
    state.reservedPos = 70;
    state.setAudioSource (source.get());
    EXPECT_FALSE (state.playing.load());
    EXPECT_EQ (state.playingPos.load(), 70);
    EXPECT_EQ (source->getReferenceCount(), 2);
}

TEST (AudioPlayerState, UnloadingDropsTheGrid)
{
    AudioPlayerState state;
    StereoAudioSourcePtr<MemoryAudioSource> source (new MemoryAudioSource (44100));
    state.setAudioSource (source.get());
    state.beatGridHolder = BeatGridHolderPtr (new FormattedBeatGrid (128.0));
    ASSERT_NE (state.getFormattedBeatGrid().get(), nullptr);

    state.setAudioSource (nullptr);
    EXPECT_EQ (state.source.get(), nullptr);
    EXPECT_EQ (state.getFormattedBeatGrid().get(), nullptr);
    EXPECT_EQ (source->getReferenceCount(), 1);
}

TEST (AudioPlayerState, OutputAtTheEdgesDependsOnTheWarpPoint)
{
    struct Case
    {
        bool reverse;
        int position;
        bool setWarp;
        bool reverseEnabled;
        bool expected;
    };
    // With 1000 frames, forward play has nothing left at 999 and reverse play nothing at 0, unless
    // a warp point can carry it on. In reverse the warp point must also be enabled for that
    // direction.
    const Case cases[] = {
        { false, 500, false, true, true },   { false, 999, false, true, false }, { false, 999, true, true, true },
        { true, 0, true, false, false },     { true, 0, true, true, true },      { true, 1, false, true, true },
    };
    for (const auto& c : cases)
    {
        AudioPlayerState state;
        StereoAudioSourcePtr<MemoryAudioSource> source (new MemoryAudioSource (1000));
        state.setAudioSource (source.get());
        if (c.setWarp)
            source->setWarpPoint (900, 100, 0, c.reverseEnabled, false, nullptr);
        // These are set after the source, since installing one clears playing and moves the
        // position.
        state.playing = true;
        state.reverse = c.reverse;
        state.playingPos = c.position;
        EXPECT_EQ (state.isOutputingAudio(), c.expected) << c.reverse << " " << c.position << " " << c.setWarp;
    }
}
