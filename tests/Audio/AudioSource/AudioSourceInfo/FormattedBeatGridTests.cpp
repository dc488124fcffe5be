#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace vqxfrm;

namespace
{
using Beats = Fraction<unsigned short>;

// A stored grid that hands out the beats it was given; it can claim more
// beats than it fills, as a damaged grid does.
class ListedBeatGrid : public IBeatGrid
{
public:
    explicit ListedBeatGrid (std::vector<FormattedBeat> list, int claimed = -1)
        : beats (std::move (list)), claimedCount (claimed < 0 ? static_cast<int> (beats.size()) : claimed)
    {
    }

    int getNumBeats (int* percent) const override
    {
        *percent = claimedCount > 0 ? 100 : 0;
        return claimedCount;
    }

    int getCompletePercent() const override { return 100; }

    int getBeats (int first, FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        for (int i = first; i < static_cast<int> (beats.size()) && written < maximum; ++i)
            destination[written++] = beats[static_cast<std::size_t> (i)];
        return written;
    }

private:
    std::vector<FormattedBeat> beats;
    int claimedCount;
};

std::vector<FormattedBeat> beatsAt (const std::vector<double>& timesMs, float bpm)
{
    std::vector<FormattedBeat> beats;
    for (std::size_t i = 0; i < timesMs.size(); ++i)
        beats.push_back ({ bpm, static_cast<std::uint16_t> (i / 4), static_cast<std::uint8_t> (i % 4), timesMs[i] });
    return beats;
}

// Holds a grid the way the engine does: by counted reference.
FormattedBeatGridPtr gridFrom (std::vector<FormattedBeat> beats, int claimed = -1)
{
    ListedBeatGrid source (std::move (beats), claimed);
    source.incReferenceCount();
    return FormattedBeatGridPtr (new FormattedBeatGrid (&source));
}

FormattedBeatGridPtr gridAt (const std::vector<double>& timesMs, float bpm = 120.0f)
{
    return gridFrom (beatsAt (timesMs, bpm));
}

// Eight beats at 120 BPM from one second on.
FormattedBeatGridPtr steadyGrid()
{
    std::vector<double> times;
    for (int i = 0; i < 8; ++i)
        times.push_back (1000.0 + 500.0 * i);
    return gridAt (times);
}

class FormattedBeatGridTest : public ::testing::Test
{
protected:
    void TearDown() override { UnitOfTime::setDefaultSampleRate (44100.0); }

    testkit::CheckLog checks;
};
} // namespace

TEST_F (FormattedBeatGridTest, BeatSearchMapsTimesToBeatsForEveryRatio)
{
    const auto grid = steadyGrid();
    struct Case { double ms; double ratio; int expected; };
    const Case cases[] = {
        { 0.0, 1.0, 0 }, { 0.0, 0.0, 0 }, { 0.0, 0.5, 0 },          // before the grid
        { 9000.0, 1.0, 7 }, { 9000.0, 0.0, 7 }, { 9000.0, 0.5, 7 }, // after the grid
        { 1500.0, 1.0, 1 }, { 1500.0, 0.0, 1 }, { 1500.0, 0.5, 1 }, // exactly on a beat
        { 1250.0, 0.5, 0 },                                         // an exact half goes to the earlier beat
        { 1251.0, 0.5, 1 }, { 1249.0, 0.5, 0 },
        { 1300.0, 1.0, 0 }, { 1300.0, 0.0, 1 },                     // floor and ceil
    };

    for (const auto& c : cases)
        EXPECT_EQ (grid->getBeatIndexAtMs (c.ms, c.ratio), c.expected) << c.ms << " ms, ratio " << c.ratio;

    EXPECT_EQ (grid->getBeatAtMs (1300.0, 0.0), &(*grid)[1]);
    // Sample lookups round the time up: 1499.5 ms is looked up at 1500 ms.
    EXPECT_EQ (grid->getBeatIndexAtSample (66130, 1.0), 1);
    EXPECT_TRUE (checks.read().empty());
}

TEST_F (FormattedBeatGridTest, PpqExtrapolatesBeforeAndAfterTheGrid)
{
    const auto grid = steadyGrid();
    EXPECT_DOUBLE_EQ (grid->positionMsToPpq (750.0, 0), -0.5);
    EXPECT_DOUBLE_EQ (grid->positionMsToPpq (5000.0, 0), 8.0);
    EXPECT_DOUBLE_EQ (grid->positionMsToPpq (2750.0, 2), 1.5);
    EXPECT_DOUBLE_EQ (grid->positionMsToPpq (2750.0, -1), 0.5); // only the place inside the beat
}

