#pragma once

#include "View.h"

#include <vector>

namespace ui
{

// A view that tracks a touch and sends events to its targets: touch-down,
// drags inside and outside, touch-up inside or outside, cancel, value
// changes. Its state (highlighted while a touch is inside, selected,
// disabled) chooses what its subclasses draw.
//
// Threads: the main thread only.
class Control : public View
{
public:
    enum State { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

    enum Event
    {
        touchDown = 1 << 0,
        touchDownRepeat = 1 << 1,
        touchDragInside = 1 << 2,
        touchDragOutside = 1 << 3,
        touchDragEnter = 1 << 4,
        touchDragExit = 1 << 5,
        touchUpInside = 1 << 6,
        touchUpOutside = 1 << 7,
        touchCancel = 1 << 8,
        valueChanged = 1 << 12,
        editingDidBegin = 1 << 16,
        editingChanged = 1 << 17,
        editingDidEnd = 1 << 18,
        editingDidEndOnExit = 1 << 19,
        allTouchEvents = 0x0fff,
        allEvents = 0xffffffff
    };

    using Action = std::function<void (Control& sender, Event event)>;

    using View::View;

    // Returns an id for removeTarget.
    int addTarget (unsigned events, Action action);
    void removeTarget (int id);
    void sendActions (Event event);

    int state() const;
    bool isEnabled() const { return enabled; }
    void setEnabled (bool);
    bool isSelected() const { return selectedNow; }
    void setSelected (bool);
    bool isHighlighted() const { return highlightedNow; }
    void setHighlighted (bool);
    bool isTracking() const { return tracking; }

    void touchesBegan (const TouchSet& touches) override;
    void touchesMoved (const TouchSet& touches) override;
    void touchesEnded (const TouchSet& touches) override;
    void touchesCancelled (const TouchSet& touches) override;

    View* hitTest (Point p) override;
    juce::String typeName() const override { return "Control"; }

protected:
    // Tracking hooks; returning false from begin or continue stops tracking.
    virtual bool beginTracking (const Touch& touch) { juce::ignoreUnused (touch); return true; }
    virtual bool continueTracking (const Touch& touch) { juce::ignoreUnused (touch); return true; }
    virtual void endTracking (const Touch& touch) { juce::ignoreUnused (touch); }
    virtual void cancelTracking() {}
    virtual void stateChanged() { setNeedsDisplay(); }

private:
    struct Target
    {
        int id;
        unsigned events;
        Action action;
    };
    std::vector<Target> targets;
    int nextTargetId = 1;
    bool enabled = true, selectedNow = false, highlightedNow = false, tracking = false, wasInside = false;
};

} // namespace ui
