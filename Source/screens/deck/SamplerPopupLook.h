#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TextField.h"
#include "Source/screens/shell/Texts.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace deck::samplerpopup
{

// The look the sampler pop-ups share (the pack list, its save and rename
// pages, and the slot chooser).
inline const juce::Colour background (200, 200, 200);
inline const juce::Colour separator (185, 185, 185);
inline const juce::Colour cell (225, 225, 225);
inline const juce::Colour blue (0, 122, 255);

// A page of a pack-name field: grey, with one grouped row below a
// 33-point header holding the field (placeholder "Input Sampler Pack
// Name", starting with `text`); the field is returned.
inline std::shared_ptr<ui::TextField> makeNamePage (std::shared_ptr<ui::View>& root, const juce::String& identifier, const juce::String& text)
{
    root = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, 667.0, 331.0));
    root->setBackgroundColour (background);
    auto row = std::make_shared<ui::View> (ui::Rect (0.0, 33.0, 667.0, 50.0));
    row->setBackgroundColour (cell);
    root->addSubview (row);
    auto field = std::make_shared<ui::TextField> (ui::Rect (10.0, 0.0, 647.0, 50.0));
    field->identifier = identifier;
    field->placeholder = "Input Sampler Pack Name";
    field->setText (text);
    row->addSubview (field);
    return field;
}

// The grey bar of a pop-up with "CommonButtunCancel" at its left (shown
// and hidden by the pop-up's page changes); the button is returned.
inline std::shared_ptr<ui::Button> setUpBar (ui::NavigationController& navigation, std::function<void()> action)
{
    navigation.presentationStyle = ui::ViewController::PresentationStyle::fullScreen;
    navigation.view();
    navigation.navigationBar->setBackgroundColour (separator);
    auto button = std::make_shared<ui::Button> (ui::Rect (8.0, 0.0, 80.0, ui::NavigationController::kBarHeight));
    button->identifier = "sampler.cancel";
    button->setTitle (shell::Texts::get ("CommonButtunCancel"));
    button->setTitleColour (blue);
    button->addTarget (ui::Control::touchUpInside, [action = std::move (action)] (ui::Control&, ui::Control::Event) { action(); });
    navigation.navigationBar->addSubview (button);
    return button;
}

} // namespace deck::samplerpopup
