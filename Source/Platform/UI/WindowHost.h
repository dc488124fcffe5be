#pragma once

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

    // Called with the paint's number once a paint has returned and its
    // pixels have gone on to the display (from a message posted by the paint,
    // so it runs after the peer has handed the frame over). Lets a program
    // outside see how many frames the window has drawn.
    std::function<void (int paint)> onFrameDrawn;
    // The main thread's CPU time spent in the paint that onFrameDrawn is
    // reporting (drawing the view tree, ms); valid inside onFrameDrawn.
    double drawnFrameCpuMs() const { return drawnCpuMs; }

private:
    Point toWindow (const juce::MouseEvent& e) const;
    // A view asked to be drawn again (`area` in window points): with the
    // real clock, at the next tick's end.
    void requestPaint (Rect area);
    double touchTime (const juce::MouseEvent& e, bool touchBegins);

    std::shared_ptr<Window> window;
    int paints = 0;
    double drawnCpuMs = 0.0;
    int frameEndListener = 0;
    // The pixels to paint at the next tick's end.
    juce::RectangleList<int> pendingArea;
    // The smallest delay yet seen between an event's stamp and its handling,
    // and the one the current touch's stamps count from (touchTime()); none
    // before the first event.
    double smallestEventLag = 0.0, touchEventLag = 0.0;
    bool eventLagKnown = false;
};

} // namespace ui
