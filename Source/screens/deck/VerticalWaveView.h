#pragma once

#include "ZoomWaveLayoutView.h"

namespace deck
{

// The deck area of the vertical waveform layout: the zoom waveform drawn top
// to bottom under a black top strip. Zoom spans run from 625 to 10,000 ms
// (reset 2,500); the count-down labels start in the user's count unit. The
// rest is ZoomWaveLayoutView.
//
// Threads: the main thread only.
class VerticalWaveView : public ZoomWaveLayoutView
{
public:
    static constexpr unsigned kMinSpan = 625, kMaxSpan = 10000, kResetSpan = 2500;

    VerticalWaveView (DeckZoomWaves& waves, DeckButton_Grid& grid, ui::Rect frame = {});

    // Zoom span after one step in or out; other values stay as they are.
    static unsigned zoomIn (unsigned span) { return stepIn (span, kMinSpan, kMaxSpan); }
    static unsigned zoomOut (unsigned span) { return stepOut (span, kMinSpan, kMaxSpan); }

    juce::String typeName() const override { return "VerticalWaveView"; }

private:
    void createBackgrounds() override;
    void placeBackgrounds (double baseHeight) override;
    juce::String countText() const override;
    void placeGridAndCount (int deck, bool compact, double baseHeight) override;
    bool slicerMayStay() const override;
    std::pair<float, float> zoomWidths() const override;

    std::shared_ptr<ui::View> BackgroundView_, BackgroundTopView_;
};

} // namespace deck
