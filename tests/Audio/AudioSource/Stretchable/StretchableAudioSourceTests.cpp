/*
 * Plays synthetic signals through a stretchable source and checks the returned positions, the mode
 * and speed handling, and the smoothness of the output. The fixture joins the source to a
 * time-stretch engine and an in-memory signal, and its render loop feeds the position returned by
 * one read into the next. A mode is requested on the engine set and becomes current during a later
 * read, so tests that need the new mode read a block first. Mode 0 is the scratch reader, 1 is
 * master tempo and 2 is scan.
 */
#include "Audio/DSP/TimeStretch/SignalSource.h"

#include "Source/Audio/AudioSource/Stretchable/StretchableAudioSource.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using stretchtest::SignalSource;
using vqxfrm::Float2;
using vqxfrm::ReadInfo;
using vqxfrm::StretchableAudioSource;

namespace
{
// Each sample is its index divided by the length, so a value in the output tells which source
// frame it came from.
std::vector<float> rampSignal (int n)
{
    std::vector<float> v ((std::size_t) n);
    for (int i = 0; i < n; ++i)
        v[(std::size_t) i] = (float) i / (float) n;
    return v;
}

struct Fixture
{
    explicit Fixture (std::vector<float> signal)
        : stretchable (new StretchableAudioSource (std::make_unique<dsp::TimeStretchFGPR>())),
          holder (stretchable), source (SignalSource::fromMono (signal))
    {
        stretchable->setAudioSource (source);
    }

    auto& set() { return *stretchable->getEngineSet(); }

    // Renders whole blocks: 600 frames at a block size of 512 give 1024 samples. The position is
    // both input and output, so successive calls continue where the last one stopped.
    std::vector<float> render (int& position, int frames, int blockSize = 512)
    {
        std::vector<float> out;
        std::vector<Float2> block ((std::size_t) blockSize);
        for (int done = 0; done < frames; done += blockSize)
        {
            // Cleared for each block, so that warp offsets and the end index describe this read
            // alone.
            info.reset();
            position = stretchable->read (block.data(), position, blockSize, false, &info, true);
            for (auto& f : block)
                out.push_back (f.left);
        }
        return out;
    }

    StretchableAudioSource* stretchable;
    vqxfrm::StereoAudioSourcePtr<StretchableAudioSource> holder;
    SignalSource* source;
    ReadInfo info;
};

// The largest step between neighbouring samples within `around` of index i.
float largestStepNear (const std::vector<float>& v, std::size_t i, std::size_t around)
{
    // Starts at 1 at the lowest, because the loop reads v[k - 1].
    const auto from = i > around ? i - around : 1;
    float step = 0.0f;
    // The steps next to i are left out, or a click at i would raise the very limit it is measured
    // against. The index must be at least 2, since i - 2 is unsigned.
    for (auto k = from; k < std::min (v.size(), i + around); ++k)
        if (k < i - 2 || k > i + 2)
            step = std::max (step, std::abs (v[k] - v[k - 1]));
    return step;
}
} // namespace

TEST (StretchableAudioSource, ReadsInChunksAndReturnsThePositionAfterThem)
{
    Fixture f (rampSignal (100000));
    f.set().setMode (2);
    std::vector<Float2> out (1000);
    f.stretchable->read (out.data(), 0, 512, false, &f.info, true); // the switch to scan fades over this chunk
    EXPECT_EQ (f.stretchable->read (out.data(), 5000, 1000, false, &f.info, true), 6000);
    // Scan passes source frames through unchanged once the fade is over, so an exact comparison
    // holds.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out[(std::size_t) i].left, f.source->frames[(std::size_t) (5000 + i)].left);
}

TEST (StretchableAudioSource, SpeedIsLimitedForTheEnginesButKeptAsGiven)
{
    Fixture f (rampSignal (1000));
    f.set().setXSpeed (12.0f, false);
    EXPECT_EQ (f.set().getXSpeed(), 12.0f);
    // The limit applies to the engine's target, where 12 becomes 8, while the set still reports
    // the 12 it was given.
    EXPECT_EQ (f.set().getScratchEngine()->getTargetSpeed(), 8.0);
}

TEST (StretchableAudioSource, RequestingTheRequestedModeChangesNothing)
{
    Fixture f (rampSignal (1000));
    f.set().setMode (1);
    f.set().setMode (1);
    EXPECT_EQ (f.set().getRequestedMode(), 1);
    // No read has taken place, so the requested mode is not yet the current one.
    EXPECT_EQ (f.set().getCurrentMode(), 0);
}

