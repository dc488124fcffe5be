/*
 * Supplies the horizontal layout's own parts to ZoomWaveLayoutView: its span limits and keys,
 * black backgrounds, grid button and count label positions, and lane widths. Positions are given
 * on a design 667 wide and baseH high, which design() turns into frames.
 */
#include "HorizontalWaveView.h"

#include "DeckZoomWaves.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/Palette.h"

namespace deck
{

namespace
{
const char* const kSpanKeys[2] = { "DECK1_HORAIZONTAL_WAVE", "DECK2_HORAIZONTAL_WAVE" };
} // namespace

HorizontalWaveView::HorizontalWaveView (DeckZoomWaves& w, DeckButton_Grid& g, ui::Rect frame)
    : ZoomWaveLayoutView (w, g, { kMinSpan, kMaxSpan, kResetSpan, w.HorizontalZoomWaveTime, kSpanKeys },
                          { "H", { "GridBtnU", "GridBtnD" }, 1, true, juce::Colour (15, 15, 15).withAlpha (0.2f), "", false }, frame)
{
}

// The views are only created and added here; they have no frame until placeBackgrounds runs, which
// dereferences all three.
void HorizontalWaveView::createBackgrounds()
{
    BackgroundView_ = std::make_shared<ui::View>();
    BackgroundLeftView_ = std::make_shared<ui::View>();
    BackgroundRightView_ = std::make_shared<ui::View>();
    for (auto* v : { &BackgroundView_, &BackgroundLeftView_, &BackgroundRightView_ })
    {
        (*v)->setBackgroundColour (shell::Palette::black);
        addSubview (*v);
    }
}

// The side strips cover 0 to 50 and 617 to 667, leaving 567 between them.
void HorizontalWaveView::placeBackgrounds (double baseH)
{
    BackgroundView_->setFrame (design (0, 0, 667, baseH, baseH));
    BackgroundLeftView_->setFrame (design (0, 0, 50, baseH, baseH));
    BackgroundRightView_->setFrame (design (617, 0, 50, baseH, baseH));
}

void HorizontalWaveView::placeGridAndCount (int d, bool compact, double baseH)
{
    const auto i = (size_t) d;
    const double gridY = compact ? 209 : 176;
    const double setY = d == 0 ? 10 : gridY;
    GridSetView_[i]->setFrame (design (339.5, setY, 32, 32, baseH));
    GridSetBtn_[i]->setFrame (design (339.5, setY, 32, 32, baseH));
    GridResetView_[i]->setFrame (design (295.5, setY, 32, 32, baseH));
    GridResetBtn_[i]->setFrame (design (295.5, setY, 32, 32, baseH));
    CountLabel_[i]->setFrame (design (253, d == 0 ? (compact ? 91.5 : 75.5) : (compact ? 136.5 : 119.5), 70, 21, baseH, false));
}

// The lane width comes first, the data width second.
std::pair<float, float> HorizontalWaveView::zoomWidths() const
{
    return { waves.screen.m_Hwidth, waves.screen.m_HdataWidth };
}

} // namespace deck
