#pragma once

#include "ControllerPagePanel.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <memory>

namespace deck
{

class JogMainViewController;

// A deck's pad effect and loop panel while a compact-family controller is
// connected: it mirrors the controller's performance pads on two pages, the
// auto loop (its length) and pad effects 1-3, and with SHIFT the manual loop
// (loop in, loop out, reloop or exit) and pad effects 4-6. A pad effect
// button opens the pad effect chooser ("updateFxBtn" answers); the choice
// is assigned in the engine, shown ("V.BRAKE" and "R.ECHO" for the two
// release effects) and stored with the deck's pad record ("DECK1_FX_PAD" /
// "DECK2_FX_PAD", pairs 1-6; the other pairs stay). The loop display is
// refreshed by the deck screen's state poll (confirmView). A deck without a
// UI player shows "-" as its loop length.
//
// Laid out on a 559 × 89 design base.
//
// Threads: the main thread only.
class JogWbView : public ui::View, public ControllerPagePanel
{
public:
    static constexpr int kPads = 6;

    explicit JogWbView (JogMainViewController& screen) : jmvc (screen) {}
    ~JogWbView() override;

    void createView (int deckNumber);
    void resizeObject();
    // Reloads the six pads from the deck's stored record.
    void updateFxPad();
    void btnChangeFxDidPush (ui::View& pad);
    void updateFxBtn (const platform::Notification& notification);
    // Assigns an effect to pad index 0..5 in the engine (any name outside
    // the catalogue is row 0).
    void FxBtnSet (int index, const juce::String& title, const juce::String& value);
    void fxPadUpdate (const platform::Notification& notification);
    void xyRelease();
    void btnShiftDidPush (bool on, int deckNumber) override;
    void btnTikoHotCueDidPush (bool, int) override {}
    // The loop display of deck 1 or 2.
    void confirmView (int deckNumber);
    using ControllerPagePanel::confirmView;

    // The loop length text for n/m ("4", "1/2").
    static juce::String loopLengthText (int numerator, int denominator);

    int Deck_ = 1;
    std::shared_ptr<ui::View> NormalView_, ShiftView_, AutoLoopView_;
    std::shared_ptr<ui::ImageView> AutoLoop_, AutoLoopBase_, ManualLoop_, ManualLoopBase_, PadFx_, ShiftPadFx_;
    std::shared_ptr<ui::Label> AutoTitleLabel_, AutoLoopLabel_, ManualTitleLabel_, LoopInLabel_, LoopOutLabel_, ReLoopLabel_,
        PadFxLabel_, ShiftPadFxLabel_;
    std::array<std::shared_ptr<ui::Button>, kPads> FXBtn_;
    std::array<std::shared_ptr<ui::Label>, kPads> FXLabel_, FXValueLabel_;

    juce::String typeName() const override { return "JogWbView"; }

private:
    void storePads();

    JogMainViewController& jmvc;
};

} // namespace deck
