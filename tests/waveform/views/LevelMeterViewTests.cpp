/*
 * Sets levels on a LevelMeterView and reads the result back from the background colours of its
 * segments. A level set through setValueL_ or setValueR_ shows only after updateLevelMeter, so the
 * tests call the two in that order. Column 0 is the left channel, column 1 the right, and segment
 * 0 is the top one.
 */
#include "Source/waveform/views/LevelMeterView.h"

#include <gtest/gtest.h>

using waveform::LevelMeterView;

namespace
{

// The column's colours from top to bottom: '.' grey, 'r' red, 'g' green.
std::string colours (const LevelMeterView& meter, int column)
{
    std::string s;
    for (int i = 0; i < LevelMeterView::kSegments; ++i)
    {
        const auto c = meter.getSegment (column, i).getBackgroundColour();
        // A colour outside the three known ones becomes '?', so a wrongly painted segment fails
        // the comparison instead of passing as grey.
        s += c == LevelMeterView::colourGray() ? '.' : c == LevelMeterView::colourRed() ? 'r' : c == LevelMeterView::colourGreen() ? 'g' : '?';
    }
    return s;
}

} // namespace

TEST (LevelMeterView, LevelsLightSegmentsFromTheBottom)
{
    struct Case
    {
        float level;
        const char* left;
    };
    // The lit count matches level x 12 rounded up: 0.09 x 12 = 1.08 lights two segments and 0.9 x
    // 12 = 10.8 lights eleven. Zero and negative levels light none, and the top two segments are
    // the red ones.
    const Case cases[] = {
        { 1.0f, "rrgggggggggg" },  { 0.5f, "......gggggg" }, { 0.09f, "..........gg" },
        { 0.05f, "...........g" }, { -0.1f, "............" }, { 0.95f, "rrgggggggggg" },
        { 0.9f, ".rgggggggggg" },  { 0.0f, "............" },
    };
    for (const auto& k : cases)
    {
        LevelMeterView meter ({ 0, 0, 20, 47 });
        // Starting from 0.3 leaves four segments lit, so the zero and negative cases also prove
        // that segments go out again.
        meter.setValueL_ (0.3f);
        meter.updateLevelMeter();
        meter.setValueL_ (k.level);
        meter.updateLevelMeter();
        EXPECT_EQ (colours (meter, 0), k.left) << k.level;
        EXPECT_EQ (colours (meter, 1), "............") << k.level;
    }
}

TEST (LevelMeterView, OnlyAChangedColumnIsRecoloured)
{
    LevelMeterView meter ({ 0, 0, 20, 47 });
    meter.updateLevelMeter();
    EXPECT_EQ (colours (meter, 0), "............");

    meter.setValueR_ (1.0f);
    meter.updateLevelMeter();
    EXPECT_EQ (colours (meter, 0), "............");
    EXPECT_EQ (colours (meter, 1), "rrgggggggggg");

    // Unchanged levels: a segment coloured by hand stays as it is.
    const_cast<ui::View&> (meter.getSegment (1, 5)).setBackgroundColour (juce::Colours::blue);
    meter.updateLevelMeter();
    EXPECT_EQ (meter.getSegment (1, 5).getBackgroundColour(), juce::Colours::blue);
}

TEST (LevelMeterView, SegmentsFillTheFrame)
{
    // Built without a frame and sized afterwards, so the layout has to follow setFrame.
    LevelMeterView meter;
    meter.setFrame ({ 0, 0, 20, 47 });
    for (int i = 0; i < LevelMeterView::kSegments; ++i)
    {
        const auto left = meter.getSegment (0, i).getFrame();
        const auto right = meter.getSegment (1, i).getFrame();
        EXPECT_NEAR (left.getX(), 0.0, 1e-9);
        // Twelve segments of 3 points with eleven gaps of 1 fill the 47 points, which puts the
        // tops 4 apart. Across, 8.3333 + 3.3333 + 8.3333 makes 20.
        EXPECT_NEAR (left.getY(), 4.0 * i, 1e-5);
        EXPECT_NEAR (left.getWidth(), 8.3333, 1e-4);
        EXPECT_NEAR (left.getHeight(), 3.0, 1e-5);
        EXPECT_NEAR (meter.getSegment (0, i).cornerRadius, 1.5, 1e-5);
        EXPECT_NEAR (right.getX(), 11.6667, 1e-4);
        EXPECT_EQ (right.getY(), left.getY());
    }
    EXPECT_NEAR (meter.getSegment (0, 11).getFrame().getBottom(), 47.0, 1e-4);
}
