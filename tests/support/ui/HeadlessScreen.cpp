/*
 * Drives a window without a display for tests, with time and touches supplied by the caller. The
 * constructor sets up the shared clock and main screen, then the window, then the repaint audit
 * that watches it. Identifier-based calls go through find(), which lays out first, and end as
 * touches at window points. render() runs the audit before it takes the picture.
 */
#include "HeadlessScreen.h"

#include "TreeDump.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"

#include <gtest/gtest.h>

namespace testkit
{

// The audit comes last because its constructor lays out the window and paints the first kept
// picture, so the root view must be in place by then.
HeadlessScreen::HeadlessScreen (double width, double height, double scale)
{
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, width, height }, scale);
    windowPtr = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, width, height), scale);
    rootController = std::make_shared<ui::ViewController>();
    windowPtr->setRootViewController (rootController);
    windowPtr->makeKey();
    audit = std::make_unique<RepaintAudit> (windowPtr);
}

HeadlessScreen::~HeadlessScreen()
{
    // Animations and timers of this screen end with it.
    ui::Clock::shared().setManual (true);
    // Gives the window back its earlier repaint callback, since the audit's own one captures the
    // audit and sharedWindow() may let the window outlive this object.
    audit.reset();
}

ui::View& HeadlessScreen::find (const juce::String& identifier)
{
    windowPtr->layoutIfNeeded();
    auto* view = windowPtr->viewWithIdentifier (identifier);
    if (view == nullptr)
    {
        ADD_FAILURE() << "no view with identifier \"" << identifier << "\" in\n" << dump();
        // ADD_FAILURE does not stop the test, so the window stands in to keep the reference valid.
        return *windowPtr;
    }
    return *view;
}

ui::Point HeadlessScreen::centreOf (const juce::String& identifier)
{
    auto& view = find (identifier);
    return view.convertPointTo (view.getBounds().getCentre(), nullptr);
}

void HeadlessScreen::tap (const juce::String& identifier) { tapAt (centreOf (identifier)); }

void HeadlessScreen::tapAt (ui::Point p)
{
    down (p);
    up (p);
}

void HeadlessScreen::drag (ui::Point from, ui::Point to, int steps, int finger)
{
    down (from, finger);
    for (int i = 1; i <= steps; ++i)
    {
        // Time passes before each move, so every move falls in a new frame; the last step (i ==
        // steps) lands exactly on `to`.
        advance (ui::Clock::frameInterval);
        move (from + (to - from) * ((double) i / steps), finger);
    }
    up (to, finger);
}

void HeadlessScreen::down (ui::Point p, int finger)
{
    // Frames must be current before the touch looks for its view.
    windowPtr->layoutIfNeeded();
    windowPtr->touchBegan (finger, p);
}

void HeadlessScreen::move (ui::Point p, int finger) { windowPtr->touchMoved (finger, p); }
void HeadlessScreen::up (ui::Point p, int finger) { windowPtr->touchEnded (finger, p); }

void HeadlessScreen::advance (double seconds) { ui::Clock::shared().advance (seconds); }

juce::Image HeadlessScreen::render()
{
    if (const auto fault = audit->checkAndDescribe(); fault.isNotEmpty())
        ADD_FAILURE() << fault;
    return windowPtr->snapshot();
}

juce::String HeadlessScreen::dump()
{
    windowPtr->layoutIfNeeded();
    return dumpViewTree (*windowPtr);
}

} // namespace testkit
