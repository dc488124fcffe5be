/*
 * Runs the key detector on synthetic chord pads and checks the key it names, the progress it
 * reports and the storage it holds. The detector is used in a fixed order: prepare sizes it for
 * the track, collect takes stereo chunks until the signal ends or the detector is full, and detect
 * turns the collected values into a key number. Keys 0 to 11 are the major keys upwards from A and
 * 12 to 23 the minor ones. Most checks go through detectKey, which plays the part of the worker.
 */
#include "KernelTestSupport.h"
#include "Source/analysis/Kernels/KeyDetector.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds a mono signal (duplicated to two channels) to a detector the way the
// analysis worker does: two-second chunks of the 16-bit scale over the
// track's frames minus one.
std::int32_t detectKey (const std::vector<float>& signal, int rate, std::vector<int>* progress = nullptr)
{
    KeyDetector detector;
    // One frame fewer than the signal holds: 32 s at 44100 Hz is 1411200 samples, so total is
    // 1411199, fed as 15 chunks of 88200 frames and a last one of 88199.
    const auto total = (std::int64_t) signal.size() - 1;
    // EXPECT and not ASSERT, because the fatal assertions can't be used in a function that returns
    // a value.
    EXPECT_TRUE (detector.prepare (total, rate, 2));
    std::vector<float> left, right;
    for (std::int64_t position = 0; position < total && ! detector.isFull();)
    {
        const auto n = (std::int32_t) std::min<std::int64_t> (2 * rate, total - position);
        left.assign ((std::size_t) n, 0.0f);
        right.assign ((std::size_t) n, 0.0f);
        for (std::int32_t i = 0; i < n; ++i)
            left[(std::size_t) i] = right[(std::size_t) i] = signal[(std::size_t) (position + i)] * 32768.0f;
        detector.collect (left.data(), right.data(), n, kerneltest::presentAnalyzer());
        position += n;
    }
    return detector.detect (kerneltest::presentAnalyzer(), [progress] (int p) {
        if (progress != nullptr)
            progress->push_back (p);
    });
}

// One pad setup: the sample rate, the frequency in Hz that the pad's A is tuned to, and the
// length.
struct KeyCase
{
    int rate;
    double referenceA;
    double seconds;
};

std::string describe (const KeyCase& c)
{
    return std::to_string (c.rate) + " Hz, A = " + std::to_string ((int) c.referenceA) + " Hz, "
           + std::to_string ((int) c.seconds) + " s";
}

} // namespace

class KeyOfChordPads : public testing::TestWithParam<KeyCase>
{
};

TEST_P (KeyOfChordPads, NamesEveryOneOfThe24Keys)
{
    const auto c = GetParam();
    for (int key = 0; key < 24; ++key)
    {
        // Splits the key number into root and mode: key 23 is root 11 in minor, named "Abm", and
        // key 9 is root 9 in major, named "F#".
        const auto pad = testkit::chordPad (key % 12, key >= 12, c.rate, c.seconds, c.referenceA);
        const auto found = detectKey (pad, c.rate);
        EXPECT_STREQ (KeyDetector::keyName (found), KeyDetector::keyName (key)) << describe (c);
    }
}

INSTANTIATE_TEST_SUITE_P (TuningsRatesAndLengths, KeyOfChordPads,
                          testing::Values (KeyCase { 44100, 440.0, 32.0 }, KeyCase { 44100, 436.0, 32.0 },
                                           KeyCase { 44100, 444.0, 32.0 }, KeyCase { 48000, 440.0, 32.0 },
                                           KeyCase { 44100, 440.0, 20.0 }),
                          [] (const testing::TestParamInfo<KeyCase>& info) {
                              // The length has to be part of the name: the first and last cases
                              // differ in nothing else, and test names within a suite must be
                              // unique. The first becomes Rate44100A440Length32s.
                              const auto& c = info.param;
                              return "Rate" + std::to_string (c.rate) + "A" + std::to_string ((int) c.referenceA)
                                     + "Length" + std::to_string ((int) c.seconds) + "s";
                          });

