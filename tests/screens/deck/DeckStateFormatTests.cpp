/*
 * Checks the text, scale and state rules of DeckStateFormat through static calls, so no deck,
 * screen or engine is set up. Most cases are rows of a table: a loop passes the inputs to one
 * function, compares the result with the expected value and streams the inputs, so a failure names
 * its row. The rows sit at the edges where a rule changes, such as negative positions, zero
 * lengths and values just under a rounding step. Functions that may have no answer return an
 * optional, and the tests check the empty case too.
 */
#include "Source/screens/deck/DeckStateFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using deck::DeckStateFormat;

namespace
{
// The two bytes are the UTF-8 form of ±. CharPointer_UTF8 tells juce::String to decode them as one
// character.
const juce::String plusMinus = juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"));
}

TEST (DeckStateFormat, TimeTextInElapsedAndRemainingModes)
{
    struct Case
    {
        std::int64_t position, length;
        bool remaining;
        const char* text;
    };
    // Part seconds are cut towards zero: -1500 ms elapsed shows -00:01. Remaining time is length
    // minus position, so -1500 of 200000 leaves 201500 ms, or 03:21, and 125999 of 300000 leaves
    // 174001 ms, or 02:54. Minutes run past 59 instead of becoming hours.
    for (const auto& c : { Case { -5000, 200000, false, "-00:05" }, Case { -1500, 200000, false, "-00:01" },
                           Case { -1500, 200000, true, "03:21" }, Case { 0, 0, false, "00:00" },
                           Case { 125999, 300000, false, "02:05" }, Case { 125999, 300000, true, "02:54" },
                           Case { 3600000, 4000000, false, "60:00" } })
        EXPECT_EQ (DeckStateFormat::timeText (c.position, c.length, c.remaining), c.text) << c.position << " " << c.remaining;
}

TEST (DeckStateFormat, SpeedTextDecidesOnTheValueInWholeHundredths)
{
    struct Case
    {
        float slider;
        int range;
        juce::String text;
    };
    // The percentage is slider times range with its sign turned round: 0.5 at range 16 gives
    // -8.0%. Below ten hundredths of a percent the text is ±0.0%. The value is rounded to
    // hundredths first: 0.0099 at range 10 is 9.9 hundredths, which counts as 10 and shows -0.1%,
    // while 0.0094 gives 9 and stays at ±0.0%.
    for (const auto& c : { Case { 0.009f, 10, plusMinus + "0.0%" }, Case { 0.01f, 10, "-0.1%" }, Case { -0.01f, 10, "0.1%" },
                           Case { 0.0f, 6, plusMinus + "0.0%" }, Case { 0.5f, 16, "-8.0%" }, Case { -1.0f, 100, "100.0%" },
                           Case { 0.0099f, 10, "-0.1%" }, Case { 0.0094f, 10, plusMinus + "0.0%" } })
        EXPECT_EQ (DeckStateFormat::speedText (c.slider, c.range), c.text) << c.slider << " at " << c.range;
}

TEST (DeckStateFormat, CountLabelsInBarsAndBeats)
{
    struct Case
    {
        int count, unit;
        const char* text;
    };
    // Unit 1 splits the count into bars of four and left-over beats, so 17 reads 4.1; units 0 and
    // 2 show plain beats. A count of -1 gives dashes, while 0 is a real count.
    for (const auto& c : { Case { 5, 1, "1.1 Bars" }, Case { 4, 1, "0.4 Bars" }, Case { 0, 1, "0.0 Bars" }, Case { -1, 1, "-.- Bars" },
                           Case { 17, 1, "4.1 Bars" }, Case { 5, 0, "5 Beats" }, Case { -1, 0, "- Beats" }, Case { 0, 2, "0 Beats" } })
        EXPECT_EQ (DeckStateFormat::countText (c.count, c.unit), c.text) << c.count << " unit " << c.unit;
}

