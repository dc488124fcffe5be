/*
 * Checks how the two-deck zoom view turns levels, beats and deck state into colours and drawn
 * primitives. The colour tests call the conversion functions directly. The view tests build a Rig,
 * set deck or host state, then either pass one frame per deck to onZoom or call onZoomBack
 * followed by a single draw method. They then read the result back through rig.frame() and pick
 * shapes out by exact RGBA value, so a changed colour makes a shape vanish from its test. Counts
 * are in primitives: a filled rectangle is two triangles. The default Rig is 567 wide and 208
 * high, with the decks divided at y = 104.
 */
#include "ZoomTwinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using waveform::GLESTwinColor;
using waveform::WaveZoomTwinColor;
using waveform::WaveZoomTwinView;
using zoomtest::Columns;
using zoomtest::Rig;
using zoomtest::withColour;

namespace
{
// Frame record: play, start, end, span, slicer, nine slot boundaries.
std::array<int, 16> record (int play, int start, int span, int slicer = 0)
{
    // Zero-filled, so the two entries after the last slot boundary, 14 and 15, stay 0.
    std::array<int, 16> pos {};
    pos[0] = play;
    pos[1] = start;
    pos[2] = start + span;
    pos[3] = span;
    pos[4] = slicer;
    // Nine boundaries enclose eight slots. With start 3000 and span 4000 they are 3000, 3500 and
    // so on up to 7000, so the last one equals pos[2]. Multiplying before dividing keeps that true
    // for spans that are not a multiple of 8.
    for (int k = 0; k < 9; ++k)
        pos[(size_t) (5 + k)] = start + k * span / 8;
    return pos;
}

// Deck 1 shows its phrases over beats every 500 ms from 0 ms (100 beats).
void showPhrasesOverSteadyBeats (zoomtest::Host& host)
{
    // Both the flag and the beat list are set up here, because phrases are placed by beat number
    // and need the list to become times.
    host.isDisplayPhrase[0] = true;
    // The time in ms goes in the upper 32 bits, which is why the cast to 64 bits must come before
    // the shift. Phrases count beats from 1, so beat n lies at (n - 1) * 500 ms: beat 9 at 4000
    // ms, and the last, beat 100, at 49,500 ms.
    for (int i = 0; i < 100; ++i)
        host.beatList[0].push_back ((std::uint64_t) (i * 500) << 32 | 1u);
}
} // namespace

// ---- colours -----------------------------------------------------------------

TEST (WaveZoomTwinColour, SetColorTruncatesAndClamps)
{
    // 0.3 * 255 is 76.5 and becomes 76, not 77; 1.2 scales to 306 and stops at 255; the negative
    // alpha stops at 0.
    const auto c = WaveZoomTwinColor::toDrawColor (GLESTwinColor { 0.3f, 0.6f, 1.2f, -0.1f });
    EXPECT_EQ (c.r, 76);
    EXPECT_EQ (c.g, 153);
    EXPECT_EQ (c.b, 255);
    EXPECT_EQ (c.a, 0);
}

// Runs the same values through both overloads of toDrawColor, the one taking channels of 0 to 255
// and the one taking shares of 0 to 1, so that the two cannot drift apart in how they round or
// clamp.
TEST (WaveZoomTwinColour, DrawColourChannelsTruncateWithinAByte)
{
    // Channels 0 to 255 (and 0 to 1 scaled by 255): truncated toward zero,
    // below 0 or not a number 0, from 255 up 255.
    struct Case { float value; std::int32_t byte; };
    // The entries sit on either side of each limit. 1.0e12f, infinity and NaN cannot be converted
    // to a 32-bit integer with a defined result in C++, so the clamp has to happen before the
    // cast.
    const Case cases[] = { { -3.0f, 0 }, { -0.5f, 0 }, { 0.0f, 0 }, { 0.999f, 0 }, { 1.0f, 1 }, { 127.5f, 127 }, { 254.999f, 254 },
                           { 255.0f, 255 }, { 255.5f, 255 }, { 1.0e12f, 255 }, { std::nanf (""), 0 }, { INFINITY, 255 } };
    for (const auto& c : cases)
    {
        const auto fromBytes = WaveZoomTwinColor::toDrawColor (WaveZoomTwinColor::RGB { c.value, c.value, c.value });
        EXPECT_EQ (fromBytes.r, c.byte) << c.value;
        EXPECT_EQ (fromBytes.b, c.byte) << c.value;
        // The RGB overload has no alpha input and must yield an opaque colour whatever the
        // channels hold, NaN included.
        EXPECT_EQ (fromBytes.a, 255);
        const auto fromShares = WaveZoomTwinColor::toDrawColor (GLESTwinColor { c.value / 255.0f, 0.0f, 1.0f, c.value / 255.0f });
        // Only whole values inside the range are skipped. NaN fails each of these comparisons, so
        // it still reaches the check below, as do 255.5, 1.0e12f and infinity.
        if (c.value >= 0.0f && c.value <= 255.0f && c.value == std::floor (c.value))
            continue; // a whole channel divided and scaled back may fall a hair under it
        EXPECT_EQ (fromShares.a, c.byte) << c.value;
    }
}

