#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Timer.h"

#include <memory>
#include <set>

namespace deck
{

class DeckButton_PerfAndCtrl;
class JogMainViewController;

// The strip in the centre panel's place while the entry controller
// (connection type 3) is connected: per deck four pad-mode buttons (HOT
// CUE, LOOP, PAD FX, SAMPLER) that set the controller's pad mode through
// the bridge and open or close the matching performance panel, and between
// the decks the transition button, which opens the transition chooser.
//
// A press of a deck's selected button opens, keeps or closes its panel; a
// press of another button changes the mode and closes the deck's panel
// (pop-up setting off) or shows the new panel for one second (pop-up
// setting on: a one-shot timer on the screens' clock per deck, kept open
// by a second press or a panel control). Every press but PAD FX switches
// the deck's eight pad effects off. A stored loop kind other than 3 (or a
// running tutorial) means the automatic loop (panel 2, pad mode 1); 3 the
// manual one (panel 3, pad mode 4).
//
// The selected button's look says whether the deck's panel is open: the
// "_3on" background and a down arrow, else "_2slc" and an up arrow.
// Laid out on a 667 × 70 design base.
//
// Threads: the main thread only.
class JogFennickcView : public ui::View
{
public:
    explicit JogFennickcView (JogMainViewController& screen) : jmvc (screen) {}
    ~JogFennickcView() override;

    // The four modes: their panel numbers (LOOP automatic) and pad modes.
    enum Mode { hotCue = 0, loop, padFx, sampler };

    void createView();
    void resizeObject();

    // The mode buttons' actions (sender tag: the deck, 0 nothing).
    void btnHotCuePadModeDidPush (ui::Button& sender) { modeDidPush (sender, hotCue); }
    void btnLoopPadModeDidPush (ui::Button& sender) { modeDidPush (sender, loop); }
    void btnPadFxPadModeDidPush (ui::Button& sender) { modeDidPush (sender, padFx); }
    void btnSamplerPadModeDidPush (ui::Button& sender) { modeDidPush (sender, sampler); }

    // Opens, keeps or closes the panel of a deck whose mode stays.
    void perfmDisp (ui::Button& button, int panelId);
    // The panel step of a mode change of deck 1 or 2.
    void perfmHidden (int deckNumber, int panelId);
    // The one-second auto-hide of a deck (1, anything else 2).
    void hiddenPanel (int deckNumber);
    // A control of the deck's pop-up panel was used: a pending hide stops
    // and the panel stays open; nothing without one.
    void performanceHiddenTimerStop (int deckNumber, int panelId);
    // What a performance panel calls on each of its actions (a pad, loop,
    // effect or sampler control used): with the pop-up setting on, the
    // screen's strip keeps that deck's panel open; otherwise nothing.
    static void panelActed (JogMainViewController& screen, int deckNumber, int panelId);
    void padBtnSelectOn (bool open, ui::Button& button, int panelId);
    // The entry controller connected: each deck whose HOT CUE is not
    // selected is put in hot cue mode (pad mode 0, stored panel 1), then
    // every button gets the closed look.
    void resetToHotCue();
    // All eight mode buttons get the closed look.
    void initSelectedPadBtnImage();
    // The selected button of deck 1 (1), both (2) or deck 2 (3) gets the
    // closed look; other values nothing.
    void changeBtnImageOnOff (int decks);
    // Switches off the deck's (index 0 or 1) eight pad effects.
    void releasePadFx (int deckIndex);
    void waveEditViewHidden (bool hidden);

    // The deck's (1 or 2) button of a mode, and of a panel number (none for
    // numbers outside 1, 2, 3, 5, 6).
    ui::Button* modeButton (int deckNumber, Mode mode) const;
    ui::Button* panelButton (int deckNumber, int panelId) const;
    // The panel number and pad mode LOOP stands for now on the deck.
    int loopPanelId (int deckNumber) const;
    // Whether the button has the open look now.
    bool looksOpen (const ui::Button& button) const { return openLooks.count (&button) != 0; }
    // Whether the deck's hide timer is pending.
    bool hidePending (int deckNumber) const;

    std::shared_ptr<ui::Button> HotCueBtn1_, HotCueBtn2_, LoopBtn1_, LoopBtn2_, PadFxBtn1_, PadFxBtn2_, SamplerBtn1_, SamplerBtn2_;
    std::shared_ptr<ui::Button> TransitionBtn_;
    std::shared_ptr<ui::ImageView> HotCueBtnArrow1_, HotCueBtnArrow2_, LoopBtnArrow1_, LoopBtnArrow2_, PadFxBtnArrow1_,
        PadFxBtnArrow2_, SamplerBtnArrow1_, SamplerBtnArrow2_;
    std::shared_ptr<ui::Timer> hiddenTimer1_, hiddenTimer2_;

    juce::String typeName() const override { return "JogFennickcView"; }

private:
    void modeDidPush (ui::Button& sender, Mode mode);
    ui::ImageView* arrowOf (const ui::Button& button) const;
    // The button's family: "l", "c" or "r".
    static const char* family (Mode mode);
    Mode modeOf (const ui::Button& button) const;
    void giveLook (ui::Button& button, bool open);
    // Presses the deck's performance button the way the panel's controller
    // does (tag 1 deck 1, 3 deck 2).
    void pressController (int deckNumber);
    void closePanel (int deckNumber);
    void sendAsController (int deckNumber, void (DeckButton_PerfAndCtrl::*action) (ui::View&));
    void selectPanel (int deckNumber, int panelId);
    bool tikoShown (int deckNumber) const;
    bool panelOpen (int deckNumber) const;
    bool popup() const;
    std::shared_ptr<ui::Timer>& timerOf (int deckNumber) { return deckNumber == 1 ? hiddenTimer1_ : hiddenTimer2_; }
    void stopTimer (int deckNumber);

    std::set<const ui::Button*> openLooks;
    std::shared_ptr<ui::Label> titleLbl_l, titleLbl_c, titleLbl_r;
    std::shared_ptr<ui::ImageView> TransitionFxBtnArrow_;
    JogMainViewController& jmvc;
};

} // namespace deck
