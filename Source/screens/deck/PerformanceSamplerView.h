#pragma once

#include "PerformancePopupSamplerPackTableViewController.h"
#include "SamplerPadView.h"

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

// A deck's sampler panel among its performance panels (panel 6): eight
// pads in two rows of four that play the samples of the deck's sampler
// pack, the pack's name, the sampler volume with its level bar, the deck
// number, and the edit and close buttons.
//
// Both decks' panels drive the one engine sampler of sixteen slots through
// the UI sampler: the pad with index p of deck d is slot (d - 1) x 8 + p. A
// press starts the slot's clip once it is ready (the main thread never
// waits); the pad lights while the engine reports the slot playing (deck
// button ids 23 to 30). The sampler volume is one value for both decks,
// from -1 to +1 (level (value + 1) / 2); moving the slider posts
// "SamplerVolumeSlider" and the deck screen's observer stores it and sets
// every sampler-volume slider and bar.
//
// In edit mode each pad shows a replace button that opens the slot chooser
// (PerformancePopupSamplerTableViewController), and the pack's name is a
// pull-down that opens the pack pop-up
// (PerformancePopupSamplerPackTableViewController). Leaving edit mode or
// opening the pull-down while the pads differ from the deck's pack asks
// whether to save them as a new pack first. Packs and positions are
// SamplerPackDef's records.
//
// Laid out on a 482 × 213 base in the horizontal-waveform layout, 240 ×
// 213 otherwise.
//
// Threads: the main thread only.
class PerformanceSamplerView : public ui::View, public SamplerPadViewDelegate, public PerformancePopupSamplerPackDelegate
{
public:
    static constexpr int kPanelId = 6;
    static constexpr int kSlotCount = 16;
    static constexpr int kFirstPadId = 23;

    explicit PerformanceSamplerView (JogMainViewController& screen) : jmvc (screen) {}
    ~PerformanceSamplerView() override;

    // Builds the panel (deck code 0/1 deck 1, 2/3 deck 2): the stored
    // volume, which the engine's sampler takes at once, the deck's pack on
    // the pads (each loaded into its slot), and lays it out.
    void createView (int deckCode);
    void resizeObject (bool styleBase);
    // Loads a sample by name into the slot of pad `pad` (0..7) of deck
    // index `deckIndex` (0 or 1); a name without a file empties the slot.
    void samplerLoad (const juce::String& name, int deckIndex, int pad);

    void didOnSamplerIndex (int padIndex) override;
    void didOnReplaceIndex (int padIndex) override;

    // A pad's play state from the engine (ids 23..30 for pads 1..8; any
    // other id is pad 1): 1 lights it and counts a use, 0 darkens it.
    void samplerState (int buttonId, int state);
    // Counts one use of `sample` (held by catalogue pack `pack`) while the
    // deck's pack is `selectPack`.
    void gaSend (const juce::String& sample, const juce::String& pack, const juce::String& selectPack);

    // The volume slider's value-changed action.
    void sliderOperation (ui::Slider& slider);
    // The level bar's fill for a value (the slider is not used): upright in
    // the horizontal-waveform layout, across otherwise.
    void sliderColorMeter (ui::Slider* slider, const ui::View& base, ui::View& fill, float value);

    // The edit button's action; a null sender leaves edit mode without
    // looking at the pads.
    void btnDidEditPush (ui::View* sender);
    // Leaves edit mode without a check (the panel area shown again).
    void updateSampler();
    // The pack pull-down's action (edit mode).
    void btnPullDownDidPush();

    void notificationSamplerInfo (const platform::Notification& notification);
    void notificationSamplerInfo2 (const platform::Notification& notification);
    void updatePerformanceSamplerPack (const platform::Notification& notification);

    void samplerPackChange (const juce::String& name, int preOperation) override;
    void samplerPackDelete (int savedIndex) override;

    // The eight names the pads show, pad 1 first.
    juce::StringArray padNames() const;
    // True when the deck's pack's names (looked up by the shown name) are
    // exactly the pads' names.
    bool padsMatchPack() const;

    int Deck_ = 1;
    int SelectSampler_ = 0;
    juce::StringArray DefaultSamplerPackArray_, SaveSamplerPackArray_, SamplerPackArray_;
    std::vector<std::shared_ptr<SamplerPadView>> pads;
    bool isEditMode = false;
    std::shared_ptr<ui::Label> DeckLbl_, SamplerVolumeLabel_, SamplerTitle_, EditLabel_, CloseLabel_;
    std::shared_ptr<ui::Slider> volume;
    std::shared_ptr<ui::ImageView> VolumeView_, VolumeChangeView_, SamplerPackSelectArrowView_, EditView_, CloseView_;
    std::shared_ptr<ui::Button> SamplerPackBtn_, EditBtn_, CloseBtn_;

    juce::String typeName() const override { return "PerformanceSamplerView"; }

    // The UI sampler's level (0..1) for a panel value (-1..+1).
    static double samplerLevel (double value) { return (value + 1.0) / 2.0; }

private:
    void rebuildPackLists (bool catalogueToo);
    void showTitle (const juce::String& name);
    void showNormalLook();
    // Shows and loads eight names (missing ones empty) on the pads.
    void loadPads (const std::optional<juce::StringArray>& names);
    // The alert asking to save the changed pads: "No" and "Yes" actions.
    void askToSave (std::function<void()> no, std::function<void()> yes);
    void presentPackPopup (std::optional<bool> directSave);

    JogMainViewController& jmvc;
};

} // namespace deck