// The mixed colour is scaled so that one band alone gives a pure primary, while silence, which has
// no ratio to work from, falls back to white. Alpha stays 1 in each case.
TEST (WaveZoomTwinColour, MixedColourTable)
{
    struct Case { int low, mid, high; float r, g, b; };
    const Case cases[] = {
        { 0, 0, 0, 1.0f, 1.0f, 1.0f },       // silence: white
        { 100, 0, 0, 1.0f, 0.0f, 0.0f },     // low only: red
        { 0, 0, 100, 0.0f, 0.0f, 1.0f },     // high only: blue (1.3 clamped)
        { -5, 0, 0, 1.0f, 1.0f, 1.0f },      // a negative low counts as 0
    };
    for (const auto& c : cases)
    {
        const auto colour = WaveZoomTwinColor::mixedColor (c.low, c.mid, c.high);
        EXPECT_FLOAT_EQ (colour.r, c.r) << c.low << " " << c.mid << " " << c.high;
        EXPECT_FLOAT_EQ (colour.g, c.g) << c.low << " " << c.mid << " " << c.high;
        EXPECT_FLOAT_EQ (colour.b, c.b) << c.low << " " << c.mid << " " << c.high;
        EXPECT_FLOAT_EQ (colour.a, 1.0f);
    }
}

// Checks the two base colours of the three-band style and the flag that tells whether the mid and
// high shares mean anything. The inputs are chosen so that the ratios between bands become zero or
// 0/0.
TEST (WaveZoomTwinColour, ThreeBandTable)
{
    // The low base colour comes first, then the high base colour, both as channels of 0 to 255
    // that may be fractional, such as 209.25. The flag is false only for the row where all three
    // bands are 0.
    struct Case { int low, mid, high; float lr, lg, lb; float hr, hg, hb; bool shares; };
    const Case cases[] = {
        // All zero: MidToLow at 0 for low; the high base at 60 / 70.
        { 0, 0, 0, 51, 134, 206, 23, 165, 210, false },
        // Mid only: MidToLow at 60; high base (23, 165, 210).
        { 0, 100, 0, 23, 209.25f, 210.75f, 23, 165, 210, true },
        // Low only: LowToMid at 0; mid over high is 0/0: the high base at 60 / 70.
        { 100, 0, 0, 51, 134, 206, 23, 165, 210, true },
        // High only: mid over high is 0, the high base white.
        { 0, 0, 100, 51, 134, 206, 255, 255, 255, true },
    };
    for (const auto& c : cases)
    {
        WaveZoomTwinColor colours;
        const auto b = colours.fixWaveColor (c.low, c.mid, c.high);
        EXPECT_FLOAT_EQ (b.low[0], c.lr) << c.low << " " << c.mid;
        EXPECT_FLOAT_EQ (b.low[1], c.lg) << c.low << " " << c.mid;
        EXPECT_FLOAT_EQ (b.low[2], c.lb) << c.low << " " << c.mid;
        EXPECT_FLOAT_EQ (b.high[0], c.hr) << c.low << " " << c.mid;
        EXPECT_FLOAT_EQ (b.high[1], c.hg) << c.low << " " << c.mid;
        EXPECT_FLOAT_EQ (b.high[2], c.hb) << c.low << " " << c.mid;
        EXPECT_EQ (b.sharesValid, c.shares);
        // This runs for the silent row too: the shares must be real numbers even when sharesValid
        // is false, so a 0/0 may not be left in them.
        EXPECT_FALSE (std::isnan (b.midShare) || std::isnan (b.highShare));
    }
}

