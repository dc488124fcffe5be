#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <functional>
#include <memory>

namespace deck
{

class JogMainViewController;

// What the deck's side panels (the strips, the tempo and the BPM edit
// panels) build their controls from: buttons over a background image that
// light while pressed through the deck screen's shared button object, and
// send their action to one of the screen's shared objects; centred labels;
// rectangles and fonts on a panel's design base.
//
// Threads: the main thread only.
class DeckPanelControls
{
public:
    using Action = std::function<void (ui::Control&)>;

    // How a button lights while pressed: a rounded square, a round button,
    // or not at all.
    enum class Press { square, round, none };

    // A button in `rect` of `parent` with `image` as its background (none
    // when empty).
    static std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);

    // A button of `parent` with its tag and identifier: on touch-down it
    // lights as `press` says, then runs `action`; it goes dark on release.
    // `made` is a button made beforehand (a subclass) to set up in place of
    // a new one.
    static std::shared_ptr<ui::Button> makeButton (JogMainViewController& screen, ui::View& parent, int tag, const juce::String& image,
                                                   const juce::String& identifier, Press press, Action action,
                                                   std::shared_ptr<ui::Button> made = nullptr);

    // An image view of `parent` showing the named image, taking no touches.
    static std::shared_ptr<ui::ImageView> makeImage (ui::View& parent, const juce::String& image);

    // A centred label of `parent` that takes no touches.
    static std::shared_ptr<ui::Label> makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour);

    // `method` of the screen's shared object `holder` (none while it is
    // absent), for a button's action.
    template <typename Holder, typename Method>
    static Action sharedAction (JogMainViewController& screen, Holder JogMainViewController::*holder, Method method)
    {
        return [&screen, holder, method] (ui::Control& sender) {
            if (auto& object = screen.*holder; object != nullptr)
                ((*object).*method) (sender);
        };
    }

    // A performance panel's CLOSE button (tag: the deck number), lit while
    // pressed, that closes the deck's panel area; inside it its grey "CLOSE"
    // and the close icon.
    struct PanelClose
    {
        std::shared_ptr<ui::Button> button;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::ImageView> icon;
    };
    static PanelClose makePanelClose (JogMainViewController& screen, ui::View& parent, int deckNumber, const juce::String& identifier);
    // The button at `frame` (parent points), its text and icon laid out in
    // it (on its 62 × 32 design base).
    static void placePanelClose (const PanelClose& close, ui::Rect frame, const juce::Font& font);

    // A rectangle on a panel's design base (SizeCompatibility::RectMake_XY).
    static ui::Rect onBase (double x, double y, double w, double h, ui::Size base, bool selfExpansion = true, bool parentExpansion = true);
    // A font at its design size.
    static juce::Font font (const char* name, float size);
};

} // namespace deck
