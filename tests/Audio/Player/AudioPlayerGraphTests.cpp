// The player unit in the engine's audio graph on the offline output device,
// end to end: files the tests write are played and the 16-bit frames the
// device wrote are compared with the decoded file.
//
// The process-wide device manager is built once per process, so every test
// of this file shares one rig (device at 44,100 Hz, 256-frame blocks: the
// graph then renders straight into the device buffer).

#include "Audio/AudioSource/paging/PagingTestSupport.h"
#include "EnvelopeGains.h"

#include "Source/Audio/AudioSource/BufferingThread.h"
#include "tools/djrender/OfflinePlayerRender.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace vqxfrm;
using namespace pagingtest;

namespace
{
constexpr int kGraphRate = 44100;
constexpr int kGraphBlock = 256;
using playertest::kFade;

OfflinePlayerRender& rig()
{
    static OfflinePlayerRender instance (kGraphRate, kGraphBlock);
    return instance;
}

// What the device writes for a sample of the file played at full level (the
// device clips to full scale; conversion can overshoot it).
std::int16_t deviceSample (float value)
{
    return static_cast<std::int16_t> (static_cast<int> (juce::jlimit (-1.0f, 1.0f, value * playertest::steadyGain()) * 32767.0f));
}

struct Recording
{
    std::vector<std::int16_t> left, right;

    void append (const std::vector<std::int16_t>& interleaved)
    {
        for (size_t i = 0; i + 1 < interleaved.size(); i += 2)
        {
            left.push_back (interleaved[i]);
            right.push_back (interleaved[i + 1]);
        }
    }

    bool blockIsSilent (size_t block) const
    {
        for (size_t i = block * kGraphBlock; i < (block + 1) * kGraphBlock && i < left.size(); ++i)
            if (left[i] != 0 || right[i] != 0)
                return false;
        return true;
    }
};

void pullInto (Recording& recording, int blocks, bool waitForBuffering = true)
{
    std::vector<std::int16_t> block;
    for (int i = 0; i < blocks; ++i)
    {
        ASSERT_TRUE (rig().pull (block, waitForBuffering));
        recording.append (block);
    }
}

int playPosition()
{
    return rig().getUnit().getCore().getState().playingPos.load();
}

// Loads and starts a file; the first block installs the source.
void loadAndPlay (const juce::File& file)
{
    auto& unit = rig().getUnit();
    unit.load (file.getFullPathName());
    unit.play();
}

// Index of the first frame from which the recording follows `expected` from
// `first` on (checked over `span` frames after the fade-in), or -1.
long findStart (const Recording& recording, const std::vector<std::int16_t>& expected, int first, int span = 64)
{
    for (size_t s = 0; s + kFade + span < recording.left.size(); s += kGraphBlock)
    {
        bool matches = true;
        for (int k = kFade; k < kFade + span && matches; ++k)
            matches = recording.left[s + size_t (k)] == expected[size_t (first + k)];
        if (matches)
            return static_cast<long> (s);
    }
    return -1;
}

std::vector<std::int16_t> expectedLeft (const std::vector<Float2>& reference)
{
    std::vector<std::int16_t> samples;
    for (const auto& frame : reference)
        samples.push_back (deviceSample (frame.left));
    return samples;
}

std::vector<std::int16_t> expectedRight (const std::vector<Float2>& reference)
{
    std::vector<std::int16_t> samples;
    for (const auto& frame : reference)
        samples.push_back (deviceSample (frame.right));
    return samples;
}

class AudioPlayerGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (rig().isRendering()) << rig().getError(); }
    void TearDown() override
    {
        rig().getUnit().unload();
        std::vector<std::int16_t> block;
        rig().pull (block);
    }

    testfiles::TempFolder folder;
};
} // namespace

TEST_F (AudioPlayerGraphTest, DevicePlaysTheDecodedFileSampleForSample)
{
    struct Case
    {
        FileKind kind;
        int fileRate;
    };
    for (auto c : { Case { FileKind::wav, 44100 }, Case { FileKind::flac, 44100 }, Case { FileKind::wav, 48000 },
                    Case { FileKind::flac, 48000 } })
    {
        SCOPED_TRACE (testing::Message() << (c.kind == FileKind::wav ? "WAV " : "FLAC ") << c.fileRate);
        const auto file = writeTrack (folder, c.kind == FileKind::wav ? "t.wav" : "t.flac", c.kind, c.fileRate,
                                      identifyingSamples (c.fileRate * 2, c.fileRate));
        const auto reference = decodeReference (file, kGraphRate);
        const auto left = expectedLeft (reference), right = expectedRight (reference);
        const int length = static_cast<int> (reference.size());

        loadAndPlay (file);
        Recording recording;
        while (playPosition() < length - 1 || recording.left.size() < size_t (length))
            pullInto (recording, 1);
        pullInto (recording, 4);

        const long start = findStart (recording, left, 0);
        ASSERT_GE (start, 0) << "the file's audio never appeared";
        for (long i = 0; i < start; ++i)
            ASSERT_EQ (recording.left[size_t (i)], 0) << "before the first pages, at " << i;

        // Fade-in, then the file exactly up to the end fade.
        for (int k = 0; k < kFade; ++k)
            ASSERT_LE (std::abs (recording.left[size_t (start + k)]), std::abs (left[size_t (k)]) + 1) << k;
        for (int k = kFade; k < length - 2 * kFade; ++k)
        {
            ASSERT_EQ (recording.left[size_t (start + k)], left[size_t (k)]) << "left at frame " << k;
            ASSERT_EQ (recording.right[size_t (start + k)], right[size_t (k)]) << "right at frame " << k;
        }
        for (size_t i = size_t (start + length); i < recording.left.size(); ++i)
            ASSERT_EQ (recording.left[i], 0) << "after the end, at " << i;
    }
}