// A level difference in dB is truncated to a table index. Negative differences and NaN, which 0/0
// between two silent bands produces, go to entry 0 and so never index outside the table.
TEST (WaveZoomTwinColour, LevelDifferencesIndexTheTables)
{
    EXPECT_EQ (WaveZoomTwinColor::indexP (60.0), 60);
    EXPECT_EQ (WaveZoomTwinColor::indexP (60.5), 60);
    EXPECT_EQ (WaveZoomTwinColor::indexP (12.9), 12);
    EXPECT_EQ (WaveZoomTwinColor::indexP (-0.5), 0);
    EXPECT_EQ (WaveZoomTwinColor::indexP (std::nan ("")), 0);
    // 60 dB of low over mid: LowToMid at 60 (80, 60, 255).
    WaveZoomTwinColor colours;
    // The ratio is 1,000,000 / 1,000 = 1,000, and 20 * log10 (1000) = 60 dB. Since the index
    // truncates, a result a hair under 60 would pick entry 59, so this also guards the rounding of
    // the level calculation.
    const auto b = colours.fixWaveColor (1000000, 1000, 0);
    EXPECT_FLOAT_EQ (b.low[0], 80.0f);
    EXPECT_FLOAT_EQ (b.low[1], 60.0f);
    EXPECT_FLOAT_EQ (b.low[2], 255.0f);
    // Tables are linear between their anchors.
    EXPECT_FLOAT_EQ (colours.table (WaveZoomTwinColor::lowToMidR, 5), 55.5f);
    // Entry 70 must exist in this table, ten beyond the 60 used for low over mid. Its 23 is the
    // red of the high base colour expected for the 0/0 cases in ThreeBandTable.
    EXPECT_FLOAT_EQ (colours.table (WaveZoomTwinColor::midToHighR, 70), 23.0f);
}

// ---- view state and layout -----------------------------------------------------

TEST (WaveZoomTwinView, StartsWithoutMarkers)
{
    Rig rig;
    for (const auto& m : rig.view->decks)
    {
        // -1 stands for "not set", because 0 ms is a valid position at the start of a track.
        EXPECT_EQ (m.CueInTime, -1);
        EXPECT_EQ (m.LoopInTime, -1);
        EXPECT_EQ (m.LoopOutTime, -1);
        EXPECT_FALSE (m.LoopActive);
        for (int t : m.HotCueInTime)
            EXPECT_EQ (t, -1);
    }
    EXPECT_EQ (rig.view->getZoomColor(), 1);
    EXPECT_EQ (rig.view->getZoomHalf(), 1);
}

// The reset covers the cue, the loop ends and the loop flag of one deck, and leaves its hot cues
// and the other deck alone.
TEST (WaveZoomTwinView, VariableValueInitResetsOneDecksCueAndLoop)
{
    Rig rig;
    for (auto& m : rig.view->decks)
    {
        // 500 is simply a value other than -1, so that a field that was reset can be told from one
        // that was left untouched.
        m.CueInTime = m.LoopInTime = m.LoopOutTime = m.HotCueInTime[0] = 500;
        m.LoopActive = true;
    }
    // The argument counts decks from 1, whereas decks[] counts from 0: 1 resets decks[0] and 2
    // resets decks[1].
    rig.view->variableValueInit (1);
    EXPECT_EQ (rig.view->decks[0].CueInTime, -1);
    EXPECT_EQ (rig.view->decks[0].LoopInTime, -1);
    EXPECT_EQ (rig.view->decks[0].LoopOutTime, -1);
    EXPECT_FALSE (rig.view->decks[0].LoopActive);
    EXPECT_EQ (rig.view->decks[0].HotCueInTime[0], 500);
    EXPECT_EQ (rig.view->decks[1].CueInTime, 500);
    rig.view->variableValueInit (2);
    EXPECT_EQ (rig.view->decks[1].CueInTime, -1);
}

// The position record and the column data of a frame are handled separately. Without a record the
// deck keeps the times of its previous frame, but its waveform is still drawn.
TEST (WaveZoomTwinView, NullRecordKeepsTheDecksTimesButDrawsItsColumns)
{
    Rig rig;
    const Columns cols (567, 16384);
    auto pos = record (5000, 3000, 4000);
    // Gives both decks known times first, so that the second call can show which deck changed.
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (pos.data()));
    auto pos0 = record (9000, 7000, 4000);
    rig.view->onZoom (cols.frame (pos0.data()), cols.frame (nullptr));
    EXPECT_EQ (rig.view->decks[0].startWaveMsec, 7000);
    EXPECT_EQ (rig.view->decks[1].startWaveMsec, 3000);
    EXPECT_EQ (rig.view->decks[1].PlayTime, 5000);
    // Both lanes' columns: one line in the column colour per column and deck.
    const auto all = rig.frame();
    // Only lines wholly below y = 104 belong to the second deck. The colour test keeps one line of
    // each column, so the total equals the 567 columns.
    int lowerLane = 0;
    for (const auto& p : all)
        if (p.type == render::PrimitiveType::line && p.minY() > 104 && p.v[0].r == 255 && p.v[0].a == 255)
            ++lowerLane;
    EXPECT_EQ (lowerLane, 567);
}