TEST_F (FormattedBeatGridTest, GridsOfOneAndTwoBeatsHaveNoLengthAtTheirLastBeat)
{
    const auto one = gridAt ({ 1000.0 });
    EXPECT_DOUBLE_EQ (one->positionMsToPpq (1500.0, 0), 0.0);
    EXPECT_DOUBLE_EQ (one->getBeatLengthMs (0), -1.0);

    const auto two = gridAt ({ 1000.0, 1600.0 });
    EXPECT_DOUBLE_EQ (two->getBeatLengthMs (0), 600.0);
    EXPECT_DOUBLE_EQ (two->getBeatLengthMs (1), -1.0);

    const auto three = gridAt ({ 1000.0, 1600.0, 2100.0 });
    EXPECT_DOUBLE_EQ (three->getBeatLengthMs (2), 500.0); // the last interval

    EXPECT_EQ (checks.count ("FormattedBeatGrid - getBeatLengthMs"), 2);
}

TEST_F (FormattedBeatGridTest, EmptyGridAnswersNeutrallyWithoutChecks)
{
    FormattedBeatGrid grid;
    EXPECT_FALSE (grid.hasBeats());
    EXPECT_EQ (grid.size(), 0);
    EXPECT_EQ (grid.getLastBeatSample(), 0);
    EXPECT_EQ (grid.getBeatIndexAtMs (100.0, 1.0), -1);
    EXPECT_EQ (grid.getBeatAtMs (100.0, 1.0), nullptr);
    EXPECT_DOUBLE_EQ (grid.getSectionBpm (0, 4), 0.0);
    EXPECT_FALSE (grid.isTempoUneven (0, 8, 1.1));
    EXPECT_DOUBLE_EQ (grid.positionMsToPpq (100.0, 0), 0.0);
    EXPECT_DOUBLE_EQ (grid.relativelyQuantizedPosMs (0.0, 123.0, 0.5, nullptr, 0, false, { 1, 4 }), 123.0);
    EXPECT_TRUE (checks.read().empty());
}

TEST_F (FormattedBeatGridTest, EmptyGridMovesByBeatsOfItsTempoOr130Bpm)
{
    struct Case { double defaultBpm; Beats beats; bool forward; std::int32_t expected; };
    const Case cases[] = {
        { 0.0, { 1, 1 }, true, 100000 + 20353 },   // 461.538 ms at 44.1 samples per ms
        { 0.0, { 2, 1 }, true, 100000 + 40707 },
        { 0.0, { 1, 2 }, false, 100000 - 10176 },
        { 0.0, { 1, 0 }, true, 100000 + 20353 },   // a zero denominator reads as one beat
        { 120.0, { 1, 1 }, true, 100000 + 22050 },
        { 120.0, { 3, 4 }, false, 100000 - 16537 },
    };

    for (const auto& c : cases)
    {
        const FormattedBeatGrid grid (c.defaultBpm);
        EXPECT_EQ (grid.getSamplePosBeyondBeats (100000, c.beats, true, c.forward), c.expected)
            << c.defaultBpm << " BPM, " << c.beats.numerator << "/" << c.beats.denominator;
    }
}

TEST_F (FormattedBeatGridTest, PpqToSampleRoundsHalvesToEvenAndUsesTheLastBeatsTempoBeyond)
{
    // Beat samples: 0, 441, 884, 1323 (differences 441 and 443, both odd).
    const auto grid = gridAt ({ 0.0, 10.0, 20.05, 30.0 }, 120.0f);
    struct Case { double ppq; int origin; std::int32_t expected; };
    const Case cases[] = {
        { 0.5, 0, 220 },              // 220.5 rounds to the even 220
        { 1.5, 0, 441 + 222 },        // 221.5 rounds to the even 222
        { 0.5, 1, 441 + 222 },
        { 3.25, 0, 1323 + 5512 },     // a quarter beat of the last beat's 120 BPM
        { -0.5, 0, -220 },            // before beat 0: the origin's interval, backwards
        { -0.5, 2, 441 + 222 },       // a negative ppq from a later origin
        { 4.0, 0, -7 },               // beyond the grid: the fallback
        { 0.5, -1, -7 },              // an origin before the grid keeps it: fallback
    };

    for (const auto& c : cases)
        EXPECT_EQ (grid->positionPpqToSample (c.ppq, c.origin, -7), c.expected) << c.ppq << " from beat " << c.origin;
}