TEST (DeckStateFormat, RecordingTimeBecomesHoursMinutesSeconds)
{
    // Minutes above 59 carry into hours: 75 becomes 01:15. Text without a colon is taken as
    // seconds, and text that is no number gives zero.
    EXPECT_EQ (DeckStateFormat::recordingTimeAsHms ("75:30"), "01:15:30");
    EXPECT_EQ (DeckStateFormat::recordingTimeAsHms ("42"), "00:00:42");
    EXPECT_EQ (DeckStateFormat::recordingTimeAsHms ("0:05"), "00:00:05");
    EXPECT_EQ (DeckStateFormat::recordingTimeAsHms ("abc"), "00:00:00");
    // The header's text, and back.
    for (const auto& [seconds, text] : { std::pair (0, "00:00"), std::pair (59, "00:59"), std::pair (4530, "75:30"),
                                          std::pair (6000, "100:00") })
        EXPECT_EQ (DeckStateFormat::recordingTimeText (seconds), text) << seconds;
    EXPECT_EQ (DeckStateFormat::recordingTimeAsHms (DeckStateFormat::recordingTimeText (4530)), "01:15:30");
}

TEST (DeckStateFormat, LevelMeterScale)
{
    struct Case
    {
        int db;
        float value;
    };
    // From -43 to 0 dB the value is (dB + 44) / 44, so -22 gives one half. Both -99 and -44 give
    // half a step, 1/88, and -100 or less gives 0. Levels above 0 dB stay at 1.
    for (const auto& c : { Case { -44, 1.0f / 88.0f }, Case { -43, 1.0f / 44.0f }, Case { 0, 1.0f }, Case { 3, 1.0f }, Case { -120, 0.0f },
                           Case { -100, 0.0f }, Case { -99, 1.0f / 88.0f }, Case { -22, 22.0f / 44.0f }, Case { -1, 43.0f / 44.0f } })
        EXPECT_NEAR (DeckStateFormat::meterValue (c.db), c.value, 1e-6f) << c.db << " dB";
}

TEST (DeckStateFormat, OverviewPositionIsTheFractionOfTheOverviewWidth)
{
    // At 1334 points wide the overview is 450 points.
    for (const std::int64_t t : { 0, 1000, 60000, 119999, 240000 })
        EXPECT_EQ (DeckStateFormat::overviewX (t, 240000, 1334.0), (int) ((float) t / 240000.0f * 450.0f)) << t;
    EXPECT_EQ (DeckStateFormat::overviewX (120000, 240000, 1334.0), 225);
    // A position before the start stays at the left edge, and a track of length 0 gives 0 instead
    // of a division by zero.
    EXPECT_EQ (DeckStateFormat::overviewX (-500, 240000, 1334.0), 0);
    EXPECT_EQ (DeckStateFormat::overviewX (500, 0, 1334.0), 0);
}

TEST (DeckStateFormat, TheJogTurnsThirtyThreeTimesAMinute)
{
    // The angle is in radians and keeps growing past a full turn, so dividing by 2π gives all 33
    // turns.
    const double turns = DeckStateFormat::jogAngle (60000) / (2.0 * juce::MathConstants<double>::pi);
    EXPECT_NEAR (turns, 33.0, 1e-9);
    EXPECT_EQ (DeckStateFormat::jogAngle (9), 0.0); // whole 10 ms steps
}

TEST (DeckStateFormat, TheBeatWalkSkipsEmptyTracksAndCountsIn64Bits)
{
    // No length or no beats gives an empty optional, which differs from a start at beat 0.
    EXPECT_FALSE (DeckStateFormat::beatWalkStart (480, 1000, 0).has_value());
    EXPECT_FALSE (DeckStateFormat::beatWalkStart (480, 1000, -1).has_value());
    EXPECT_FALSE (DeckStateFormat::beatWalkStart (0, 1000, 240000).has_value());
    EXPECT_EQ (DeckStateFormat::beatWalkStart (480, 1000, 240000), 0);
    // The start is five beats before the position's share of the beats: 480 × 120000 / 240000 is
    // 240, less 5 is 235. At 1000 ms the share is 2, and the result is held at 0.
    EXPECT_EQ (DeckStateFormat::beatWalkStart (480, 120000, 240000), 235);
    // Three hours of beats at 170 BPM: n × t is past 32 bits.
    const std::int64_t length = 3 * 3600 * 1000, beats = 30600;
    // The share is cut to 30599, and five less is beats - 6.
    EXPECT_EQ (DeckStateFormat::beatWalkStart (beats, length - 1, length), beats - 6);
}