// The separator belongs to onZoomBack and is there without any wave data. It is 2 px high, centred
// on the boundary at half the view height, and the second arrangement has none.
TEST (WaveZoomTwinView, LaneSeparators)
{
    {
        Rig rig (1);
        rig.view->onZoomBack();
        const auto bands = withColour (rig.frame(), 0, 0, 0, 255);
        ASSERT_EQ (bands.size(), 2u); // one rectangle: two triangles
        EXPECT_FLOAT_EQ (bands[0].minY(), 104 - 1.0f);
        EXPECT_FLOAT_EQ (bands[0].maxY(), 104 + 1.0f);
        EXPECT_FLOAT_EQ (bands[0].maxX() - bands[0].minX(), 567.0f);
    }
    {
        Rig rig (0, 1.0, { 45, 31, 577, 26 }, 0);
        rig.view->onZoomBack();
        EXPECT_TRUE (withColour (rig.frame(), 0, 0, 0, 255).empty());
    }
}

// In arrangement 2 both touch layers share the lower half, from 105 to 208. With a 2 px gap each
// gets (103 - 2) / 2 = 50.5, so the second starts at 105 + 50.5 + 2 = 157.5 and ends at 208. Going
// back to 1 must restore the second layer's full height.
TEST (WaveZoomTwinView, SecondHalfArrangementMovesTheTouchLayers)
{
    Rig rig;
    rig.view->setZoomHalf (2);
    EXPECT_DOUBLE_EQ (rig.view->touchView (0).y(), 105.0);
    EXPECT_DOUBLE_EQ (rig.view->touchView (1).y(), 157.5);
    EXPECT_DOUBLE_EQ (rig.view->touchView (0).height(), 50.5);
    EXPECT_DOUBLE_EQ (rig.view->touchView (1).height(), 50.5);
    rig.view->setZoomHalf (1);
    EXPECT_DOUBLE_EQ (rig.view->touchView (1).y(), 105.0);
    EXPECT_DOUBLE_EQ (rig.view->touchView (1).height(), 103.0);
}

// The stored preference and the view's colour number swap 0 and 1, so the preference must go
// through this mapping before it reaches setZoomColor. Colour number 0 is the three-band style.
TEST (WaveZoomTwinView, WaveColourPreference)
{
    EXPECT_EQ (WaveZoomTwinView::zoomColorForPreference (0), 1);
    EXPECT_EQ (WaveZoomTwinView::zoomColorForPreference (1), 0);
    EXPECT_EQ (WaveZoomTwinView::zoomColorForPreference (2), 2);
}

// ---- columns and grid ----------------------------------------------------------

TEST (WaveZoomTwinView, ColumnsWithoutDataDrawNothing)
{
    Rig rig;
    Columns cols (567, 20000);
    // One series at -1 is enough to mark the columns as having no data, even though the other five
    // still hold values. Level 0, by contrast, is silence and is drawn.
    std::fill (cols.data[2].begin(), cols.data[2].end(), -1);
    // Tests that call a draw method directly run onZoomBack first; tests that go through onZoom do
    // not need it.
    rig.view->onZoomBack();
    rig.view->waveWrite (0, cols.data[0].data(), cols.data[1].data(), cols.data[2].data(), cols.data[3].data(),
                         cols.data[4].data(), cols.data[5].data());
    for (const auto& p : rig.frame())
        EXPECT_NE (p.type, render::PrimitiveType::line);
}

TEST (WaveZoomTwinView, SilentColumnIsTwoPixelsOnTheLaneCentre)
{
    Rig rig;
    const Columns cols (567, 0);
    rig.view->onZoomBack();
    rig.view->waveWrite (0, cols.data[0].data(), cols.data[1].data(), cols.data[2].data(), cols.data[3].data(),
                         cols.data[4].data(), cols.data[5].data());
    const auto all = rig.frame();
    // The full column (the first of its three lines) in the column's colour.
    const auto whites = withColour (all, 255, 255, 255, 255);
    ASSERT_EQ (whites.size(), 567u);
    // (104 - 1 - 1) / 2 = 51, so a silent column runs from 50 to 52. It keeps this minimum height
    // so that silence shows as a thin line and differs from missing data.
    const float c = (208.0f / 2 - 1 - 1) / 2; // lane centre (H/2 - 1 - D) / 2
    EXPECT_FLOAT_EQ (whites[0].minY(), c - 1);
    EXPECT_FLOAT_EQ (whites[0].maxY(), c + 1);
}

TEST (WaveZoomTwinView, SimpleColourLineNeedsWidthOne)
{
    Rig rig;
    rig.view->onZoomBack();
    // A width of 2 draws nothing at all, neither a wider bar nor a single line, so callers must
    // pass exactly 1 to get one.
    rig.view->fillRectSimpleColor (10, 10, 2.0f, 20, { 1, 1, 1, 1 }, 0, true);
    EXPECT_TRUE (withColour (rig.frame(), 255, 255, 255, 255).empty());
    rig.view->fillRectSimpleColor (10, 10, 1.0f, 20, { 1, 1, 1, 1 }, 0, true);
    EXPECT_EQ (withColour (rig.frame(), 255, 255, 255, 255).size(), 1u);
}