TEST_F (FormattedBeatGridTest, MsToBeatsToSamplesRoundTripsWithinOneSample)
{
    // From before the first beat to the end of the last beat, which its own
    // tempo extends.
    const auto grid = steadyGrid();
    for (double ms : { 0.0, 400.0, 1000.0, 1234.5, 2000.0, 3333.3, 4499.9, 4500.0, 4777.7, 4999.0 })
    {
        const double ppq = grid->positionMsToPpq (ms, 0);
        const auto sample = grid->positionPpqToSample (ppq, 0, std::numeric_limits<std::int32_t>::min());
        EXPECT_NEAR (sample, ms * 44.1, 1.0) << ms << " ms";
    }
}

TEST_F (FormattedBeatGridTest, TimeUnitsFollowTheSampleRate)
{
    UnitOfTime::setDefaultSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (UnitOfTime::getSamplesPerMs(), 48.0);
    EXPECT_DOUBLE_EQ (UnitOfTime::getMsPerSample(), 1.0 / 48.0);

    for (double refused : { 0.0, -44100.0 })
    {
        UnitOfTime::setDefaultSampleRate (refused);
        EXPECT_DOUBLE_EQ (UnitOfTime::getDefaultSampleRate(), 48000.0);
        EXPECT_DOUBLE_EQ (UnitOfTime::getSamplesPerMs(), 48.0);
    }
    EXPECT_EQ (checks.count ("UnitOfTime - setDefaultSampleRate"), 2);

    // The grid converts with the new rate.
    const auto grid = steadyGrid();
    EXPECT_EQ (grid->getLastBeatSample(), 4500 * 48);
    EXPECT_EQ (grid->positionPpqToSample (1.0, 0, -1), 1500 * 48);
    EXPECT_EQ (grid->getBeatIndexAtSample (1500 * 48, 1.0), 1);
}

TEST_F (FormattedBeatGridTest, GridFilledWithFewerBeatsThanCountedKeepsOnlyRealBeats)
{
    const auto grid = gridFrom (beatsAt ({ 1000.0, 1500.0, 2000.0, 2500.0, 3000.0 }, 120.0f), 8);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - setBeatGrid"), 1);

    ASSERT_EQ (grid->size(), 5);
    EXPECT_EQ (grid->getBeatIndexAtMs (4000.0, 1.0), 4);
    EXPECT_DOUBLE_EQ (grid->getSectionBpm (0, 100), 120.0);
    EXPECT_DOUBLE_EQ (grid->positionMsToPpq (3250.0, 0), 4.5);
    EXPECT_EQ (grid->getSamplePosAfterBeats (44100, { 1, 1 }, false), 44100 + 22050);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - positionMsToPpq"), 0);

    // A source that claims beats and fills none leaves the grid empty.
    const auto none = gridFrom ({}, 4);
    EXPECT_FALSE (none->hasBeats());
}

TEST_F (FormattedBeatGridTest, BeatsOfZeroBpmMoveByBeatsOf130Bpm)
{
    const auto grid = gridAt ({ 1000.0, 1500.0, 2000.0, 2500.0 }, 0.0f);

    // Without the grid the current beat's tempo would divide.
    EXPECT_EQ (grid->getSamplePosAfterBeats (66150, { 1, 1 }, false), 66150 + 20353);
    EXPECT_EQ (grid->getSamplePosBeforeBeats (66150, { 1, 2 }, false), 66150 - 10176);

    // Past the last beat its own tempo extends the grid.
    EXPECT_EQ (grid->positionPpqToSample (3.5, 0, -1), 110250 + 10176);
}

TEST_F (FormattedBeatGridTest, MovingByBeatsKeepsThePhaseInsideTheBeat)
{
    // Uneven beats: the grid's own lengths carry the phase.
    const auto grid = gridAt ({ 0.0, 500.0, 1100.0, 1600.0, 2100.0 });
    const auto at = [] (double ms) { return UnitOfTime::msToSamples (ms); };
    const auto start = at (500.0 + 0.3 * 600.0); // 0.3 into beat 1

    EXPECT_NEAR (grid->getSamplePosAfterBeats (start, { 1, 1 }, true), at (1100.0 + 0.3 * 500.0), 1.0);
    EXPECT_NEAR (grid->getSamplePosBeforeBeats (start, { 1, 1 }, true), at (0.0 + 0.3 * 500.0), 1.0);
    EXPECT_NEAR (grid->getSamplePosAfterBeats (start, { 3, 2 }, true), at (1100.0 + 0.8 * 500.0), 1.0);
    EXPECT_TRUE (checks.read().empty());

    // A target beyond the grid falls back to the current beat's tempo.
    EXPECT_EQ (grid->getSamplePosAfterBeats (start, { 8, 1 }, true), start + 8 * 22050);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - getSamplePosBeyondBeats"), 1);
}

