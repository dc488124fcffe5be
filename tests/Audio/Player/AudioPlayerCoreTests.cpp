/*
 * Drives AudioPlayerCore block by block against an in-memory source and checks the frames, the
 * play head and the events that come out. The tests queue req-commands or call do-operations
 * inside a simulated audio callback, then render to see the effect. The source's left lane carries
 * the frame number, so dividing an output frame by its expected source frame gives the envelope
 * gain, and one check covers both position and fade. Output is prefilled with 7, which tells
 * frames left alone from frames written as silence. Expected positions assume 256-frame blocks and
 * a 44-level fade.
 */
#include "Audio/AudioSource/paging/MemoryAudioSource.h"
#include "EnvelopeGains.h"

#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerCore.h"

#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace vqxfrm;
using pagingtest::MemoryAudioSource;

namespace
{
constexpr int kBlock = 256;
using playertest::kFade;

float gainAt (int level)
{
    return playertest::envelopeGain (level);
}

// Counts events; used as a synchronous listener, so it runs on the audio
// thread and must not allocate.
struct EventCounter : public IAudioPlayerCoreListener
{
    void onAudioSourceChanged (IControlClient*, bool) override { ++sourceChanged; }
    void onPlayStateChanged (IControlClient*) override { ++playStateChanged; }
    void onPlayPositionJumped (IControlClient*) override { ++jumped; }
    void onPlayPositionEdgeReached (IControlClient*) override { ++edgeReached; }

    std::atomic<int> sourceChanged { 0 }, playStateChanged { 0 }, jumped { 0 }, edgeReached { 0 };
};

struct CoreFixture
{
    // Ten seconds at 44,100 Hz by default. The holder is built from the raw pointer, which works
    // only because source is declared before holder. The events counter is told synchronously,
    // while posted is told through the message thread and needs messages pumped before it is read.
    explicit CoreFixture (int length = 441000) : source (new MemoryAudioSource (length)), holder (source)
    {
        core.setOutputSampleRateAndBlockSize (44100, kBlock);
        core.addSyncStatListener (&events);
        core.addStatListener (&posted);
    }

    // The position is reserved before the source is requested, because a new source starts at
    // whatever is reserved when it is installed. The next render then begins at exactly that
    // source frame.
    void installAndPlay (int position = 1000)
    {
        core.reservePlayingPos (position);
        core.reqSetAudioSource (nullptr, source);
        core.reqPlay (nullptr);
    }

    // Returns a reference to the one shared buffer, so a second call overwrites what an earlier
    // result refers to. The refill stays outside the simulated callback, so an allocation there
    // does not happen on the audio thread.
    const std::vector<Float2>& render (int count = kBlock)
    {
        out.assign (static_cast<size_t> (count), Float2 (7.0f));
        audio.renderBlock ([&] (int) { core.render (nullptr, out.data(), count); });
        return out;
    }

    int position() { return core.getState().playingPos.load(); }

    // The listeners outlive the core, which delivers queued notifications
    // when it goes.
    EventCounter events;
    EventCounter posted;
    AudioPlayerCore core { nullptr, 1024, 80 };
    MemoryAudioSource* source;
    StereoAudioSourcePtr<MemoryAudioSource> holder;
    testkit::SimulatedAudioThread audio;
    std::vector<Float2> out;
};

// Left lane of a MemoryAudioSource frame after the envelope, divided back.
float gainOf (const Float2& frame, int sourceFrame)
{
    // Source frame 0 cannot be measured this way, as the division would be by zero; the tests that
    // read gains start well past it.
    return frame.left / static_cast<float> (sourceFrame);
}
} // namespace

TEST (AudioPlayerCore, PlayWithoutASourceDoesNothing)
{
    CoreFixture f;
    f.core.reqPlay (nullptr);
    f.render();
    EXPECT_FALSE (f.core.getState().playing.load());
    EXPECT_EQ (f.events.playStateChanged.load(), 0);
}