// Silence makes the band shares 0/0. The inner bands must then be left out, giving one line per
// column, and no NaN may reach a vertex, where it would spoil the geometry without any error.
TEST (WaveZoomTwinView, ThreeBandSilenceDrawsOnlyTheOuterBand)
{
    Rig rig;
    // The style has to be chosen before waveWrite, which picks its way of drawing from it.
    rig.view->setZoomColor (0);
    const Columns cols (567, 0, 0, 0, 0);
    rig.view->onZoomBack();
    rig.view->waveWrite (0, cols.data[0].data(), cols.data[1].data(), cols.data[2].data(), cols.data[3].data(),
                         cols.data[4].data(), cols.data[5].data());
    int lines = 0;
    for (const auto& p : rig.frame())
        if (p.type == render::PrimitiveType::line)
        {
            ++lines;
            for (const auto& v : p.v)
                EXPECT_FALSE (std::isnan (v.x) || std::isnan (v.y));
        }
    EXPECT_EQ (lines, 567);
}

TEST (WaveZoomTwinView, BeatGridLinesAndTicks)
{
    Rig rig;
    // One entry per pixel column: 0 for no beat, 1 for the first beat of a bar, 2 for any other
    // beat.
    std::vector<int> beats (567, 0);
    beats[100] = 1;
    beats[200] = 2;
    rig.view->onZoomBack();
    rig.view->beatWrite (0, beats.data());
    const auto all = rig.frame();
    const auto lines = withColour (all, 40, 40, 40, 255);
    ASSERT_EQ (lines.size(), 4u); // two beats, one rectangle each
    // The line for column 100 starts half a pixel to its left, so that it is centred on the
    // column.
    EXPECT_FLOAT_EQ (lines[0].minX(), 99.5f);
    EXPECT_FLOAT_EQ (lines[0].minY(), 11.5f);
    // A bar-start tick is a single primitive, while each tick of another beat is a rectangle of
    // two triangles. Two ticks per beat therefore count as 2 here and 4 below.
    EXPECT_EQ (withColour (all, 250, 64, 64, 255).size(), 2u);   // bar start: two ticks
    EXPECT_EQ (withColour (all, 160, 160, 160, 255).size(), 4u); // other beat: two tick rectangles

    // With the grid panel open: dark backing and coloured lines.
    rig.host.GridViewDisp[0] = true;
    rig.view->onZoomBack();
    rig.view->beatWrite (0, beats.data());
    const auto open = rig.frame();
    // Four triangles are one backing rectangle for each of the two beats. The light blue below
    // appears on only one of the two lines.
    EXPECT_EQ (withColour (open, 15, 15, 15, 255).size(), 4u);
    EXPECT_EQ (withColour (open, 88, 202, 250, 255).size(), 2u);
}

TEST (WaveZoomTwinView, VerticalSecondDeckTicksAreMirrored)
{
    Rig rig (2, 1.0, { 0, 0, 300, 200 }, 2);
    // In the vertical layout time runs down the screen, so there is one entry per pixel of the 200
    // px height, not of the 300 px width.
    std::vector<int> beats (200, 0);
    beats[50] = 1;
    rig.view->onZoomBack();
    rig.view->beatWrite (0, beats.data());
    const auto deck0 = withColour (rig.frame(), 250, 64, 64, 255);
    rig.view->onZoomBack();
    rig.view->beatWrite (1, beats.data());
    const auto deck1 = withColour (rig.frame(), 250, 64, 64, 255);
    ASSERT_EQ (deck0.size(), 2u);
    ASSERT_EQ (deck1.size(), 2u);
    // Transposed: u runs along x. Deck 0's top tick at 41, deck 1's at W - 44.
    EXPECT_FLOAT_EQ (deck0[0].minX(), 41.0f);
    // Mirroring maps x to 300 - x, which swaps a tick's near and far edges: a far edge at 44 on
    // deck 0 becomes the near edge at 256 on deck 1.
    EXPECT_FLOAT_EQ (deck1[0].minX(), 300.0f - 44.0f);
    EXPECT_FLOAT_EQ (deck0[0].minY(), 48.0f);
    // Only the direction across the lanes is mirrored. Time runs the same way on both decks, so
    // beat 50 keeps its position.
    EXPECT_FLOAT_EQ (deck1[0].minY(), 48.0f);
}

// ---- markers -------------------------------------------------------------------

