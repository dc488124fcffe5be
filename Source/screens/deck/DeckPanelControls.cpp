/*
 * Builds the buttons, labels and images of the deck's side panels and wires the buttons to the
 * deck screen. makeButton() is the core: a press first lights the button through the screen's
 * shared button object, then runs the caller's action, and the end of the touch darkens it.
 * makePanelClose() uses it for a CLOSE button with a label and an icon inside, which
 * placePanelClose() must then size, since makeButton() gives a new button an empty frame. Nothing
 * is stored here; the caller gets the pointers back.
 */
#include "DeckPanelControls.h"

#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

std::shared_ptr<ui::Button> DeckPanelControls::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    auto button = std::make_shared<ui::Button> (rect);
    if (image.isNotEmpty())
        button->setBackgroundImage (ui::Image::named (image));
    parent.addSubview (button);
    return button;
}

// The handlers keep a reference to `screen`, so it must outlive the button's callbacks. They look
// up DeckBtnCommon at each touch and not at creation, so a button may be built before that object
// exists; until then a press only runs its action.
std::shared_ptr<ui::Button> DeckPanelControls::makeButton (JogMainViewController& screen, ui::View& parent, int tag, const juce::String& image,
                                                           const juce::String& identifier, Press press, Action action,
                                                           std::shared_ptr<ui::Button> made)
{
    auto button = made;
    if (button == nullptr)
        button = createBtn (parent, {}, image);
    else
    {
        // An empty name keeps whatever background the ready-made button already has.
        if (image.isNotEmpty())
            button->setBackgroundImage (ui::Image::named (image));
        parent.addSubview (button);
    }
    button->tag = tag;
    button->identifier = identifier;
    button->addTarget (ui::Control::touchDown, [&screen, action, press] (ui::Control& b, ui::Control::Event) {
        if (auto& common = screen.DeckBtnCommon; common != nullptr && press != Press::none)
        {
            if (press == Press::round)
                common->btnCircleTouchDwon (b);
            else
                common->btnTouchDwon (b);
        }
        if (action)
            action (b);
    });
    // All three ways a touch can end are covered; otherwise a button would stay lit when the
    // finger slid off it or the touch was cancelled.
    if (press != Press::none)
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                           [&screen] (ui::Control& b, ui::Control::Event) {
                               if (screen.DeckBtnCommon != nullptr)
                                   screen.DeckBtnCommon->btnTouchUp (b);
                           });
    return button;
}

std::shared_ptr<ui::ImageView> DeckPanelControls::makeImage (ui::View& parent, const juce::String& image)
{
    auto view = std::make_shared<ui::ImageView>();
    view->image = ui::Image::named (image);
    view->userInteractionEnabled = false;
    parent.addSubview (view);
    return view;
}

std::shared_ptr<ui::Label> DeckPanelControls::makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setTextColour (colour);
    label->setJustification (juce::Justification::centred);
    label->userInteractionEnabled = false;
    parent.addSubview (label);
    return label;
}

DeckPanelControls::PanelClose DeckPanelControls::makePanelClose (JogMainViewController& screen, ui::View& parent, int deckNumber,
                                                                const juce::String& identifier)
{
    PanelClose close;
    close.button = makeButton (screen, parent, deckNumber, "btn_general_pfm_1nrm", identifier, Press::square,
                               sharedAction (screen, &JogMainViewController::DeckBtnPerfAndCtrl, &DeckButton_PerfAndCtrl::performanceClose));
    close.label = makeLabel (*close.button, "CLOSE", juce::Colour (112, 112, 112));
    close.icon = std::make_shared<ui::ImageView>();
    close.icon->image = ui::Image::named ("icon_close");
    close.icon->userInteractionEnabled = false;
    close.button->addSubview (close.icon);
    return close;
}

void DeckPanelControls::placePanelClose (const PanelClose& close, ui::Rect frame, const juce::Font& font)
{
    if (close.button == nullptr)
        return;
    // On this base the text takes x 0 to 42 and the 14-point icon x 43.5 to 57.5, with 9 points
    // above and below it.
    const ui::Size base { 62.0, 32.0 };
    close.button->setFrame (frame);
    close.label->setFrame (onBase (0.0, 0.0, 42.0, 32.0, base));
    close.label->setFont (font);
    close.icon->setFrame (onBase (43.5, 9.0, 14.0, 14.0, base, false));
}

ui::Rect DeckPanelControls::onBase (double x, double y, double w, double h, ui::Size base, bool selfExpansion, bool parentExpansion)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, base, selfExpansion, parentExpansion);
}

juce::Font DeckPanelControls::font (const char* name, float size)
{
    // When no font comes back for the name, the default typeface at the plain design size stands
    // in.
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}

} // namespace deck
