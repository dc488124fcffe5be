#pragma once

#include "ZoomWaveLayoutView.h"

namespace deck
{

// The deck area of the horizontal waveform layout: the zoom waveform across
// the screen between black side strips. Zoom spans run from 1,125 to
// 18,000 ms (reset 4,500). The rest is ZoomWaveLayoutView.
//
// Threads: the main thread only.
class HorizontalWaveView : public ZoomWaveLayoutView
{
public:
    static constexpr unsigned kMinSpan = 1125, kMaxSpan = 18000, kResetSpan = 4500;

    HorizontalWaveView (DeckZoomWaves& waves, DeckButton_Grid& grid, ui::Rect frame = {});

    // Zoom span after one step in or out; other values stay as they are.
    static unsigned zoomIn (unsigned span) { return stepIn (span, kMinSpan, kMaxSpan); }
    static unsigned zoomOut (unsigned span) { return stepOut (span, kMinSpan, kMaxSpan); }

    juce::String typeName() const override { return "HorizontalWaveView"; }

private:
    void createBackgrounds() override;
    void placeBackgrounds (double baseHeight) override;
    void placeGridAndCount (int deck, bool compact, double baseHeight) override;
    std::pair<float, float> zoomWidths() const override;

    std::shared_ptr<ui::View> BackgroundView_, BackgroundLeftView_, BackgroundRightView_;
};

} // namespace deck
