#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>
#include <utility>

namespace deck
{

class JogMainViewController;

// A deck's BPM edit panel, the side panel shown instead of the tempo panel:
// the BPM and play-speed read-out (a touch closes the side panel), the
// switch to the tempo panel, and the beat-grid buttons X2, /2, TAP and BPM
// RESET. The panel builds and lays out its controls and shows the grid
// buttons enabled or disabled (the disabled overlay of DeckBtnCommon); what
// the grid buttons do belongs to the deck screen's BPM handler. Laid out on
// a 103-point-wide base, 251 points high while a compact-family controller
// is connected and 218 otherwise; deck 2's read-out and switch change sides.
// Every button carries the deck number as its tag.
//
// Threads: the main thread only.
class BpmEditView : public ui::ImageView
{
public:
    explicit BpmEditView (JogMainViewController& screen) : jmvc (screen) {}

    // Builds every control (deck 1 or 2), lays them out and disables the
    // four grid buttons.
    void createView (int deckNumber);
    // A button with that frame whose image fills it, added to `parent`.
    std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);
    // Lays the controls out for the connected controller.
    void resizeObject (int deckNumber);
    // YES lifts the disabled overlay from X2 and /2 (TAP and BPM RESET are
    // enabled by the play-state display and the BPM handler); NO lays it
    // over all four grid buttons.
    void setBtnsEnable (bool enable);

    // The TAP button: it keeps when its touch came down (on the UI clock,
    // from the input event's own time), so a tap's time does not wait for
    // the frame the screen is drawing.
    class TapButton : public ui::Button
    {
    public:
        // The time of the touch now coming down, once (later: negative, as
        // for an action sent with no touch).
        double takeTouchDownTime() const { return std::exchange (touchDownTime, -1.0); }

    protected:
        bool beginTracking (const ui::Touch& touch) override;

    private:
        mutable double touchDownTime = -1.0;
    };

    std::shared_ptr<ui::Button> TempoDisplayBtn_, BpmDisplayBtn_, Double_, Halve_, Tap_, Reset_;
    std::shared_ptr<ui::Label> BpmLabel_, PlaySpeedLabel_, BpmDisplayBtnLbl_, DoubleLbl_, HalveLbl_, TapLbl_, ResetLbl_;

    juce::String typeName() const override { return "BpmEditView"; }

private:
    std::shared_ptr<ui::Button> makeButton (int deckNumber, const juce::String& image, const juce::String& identifier,
                                            std::function<void (ui::Control&)> action, std::shared_ptr<ui::Button> made = nullptr);
    std::shared_ptr<ui::Label> makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour);

    JogMainViewController& jmvc;
};

} // namespace deck