TEST_F (FormattedBeatGridTest, RelativeQuantisingRefusesStepsAboveOneBeatOrOfZero)
{
    const auto grid = steadyGrid();
    EXPECT_DOUBLE_EQ (grid->relativelyQuantizedPosMs (1000.0, 1234.0, 0.5, nullptr, 0, false, { 3, 2 }), 1234.0);
    EXPECT_DOUBLE_EQ (grid->relativelyQuantizedPosMs (1000.0, 1234.0, 0.5, nullptr, 0, false, { 0, 4 }), 1234.0);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - relativelyQuantizedPosMs"), 2);

    // +0.5 steps: the first lattice point at or after the position.
    double distance = 0.0;
    EXPECT_NEAR (grid->relativelyQuantizedPosMs (1000.0, 1230.0, 0.5, &distance, 0, false, { 1, 4 }), 1250.0, 0.05);
    EXPECT_DOUBLE_EQ (distance, 0.5);
}

TEST_F (FormattedBeatGridTest, LoopFoldingLeavesBadLoopsAndInsidePositionsAlone)
{
    const auto grid = steadyGrid();
    const auto loopIn = UnitOfTime::msToSamples (2000.0);
    const auto loopOut = UnitOfTime::msToSamples (3000.0);

    EXPECT_EQ (grid->adjustToBeContainedInLoopRange (5000, { 1, 4 }, 1000, 1002), 5000);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - adjustToBeContainedInLoopRange"), 1);

    const auto inside = UnitOfTime::msToSamples (2600.0);
    EXPECT_EQ (grid->adjustToBeContainedInLoopRange (inside, { 1, 4 }, loopIn, loopOut), inside);

    // A position 0.2 beats into a beat after the loop comes back 0.2 beats
    // into the loop's first beat.
    const auto after = UnitOfTime::msToSamples (3600.0);
    const auto folded = grid->adjustToBeContainedInLoopRange (after, { 1, 1 }, loopIn, loopOut);
    EXPECT_GE (folded, loopIn);
    EXPECT_LT (folded, loopOut);
    EXPECT_NEAR (folded, UnitOfTime::msToSamples (2100.0), 1.0);
}

TEST_F (FormattedBeatGridTest, DegenerateUnitsAndBeatsLeaveTheSampleUnchanged)
{
    // Each of these would divide by zero or never end its stepping loop.
    const auto one = gridAt ({ 1000.0 });
    const auto grid = steadyGrid();
    struct Case { const char* check; std::function<std::int32_t()> call; std::int32_t expected; };
    const Case cases[] = {
        { "FormattedBeatGrid - goodPlaceSample",
          [&] { return one->goodPlaceSample (100, { 1, 4 }, false, 10.0, 0.0); }, 100 },
        { "FormattedBeatGrid - reflectSample",
          [&] { return grid->reflectSample (70000, { 0, 4 }, 0.5, 0.0); }, 70000 },
        { "FormattedBeatGrid - adjustToBeContainedInLoopRange",
          [&] { return grid->adjustToBeContainedInLoopRange (10000, { 0, 4 }, 88200, 132300); }, 10000 },
    };

    for (const auto& c : cases)
    {
        checks.clear();
        EXPECT_EQ (c.call(), c.expected) << c.check;
        EXPECT_TRUE (checks.contains (c.check)) << c.check;
    }
}

TEST_F (FormattedBeatGridTest, OutOfRangeIndexReadsAZeroBeat)
{
    const auto grid = steadyGrid();
    const auto& beat = (*grid)[8];
    EXPECT_EQ (beat.bpm, 0.0f);
    EXPECT_EQ (beat.timeMs, 0.0);
    EXPECT_EQ (checks.count ("FormattedBeatGrid - operator[]"), 1);
}

TEST_F (FormattedBeatGridTest, SectionTempoAndUnevenSpacing)
{
    const auto grid = gridAt ({ 0.0, 500.0, 1000.0, 1500.0, 2100.0, 2700.0 }, 120.0f);
    EXPECT_DOUBLE_EQ (grid->getSectionBpm (0, 3), 120.0);
    EXPECT_DOUBLE_EQ (grid->getSectionBpm (3, 2), 2 * 60000.0 / 1200.0);
    EXPECT_FALSE (grid->isTempoUneven (0, 3, 1.05));
    EXPECT_TRUE (grid->isTempoUneven (1, 4, 1.05));
}
