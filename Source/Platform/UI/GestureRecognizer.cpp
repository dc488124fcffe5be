#include "GestureRecognizer.h"

#include "View.h"

#include <cmath>

namespace ui
{

Point GestureRecognizer::locationIn (const View* target) const
{
    return target == nullptr ? lastInWindow : target->convertPointFrom (lastInWindow, nullptr);
}

void GestureRecognizer::setState (State newState)
{
    state = newState;
    if (state == State::began || state == State::changed || state == State::ended)
        if (onAction)
            onAction (*this);
}

void GestureRecognizer::handle (const Touch& touch)
{
    if (! enabled)
        return;
    lastInWindow = touch.locationInWindow;
    switch (touch.phase)
    {
        case Touch::Phase::began:
            state = State::possible;
            startInWindow = touch.locationInWindow;
            began (touch);
            break;
        case Touch::Phase::moved:
            if (state == State::possible || state == State::began || state == State::changed)
                moved (touch);
            break;
        case Touch::Phase::ended:
            if (state == State::possible || state == State::began || state == State::changed)
                ended (touch);
            break;
        case Touch::Phase::cancelled:
            if (state != State::failed)
                cancelled (touch);
            break;
    }
}

void TapGestureRecognizer::began (const Touch& touch)
{
    // A touch too late or too far from the last tap starts a new series.
    if (taps > 0 && (touch.timestamp - lastLift > maximumTapInterval || touch.locationInWindow.getDistanceFrom (lastTap) > maximumTapDistance))
        taps = 0;
}

void TapGestureRecognizer::moved (const Touch& touch)
{
    if (touch.locationInWindow.getDistanceFrom (startInWindow) > allowedMovement)
    {
        taps = 0;
        setState (State::failed);
    }
}

void TapGestureRecognizer::ended (const Touch& touch)
{
    if (touch.locationInWindow.getDistanceFrom (startInWindow) > allowedMovement)
    {
        taps = 0;
        setState (State::failed);
        return;
    }
    if (++taps < numberOfTapsRequired)
    {
        lastLift = touch.timestamp;
        lastTap = touch.locationInWindow;
        return;
    }
    taps = 0;
    setState (State::ended);
}

void TapGestureRecognizer::cancelled (const Touch& touch)
{
    taps = 0;
    GestureRecognizer::cancelled (touch);
}

Point PanGestureRecognizer::translationIn (const View* target) const
{
    if (target == nullptr)
        return lastInWindow - startInWindow;
    return target->convertPointFrom (lastInWindow, nullptr) - target->convertPointFrom (startInWindow, nullptr);
}

Point PanGestureRecognizer::velocityIn (const View* target) const
{
    if (target == nullptr)
        return velocity;
    const auto origin = target->convertPointFrom ({}, nullptr);
    return target->convertPointFrom (velocity, nullptr) - origin;
}

void PanGestureRecognizer::began (const Touch& touch)
{
    velocity = {};
    lastTime = touch.timestamp;
}

void PanGestureRecognizer::moved (const Touch& touch)
{
    const auto dt = touch.timestamp - lastTime;
    if (dt > 0.0)
        velocity = (touch.locationInWindow - touch.previousLocationInWindow) / dt;
    lastTime = touch.timestamp;

    if (getState() == State::possible)
    {
        if (touch.locationInWindow.getDistanceFrom (startInWindow) >= threshold)
            setState (State::began);
    }
    else
    {
        setState (State::changed);
    }
}

void PanGestureRecognizer::ended (const Touch&)
{
    setState (getState() == State::possible ? State::failed : State::ended);
}

void SwipeGestureRecognizer::moved (const Touch& touch)
{
    const auto d = touch.locationInWindow - startInWindow;
    const double along = (direction & right) != 0 ? d.x : (direction & left) != 0 ? -d.x : (direction & down) != 0 ? d.y : -d.y;
    const double across = (direction & (right | left)) != 0 ? std::abs (d.y) : std::abs (d.x);
    if (across > std::max (along, minimumDistance) * 0.5)
        setState (State::failed);
    else if (along >= minimumDistance)
        setState (State::ended);
}

void SwipeGestureRecognizer::ended (const Touch& touch)
{
    moved (touch);
    if (getState() == State::possible)
        setState (State::failed);
}

std::shared_ptr<PanGestureRecognizer> makeScrollingPan (View& view, std::function<double()> offset,
                                                        std::function<void (double)> setOffset)
{
    auto atStart = std::make_shared<double> (0.0);
    return std::make_shared<PanGestureRecognizer> ([&view, offset, setOffset, atStart] (GestureRecognizer& g)
    {
        auto& pan = static_cast<PanGestureRecognizer&> (g);
        if (pan.getState() == GestureRecognizer::State::began)
            *atStart = offset();
        setOffset (*atStart - pan.translationIn (&view).y);
    });
}

} // namespace ui
