#pragma once

#include <vector>

#include "TouchStamps.h"
#include "Window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{

// Shows a Window in a desktop window: one JUCE component paints the whole
// view tree with the software renderer and turns the mouse into finger 0 and
// the keyboard into text for the field being edited. The component is the
// window's size in points at the window's scale.
//
// Threads: the main thread only.
class WindowHost : public juce::Component
{
public:
    explicit WindowHost (std::shared_ptr<Window> window);
    ~WindowHost() override;

    Window& getWindow() { return *window; }

    // Puts the component on the desktop as a plain top-level window at
    // `position` (screen pixels) and makes the window key.
    void showOnDesktop (juce::Point<int> position = { 0, 0 });

    void paint (juce::Graphics& g) override;
    // The window shown again (mapped): the next frame paints all of it.
    void broughtToFront() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // The wheel scrolls the view under the pointer (Window::scrollWheel).
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Points one wheel unit (JUCE's deltaY) moves the content.
    static constexpr double kWheelPointsPerUnit = 300.0;
    bool keyPressed (const juce::KeyPress& key) override;

    // Paints done so far (a test waits for the first).
    int paintCount() const { return paints; }

    // Called with the frame's number (1 and up) once a paint has returned
    // and its pixels are on the display: with the real clock at the end of
    // the tick that painted it (a frame reported shows every change made
    // before it was reported), with a manual clock from a message posted by
    // the paint; in both after the peer has handed the frame over and the
    // display server has taken it. Only a paint made while the window was
    // viewable, and still was when the server took it, is a frame: the
    // pixels of a paint made before the server mapped the window (or while it
    // was hidden) went nowhere, and the whole window is painted again once it
    // is viewable. Lets a program outside see how many frames the window has
    // drawn.
    std::function<void (int frame)> onFrameDrawn;
    // Called once a touch's begin or end (a mouse press or release) has
    // been handed to the window's views, with where it was (window points):
    // a program outside driving the window can wait until its click has been
    // handled rather than for a while.
    std::function<void (bool began, Point where)> onTouchHandled;
    // The main thread's CPU time spent in the paint that onFrameDrawn is
    // reporting (drawing the view tree, ms); valid inside onFrameDrawn.
    double drawnFrameCpuMs() const { return drawnCpuMs; }

private:
    Point toWindow (const juce::MouseEvent& e) const;
    // A view asked to be drawn again (`area` in window points): with the
    // real clock, at the next tick's end.
    void requestPaint (Rect area);
    // Asks the peer for a paint of the whole window (at a tick's end).
    void askForPaint();
    double touchTime (const juce::MouseEvent& e, bool touchBegins);
    // Reports the frame last painted (onFrameDrawn), if it reached the screen.
    void reportFrame (double cpuMs);
    // Asks the display whether the window is viewable (a round trip) and
    // keeps the answer in viewableWhenLastAsked.
    bool askViewable();

    std::shared_ptr<Window> window;
    int paints = 0;
    double drawnCpuMs = 0.0;
    // Frames reported to onFrameDrawn, and the last paint's CPU time.
    int framesDrawn = 0;
    double paintCpuMs = 0.0;
    // The last paint was made while the window was viewable and is not
    // reported yet (real clock).
    bool paintUnreported = false;
    // A paint was asked of the peer and has not been made yet.
    bool paintAsked = false;
    // A paint reached no screen: the whole window is painted again once the
    // display shows it.
    bool repaintWhenViewable = false;
    // The display's last answer to askViewable().
    bool viewableWhenLastAsked = false;
    int frameEndListener = 0;
    // The pixels to paint at the next tick's end, as asked (overlapping, and
    // many of them: a turned ring asks for its sides band by band, before
    // and after its turn); joined once at the tick's end (joinedAreas).
    std::vector<juce::Rectangle<int>> pendingAreas;
    // The pixels of `areas` within rectangles that do not overlap, each one
    // holding a run of columns down the rows while it paints little more
    // than the run; their bounds when that leaves more than
    // kMostPaintedAreas.
    static juce::RectangleList<int> joinedAreas (std::vector<juce::Rectangle<int>> areas);
    // Rectangles a paint of the peer takes before it is one of their bounds:
    // each costs a blit and a pass of every fill's clip.
    static constexpr int kMostPaintedAreas = 256;
    // The events' own times on the UI clock (touchTime()).
    TouchStamps stamps;
};

} // namespace ui