// A loaded but stopped player writes nothing, not even zeros, so whatever the caller had in the
// buffer survives.
TEST (AudioPlayerCore, PausedPlayerLeavesTheOutputUntouched)
{
    CoreFixture f;
    f.core.reqSetAudioSource (nullptr, f.source);
    const auto& out = f.render();
    for (const auto& frame : out)
        ASSERT_EQ (frame, Float2 (7.0f));
}

TEST (AudioPlayerCore, PlayFadesInOverFortyFourSamples)
{
    CoreFixture f;
    f.installAndPlay (1000);
    const auto& out = f.render();
    // Frame i of the fade sits at level i: source frame 1000 is at level 0 and frame 1043 at level
    // 43, the steady level for the rest of the block.
    for (int i = 0; i < kFade; ++i)
        EXPECT_FLOAT_EQ (gainOf (out[size_t (i)], 1000 + i), gainAt (i)) << "frame " << i;
    for (int i = kFade; i < kBlock; ++i)
        EXPECT_FLOAT_EQ (gainOf (out[size_t (i)], 1000 + i), gainAt (kFade - 1)) << "frame " << i;
    EXPECT_EQ (f.position(), 1000 + kBlock);
    EXPECT_EQ (f.events.playStateChanged.load(), 1);
}

TEST (AudioPlayerCore, SourceNotReadyGivesSilenceAndAsksForThePlayHead)
{
    CoreFixture f;
    f.installAndPlay (5000);
    f.source->ready = false;
    const auto& out = f.render();
    // Missing data is written as zeros, not left at 7, and the play head waits at 5000 instead of
    // skipping on. The block after recovery therefore fades in from there, with source frame 5001
    // at level 1.
    for (const auto& frame : out)
        ASSERT_EQ (frame, Float2());
    EXPECT_EQ (f.position(), 5000);
    EXPECT_EQ (f.source->lastPrepared, 5000);

    f.source->ready = true;
    const auto& later = f.render();
    EXPECT_FLOAT_EQ (gainOf (later[1], 5001), gainAt (1));
}

TEST (AudioPlayerCore, WaitAMomentDelaysTheAudioWithinTheBlock)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render();
    const int before = f.position();
    // The wait is set in one callback and spent in the next render: 100 frames stay at 7 and only
    // 256 - 100 = 156 source frames are consumed.
    f.audio.renderBlock ([&] (int) { f.core.waitAMoment (100); });
    const auto& out = f.render();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (out[size_t (i)], Float2 (7.0f)) << i;
    EXPECT_NE (out[100], Float2 (7.0f));
    EXPECT_EQ (f.position(), before + 156);

    testkit::CheckLog log;
    // A wait as long as the whole block is refused and logged, so the next block plays in full and
    // the head moves by 256, not by 0.
    f.audio.renderBlock ([&] (int) { f.core.waitAMoment (kBlock); });
    f.render();
    EXPECT_TRUE (log.contains ("AudioPlayerCore - waitAMoment"));
    EXPECT_EQ (f.position(), before + 156 + kBlock);
}

TEST (AudioPlayerCore, LoopJumpIsFadedOutAndInAroundTheWarp)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render(); // now at full level, position 1256
    // The entrance lies at offset 100 of the coming block. The fade-out has to end there, so
    // offset 57 is still at level 43, offset 99 is at level 1, and offset 100, which already reads
    // frame 500, is silent. The fade-in climbs from that shared zero: offset 101 is frame 501 at
    // level 1.
    f.source->setWarpPoint (1356, 500, 0, true, false, nullptr);

    const auto& out = f.render();
    for (int i = 0; i < 57; ++i)
        ASSERT_FLOAT_EQ (gainOf (out[size_t (i)], 1256 + i), gainAt (kFade - 1)) << i;
    for (int i = 57; i < 100; ++i)
        ASSERT_FLOAT_EQ (gainOf (out[size_t (i)], 1256 + i), gainAt (kFade - 1 - (i - 57))) << i;
    EXPECT_EQ (out[100], Float2());
    for (int i = 101; i < 100 + kFade; ++i)
        ASSERT_FLOAT_EQ (gainOf (out[size_t (i)], 500 + i - 100), gainAt (i - 100)) << i;
    EXPECT_EQ (f.position(), 500 + 156);
    EXPECT_EQ (f.events.jumped.load(), 1);
}

