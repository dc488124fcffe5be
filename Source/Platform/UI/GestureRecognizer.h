#pragma once

#include "Touch.h"

#include <functional>

namespace ui
{

class View;

// Turns the touches on its view (and the view's subviews) into one gesture.
// The window hands every touch to the recognizers of the touched view and its
// ancestors before the view sees it; a recognizer that recognizes cancels the
// touch in the view when cancelsTouchesInView is set.
//
// Threads: the main thread only.
class GestureRecognizer
{
public:
    enum class State { possible, began, changed, ended, cancelled, failed };

    using Action = std::function<void (GestureRecognizer&)>;

    explicit GestureRecognizer (Action action = {}) : onAction (std::move (action)) {}
    virtual ~GestureRecognizer() = default;

    State getState() const { return state; }
    View* view() const { return attachedView; }
    Point locationIn (const View* target) const;

    Action onAction;
    bool enabled = true;
    bool cancelsTouchesInView = true;

    // True from the moment the gesture is recognized until the touch lifts.
    bool hasRecognized() const { return state == State::began || state == State::changed || state == State::ended; }

    void handle (const Touch& touch);

protected:
    virtual void began (const Touch& touch) = 0;
    virtual void moved (const Touch& touch) = 0;
    virtual void ended (const Touch& touch) = 0;
    virtual void cancelled (const Touch&) { setState (State::cancelled); }

    void setState (State newState);

    Point startInWindow, lastInWindow;

private:
    friend class View;
    View* attachedView = nullptr;
    State state = State::possible;
};

// One tap: touch-down and lift within 10 points; with more taps required,
// each next touch-down comes within 0.35 s of the last lift and 40 points of
// the last tap, and the gesture ends at the last tap's lift.
class TapGestureRecognizer : public GestureRecognizer
{
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double allowedMovement = 10.0;
    static constexpr double maximumTapInterval = 0.35;
    static constexpr double maximumTapDistance = 40.0;

    int numberOfTapsRequired = 1;

protected:
    void began (const Touch& touch) override;
    void moved (const Touch& touch) override;
    void ended (const Touch& touch) override;
    void cancelled (const Touch& touch) override;

private:
    int taps = 0;
    double lastLift = 0.0;
    Point lastTap;
};

// A drag: recognized once the touch has moved 10 points; the action runs on
// every move after that and at the lift.
class PanGestureRecognizer : public GestureRecognizer
{
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double threshold = 10.0;

    // Movement since touch-down, in `target`'s coordinates (the window's for null).
    Point translationIn (const View* target) const;
    // Points per second of clock time over the last move.
    Point velocityIn (const View* target) const;

protected:
    void began (const Touch& touch) override;
    void moved (const Touch& touch) override;
    void ended (const Touch& touch) override;

private:
    Point velocity;
    double lastTime = 0.0;
};

// A quick stroke in one direction: at least 50 points along it and less than
// half as far across it.
class SwipeGestureRecognizer : public GestureRecognizer
{
public:
    enum Direction { right = 1, left = 2, up = 4, down = 8 };
    using GestureRecognizer::GestureRecognizer;
    static constexpr double minimumDistance = 50.0;

    int direction = right;

protected:
    void began (const Touch&) override {}
    void moved (const Touch& touch) override;
    void ended (const Touch& touch) override;
};

// A pan that scrolls `view`'s content up and down with the finger: the new
// offset is the offset at the drag's start less the drag's vertical distance.
// The view keeps the recognizer (the recognizer holds `view` unowned).
std::shared_ptr<PanGestureRecognizer> makeScrollingPan (View& view, std::function<double()> offset,
                                                        std::function<void (double)> setOffset);

} // namespace ui
