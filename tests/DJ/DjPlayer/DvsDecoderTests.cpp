// The timecode decoder on generated timecode of the system's own format:
// the shift registers, the bit reader, speed and direction, positions, and
// side detection.
#include "support/TimecodeSignal.h"

#include "Source/DJ/DjPlayer/Unit/DVS/Decoder/DVSSignalDecoder.h"
#include "Source/DJ/DjPlayer/Unit/DVS/Decoder/TimecodeReader.h"
#include "Source/DJ/DjPlayer/Unit/DVS/Decoder/VqxTimecodeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using testkit::TimecodeSignal;
using vqxfrm::DVSDecodeResult;
using vqxfrm::DVSSignalDecoder;
using vqxfrm::VqxTimecodeFormat;

constexpr int kDecoderTestBlock = 128;

// A decoder with the DVS behaviour's threshold, run block by block on a signal.
struct DecoderRun
{
    DecoderRun()
    {
        decoder.setBufferSize (kDecoderTestBlock);
        result.setBufferSize (kDecoderTestBlock);
        decoder.setThreshold (static_cast<float> (std::pow (10.0, -40.0 / 20.0)));
    }

    // Runs `blocks` blocks; `eachBlock` sees the result after each.
    template <typename Each>
    void run (TimecodeSignal& signal, int blocks, Each&& eachBlock)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The position of the record at the block's first sample.
            blockStart = signal.position;
            signal.fill (left.data(), right.data(), kDecoderTestBlock);
            decoder.setFastResponse (false);
            decoder.decode (left.data(), right.data(), kDecoderTestBlock, &result);
            eachBlock (b);
        }
    }

    DVSSignalDecoder decoder;
    DVSDecodeResult result;
    std::vector<float> left = std::vector<float> (kDecoderTestBlock), right = std::vector<float> (kDecoderTestBlock);
    double blockStart = 0.0;
};

TEST (TimecodeFormat, BothSidesShiftRegistersAreMaximalLength)
{
    struct Case
    {
        std::uint32_t taps, seed;
    } cases[] = { { VqxTimecodeFormat::kTapsA, VqxTimecodeFormat::kSeedA },
                  { VqxTimecodeFormat::kTapsB, VqxTimecodeFormat::kSeedB } };
    for (const auto& c : cases)
    {
        // The register's states are distinct until it comes back to the
        // seed: back after 2^20 - 1 steps means it ran through every state.
        std::uint32_t reg = c.seed;
        long long steps = 0;
        do
        {
            const auto bit = static_cast<std::uint32_t> (__builtin_parity (reg & c.taps));
            reg = (reg >> 1) | (bit << 19);
            ++steps;
        } while (reg != c.seed && steps <= (1LL << 21));
        EXPECT_EQ (steps, (1LL << 20) - 1) << std::hex << c.taps;
    }
}

TEST (TimecodeFormat, EveryWordOfASideIsInItsTableAtItsPosition)
{
    VqxTimecodeFormat format;
    for (int side = 0; side < 2; ++side)
    {
        TimecodeSignal signal (side);
        const auto& info = format.getSide (side)->getTimecodeInfo();
        EXPECT_EQ (info.carrierFrequency, 1000.0);
        EXPECT_EQ (info.wordLength, 20);
        for (int g : { 0, 1, 12345, 600000, VqxTimecodeFormat::kPeriod - 21 })
        {
            std::uint32_t word = 0;
            for (int i = 0; i < 20; ++i)
                word |= static_cast<std::uint32_t> (signal.bitAt (g + i)) << i;
            EXPECT_EQ (info.positionTable[word], g) << "side " << side;
        }
        EXPECT_EQ (info.positionTable[0], -1);
    }
}

TEST (TimecodeReader, ValidatesTwentyThreeBitsInEitherDirectionAndRestartsOnAFault)
{
    VqxTimecodeFormat format;
    TimecodeSignal signal (0);
    const auto* info = &format.getSide (0)->getTimecodeInfo();

    // A word validates after w + 3 = 23 bits in a row that follow the rule;
    // bits in the register from before (nothing, a wrong bit, the other
    // direction) spoil the rule until they have left it: up to 20 more.
    struct Case
    {
        const char* name;
        bool forward;
        int start;
        int faultAt; // index of a flipped bit, -1 none
        int turnAt;  // index from which the bits run the other way, -1 none
        int earliest, latest;
    } cases[] = {
        { "forward", true, 1000, -1, -1, 22, 42 },
        { "backward", false, 5000, -1, -1, 22, 42 },
        { "a wrong bit restarts the count", true, 1000, 45, -1, 45 + 23, 45 + 43 },
        { "a turn restarts the count", true, 2000, -1, 45, 45 + 22, 45 + 42 },
    };
    for (const auto& c : cases)
    {
        vqxfrm::TimecodeReader reader;
        reader.info = info;
        int found = -1, position = -1, readAt = -1;
        int at = c.start;
        bool forward = c.forward;
        for (int i = 0; i < 160 && found < 0; ++i)
        {
            if (i == c.turnAt)
            {
                forward = ! forward;
                at += forward ? 1 : -1; // the record passes the last bit again
            }
            int bit = signal.bitAt (at);
            if (i == c.faultAt)
                bit ^= 1;
            std::int32_t p = 0;
            if (reader.feed (bit != 0, forward, p) && (i > c.faultAt || c.faultAt < 0) && (i > c.turnAt || c.turnAt < 0))
            {
                found = i;
                position = p;
                readAt = at;
            }
            at += forward ? 1 : -1;
        }
        EXPECT_GE (found, c.earliest) << c.name;
        EXPECT_LE (found, c.latest) << c.name;
        // The position of the bit just read.
        EXPECT_EQ (position, readAt) << c.name;
    }
}