TEST (AudioPlayerCore, EndOfTheSourceFadesToSilenceAndIsReportedOnce)
{
    CoreFixture f (10000);
    // Playback starts at 9488, so the first block ends with frame 9743 and the second covers 9744
    // to 9999.
    f.installAndPlay (10000 - 2 * kBlock);
    f.render();
    f.render(); // the second block holds the last frame at offset 255
    const auto& out = f.render();
    (void) out;
    // The head rests on the last valid index, not on the length, and further blocks spent there
    // must not repeat the event.
    EXPECT_EQ (f.position(), 9999);
    EXPECT_EQ (f.events.edgeReached.load(), 1);
    f.render();
    f.render();
    EXPECT_EQ (f.events.edgeReached.load(), 1);
}

TEST (AudioPlayerCore, EndFadeReachesSilenceAtTheLastFrame)
{
    CoreFixture f (10000);
    f.installAndPlay (10000 - 200 - kBlock);
    f.render(); // full level; the last frame falls at offset 199 of the next block
    const auto& out = f.render();
    const int e = 199;
    // The level is steady through offset 154 and silent from offset 198, one frame before the
    // last. The ramp between them is not checked here.
    for (int i = 0; i <= e - 45; ++i)
        ASSERT_FLOAT_EQ (gainOf (out[size_t (i)], 10000 - 200 + i), gainAt (kFade - 1)) << i;
    for (int i = e - 1; i < kBlock; ++i)
        ASSERT_EQ (out[size_t (i)], Float2()) << i;
}

TEST (AudioPlayerCore, ReversePlayReachingTheStartIsReported)
{
    CoreFixture f;
    f.installAndPlay (300);
    // Do-operations belong on the audio thread, hence the wrapping callback. Going down from 300,
    // the first block ends at 44; the second runs out of frames and stops at 0 instead of going
    // negative.
    f.audio.renderBlock ([&] (int) { f.core.doSetPlayDirection (nullptr, false); });
    f.render();
    f.render();
    EXPECT_EQ (f.position(), 0);
    EXPECT_EQ (f.events.edgeReached.load(), 1);
}

TEST (AudioPlayerCore, PauseFadesOutThenStopsAndReportsOnce)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render();
    f.core.reqPause (nullptr);
    const auto& out = f.render();
    // The first frame after the request is still at the steady level, and level 0 is reached at
    // offset 43. The play state count of 2 is one for the start and one for this stop.
    EXPECT_FLOAT_EQ (gainOf (out[0], 1256), gainAt (kFade - 1));
    for (int i = kFade - 1; i < kBlock; ++i)
        ASSERT_EQ (out[size_t (i)], Float2()) << i;
    EXPECT_FALSE (f.core.getState().playing.load());
    EXPECT_EQ (f.events.playStateChanged.load(), 2);
}

TEST (AudioPlayerCore, MoveWhilePlayingJumpsAFadeLengthLaterWithoutPausing)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render();
    f.core.reqMovePlayingPos (nullptr, 200000, true);
    f.render();
    // The jump left 1256 + 43 for 200000 + 43.
    EXPECT_TRUE (f.core.getState().playing.load());
    // The fade-out uses 43 frames and the landing point is moved on by the same 43, so the head
    // ends at 200043 + 213 = 200256, as if it had stood at 200000 when the block began.
    EXPECT_EQ (f.position(), 200000 + kFade - 1 + (kBlock - (kFade - 1)));
    EXPECT_EQ (f.events.jumped.load(), 1);
    // A warp point left behind by the move could make playback jump again on a later pass.
    EXPECT_EQ (f.source->getWarpPoint(), nullptr);
}

