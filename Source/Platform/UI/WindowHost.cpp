#include "WindowHost.h"

#include "Clock.h"
#include "DisplayWindowState.h"
#include "TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <tuple>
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
        for (const auto& area : joinedAreas (std::exchange (pendingAreas, {})))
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
    if (! pixels.isEmpty())
        pendingAreas.push_back (pixels);
}

juce::RectangleList<int> WindowHost::joinedAreas (std::vector<juce::Rectangle<int>> areas)
{
    juce::RectangleList<int> joined;
    if (areas.empty())
        return joined;
    const auto byTop = [] (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b) {
        return std::tuple (a.getY(), a.getX(), a.getBottom(), a.getRight()) < std::tuple (b.getY(), b.getX(), b.getBottom(), b.getRight());
    };
    std::sort (areas.begin(), areas.end(), byTop);
    areas.erase (std::unique (areas.begin(), areas.end()), areas.end());
    std::vector<int> edges;
    edges.reserve (areas.size() * 2);
    for (const auto& a : areas)
    {
        edges.push_back (a.getY());
        edges.push_back (a.getBottom());
    }
    std::sort (edges.begin(), edges.end());
    edges.erase (std::unique (edges.begin(), edges.end()), edges.end());

    // Row by row of edges: the columns the areas over those rows cover.
    // Each run stays open over the rows below while they have as many runs
    // and each one's rectangle, widened to hold them, paints at most a
    // quarter more than the runs themselves: a ring's sides, moving a few
    // pixels a band, are a few tall rectangles rather than one a band (each
    // rectangle costs the peer a blit and its completion event).
    struct Open
    {
        juce::Rectangle<int> area;
        std::int64_t covered = 0; // pixels of the runs it holds
    };
    std::vector<juce::Rectangle<int>> active;
    std::vector<Open> open, widened;
    std::vector<std::pair<int, int>> runs;
    std::size_t next = 0;
    const auto close = [&] {
        for (const auto& o : open)
            joined.addWithoutMerging (o.area);
        open.clear();
    };
    for (std::size_t e = 0; e + 1 < edges.size(); ++e)
    {
        const int top = edges[e], bottom = edges[e + 1];
        active.erase (std::remove_if (active.begin(), active.end(), [top] (const auto& a) { return a.getBottom() <= top; }), active.end());
        while (next < areas.size() && areas[next].getY() <= top)
            active.push_back (areas[next++]);
        runs.clear();
        for (const auto& a : active)
            runs.emplace_back (a.getX(), a.getRight());
        std::sort (runs.begin(), runs.end());
        std::size_t kept = 0;
        for (const auto& run : runs)
        {
            if (kept > 0 && run.first <= runs[kept - 1].second)
                runs[kept - 1].second = std::max (runs[kept - 1].second, run.second);
            else
                runs[kept++] = run;
        }
        runs.resize (kept);
        const int rows = bottom - top;
        bool joins = ! open.empty() && open.size() == runs.size() && open.front().area.getBottom() == top;
        widened.clear();
        for (std::size_t i = 0; joins && i < runs.size(); ++i)
        {
            const auto& o = open[i];
            const int left = std::min (o.area.getX(), runs[i].first), right = std::max (o.area.getRight(), runs[i].second);
            const Open w { { left, o.area.getY(), right - left, o.area.getHeight() + rows },
                           o.covered + (std::int64_t) (runs[i].second - runs[i].first) * rows };
            // Clear of the run before it, so the rectangles never overlap.
            joins = (std::int64_t) w.area.getWidth() * w.area.getHeight() * 4 <= w.covered * 5
                 && (i == 0 || widened.back().area.getRight() <= left);
            widened.push_back (w);
        }
        if (joins)
        {
            std::swap (open, widened);
            continue;
        }
        close();
        for (const auto& [left, right] : runs)
            open.push_back ({ { left, top, right - left, rows }, (std::int64_t) (right - left) * rows });
    }
    close();
    if (joined.getNumRectangles() > kMostPaintedAreas)
        return juce::RectangleList<int> (joined.getBounds());
    return joined;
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