TEST (StretchableAudioSource, UnloadingFallsBackToTheScratchReaderAtOnce)
{
    Fixture f (rampSignal (100000));
    f.set().setMode (1);
    int position = 0;
    // One block is needed for the request to take effect.
    f.render (position, 512);
    ASSERT_EQ (f.set().getCurrentMode(), 1);
    f.stretchable->setAudioSource (nullptr);
    EXPECT_EQ (f.set().getCurrentMode(), 0);
    EXPECT_EQ (f.set().getRequestedMode(), 0);
    // The fill value shows that a read without a source leaves the buffer untouched; the position
    // also comes back unchanged.
    std::vector<Float2> out (64, Float2 (7.0f));
    EXPECT_EQ (f.stretchable->read (out.data(), 100, 64, false, &f.info, true), 100);
    EXPECT_EQ (out[0], Float2 (7.0f));
}

TEST (StretchableAudioSource, EndIndexFollowsThePositiveSpeedOnly)
{
    Fixture f (rampSignal (100000));
    f.set().setXSpeed (2.0f, true);
    std::vector<Float2> out (512);
    f.info.reset();
    f.stretchable->read (out.data(), 1000, 512, false, &f.info, true);
    // The end index counts output frames left until the last source frame: 98999 source frames at
    // double speed are 49499.5, which nearbyint rounds to the even 49500.
    EXPECT_EQ (f.info.endIndex, (int) std::nearbyint ((100000 - 1 - 1000) / 2.0));

    f.set().setXSpeed (-1.0f, true);
    f.info.reset();
    f.stretchable->read (out.data(), 50000, 512, false, &f.info, true);
    // In reverse the end of the signal is not ahead, and -1 says so.
    EXPECT_EQ (f.info.endIndex, -1);
}

TEST (StretchableAudioSource, WarpOffsetsAreRelativeToTheCallersBuffer)
{
    Fixture f (rampSignal (100000));
    f.set().setMode (2);
    // Playback reaching frame 10700 jumps to 2000. A read from 10000 meets that about 700 frames
    // into the buffer, and the remaining 324 frames end near 2324.
    f.source->setWarpPoint (10700, 2000, 0, true, false, nullptr);
    std::vector<Float2> out (1024);
    f.info.reset();
    // Scan reads without warps; the scratch reader follows them.
    f.set().setMode (0);
    int position = f.stretchable->read (out.data(), 10000, 1024, false, &f.info, true);
    ASSERT_FALSE (f.info.warpOffsets.empty());
    EXPECT_NEAR (f.info.warpOffsets.front(), 699, 2);
    EXPECT_NEAR (position, 2000 + 1024 - 700, 2);
}

// Plays a sine through speed and mode changes, then compares the steps after each change with
// those of the surrounding output. At normal speed, 440 Hz at amplitude 0.5 moves by at most about
// 0.031 per sample, so a click stands out.
TEST (StretchableAudioSource, ModeAndSpeedChangesNeverStepBeyondTheSignal)
{
    const auto signal = testkit::sine (440.0, 44100.0, 44100 * 20, 0.5);
    Fixture f (signal);
    auto* fgpr = static_cast<dsp::TimeStretchFGPR*> (f.set().getTimeStretchEngine());
    // Pacing is turned off and play() waits for the worker after each block, so the output doesn't
    // depend on how threads are scheduled.
    fgpr->setWorkerPacing (false);

    int position = 44100;
    std::vector<float> out;
    std::vector<std::size_t> changes;
    const auto play = [&] (int frames) {
        for (int done = 0; done < frames; done += 512)
        {
            const auto block = f.render (position, 512);
            out.insert (out.end(), block.begin(), block.end());
            fgpr->waitUntilWorkerIdle (5000);
        }
    };
    const auto change = [&] (auto action) {
        // Notes the index of the first frame rendered after the change, where the check below
        // begins.
        changes.push_back (out.size());
        action();
    };

    play (8192);
    change ([&] { f.set().setXSpeed (2.0f, false); });  // scratch at 2
    play (8192);
    change ([&] { f.set().setXSpeed (-1.0f, false); }); // through 0 to reverse
    play (16384);
    change ([&] { f.set().setXSpeed (1.0f, false); });
    play (16384);
    change ([&] { f.set().setMode (2); });               // scan
    play (4096);
    change ([&] { f.set().setMode (0); });
    play (4096);
    change ([&] { f.set().setXSpeed (1.08f, false); f.set().setMode (1); }); // master tempo
    play (16384);
    change ([&] { f.set().setMode (0); });
    play (8192);

    for (auto c : changes)
    {
        // The ramp of a speed change spreads over 512 frames; look at all of it.
        for (std::size_t i = c; i < std::min (out.size(), c + 1024); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.05f * largestStepNear (out, i, 2048)) << "change at " << c << " frame " << i;
    }
}
