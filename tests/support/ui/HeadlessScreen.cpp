#include "HeadlessScreen.h"

#include "TreeDump.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"

#include <gtest/gtest.h>

namespace testkit
{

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
    audit.reset();
}

ui::View& HeadlessScreen::find (const juce::String& identifier)
{
    windowPtr->layoutIfNeeded();
    auto* view = windowPtr->viewWithIdentifier (identifier);
    if (view == nullptr)
    {
        ADD_FAILURE() << "no view with identifier \"" << identifier << "\" in\n" << dump();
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
        advance (ui::Clock::frameInterval);
        move (from + (to - from) * ((double) i / steps), finger);
    }
    up (to, finger);
}

void HeadlessScreen::down (ui::Point p, int finger)
{
    windowPtr->layoutIfNeeded();
    windowPtr->touchBegan (finger, p);
}

void HeadlessScreen::move (ui::Point p, int finger) { windowPtr->touchMoved (finger, p); }
void HeadlessScreen::up (ui::Point p, int finger) { windowPtr->touchEnded (finger, p); }

void HeadlessScreen::advance (double seconds) { ui::Clock::shared().advance (seconds); }

juce::Image HeadlessScreen::render()
{
    const auto stale = audit->check();
    if (! stale.isEmpty())
        ADD_FAILURE() << audit->differingPixels() << " pixels in " << stale.toString()
                      << " changed without a repaint asked for them; views there:\n"
                      << viewsAt (*windowPtr, stale);
    return windowPtr->snapshot();
}

namespace
{
void collectViewsAt (ui::View& view, juce::Rectangle<int> pixels, double scale, int depth, juce::StringArray& found)
{
    for (auto& child : view.subviews())
        collectViewsAt (*child, pixels, scale, depth + 1, found);
    const auto shown = view.convertRectTo (view.getBounds(), nullptr);
    const auto onDevice = juce::Rectangle<double> (shown.getX() * scale, shown.getY() * scale,
                                                   shown.getWidth() * scale, shown.getHeight() * scale)
                              .getSmallestIntegerContainer();
    if (onDevice.intersects (pixels))
        found.add (juce::String (depth) + (view.isHidden() ? " hidden " : " ") + juce::String (view.getAlpha()) + " " + view.typeName() + " \"" + view.identifier + "\" " + view.describe()
                   + " " + onDevice.toString());
}
} // namespace

juce::String viewsAt (ui::Window& window, juce::Rectangle<int> pixels)
{
    juce::StringArray found;
    for (auto& child : window.subviews())
        collectViewsAt (*child, pixels, window.getScale(), 1, found);
    found.removeRange (30, found.size());
    return found.joinIntoString ("\n");
}

juce::String HeadlessScreen::dump()
{
    windowPtr->layoutIfNeeded();
    return dumpViewTree (*windowPtr);
}

} // namespace testkit
