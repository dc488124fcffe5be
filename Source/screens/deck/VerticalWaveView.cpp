/*
 * Supplies what is particular to the vertical waveform layout, while ZoomWaveLayoutView does the
 * shared work. The constructor hands over the zoom range, the current span and the settings keys,
 * and the overrides provide backgrounds, positions and widths. Positions are design points on a
 * 667-point-wide page, with a separate set for compact controllers.
 */
#include "VerticalWaveView.h"

#include "DeckZoomWaves.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"

namespace deck
{

namespace
{
const char* const kVerticalSpanKeys[2] = { "DECK1_VERTICAL_WAVE", "DECK2_VERTICAL_WAVE" };
} // namespace

VerticalWaveView::VerticalWaveView (DeckZoomWaves& w, DeckButton_Grid& g, ui::Rect frame)
    : ZoomWaveLayoutView (w, g, { kMinSpan, kMaxSpan, kResetSpan, w.VerticalZoomWaveTime, kVerticalSpanKeys },
                          { "V", { "GridBtnL", "GridBtnR" }, 2, false, juce::Colour (0, 0, 0).withAlpha (0.2f), "CountDownV", true }, frame)
{
}

void VerticalWaveView::createBackgrounds()
{
    BackgroundView_ = std::make_shared<ui::View> (ui::Rect { 0.0, 22.0, 1024.0, 462.0 });
    BackgroundTopView_ = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, 1024.0, 22.0 });
    for (auto* v : { &BackgroundView_, &BackgroundTopView_ })
    {
        (*v)->setBackgroundColour (shell::Palette::black);
        (*v)->userInteractionEnabled = false;
        addSubview (*v);
    }
}

void VerticalWaveView::placeBackgrounds (double baseH)
{
    // Only the large background follows the base height; the top strip keeps the frame it was
    // created with.
    BackgroundView_->setFrame (design (0, 0, 667, baseH, baseH));
}

juce::String VerticalWaveView::countText() const
{
    return PreferenceManager::sharedManager().countUnit() == 1 ? "-.- Bars" : "- Beats";
}

void VerticalWaveView::placeGridAndCount (int d, bool compact, double baseH)
{
    const auto i = (size_t) d;
    // The decks mirror each other about the page's middle, 333.5: deck 1's buttons end at 262 + 32
    // = 294 and deck 2's start at 373, both 39.5 away. A change to one side needs the matching
    // change to the other.
    const double gridX = d == 0 ? 262 : 373;
    GridSetView_[i]->setFrame (design (gridX, compact ? 131.5 : 115, 32, 32, baseH));
    GridSetBtn_[i]->setFrame (design (gridX, compact ? 131.5 : 115, 32, 32, baseH));
    GridResetView_[i]->setFrame (design (gridX, compact ? 87.5 : 71, 32, 32, baseH));
    GridResetBtn_[i]->setFrame (design (gridX, compact ? 87.5 : 71, 32, 32, baseH));
    const double countX = compact ? (d == 0 ? 228 : 369) : (d == 0 ? 225 : 372);
    CountLabel_[i]->setFrame (design (countX, compact ? 96.5 : 76, 70, 21, baseH, false));
}

bool VerticalWaveView::slicerMayStay() const
{
    // Only while no performance panel or jog wave panel is open.
    const auto& s = waves.screen;
    // A jog wave panel that was never created counts as closed.
    return ! s.PerformanceViewDisp1_ && ! s.PerformanceViewDisp2_ && (s.JogWbView1_ == nullptr || s.JogWbView1_->isHidden())
           && (s.JogWbView2_ == nullptr || s.JogWbView2_->isHidden());
}

std::pair<float, float> VerticalWaveView::zoomWidths() const
{
    const auto& s = waves.screen;
    // Device types 1 and 2 take the compact pair. Both widths must come from the same set.
    const int type = waves.connectDeviceType();
    const bool compact = type == 1 || type == 2;
    return { compact ? s.m_VTikowidth : s.m_Vwidth, compact ? s.m_VTikodataWidth : s.m_VdataWidth };
}

} // namespace deck
