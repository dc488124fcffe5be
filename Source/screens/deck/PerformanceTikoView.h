#pragma once

#include "XyPadPanel.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

#include <memory>
#include <vector>

namespace deck
{

class JogMainViewController;

// A deck's compact-controller performance panel, so far its slider: one
// upright slider that is the deck's trim or the sampler volume, switched by
// the change button (the choice stored under "DECK1_TIKO_PRFM_TRIM" /
// "DECK2_TIKO_PRFM_TRIM" and kept in the deck screen's TikoMixerTrimOn1_ /
// 2_); with the entry controller (connection type 3) only the trim shows.
// The trim is set through the engine facade, stored and posted as
// "TrimVolumeSlider"; the volume through the UI sampler ((value + 1) / 2),
// posted as "SamplerVolumeSlider"; the deck screen's observers store them
// and mirror them into every panel. The engine's trim comes back as
// "EqUpdateSlider" ids 3 (deck 1) and 4 (deck 2).
//
// Beside the slider an XY effect pad of the deck's XY state (the XY effect
// panel's catalogue, keys and chooser): a touch begun on the pad plays the
// beat effect across and the colour effect up and down, with a white dot,
// four halos (120, 96, 72, 48 design points at 0.2) replaced at every
// move and a fading trail; lifting it releases both effects unless hold is
// on, which keeps the dot, its two smaller halos and both effects. In edit
// mode the two effect buttons open the chooser; a colour choice is posted
// as "updateCfxBtn". A stored effect position outside the catalogue is
// entry 0, stored back.
//
// The deck is the view's tag (1 or 2), given before createView. Laid out on
// a 482 × 246 base (482 × 213 and every height 33 shorter with the entry
// controller).
//
// Threads: the main thread only.
class PerformanceTikoView : public XyPadPanel
{
public:
    explicit PerformanceTikoView (JogMainViewController& screen);
    ~PerformanceTikoView() override;

    void createView();
    // Lays the panel out for the connected device; true also styles the
    // border and the bars' bases. Both bars are redrawn.
    void reSizeView (bool styled);
    // Shows the group of the deck's trim flag (the trim alone with the
    // entry controller).
    void updateChFaderTrim();
    // Shows the trim group and loads the deck's trim flag.
    void trimDisplay();
    void trimHidden (bool hidden);
    void chFaderHidden (bool hidden);
    // Switches the slider between trim and sampler volume (and stores it).
    void btnChangeDownDidPush();
    void trimSliderOperation (ui::Slider& slider);
    void sliderOperation (ui::Slider& slider);
    void gestureDidTrimSliderDoubleTap();
    void updateSlider (const platform::Notification& notification);
    void sliderColorMeter (ui::Slider* slider, const ui::View& base, ui::View& fill, float value);
    // Edit mode on or off.
    void btnEditDownDidPush();
    // Ends a touch in progress on the pad as a cancel (the panel closes or
    // the layout changes).
    void endTouch();

    // ---- the XY pad
    // Touches that began on the pad frame (others are ignored; their end
    // releases nothing unless a pad touch is in progress).
    void touchesBegan (const ui::TouchSet& touches) override;
    void touchesMoved (const ui::TouchSet& touches) override;
    void touchesEnded (const ui::TouchSet& touches) override;
    void touchesCancelled (const ui::TouchSet& touches) override;
    void updatePerformanceXyFilter (const platform::Notification& notification);

    // Laid out for the horizontal-waveform layout (set by the performance
    // button; the panel does not depend on it), a pad touch in progress.
    bool HorizontalView_ = false, isTouch_ = false;
    std::shared_ptr<ui::ImageView> BackGroundView_, XLine_, YLine_, FxChangeArrow_, CfxChangeArrow_;

    std::shared_ptr<ui::View> BorderView_;
    std::shared_ptr<ui::Label> DeckLbl_, TrimLabel_, VolumeLabel1_, VolumeLabel2_;
    std::shared_ptr<ui::Button> ChangeBtn_;
    std::shared_ptr<ui::ImageView> ChangeArrow_;
    std::shared_ptr<ui::Slider> TrimVolumeSlider_, VolumeSlider_;
    std::shared_ptr<ui::ImageView> TrimSliderView_, TrimSliderChangeView_, SliderView_, SliderChangeView_;

    juce::String typeName() const override { return "PerformanceTikoView"; }

protected:
    double dotSize() const override { return 24.0; }
    std::vector<double> haloSizes() const override { return { 120.0, 96.0, 72.0, 48.0 }; }
    float haloAlpha (int) const override { return 0.2f; }

private:
    void createPad();
    void layoutPad (float e);
    bool& trimFlag() const;
    const char* trimFunctionKey() const { return Deck_ == 1 ? "DECK1_TIKO_PRFM_TRIM" : "DECK2_TIKO_PRFM_TRIM"; }
    const char* trimKey() const { return Deck_ == 1 ? "DECK1_TRIMKNOB" : "DECK2_TRIMKNOB"; }
    ui::Rect design (float x, float y, float w, float h) const;
};

} // namespace deck