TEST_F (AudioPlayerGraphTest, FarSeekIsSilentUntilItsPagesArriveThenPlaysTheTarget)
{
    const auto file = writeTrack (folder, "long.flac", FileKind::flac, kGraphRate, identifyingSamples (20 * kGraphRate, kGraphRate));
    const auto left = expectedLeft (decodeReference (file, kGraphRate));

    loadAndPlay (file);
    Recording before;
    pullInto (before, 40);

    rig().getUnit().setPlayingTimeMs (15000, true);
    Recording after;
    // Blocks keep coming at the device's pace, buffered or not: the first
    // one fades out and jumps, then silence until the target's pages arrive.
    pullInto (after, 2, false);
    for (int i = 0; i < 1000 && after.blockIsSilent (after.left.size() / kGraphBlock - 1); ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        pullInto (after, 1, false);
    }
    pullInto (after, 8);

    for (int k = kFade; k < kGraphBlock; ++k)
        ASSERT_EQ (after.left[size_t (k)], 0) << "after the jump in the first block, at " << k;

    const size_t blocks = after.left.size() / kGraphBlock;
    size_t firstAudible = 1;
    while (firstAudible < blocks && after.blockIsSilent (firstAudible))
        ++firstAudible;
    ASSERT_LT (firstAudible, blocks);

    // The play head lands a fade length past the target and waits there.
    const int landing = 15 * kGraphRate + (kFade - 1);
    const size_t s = firstAudible * kGraphBlock;
    for (int k = kFade; k < 4 * kGraphBlock; ++k)
        ASSERT_EQ (after.left[s + size_t (k)], left[size_t (landing + k)]) << "frame " << k;
}

TEST_F (AudioPlayerGraphTest, OneBeatLoopOverAFullScaleSineHasNoClick)
{
    const auto file = writeTrack (folder, "sine.wav", FileKind::wav, kGraphRate, sineSamples (20 * kGraphRate, kGraphRate, 1000.0, 1.0));
    const auto left = expectedLeft (decodeReference (file, kGraphRate));

    loadAndPlay (file);
    Recording warmUp;
    pullInto (warmUp, 40);

    // One beat at the empty grid's 130 BPM.
    const int beat = static_cast<int> (std::lround (60.0 / 130.0 * kGraphRate));
    const int entrance = playPosition() + 5000;
    // Pulling makes this thread the audio thread, where do-operations run.
    rig().getUnit().getCore().doSetWarpPointPair (nullptr, entrance, entrance - beat, false, true);

    Recording looped;
    pullInto (looped, 10 * kGraphRate / kGraphBlock);
    const int position = playPosition();
    EXPECT_GE (position, entrance - beat);
    EXPECT_LT (position, entrance);

    std::vector<float> signal, source;
    for (auto sample : looped.left)
        signal.push_back (sample / 32767.0f);
    for (int i = 0; i < 4410; ++i)
        source.push_back (left[size_t (i)] / 32767.0f);
    const float ownStep = testkit::largestJump (source);
    EXPECT_LE (testkit::largestJump (signal), ownStep + 2.0f / 32767.0f);
}

TEST_F (AudioPlayerGraphTest, StalledBufferingStillDeliversEveryBlockAtOnce)
{
    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kGraphRate, identifyingSamples (5 * kGraphRate, kGraphRate));
    PagingAudioSource::BufferingThread::holdAll (true);
    loadAndPlay (file);

    // Every pull returns at once with a silent block. (The real-time guard
    // is asserted on the player's own side in the unit and source tests: the
    // framework's graph takes each node's uncontended callback lock.)
    std::vector<std::int16_t> block (2 * kGraphBlock, 7);
    int silent = 0;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE (rig().pullNow (block.data()));
        bool allZero = true;
        for (auto sample : block)
            allZero = allZero && sample == 0;
        silent += allZero ? 1 : 0;
    }
    PagingAudioSource::BufferingThread::holdAll (false);
    EXPECT_EQ (silent, 100);

    Recording recording;
    pullInto (recording, 2);
    EXPECT_FALSE (recording.blockIsSilent (1));
}
