#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace benchsupport
{

// The deck screen as the root of a key window of 1334 x 750 points (scale
// 1), without a display: the screens' clock in manual mode and a settings
// file of its own, removed with the object.
struct HeadlessDeckScreen
{
    static constexpr int kWidth = 1334, kHeight = 750;

    HeadlessDeckScreen()
    {
        window->setRootViewController (screen);
        window->makeKey();
    }

    ~HeadlessDeckScreen()
    {
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
        settings.deleteFile();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File settings = juce::File::createTempFile (".json");
    // The settings file, the clock and the main screen come before the
    // window and the screen are made.
    const bool prepared = [this] {
        platform::UserDefaults::setStandardFile (settings);
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0, 0, (double) kWidth, (double) kHeight }, 1.0);
        return true;
    }();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight));
    std::shared_ptr<deck::JogMainViewController> screen = deck::JogMainViewController::sharedInstance();
    juce::Image image { juce::Image::ARGB, kWidth, kHeight, true };
};

} // namespace benchsupport
