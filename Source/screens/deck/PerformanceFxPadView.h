#pragma once

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <memory>
#include <optional>

namespace deck
{

class JogMainViewController;

// A deck's pad effect panel among its performance panels (id 5): eight
// held effect pads. Each pad carries an effect title and a parameter text
// (a beat length or a percentage) as stored under DECK1_FX_PAD /
// DECK2_FX_PAD ("Fx1".."Fx8", "FxVal1".."FxVal8"); holding a pad runs its
// effect on the deck through the bridge's pad-effect component, and the pad
// lights only while the engine reports it on ("FxPadUpdate0"/"FxPadUpdate1").
// In edit mode each pad shows a change arrow that opens the pad effect
// chooser; its answer ("updatePerformanceFxBtn1"/"2") is assigned to the
// pad, sent to the engine and stored.
//
// Laid out on a 482 × 213 base in the horizontal-waveform layout, 240 ×
// 213 otherwise.
//
// Threads: the main thread only.
class PerformanceFxPadView : public ui::View
{
public:
    static constexpr int kPads = 8;
    static constexpr int kPressedTag = -99;

    explicit PerformanceFxPadView (JogMainViewController& screen) : jmvc (screen) {}
    ~PerformanceFxPadView() override;

    // The catalogue. An effect title (localised key, or the literals
    // "SWEEP", "V.BRAKE", "R.ECHO", "PITCH DWN") gives the engine's effect
    // number and the sign its parameter takes; a title outside the catalogue
    // gives none.
    struct PadEffect
    {
        int number = 0, sign = 1;
    };
    static std::optional<PadEffect> effectOf (const juce::String& title);
    // The number a parameter text passes: the beat keys in table order, the
    // literal "32/1" 11, otherwise the text's leading integer (0 when none).
    static int parameterOf (const juce::String& value);
    // The title a chooser's effect is shown and stored under ("V.BRAKE" and
    // "R.ECHO" for the two release effects).
    static juce::String shownTitle (const juce::String& title);
    // The usage event name of a title ("SWEEP" and titles outside the
    // catalogue: none) and the usage label of a parameter text (none for
    // a text outside the parameter table).
    static juce::String usageEventOf (const juce::String& title);
    static juce::String usageLabelOf (const juce::String& value);
    // The stored record's key for pad 1..8.
    static juce::String titleKey (int pad) { return "Fx" + juce::String (pad); }
    static juce::String valueKey (int pad) { return "FxVal" + juce::String (pad); }
    static const char* storeKey (int deckNumber) { return deckNumber == 1 ? "DECK1_FX_PAD" : "DECK2_FX_PAD"; }

    // Builds the panel once (header index below 2 deck 1, else deck 2).
    void createView (int headerIndex);
    void resizeObject (bool reset);
    // Reloads the pads from the stored record; pads that changed are
    // assigned in the engine; edit mode ends.
    void updatePadFx();
    // Assigns pad `index` (0..7) its effect in the engine; false (and
    // nothing sent) for a pad outside 0..7 or a title outside the catalogue.
    bool FxBtnSet (int index, const juce::String& title, const juce::String& value);
    // Releases the hold of the deck's XY panel and compact-controller panel.
    void xyRelease();

    void btnFxDidPush (ui::View& sender);
    void btnFxDidUp (ui::View& sender);
    void btnChangeFxDidPush (ui::View& sender);
    void btnEditDidPush();
    void fxPadUpdate (const platform::Notification& notification);
    void updatePerformanceFxBtn (const platform::Notification& notification);
    // Counts a "PAD FX" usage event for a pad's labels (nothing without a
    // name or a label).
    void gaSend (const juce::String& title, const juce::String& value);

    bool isLit (int pad) const { return lit[(size_t) pad]; }

    int Deck_ = 1;
    bool FxChange_ = false;
    juce::Colour onColor { 187, 255, 251 }, offColor { 56, 202, 196 };
    std::array<std::shared_ptr<ui::View>, kPads> FxView_;
    std::array<std::shared_ptr<ui::Button>, kPads> FxBtn_, FxChangeBtn_;
    std::array<std::shared_ptr<ui::Label>, kPads> FxLabel_, FxParametersLabel_;
    std::array<std::shared_ptr<ui::ImageView>, kPads> FxChangeArrow_;
    std::shared_ptr<ui::Button> FxCloseBtn_, EditBtn_;
    std::shared_ptr<ui::Label> FxCloseLabel_, EditLabel_, DeckLbl_;
    std::shared_ptr<ui::ImageView> FxCloseView_, EditView_;

    juce::String typeName() const override { return "PerformanceFxPadView"; }

private:
    void setPadOnOff (int pad, bool on);

    JogMainViewController& jmvc;
    std::array<bool, kPads> lit {};
};

} // namespace deck