TEST (WaveZoomTwinView, CueAtTheStartIsHidden)
{
    Rig rig;
    auto pos = record (5000, 3000, 4000);
    const Columns cols (567, 0);
    struct Case { int cue; bool drawn; };
    // The view covers 3000 to 7000 ms and both ends are exclusive. 3001 is the first cue that
    // shows: 1 ms is 567 / 4000 = 0.14 px, which truncates to x = 0.
    for (const auto c : { Case { 3000, false }, Case { 3001, true }, Case { 7000, false }, Case { -1, false } })
    {
        rig.view->decks[0].CueInTime = c.cue;
        rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
        const auto cue = withColour (rig.frame(), 255, 153, 51, 255);
        EXPECT_EQ (cue.size(), c.drawn ? 1u : 0u) << c.cue;
        if (c.drawn)
        {
            EXPECT_FLOAT_EQ (cue[0].v[0].x, 0.0f); // 1 ms is less than a pixel
        }
    }
}

TEST (WaveZoomTwinView, LoopIsHiddenWhenEmptyAndCutAtTheLaneEnd)
{
    Rig rig;
    auto pos = record (5000, 3000, 4000);
    const Columns cols (567, 0);
    auto& m = rig.view->decks[0];
    // A loop whose two ends coincide has no length and must draw nothing, even though both times
    // are set and lie inside the view.
    m.LoopInTime = m.LoopOutTime = 4000;
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    EXPECT_TRUE (withColour (rig.frame(), 255, 255, 255, 51).empty());
    m.LoopOutTime = 20000;
    m.LoopActive = true;
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    // An active loop has its own colour. The alpha of 76 is 0.3 * 255 = 76.5 truncated, just as
    // the inactive loop's 51 is 0.2 * 255.
    const auto loop = withColour (rig.frame(), 255, 163, 0, 76);
    ASSERT_EQ (loop.size(), 2u);
    // The loop starts 1000 ms into a 4000 ms view: 0.25 * 567 = 141.75, truncated to 141. Its end
    // at 20,000 ms lies far past the view's 7000 ms and is cut to the lane width.
    EXPECT_FLOAT_EQ (loop[0].minX(), (float) (int) (1000.0 / 4000 * 567));
    EXPECT_FLOAT_EQ (loop[0].maxX(), 567.0f);
}

TEST (WaveZoomTwinView, HotCueInLoopStateUsesTheLoopColourAndLetter)
{
    Rig rig;
    auto pos = record (5000, 3000, 4000);
    const Columns cols (567, 0);
    rig.view->decks[0].HotCueInTime[1] = 4000;
    // State 2 marks the hot cue as being in the loop state and state 1 as an ordinary one. The
    // shape stays the same, three triangles in both states, and only the colour changes.
    rig.host.HotCueOn[0][1] = 2;
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    const auto all = rig.frame();
    EXPECT_EQ (withColour (all, 255, 140, 0, 255).size(), 3u); // rectangle and triangle
    EXPECT_EQ (zoomtest::textureQuads (rig.view->getMetalView()), 1);
    rig.host.HotCueOn[0][1] = 1;
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    EXPECT_EQ (withColour (rig.frame(), 69, 172, 219, 255).size(), 3u);
}

TEST (WaveZoomTwinView, SlicerSlotsAndNeedles)
{
    Rig rig;
    const Columns cols (567, 0);
    // The play time of 3100 falls in the first slot, 3000 to 3500, so that slot is blue and the
    // other seven give 7 * 2 = 14 triangles.
    auto pos = record (3100, 3000, 4000, 4);
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    auto all = rig.frame();
    EXPECT_EQ (withColour (all, 0, 0, 255, 76).size(), 2u);    // the played slot
    EXPECT_EQ (withColour (all, 0, 255, 209, 76).size(), 14u); // seven others
    EXPECT_EQ (withColour (all, 255, 224, 0, 127).size(), 2u); // needle while slicing
    // Drawing the frame also switches the deck's touch layer to slicer mode, which decides whether
    // a touch plays a slot or scratches.
    EXPECT_TRUE (rig.view->touchView (0).SlicerOn);

    struct Case { bool slip; std::uint32_t mode; int r, g, b, a; };
    // The first two cases share a mode, so slip alone turns the needle from white to yellow.
    // Without slip, the mode decides between white and red.
    for (const auto c : { Case { true, 0x1010, 255, 224, 0, 255 }, Case { false, 0x1010, 255, 255, 255, 255 },
                          Case { false, 0x1000, 255, 0, 0, 255 } })
    {
        rig.host.slip[0] = c.slip;
        rig.host.modes[0] = c.mode;
        auto plain = record (5000, 3000, 4000);
        // The background time equals the play time here, so no second needle is drawn that could
        // disturb the count.
        rig.view->onZoom (cols.frame (plain.data(), 5000), cols.frame (nullptr));
        auto needle = withColour (rig.frame(), c.r, c.g, c.b, c.a);
        // The lines of the silent columns are opaque white as well and would be counted with the
        // white needle. Dropping them leaves the needle's two triangles.
        needle.erase (std::remove_if (needle.begin(), needle.end(), [] (const auto& p) { return p.type == render::PrimitiveType::line; }),
                      needle.end());
        ASSERT_EQ (needle.size(), 2u) << c.mode;
        // (5000 - 3000) / 4000 puts the play time at half the width, 283.5, and the needle starts
        // 1 px to the left of it.
        EXPECT_FLOAT_EQ (needle[0].minX(), 567.0f / 2 - 1) << c.mode; // centred
        // A record with slicer 0 must clear the flag set by the earlier slicer frame, or touches
        // would go on playing slots.
        EXPECT_FALSE (rig.view->touchView (0).SlicerOn);
    }
    // Background needle only while it differs from the play time.
    EXPECT_TRUE (withColour (rig.frame(), 255, 255, 255, 153).empty());
    auto plain = record (5000, 3000, 4000);
    rig.view->onZoom (cols.frame (plain.data(), 4000), cols.frame (nullptr));
    EXPECT_EQ (withColour (rig.frame(), 255, 255, 255, 153).size(), 2u);
}