TEST (DVSSignalDecoder, NominalPlaySettlesAtOneWithinATenthOfASecondAndSwappedChannelsAtMinusOne)
{
    struct Case
    {
        bool swapped;
        double expected;
    } cases[] = { { false, 1.0 }, { true, -1.0 } };
    for (const auto& c : cases)
    {
        DecoderRun run;
        TimecodeSignal signal;
        signal.position = 30000.0;
        signal.swapped = c.swapped;
        const int settleBlocks = static_cast<int> (std::ceil (0.1 * 44100.0 / kDecoderTestBlock));
        double worst = 0.0;
        run.run (signal, settleBlocks + 200, [&] (int b) {
            if (b < settleBlocks)
                return;
            for (int i = 0; i < kDecoderTestBlock; ++i)
                worst = std::max (worst, std::abs (run.result.getSpeed()[i] - c.expected));
        });
        EXPECT_LT (worst, 0.005) << (c.swapped ? "swapped" : "straight");
        std::printf ("decoded speed %s: worst deviation after 0.1 s %.5f\n", c.swapped ? "swapped" : "straight", worst);
    }
}

TEST (DVSSignalDecoder, ReadsTheRecordsPositionsAtTheSamplesTheyPassInBothDirections)
{
    for (double speed : { 1.0, 1.08, -1.0 })
    {
        DecoderRun run;
        TimecodeSignal signal;
        signal.position = 120000.0;
        signal.speed = speed;
        int read = 0;
        double worst = 0.0;
        run.run (signal, 400, [&] (int) {
            for (int k = 0; k < run.result.positionCount; ++k)
            {
                const auto entry = run.result.getList()[k];
                const double truth = run.blockStart + speed * entry.sampleOffset * 1000.0 / 44100.0;
                worst = std::max (worst, std::abs (entry.position - truth));
                ++read;
            }
        });
        // 400 blocks are 1161 cycles: nearly every cycle after the first
        // validated word gives a position.
        EXPECT_GT (read, 900) << speed;
        EXPECT_LE (worst, 1.5) << speed;
    }
}

TEST (DVSSignalDecoder, ASignalInsideTheThresholdGivesNoCrossingsAndNoPositions)
{
    DecoderRun run;
    TimecodeSignal signal;
    signal.amplitude = 0.009; // below the -40 dB hysteresis
    double crossings = 0.0;
    int positions = 0;
    run.run (signal, 200, [&] (int) {
        for (int i = 0; i < kDecoderTestBlock; ++i)
            crossings += std::abs (run.result.getCrossings()[i]);
        positions += run.result.positionCount;
    });
    EXPECT_EQ (crossings, 0.0);
    EXPECT_EQ (positions, 0);
    EXPECT_EQ (run.result.getSpeed()[kDecoderTestBlock - 1], 0.0);
}

TEST (DVSSignalDecoder, SideBIsFoundAfterASecondWithoutPositionsAndThenRead)
{
    DecoderRun run;
    TimecodeSignal signal (1);
    signal.position = 50000.0;
    int changedAt = -1, firstPositionAt = -1;
    run.run (signal, 600, [&] (int b) {
        if (run.result.decodeState != 0 && changedAt < 0)
        {
            changedAt = b;
            EXPECT_EQ (run.result.decodeState, 1);
        }
        if (run.result.positionCount > 0 && firstPositionAt < 0)
        {
            firstPositionAt = b;
            EXPECT_NEAR (run.result.getList()[0].position, run.blockStart, 2.0);
        }
    });
    ASSERT_NE (run.decoder.getCurrentFormat(), nullptr);
    EXPECT_EQ (run.decoder.getCurrentFormat()->getCurrentSide()->getName(), "B");
    // Detection starts after one second without positions; its running
    // average starts from 0 and settles over about 90 cycles before its bits
    // come right, then a word takes 23 to 43 bits.
    const double blockMs = kDecoderTestBlock * 1000.0 / 44100.0;
    EXPECT_GT (changedAt * blockMs, 1000.0);
    EXPECT_LT (changedAt * blockMs, 1200.0);
    EXPECT_GT (firstPositionAt, changedAt);
    EXPECT_LT ((firstPositionAt - changedAt) * blockMs, 50.0);
}

} // namespace