TEST (AudioPlayerCore, MoveWhilePlayingInReverseLandsBeforeTheTarget)
{
    CoreFixture f;
    f.installAndPlay (100000);
    f.audio.renderBlock ([&] (int) { f.core.doSetPlayDirection (nullptr, false); });
    f.render();
    // The 43 fade-out frames move the landing point down to 49957. One frame for the cursor and
    // the 213 left in the block bring the head to 49743.
    f.core.reqMovePlayingPos (nullptr, 50000, true);
    f.render();
    // Reading backwards from cursor c produces frame c - 1 first, so the
    // jump to the landing point leaves the cursor one frame below it.
    EXPECT_EQ (f.position(), 50000 - (kFade - 1) - 1 - (kBlock - (kFade - 1)));
    EXPECT_EQ (f.events.jumped.load(), 1);
}

TEST (AudioPlayerCore, MoveBeyondTheSourceFadesOutFirst)
{
    CoreFixture f (100000);
    f.installAndPlay (1000);
    f.render();
    // The target lies past the 100000-frame source. The position is kept as asked, not clamped,
    // and the output is silent by offset 44.
    f.core.reqMovePlayingPos (nullptr, 500000, true);
    const auto& out = f.render();
    EXPECT_EQ (out[kFade], Float2());
    EXPECT_EQ (f.position(), 500000);
}

TEST (AudioPlayerCore, SourceChangeWhileAudibleWaitsForTheFadeOut)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render();
    auto* next = new MemoryAudioSource (441000);
    next->offset = 1.0e6f;
    StereoAudioSourcePtr<MemoryAudioSource> nextHolder (next);

    // The first track's own notification arrives first, however slow the
    // message thread.
    testkit::pumpMessagesUntil ([&] { return f.posted.sourceChanged.load() >= 1; }, 2000);
    // Extra pumping lets late notifications land before the baseline is taken; one still queued
    // would otherwise be counted as part of the change and break the exact count below.
    testkit::pumpMessages (50);
    const int changesBefore = f.posted.sourceChanged.load();
    f.core.reqSetAudioSource (nullptr, next);
    const auto& out = f.render();
    EXPECT_LT (out[10].left, 1.0e6f); // still the old source, fading
    // The fade-out is shorter than a block, so the new source is already installed when this same
    // render returns.
    EXPECT_EQ (f.core.getState().source.get(), next);
    testkit::pumpMessagesUntil ([&] { return f.posted.sourceChanged.load() > changesBefore; }, 2000);
    EXPECT_EQ (f.posted.sourceChanged.load(), changesBefore + 1);
}

TEST (AudioPlayerCore, PauseOrMoveDuringTheChangeFadeOutDoesNotCancelTheTrackChange)
{
    // A command arriving while the old track fades out for a change must not
    // cancel the change: the new track is installed all the same.
    for (const bool pause : { true, false })
    {
        SCOPED_TRACE (pause ? "pause" : "move");
        CoreFixture f;
        f.installAndPlay (1000);
        f.render();
        auto* next = new MemoryAudioSource (441000);
        StereoAudioSourcePtr<MemoryAudioSource> nextHolder (next);

        f.core.reqSetAudioSource (nullptr, next);
        if (pause)
            f.core.reqPause (nullptr);
        else
            f.core.reqMovePlayingPos (nullptr, 200000, true);
        f.render();
        f.render();
        EXPECT_EQ (f.core.getState().source.get(), next);
    }
}

TEST (AudioPlayerCore, AMissedReadDuringAFadeOutCompletesItsCommand)
{
    // The block before the command missed frames (its read failed): the
    // block of the command restarts from silence, which ends the fade-out at
    // once. The command waiting on the fade-out is carried out all the same.
    enum class Command
    {
        pause,
        stopAndRewind,
        changeSource
    };
    for (const auto command : { Command::pause, Command::stopAndRewind, Command::changeSource })
    {
        SCOPED_TRACE (int (command));
        CoreFixture f;
        f.installAndPlay (1000);
        f.render();
        auto* next = new MemoryAudioSource (441000);
        StereoAudioSourcePtr<MemoryAudioSource> nextHolder (next);

        f.source->failedRead = true;
        if (command == Command::pause)
            f.core.reqPause (nullptr);
        else if (command == Command::stopAndRewind)
            f.core.reqMovePlayingPos (nullptr, 0, false);
        else
            f.core.reqSetAudioSource (nullptr, next);
        const auto& out = f.render();
        // Counting zeros over the whole block shows that it was written as silence and not left at
        // 7.
        EXPECT_EQ (std::count (out.begin(), out.end(), Float2()), kBlock);

        // This holds for all three commands: a source change also ends with the player stopped,
        // holding the new track.
        EXPECT_FALSE (f.core.getState().playing.load());
        if (command == Command::stopAndRewind)
        {
            EXPECT_EQ (f.position(), 0);
        }
        if (command == Command::changeSource)
        {
            EXPECT_EQ (f.core.getState().source.get(), next);
        }
        // One more block shows that the stop lasts and no leftover command starts playback again.
        f.render();
        EXPECT_FALSE (f.core.getState().playing.load());
    }
}

