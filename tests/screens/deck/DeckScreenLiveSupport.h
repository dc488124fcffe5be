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
#include "support/ui/HeadlessScreen.h"
#include "support/ui/RepaintAudit.h"

#include <gtest/gtest.h>

#include <memory>

namespace decktest
{

// The clock in manual mode and a 1334 × 750 main screen; a bridge over the
// engine facade (made by the caller's engine rig) in `facade`, the shared
// deck screen on it in `screen`, that screen the root of a key window of the
// same size in `window` (not yet laid out).
// The repaint audit of the live screen's window (RepaintAudit), checked at
// the end of every fourth frame of the clock (the areas asked for in
// between add up) while the screen shows, and when it closes. It does not
// keep the window: a rig that lets it go ends the checks.
struct LiveAudit
{
    static constexpr int kFramesPerCheck = 4;

    std::unique_ptr<testkit::RepaintAudit> audit;
    std::weak_ptr<ui::Window> window;
    int listener = -1;
    int frames = 0;
    int faults = 0;

    void start (const std::shared_ptr<ui::Window>& shown)
    {
        stop();
        window = shown;
        shown->layoutIfNeeded();
        audit = std::make_unique<testkit::RepaintAudit> (shown);
        listener = ui::Clock::shared().addFrameEndListener ([this] {
            if (++frames % kFramesPerCheck == 0)
                check();
        });
    }
    void check()
    {
        if (audit == nullptr)
            return;
        if (const auto fault = audit->checkAndDescribe(); fault.isNotEmpty() && ++faults <= 5)
            ADD_FAILURE() << fault;
    }
    void stop()
    {
        if (listener >= 0)
            ui::Clock::shared().removeFrameListener (listener);
        listener = -1;
        check();
        audit.reset();
        window.reset();
    }
};
inline LiveAudit& liveAudit()
{
    static LiveAudit audit;
    return audit;
}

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
    liveAudit().start (window);
}

// Undoes showLiveScreen: the bridge lets go of the screen, the window of
// the screen, the screen of the bridge, and the bridge goes.
inline void closeLiveScreen (std::unique_ptr<djplay::DJSystemFunction>& facade,
                             std::shared_ptr<deck::JogMainViewController>& screen, std::shared_ptr<ui::Window>& window)
{
    liveAudit().stop();
    facade->getCallBack().setDelegate (nullptr);
    window->setRootViewController (nullptr);
    screen->setDJSystemFunction_ (nullptr);
    facade.reset();
}

} // namespace decktest
