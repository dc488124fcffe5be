/*
 * Turns the touches a view receives into highlight changes and events for its targets. A touch
 * goes from touchesBegan through touchesMoved to touchesEnded or touchesCancelled, while tracking
 * and wasInside carry what one step found to the next. Once a tracking hook returns false the
 * later hooks are skipped, but highlighting and events go on.
 */
#include "Control.h"

namespace ui
{

int Control::addTarget (unsigned events, Action action)
{
    const int id = nextTargetId++;
    targets.push_back ({ id, events, std::move (action) });
    return id;
}

void Control::removeTarget (int id)
{
    targets.erase (std::remove_if (targets.begin(), targets.end(), [id] (auto& t) { return t.id == id; }), targets.end());
}

void Control::sendActions (Event event)
{
    // An action may drop the last shared reference to this control, so one is held until the loop
    // ends. The loop walks a copy because actions may add or remove targets; one removed midway is
    // still called this time.
    auto keep = weak_from_this().lock();
    for (auto& target : std::vector<Target> (targets))
        if ((target.events & (unsigned) event) != 0)
            target.action (*this, event);
}

int Control::state() const
{
    return (highlightedNow ? highlighted : 0) | (enabled ? 0 : disabled) | (selectedNow ? Control::selected : 0);
}

void Control::setEnabled (bool value)
{
    if (enabled != value)
    {
        enabled = value;
        stateChanged();
    }
}

void Control::setSelected (bool value)
{
    if (selectedNow != value)
    {
        selectedNow = value;
        stateChanged();
    }
}

void Control::setHighlighted (bool value)
{
    if (highlightedNow != value)
    {
        highlightedNow = value;
        stateChanged();
    }
}

View* Control::hitTest (Point p)
{
    // Returning null here takes the subviews of a disabled control out of the hit test too.
    return enabled ? View::hitTest (p) : nullptr;
}

void Control::touchesBegan (const TouchSet& touches)
{
    const auto& touch = *touches.front();
    tracking = beginTracking (touch);
    wasInside = true;
    setHighlighted (true);
    sendActions (touch.tapCount > 1 ? touchDownRepeat : touchDown);
}

void Control::touchesMoved (const TouchSet& touches)
{
    const auto& touch = *touches.front();
    const bool inside = pointInside (touch.locationIn (this));
    setHighlighted (inside);
    if (tracking)
        tracking = continueTracking (touch);
    // A crossing is reported before the drag event of the same move, and only when the side
    // changed.
    if (inside != wasInside)
        sendActions (inside ? touchDragEnter : touchDragExit);
    wasInside = inside;
    sendActions (inside ? touchDragInside : touchDragOutside);
}

void Control::touchesEnded (const TouchSet& touches)
{
    const auto& touch = *touches.front();
    const bool inside = pointInside (touch.locationIn (this));
    if (tracking)
        endTracking (touch);
    tracking = false;
    setHighlighted (false);
    sendActions (inside ? touchUpInside : touchUpOutside);
}

void Control::touchesCancelled (const TouchSet&)
{
    if (tracking)
        cancelTracking();
    tracking = false;
    setHighlighted (false);
    sendActions (touchCancel);
}

} // namespace ui