TEST (AudioPlayerCore, DestinationIsTheLoopExitWhenTheEntranceIsWithinABlock)
{
    struct Case
    {
        int entranceAhead;
        bool expectExit;
    };
    // The limit is one 256-frame block. An entrance 100 ahead will be reached within it, so the
    // exit 500 is the destination; one 300 ahead will not, so the current position is returned.
    for (auto c : { Case { 100, true }, Case { 300, false } })
    {
        CoreFixture f;
        f.installAndPlay (1000);
        f.render();
        const int position = f.position();
        f.source->setWarpPoint (position + c.entranceAhead, 500, 0, true, false, nullptr);
        int destination = 0;
        f.audio.renderBlock ([&] (int) { destination = f.core.getDestinationPos(); });
        EXPECT_EQ (destination, c.expectExit ? 500 : position) << c.entranceAhead;
    }
}

TEST (AudioPlayerCore, RenderingCommandsAllocateNothingOnTheAudioThread)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render();
    // Resetting after the first block leaves the installation and start out of the count.
    testkit::RealtimeGuard::resetViolations();
    f.core.reqMovePlayingPos (nullptr, 100000, true);
    f.render();
    f.source->setWarpPoint (110000, 105000, 0, true, false, nullptr);
    // The move leaves the head at 100256. After 38 blocks it is at 109984, and the 39th crosses
    // the entrance at offset 16, so 40 blocks are enough to include a loop jump.
    for (int i = 0; i < 40; ++i)
        f.render();
    f.core.reqPause (nullptr);
    f.render();
    f.core.reqPlay (nullptr);
    f.render();
    // The player is running again at this point, so unloading has a fade-out to get through as
    // well.
    f.core.reqSetAudioSource (nullptr, nullptr);
    f.render();
    f.render();
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

TEST (AudioPlayerCore, JumpEarlyInTheNextBlockStartsFadingInThisOne)
{
    CoreFixture f;
    f.installAndPlay (1000);
    f.render(); // full level, position 1256
    // The entrance is 1522, offset 10 of the second block. The fall must begin after offset 223 of
    // the first block, which ends at level 11; starting only in the second block would squeeze the
    // whole fade into 10 frames.
    const int entrance = 1256 + kBlock + 10;
    f.source->setWarpPoint (entrance, 500, 0, true, false, nullptr);

    std::vector<float> gains;
    const auto& first = f.render();
    // The gains are copied now because the next render overwrites the buffer that first refers to.
    for (int i = 0; i < kBlock; ++i)
        gains.push_back (gainOf (first[size_t (i)], 1256 + i));
    const auto& second = f.render();
    for (int i = 0; i < 10; ++i)
        gains.push_back (gainOf (second[size_t (i)], 1256 + kBlock + i));

    // A fall of one table step per frame that is silent at the jump.
    const float largestStep = gainAt (kFade / 2) - gainAt (kFade / 2 - 1);
    // The list runs across the block border, so frames 255 and 256 are compared like any other
    // neighbours and a step between blocks would fail here.
    for (size_t i = 1; i < gains.size(); ++i)
        ASSERT_LE (std::abs (gains[i] - gains[i - 1]), largestStep + 1.0e-6f) << "frame " << i;
    EXPECT_FLOAT_EQ (gains[size_t (kBlock + 9)], gainAt (1));
    EXPECT_EQ (second[10], Float2());
    EXPECT_EQ (f.position(), 500 + kBlock - 10);
}
