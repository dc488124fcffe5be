/*
 * Shows two stereo levels by switching the background colours of child views that the constructor
 * makes once. The value setters only store a number; nothing changes on screen until
 * updateLevelMeter compares it with the value last shown and sends a changed column to recolour,
 * which asks litSegments how many segments to light. Placement is separate: setFrame moves and
 * rounds the segments without touching their colours.
 */
#include "LevelMeterView.h"

namespace waveform
{

namespace
{
// The level step per segment, 1/12 as a 32-bit float.
constexpr double kStep = (double) (1.0f / 12.0f);
} // namespace

LevelMeterView::LevelMeterView (ui::Rect frame) : ui::View (frame)
{
    for (auto* column : { &arrayView1_, &arrayView2_ })
        for (auto& segment : *column)
        {
            segment = std::make_shared<ui::View>();
            segment->setBackgroundColour (colourGray());
            addSubview (segment);
        }
    setFrame (frame);
}

void LevelMeterView::setFrame (ui::Rect newFrame)
{
    ui::View::setFrame (newFrame);
    // The constructor fills both columns before it calls this, so one null check stands for all
    // the segments.
    if (arrayView1_[0] == nullptr)
        return;
    const double w = newFrame.getWidth(), h = newFrame.getHeight();
    // With a height of 47 the pitch is 4 and a segment 3, so the last starts at 44 and ends
    // exactly at the bottom.
    const double pitch = h * (double) (4.0f / 47.0f), height = h * (double) (3.0f / 47.0f);
    const double width = w * (double) (5.0f / 12.0f), right = w * (double) (7.0f / 12.0f);
    for (int i = 0; i < kSegments; ++i)
    {
        arrayView1_[(std::size_t) i]->setFrame ({ 0.0, pitch * i, width, height });
        arrayView2_[(std::size_t) i]->setFrame ({ right, pitch * i, width, height });
        arrayView1_[(std::size_t) i]->cornerRadius = height / 2.0;
        arrayView2_[(std::size_t) i]->cornerRadius = height / 2.0;
    }
}

int LevelMeterView::litSegments (float level) noexcept
{
    const double v = level;
    if (v > 11.0 * kStep)
        return kSegments;
    // Level 0.5 lies above 5 steps and within 6, so 6 segments light. NaN fails every comparison
    // and gives 0.
    for (int k = 1; k <= 11; ++k)
        if ((k - 1) * kStep < v && v <= k * kStep)
            return k;
    return 0;
}

void LevelMeterView::recolour (std::array<std::shared_ptr<ui::View>, kSegments>& column, float level)
{
    const int lit = litSegments (level);
    for (int i = 0; i < kSegments; ++i)
    {
        // Index 0 is the top: 3 lit segments are indices 9 to 11, and red first appears at 11 lit.
        const bool on = i >= kSegments - lit;
        column[(std::size_t) i]->setBackgroundColour (! on ? colourGray() : i < 2 ? colourRed() : colourGreen());
    }
}

void LevelMeterView::updateLevelMeter()
{
    if (valueL_ == preValueL_ && valueR_ == preValueR_)
        return;
    if (valueL_ != preValueL_)
        recolour (arrayView1_, valueL_);
    if (valueR_ != preValueR_)
        recolour (arrayView2_, valueR_);
    preValueL_ = valueL_;
    preValueR_ = valueR_;
}

const ui::View& LevelMeterView::getSegment (int column, int index) const
{
    return *(column == 0 ? arrayView1_ : arrayView2_)[(std::size_t) index];
}

} // namespace waveform
