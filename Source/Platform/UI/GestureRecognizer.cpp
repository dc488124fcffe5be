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

void TapGestureRecognizer::moved (const Touch& touch)
{
    if (touch.locationInWindow.getDistanceFrom (startInWindow) > allowedMovement)
        setState (State::failed);
}

void TapGestureRecognizer::ended (const Touch& touch)
{
    if (touch.locationInWindow.getDistanceFrom (startInWindow) > allowedMovement)
        setState (State::failed);
    else
        setState (State::ended);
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

} // namespace ui