TEST (WaveZoomTwinView, VerticalSlicerDrawsFourSlots)
{
    Rig rig (2, 1.0, { 0, 0, 300, 200 }, 2);
    const std::vector<int> none (200, 0);
    Columns cols (200, 0);
    // A play time of 9999 lies beyond the last boundary at 7000, so no slot counts as played and
    // all of them take the ordinary colour: 4 slots * 2 triangles = 8.
    auto pos = record (9999, 3000, 4000, 8);
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    EXPECT_EQ (withColour (rig.frame(), 0, 255, 209, 76).size(), 8u);
}

TEST (WaveZoomTwinView, PhraseFlagsAndLabels)
{
    Rig rig;
    const Columns cols (567, 0);
    showPhrasesOverSteadyBeats (rig.host);
    // A phrase starting 100 px left of the view (4000 ms span over 567 px).
    const int startMs = 10000;
    // 100 px is 705 ms, so this gives 9295 and the beat below becomes 9295 / 500 + 1 = 19, at 9000
    // ms. The view then starts 705 ms after that beat, at 9705 ms, which puts the phrase start
    // about 100 px off the left edge.
    const int leftMs = startMs - (int) std::lround (100.0 * 4000 / 567);
    const int beatLeft = leftMs / 500 + 1;
    rig.host.PhraseArray[0] = { { beatLeft, 1, 1 }, { 41, 1, 4 } };
    auto pos = record (12000, (beatLeft - 1) * 500 + (int) std::lround (100.0 * 4000 / 567), 4000);
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    const auto all = rig.frame();
    const auto black = withColour (all, 0, 0, 0, 255);
    // The diamond's point is clamped to -6 px, not -100.
    bool clamped = false;
    // The exact comparison works because a clamped point is set to -6, not calculated from the
    // time. Other opaque black shapes, such as the lane separator, are also in this list, hence
    // the test on type and position.
    for (const auto& p : black)
        clamped = clamped || (p.v[0].x == -6.0f && p.type == render::PrimitiveType::triangle);
    EXPECT_TRUE (clamped);
    // INTRO is labelled; the "BU-BU-BU" phrase (genre 1, kind 4) gets its
    // flag but no label.
    EXPECT_EQ (zoomtest::textureQuads (rig.view->getMetalView()), 1);
    EXPECT_EQ (withColour (all, 128, 32, 0, 255).size(), 2u); // INTRO bar
}

TEST (WaveZoomTwinView, HotCueInLoopStateDrawsTheLoopColouredLetterTexture)
{
    // State 2 draws texture 9: the letter B in the loop colour, where state 1
    // draws texture 1, the same letter in B's own colour.
    Rig rig;
    auto pos = record (5000, 3000, 4000);
    const Columns cols (567, 0);
    rig.view->decks[0].HotCueInTime[1] = 4000;
    // The letter in the loop state has a red of 250, whereas the flag behind it has 255. With the
    // tolerance of 2 below, the flag's colour would not pass for the letter's.
    struct Case { int state; juce::Colour colour; };
    const render::MetalTexture* drawn[2] = {};
    for (const auto c : { Case { 2, juce::Colour (250, 140, 0) }, Case { 1, juce::Colour (69, 172, 219) } })
    {
        rig.host.HotCueOn[0][1] = c.state;
        rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
        const auto quads = zoomtest::labelQuads (rig.view->getMetalView());
        ASSERT_EQ (quads.size(), 1u) << c.state;
        const auto colour = zoomtest::labelColour (*quads[0].texture);
        EXPECT_NEAR (colour.getRed(), c.colour.getRed(), 2) << c.state;
        EXPECT_NEAR (colour.getGreen(), c.colour.getGreen(), 2) << c.state;
        EXPECT_NEAR (colour.getBlue(), c.colour.getBlue(), 2) << c.state;
        // State 1 is stored at index 0 and state 2 at index 1. The pointer from the first frame is
        // still read after the second, so the view's label textures must live longer than a single
        // frame.
        drawn[c.state - 1] = quads[0].texture;
    }
    EXPECT_NE (drawn[0], drawn[1]);
    EXPECT_EQ (drawn[0]->getWidth(), drawn[1]->getWidth()); // the same letter
    EXPECT_EQ (drawn[0]->getHeight(), drawn[1]->getHeight());
}

