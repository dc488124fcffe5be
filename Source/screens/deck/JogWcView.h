#pragma once

#include "ControllerPagePanel.h"
#include "PerformancePopupSamplerPackTableViewController.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <memory>

namespace djplay
{
class UiPlayer;
}

namespace deck
{

class JogMainViewController;

// A deck's colour-effect, sampler and hot cue panel while a compact-family
// controller is connected: it mirrors the controller's pad section on four
// pages, the sampler pads 1-4 and (shift) 5-8, hot cues A-D and (shift)
// the delete pads A-D, chosen by the controller's SHIFT and pad-mode
// buttons; a header with the deck's sampler pack (its pull-down opens the
// pack pop-up) or the hot cue caption; with the colour-effect setting on
// and the controller of type 1, a block naming the deck's colour effect
// that opens its chooser.
//
// The page and what the on-screen hot cue pads do come from one state: the
// delete page shows exactly while the pads delete (hot cue mode with SHIFT
// held), whichever event came last.
//
// The sampler pads show the names of the samples in the deck's eight slots
// ((deck - 1) × 8 + pad); a press opens the slot chooser, whose answer
// loads the slot (never waiting for it) and tells the deck's sampler panel
// ("UpdateSampler2"); loads the sampler panel makes arrive as
// "updateSamplerBtn2" or a samplerUpdate and are only shown. A stored pack
// position past the pack list selects pack 0 (stored back).
//
// Laid out on a 559 × 101 design base; the pads stay in place whether the
// colour-effect block shows or not.
//
// Threads: the main thread only.
class JogWcView : public ui::View, public ControllerPagePanel, public PerformancePopupSamplerPackDelegate
{
public:
    static constexpr int kPads = 8, kHotCues = 4, kFirstPadId = 23;

    explicit JogWcView (JogMainViewController& screen) : jmvc (screen) {}
    ~JogWcView() override;

    // Builds the panel once for deck 1 or 2: the pack's samples loaded, the
    // hot cue page shown.
    void createView (int deckNumber);
    void resizeObject (int deckNumber, bool load);
    // Shows or hides the colour-effect block (setting and device type).
    void tiko4ISOMode();
    bool cfxShown() const;

    // ---- controller pages
    void btnShiftDidPush (bool on, int deckNumber) override;
    void btnTikoHotCueDidPush (bool on, int deckNumber) override;
    // The page shown: 0 pads 1-4, 1 pads 5-8, 2 hot cues, 3 delete pads.
    int shownPage() const;

    // ---- hot cues
    void btnHotCueDidPush (ui::View& button);
    void btnHotCueDidUp (ui::View& button);
    void confirmView (int hotCue, int in, int out) override;
    void updateCfxBtn (const platform::Notification& notification);

    // ---- sampler
    void samplerLoad (const juce::String& name, int deckIndex, int pad);
    void btnSamplerDidPush (ui::View& button);
    void updateSamplerBtn (const platform::Notification& notification);
    void updateSamplerBtn2 (const platform::Notification& notification);
    void samplerUpdate (int deckNumber) override;
    void btnPullDownDidPush();
    void samplerPackChange (const juce::String& name, int preOperation) override;
    void samplerPackDelete (int savedIndex) override;
    void samplerState (int padId, int state) override;
    // The deck's colour-effect knob left (or reached) its centre: the
    // block's label lit (103, 92, 255) or grey.
    void cfxSettingOn (bool on) override;
    juce::StringArray padNames() const;

    int Deck_ = 1;
    bool ShiftKey_ = false, HotCueKey_ = true, HotCueDelete_ = false;
    int SelectSampler_ = 0;
    juce::StringArray DefaultSamplerPackArray_, SaveSamplerPackArray_, SamplerPackArray_, CfxTitleArray_;
    std::shared_ptr<ui::View> NormalView_, ShiftView_, HotCueView_, HotCueShiftView_;
    std::shared_ptr<ui::ImageView> CfxSettingView_, SamplerPresetView_, HotCuePreset_;
    std::shared_ptr<ui::Label> CfxSettingBtnLabel_, CfxSettingLabel_, SamplerLabel_, SamplerPresetLabel_, HotCuePresetLabel_;
    std::shared_ptr<ui::Button> CfxSettingBtn_, SamplerPresetBtn_;
    std::array<std::shared_ptr<ui::ImageView>, kPads> TikoPerfmView_;
    std::array<std::shared_ptr<ui::Button>, kPads> TikoPerfmBtn_;
    std::array<std::shared_ptr<ui::Label>, kPads> TikoPerfmLabel_;
    std::array<std::shared_ptr<ui::ImageView>, kHotCues> TikoHotCueView_, TikoHotCueDelView_, TikoHotCueLoop_, TikoHotCueDelLoop_;
    std::array<std::shared_ptr<ui::Button>, kHotCues> TikoHotCue_, TikoHotCueDel_;
    std::array<std::shared_ptr<ui::Label>, kHotCues> TikoHotCueLabel_, TikoHotCueDelLabel_;

    juce::String typeName() const override { return "JogWcView"; }

private:
    void showPage();
    djplay::UiPlayer* loadedPlayer() const;
    void rebuildPackLists (bool catalogueToo);
    void showPackAndNames();
    void showName (int pad, const juce::String& name);
    void presentPackPopup (std::optional<bool> directSave);
    std::shared_ptr<ui::Button> makePad (ui::View& page, int tag, bool hotCuePad);

    std::vector<std::shared_ptr<ui::ImageView>> arrows;
    JogMainViewController& jmvc;
};

} // namespace deck
