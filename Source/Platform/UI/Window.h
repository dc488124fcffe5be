#pragma once

#include "View.h"

#include <map>

namespace ui
{

class ViewController;

// The root of a view tree: a view the size of the screen with a root view
// controller, which turns touches into calls on the views and draws the tree.
// A WindowHost shows it in a desktop window; tests drive it headless.
//
// Touch delivery: at touch-down the touch is hit-tested and stays with that
// view until it lifts. Gesture recognizers on the view and its ancestors see
// the touch first; one that recognizes cancels the touch in the view.
//
// Threads: the main thread only.
class Window : public View
{
public:
    explicit Window (Rect frame, double scale = 1.0);
    ~Window() override;

    // Screen scale: pixels per point.
    double getScale() const { return scale; }

    void setRootViewController (std::shared_ptr<ViewController> controller);
    ViewController* rootViewController() const { return root.get(); }

    // The window that is shown (the last one made key). The first time a
    // root controller's window is made key, the window is laid out and the
    // controller told that its view appears.
    void makeKey();
    static Window* keyWindow();

    // Touches in window points, by finger. `timestamp` is when the touch
    // happened on the UI clock; a negative one means now. A touch's stamps
    // never go backwards.
    void touchBegan (int finger, Point p, double timestamp = -1.0);
    void touchMoved (int finger, Point p, double timestamp = -1.0);
    void touchEnded (int finger, Point p, double timestamp = -1.0);
    void touchCancelled (int finger);
    // A mouse wheel at `p` (window points) scrolls the innermost view there
    // that takes it (scrollWheelMoved); `deltaY` points, positive moving the
    // content up. False when no view took it.
    bool scrollWheel (Point p, double deltaY);

    // Draws the tree at the window's scale (layout first).
    void render (juce::Graphics& g);
    // Fills `g` with `colour` where no opaque subview of the window covers it.
    void fillUncovered (juce::Graphics& g, juce::Colour colour);
    juce::Image snapshot();

    // Called when something needs drawing again, with the area (window
    // points) that changed; the whole window when no area is given.
    std::function<void (Rect area)> onRepaint;
    void requestRepaint();
    void requestRepaint (Rect area);

    juce::String typeName() const override { return "Window"; }

private:
    void moveTouch (int finger, Point p, Touch::Phase phase, double timestamp);
    void deliver (Touch::Phase phase, const std::shared_ptr<Touch>& touch);

    double scale;
    std::shared_ptr<ViewController> root;
    std::map<int, std::shared_ptr<Touch>> active;
    // The view of each active touch, kept alive while the touch lasts though
    // a handler takes it off the screen (the rest of the touch still goes
    // to it).
    std::map<int, std::shared_ptr<View>> heldViews;
};

} // namespace ui
