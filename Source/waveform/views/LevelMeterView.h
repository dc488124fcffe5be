#pragma once

#include "Source/Platform/UI/View.h"

#include <array>
#include <memory>

namespace waveform
{

// A deck's two-column stereo level meter: twelve segments per column, lit
// from the bottom by a level from 0 to 1 (the deck view has already mapped
// decibels onto that scale), the top two red, the rest green, unlit grey.
// The meter draws nothing itself: each segment is a plain view whose
// background colour is switched, and only a column whose level changed is
// recoloured.
//
// Threads: the main thread only.
class LevelMeterView : public ui::View
{
public:
    static constexpr int kSegments = 12;

    explicit LevelMeterView (ui::Rect frame = {});

    // Lays the segments out: each 3/47 of the height with 1/47 gaps, the
    // columns 5/12 of the width each, 2/12 apart; fully rounded ends.
    void setFrame (ui::Rect newFrame) override;

    void setValueL_ (float value) noexcept { valueL_ = value; }
    void setValueR_ (float value) noexcept { valueR_ = value; }
    float getValueL_() const noexcept { return valueL_; }
    float getValueR_() const noexcept { return valueR_; }

    // Recolours the columns whose level changed since the last update.
    void updateLevelMeter();

    // Segment i (0 top .. 11 bottom) of the left (0) or right (1) column.
    const ui::View& getSegment (int column, int index) const;

    static juce::Colour colourGray() { return juce::Colour (62, 62, 62); }
    static juce::Colour colourRed() { return juce::Colour (210, 0, 82); }
    static juce::Colour colourGreen() { return juce::Colour (148, 218, 0); }

    // Lit segments for a level: 12 above 11/12, else the k with
    // (k - 1)/12 < v <= k/12, 0 at or below 0 (in double precision, the step
    // being 1/12 as a 32-bit float).
    static int litSegments (float level) noexcept;

    juce::String typeName() const override { return "LevelMeterView"; }

private:
    void recolour (std::array<std::shared_ptr<ui::View>, kSegments>& column, float level);

    float valueL_ = 0.0f, valueR_ = 0.0f;
    float preValueL_ = 0.0f, preValueR_ = 0.0f;
    std::array<std::shared_ptr<ui::View>, kSegments> arrayView1_, arrayView2_;
};

} // namespace waveform