TEST (DeckStateFormat, TheOnAirDeckMovesOnlyWhenTheOtherAloneIsAudible)
{
    struct Case
    {
        int from;
        bool a, b;
        int to, master;
    };
    // When both decks or neither can be heard, a chosen deck stays. From 0, with both audible,
    // deck 1 is taken. The master is the resulting deck counted from zero, or -1 when both are
    // silent.
    for (const auto& c : { Case { 0, false, false, 0, -1 }, Case { 0, true, true, 1, 0 }, Case { 0, false, true, 2, 1 },
                           Case { 1, true, true, 1, 0 }, Case { 1, false, true, 2, 1 }, Case { 1, false, false, 1, -1 },
                           Case { 2, true, true, 2, 1 }, Case { 2, true, false, 1, 0 }, Case { 2, false, false, 2, -1 } })
    {
        // No row expects 99, so a call that leaves master unwritten fails.
        int master = 99;
        EXPECT_EQ (DeckStateFormat::nextOnAirDeck (c.from, c.a, c.b, master), c.to) << c.from << c.a << c.b;
        EXPECT_EQ (master, c.master) << c.from << c.a << c.b;
    }
}

TEST (DeckStateFormat, PointSyncRemainingTimeAndADeckAtMinusHundredPercent)
{
    EXPECT_NEAR (*DeckStateFormat::pointSyncRemainingMs (10000.0, 4000.0, 0.0f, 10), 6000.0, 1e-9);
    // Slider -0.5 at range 10: 5 % faster.
    EXPECT_NEAR (*DeckStateFormat::pointSyncRemainingMs (10000.0, 4000.0, -0.5f, 10), 6000.0 / 1.05, 1e-9);
    // Slider 1.0 at range 100 brings the speed to zero, so the point is never reached and there is
    // no time to return.
    EXPECT_FALSE (DeckStateFormat::pointSyncRemainingMs (10000.0, 4000.0, 1.0f, 100).has_value());
}

TEST (DeckStateFormat, PhraseRunsAndColours)
{
    // Mood 2: kinds 2, 3, 4 keep the first; 8 is appended.
    std::vector<std::pair<int, int>> kept { { 2, 2 } };
    // Each kind is compared with the last one kept, not with the one before it: 3 and 4 are both
    // measured against 2.
    for (const int kind : { 3, 4, 8 })
        if (DeckStateFormat::keepsPhrase (2, kind, kept.back().first, kept.back().second))
            kept.push_back ({ 2, kind });
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept.back().second, 8);
    EXPECT_TRUE (DeckStateFormat::keepsPhrase (1, 3, 1, 2));
    EXPECT_FALSE (DeckStateFormat::keepsPhrase (1, 2, 1, 2));
    EXPECT_EQ (DeckStateFormat::phraseColour (2, 5), juce::Colour (0, 0, 128));
    EXPECT_EQ (DeckStateFormat::phraseColour (1, 4), juce::Colour (255, 255, 255));
    EXPECT_FALSE (DeckStateFormat::phraseColour (4, 1).has_value());
}

TEST (DeckStateFormat, ButtonStatesFromThePlayMode)
{
    // In hex, 0x10 alone gives 1, adding 0x100 gives 2, adding 0x1000 gives 3 and adding both
    // gives 4. The extra 0x10000 in 65808 changes nothing, while 0x20 beside 0x10 (48) gives 0.
    const std::pair<std::uint32_t, int> cases[] = { { 0, 0 }, { 1, 0 }, { 16, 1 }, { 272, 2 }, { 65808, 2 }, { 4112, 3 }, { 4368, 4 }, { 48, 0 } };
    for (const auto& [mode, state] : cases)
        EXPECT_EQ (DeckStateFormat::buttonState (mode), state) << mode;
}