TEST (KeyDetector, ReportsTheStagesInOrder)
{
    std::vector<int> progress;
    const auto pad = testkit::chordPad (3, false, 44100, 8.0);
    EXPECT_EQ (detectKey (pad, 44100, &progress), 3);
    EXPECT_EQ (progress, (std::vector<int> { 97, 98, 99 }));
}

TEST (KeyDetector, SilenceAndMissingAnalyserGiveNoKey)
{
    std::vector<int> progress;
    // Silence ends detection before the first stage is reported, so the progress list stays empty
    // and doesn't stop partway.
    EXPECT_EQ (detectKey (std::vector<float> (44100 * 6, 0.0f), 44100, &progress), KeyDetector::kNoKey);
    EXPECT_TRUE (progress.empty());

    KeyDetector detector;
    ASSERT_TRUE (detector.prepare (44100 * 4, 44100, 2));
    // This part bypasses detectKey, so the pad is scaled to the 16-bit range here. The signal
    // itself is a proper chord; only the null analyser, passed to both collect and detect, leaves
    // the result without a key.
    auto pad = testkit::chordPad (0, true, 44100, 4.0);
    for (auto& v : pad)
        v *= 32768.0f;
    detector.collect (pad.data(), pad.data(), (std::int32_t) pad.size(), nullptr);
    EXPECT_EQ (detector.detect (nullptr, {}), KeyDetector::kNoKey);
}

TEST (KeyDetector, VeryShortTracksAreTiledAndStillDetected)
{
    // 2 s and 0.3 s of a D major chord: shorter than the analysis window,
    // repeated to fill it. So short a signal decides only between related
    // keys; what matters is that it is analysed at all.
    EXPECT_NE (detectKey (testkit::chordPad (5, false, 44100, 2.0), 44100), KeyDetector::kNoKey);
    EXPECT_NE (detectKey (testkit::chordPad (5, false, 44100, 0.3), 44100), KeyDetector::kNoKey);
}

TEST (KeyDetector, CapacityCoversTheTrackUpToALimit)
{
    KeyDetector detector;
    // Eight frames become one value: 7938000 frames give a capacity of 992250, and 44100 Hz
    // becomes 5512.5 Hz. The limit is passed below by a single value; at 48000 / 8 = 6000 values
    // per second it stands for 30 minutes, and the part kept for 10.
    ASSERT_TRUE (detector.prepare (44100 * 180, 44100, 2));
    EXPECT_EQ (detector.getCapacity(), 44100 * 180 / 8);
    EXPECT_EQ (detector.getDecimatedRate(), 5512.5f);
    // Beyond 10,800,000 decimated values only the first 3,600,000 are kept.
    ASSERT_TRUE (detector.prepare (10'800'001LL * 8, 48000, 2));
    EXPECT_EQ (detector.getCapacity(), 3'600'000);
    // Released once the key is known, it holds nothing and collects
    // nothing until it is prepared again.
    detector.release();
    // With no capacity the detector counts as full, so a feeding loop like the one in detectKey
    // ends before its first chunk.
    EXPECT_EQ (detector.getCapacity(), 0);
    EXPECT_TRUE (detector.isFull());
    ASSERT_TRUE (detector.prepare (44100 * 180, 44100, 2));
    EXPECT_EQ (detector.getCapacity(), 44100 * 180 / 8);
}

TEST (KeyDetector, KeyNames)
{
    // Names count semitones up from A. Numbers outside 0 to 23 give an empty string and not a null
    // pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ (KeyDetector::keyName (0), "A");
    EXPECT_STREQ (KeyDetector::keyName (9), "F#");
    EXPECT_STREQ (KeyDetector::keyName (23), "Abm");
    EXPECT_STREQ (KeyDetector::keyName (-1), "");
    EXPECT_STREQ (KeyDetector::keyName (24), "");
}
