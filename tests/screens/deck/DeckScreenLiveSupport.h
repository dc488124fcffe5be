#pragma once

// The deck screen over the engine facade's bridge, as the deck screen tests
// on the real engine show it.

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"

#include <memory>

namespace decktest
{

// The clock in manual mode and a 1334 × 750 main screen; a bridge over the
// engine facade (made by the caller's engine rig) in `facade`, the shared
// deck screen on it in `screen`, that screen the root of a key window of the
// same size in `window` (not yet laid out).
inline void showLiveScreen (std::unique_ptr<djplay::DJSystemFunction>& facade,
                            std::shared_ptr<deck::JogMainViewController>& screen, std::shared_ptr<ui::Window>& window)
{
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
    screen = deck::JogMainViewController::sharedInstance();
    screen->setDJSystemFunction_ (facade.get());
    window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
    window->setRootViewController (screen);
    window->makeKey();
}

// Undoes showLiveScreen: the bridge lets go of the screen, the window of
// the screen, the screen of the bridge, and the bridge goes.
inline void closeLiveScreen (std::unique_ptr<djplay::DJSystemFunction>& facade,
                             std::shared_ptr<deck::JogMainViewController>& screen, std::shared_ptr<ui::Window>& window)
{
    facade->getCallBack().setDelegate (nullptr);
    window->setRootViewController (nullptr);
    screen->setDJSystemFunction_ (nullptr);
    facade.reset();
}

} // namespace decktest