TEST (WaveZoomTwinView, VerticalPhraseLabelsAreTurnedAndHotCueLettersNot)
{
    // Unlike the other vertical tests this view is 567 px high, one pixel for each column along
    // the time axis.
    Rig rig (2, 1.0, { 0, 0, 300, 567 }, 2);
    const Columns cols (567, 0);
    showPhrasesOverSteadyBeats (rig.host);
    // INTRO from beat 9 (4000 ms) to the last beat; hot cue A at 5000 ms.
    rig.host.PhraseArray[0] = { { 9, 1, 1 } };
    rig.view->decks[0].HotCueInTime[0] = 5000;
    auto pos = record (5000, 3000, 4000);
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    const auto quads = zoomtest::labelQuads (rig.view->getMetalView());
    ASSERT_EQ (quads.size(), 2u);
    int turned = 0, upright = 0;
    for (const auto& q : quads)
    {
        // The two labels are told apart by colour: INTRO is white, so red and green are both high,
        // while the red letter A has little green.
        const bool phrase = zoomtest::labelColour (*q.texture).getGreen() > 200 && zoomtest::labelColour (*q.texture).getRed() > 200;
        if (phrase)
            turned += q.turned() ? 1 : 0;
        else
            upright += ! q.turned() && q.v[1].y == q.v[0].y && q.v[1].x > q.v[0].x ? 1 : 0;
    }
    EXPECT_EQ (turned, 1);  // INTRO (white), rows down the screen
    EXPECT_EQ (upright, 1); // A (red), rows across
}

TEST (WaveZoomTwinView, OnlyTheLastPhraseKeepsAShortLabelAndEndsAtTheLastBeat)
{
    // Beats every 500 ms (71 px at 4,000 ms over 567 px), the last at
    // 49,500 ms. A one-beat INTRO (box 9 px × 8 = 72 px) loses its label; a
    // one-beat CHORUS (9 × 9 = 81 px) keeps its label only as the last phrase.
    Rig rig;
    const Columns cols (567, 0);
    showPhrasesOverSteadyBeats (rig.host);
    // The view covers 46,500 to 50,500 ms, so the one-beat phrases and the last beat at 49,500 ms
    // all lie inside it.
    auto pos = record (48500, 46500, 4000);
    struct Case { std::vector<waveform::WaveZoomTwinHost::Phrase> phrases; size_t labels; };
    // CHORUS lasts one beat in both cases, about 71 px for an 81 px box, so only its place as the
    // last phrase decides whether it keeps the label. In the second case the last phrase starts on
    // the last beat and has no length.
    const Case cases[] = {
        { { { 98, 1, 1 }, { 99, 1, 5 } }, 1u },                 // CHORUS last: labelled
        { { { 98, 1, 1 }, { 99, 1, 5 }, { 100, 4, 1 } }, 0u }, // CHORUS before a last phrase (no label of its own)
    };
    for (const auto& c : cases)
    {
        rig.host.PhraseArray[0] = c.phrases;
        rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
        EXPECT_EQ (zoomtest::labelQuads (rig.view->getMetalView()).size(), c.labels) << c.phrases.size();
    }
    // The last phrase's bar runs from its start (49,000 ms) to the last beat
    // (49,500 ms): px 354 to 425, drawn from half a pixel before.
    rig.host.PhraseArray[0] = cases[0].phrases;
    rig.view->onZoom (cols.frame (pos.data()), cols.frame (nullptr));
    const auto chorus = withColour (rig.frame(), 11, 128, 0, 255);
    ASSERT_EQ (chorus.size(), 2u);
    // (49,000 - 46,500) / 4000 * 567 = 354.4 truncates to 354, and the end, 3000 / 4000 * 567 =
    // 425.25, to 425. Both edges then move half a pixel to the left.
    EXPECT_FLOAT_EQ (std::min (chorus[0].minX(), chorus[1].minX()), 353.5f);
    EXPECT_FLOAT_EQ (std::max (chorus[0].maxX(), chorus[1].maxX()), 424.5f);
}
