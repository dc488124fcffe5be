#include "WindowHost.h"

#include "Clock.h"
#include "DisplayWindowState.h"
#include "TextField.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

namespace ui
{

WindowHost::WindowHost (std::shared_ptr<Window> windowToShow) : window (std::move (windowToShow))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setSize (juce::roundToInt (window->width() * window->getScale()), juce::roundToInt (window->height() * window->getScale()));
    window->onRepaint = [this] (Rect area) { requestPaint (area); };
    // What changed since the last tick is painted at the end of the tick,
    // not at the peer's own refresh timer calls: the window paints once a
    // frame, at the clock's rate, and only the areas the views asked for; a
    // tick that changed nothing and exposed nothing paints nothing. The peer
    // still waits while the display has not taken the last frame.
    frameEndListener = Clock::shared().addFrameEndListener ([this] {
        // Every change to what a view draws asks for its area (the views'
        // setters and drawn fields do), so the rest of the frame stands.
        for (const auto& area : std::exchange (pendingArea, {}))
        {
            paintAsked = true;
            repaint (area);
        }
        // A frame that reached no screen is painted again, all of it, once
        // the window is viewable.
        if (repaintWhenViewable && askViewable())
        {
            repaintWhenViewable = false;
            askForPaint();
        }
        // Also what the display asked for (an exposed window). The peer
        // paints only once the display has taken its last frame, else at its
        // own refresh: what the display has said of it is taken in first.
        if (auto* peer = getPeer())
        {
            DisplayWindowState::takeFinishedPaints (peer);
            peer->performAnyPendingRepaintsNow();
        }
        // Reported here, once the peer has handed the frame over: the frame
        // shows every change made before this tick's end. (A report posted by
        // the paint could come after later changes, and a frame painted
        // before them would seem to show them.) A paint the peer made at its
        // own refresh is reported at the next tick's end, unless a paint
        // asked for since is still to come.
        if (paintUnreported && ! paintAsked && onFrameDrawn)
            reportFrame (paintCpuMs);
    });
}

void WindowHost::askForPaint()
{
    paintAsked = true;
    repaint();
}

void WindowHost::requestPaint (Rect area)
{
    const auto scale = window->getScale();
    const auto pixels = juce::Rectangle<double> (area.getX() * scale, area.getY() * scale, area.getWidth() * scale, area.getHeight() * scale)
                            .getSmallestIntegerContainer();
    // A manual clock does not move with real time, so nothing would paint
    // until it is moved on: the peer paints at its next refresh, as asked.
    if (Clock::shared().isManual())
    {
        repaint();
        return;
    }
    pendingArea.add (pixels);
    if (pendingArea.getNumRectangles() > 32)
        pendingArea = juce::RectangleList<int> (pendingArea.getBounds());
}

void WindowHost::broughtToFront() { requestPaint (window->getBounds()); }

WindowHost::~WindowHost()
{
    Clock::shared().removeFrameListener (frameEndListener);
    window->onRepaint = nullptr;
}

void WindowHost::showOnDesktop (juce::Point<int> position)
{
    setTopLeftPosition (position);
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
    window->makeKey();
    grabKeyboardFocus();
}

namespace
{
// CPU time of the calling thread, ms.
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}
} // namespace

void WindowHost::paint (juce::Graphics& g)
{
    ++paints;
    paintAsked = false;
    const bool timed = (bool) onFrameDrawn;
    const double cpuFrom = timed ? threadCpuMs() : 0.0;
    window->fillUncovered (g, juce::Colours::black);
    window->render (g);
    if (! timed)
        return;
    paintCpuMs = threadCpuMs() - cpuFrom;
    // Whether the frame can reach the screen, before the peer hands it over.
    // A window the display last called viewable (at the last report, whose
    // question followed that frame) is taken as viewable without asking
    // again: one unmapped since is found by this frame's own report, which
    // asks after the server has taken the frame, and the frame is then
    // painted again once the window is viewable. A window not known to be
    // viewable is asked now: the server takes the frame after it has
    // answered, in order.
    paintUnreported = false;
    if (! viewableWhenLastAsked && ! askViewable())
    {
        repaintWhenViewable = true;
        return;
    }
    // With the real clock the tick's end reports its frames; a manual clock
    // has no ticks of its own, and its paints come at the peer's refresh.
    if (! Clock::shared().isManual())
    {
        paintUnreported = true;
        return;
    }
    juce::MessageManager::callAsync ([host = juce::Component::SafePointer<WindowHost> (this), cpuMs = paintCpuMs] {
        if (host != nullptr && host->onFrameDrawn)
            host->reportFrame (cpuMs);
    });
}

void WindowHost::reportFrame (double cpuMs)
{
    paintUnreported = false;
    // The answer waits for the server to take what was sent before the
    // question, the frame too; the frame stayed on the screen only if the
    // window is still viewable.
    if (! askViewable())
    {
        repaintWhenViewable = true;
        return;
    }
    drawnCpuMs = cpuMs;
    onFrameDrawn (++framesDrawn);
}

bool WindowHost::askViewable()
{
    viewableWhenLastAsked = DisplayWindowState::isViewable (getPeer());
    return viewableWhenLastAsked;
}

Point WindowHost::toWindow (const juce::MouseEvent& e) const
{
    return e.position.toDouble() / window->getScale();
}

// When the event happened, on the UI clock (TouchStamps).
double WindowHost::touchTime (const juce::MouseEvent& e, bool touchBegins)
{
    return stamps.stamp ((double) e.eventTime.toMilliseconds() / 1000.0, Clock::shared().liveNow(), touchBegins);
}

void WindowHost::mouseDown (const juce::MouseEvent& e)
{
    const auto where = toWindow (e);
    window->touchBegan (0, where, touchTime (e, true));
    if (onTouchHandled)
        onTouchHandled (true, where);
}

void WindowHost::mouseDrag (const juce::MouseEvent& e) { window->touchMoved (0, toWindow (e), touchTime (e, false)); }

void WindowHost::mouseUp (const juce::MouseEvent& e)
{
    const auto where = toWindow (e);
    window->touchEnded (0, where, touchTime (e, false));
    if (onTouchHandled)
        onTouchHandled (false, where);
}

void WindowHost::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A turn towards the user (negative deltaY) moves the content up.
    const double units = wheel.isReversed ? wheel.deltaY : -wheel.deltaY;
    if (! window->scrollWheel (toWindow (e), units * kWheelPointsPerUnit))
        juce::Component::mouseWheelMove (e, wheel);
}

bool WindowHost::keyPressed (const juce::KeyPress& key)
{
    auto* field = TextField::editingField();
    if (field == nullptr)
        return false;
    if (key == juce::KeyPress::returnKey)
        field->returnKey();
    else if (key == juce::KeyPress::backspaceKey)
        field->deleteBackward();
    else if (key.getTextCharacter() >= ' ')
        field->insertText (juce::String::charToString (key.getTextCharacter()));
    else
        return false;
    return true;
}

} // namespace ui
