#pragma once

#include <utility>

namespace ui
{

class View;

// A value a view's drawing reads, kept in the view: writing it asks the view
// for a repaint, so the window, which paints only the areas asked for, shows
// the change in its next frame. Reads go through a const reference (or ->);
// a change in place goes through edit(), which asks for the repaint too.
//
// `Owner` is the view (View, or a class derived from it); it lives as long as
// the value, being the object that holds it.
template <typename T, typename Owner = View>
class Drawn
{
public:
    explicit Drawn (Owner* owner, T initial = T {}) : view (owner), value (std::move (initial)) {}

    Drawn (const Drawn&) = delete;
    // Takes the other's value (not its view).
    Drawn& operator= (const Drawn& other) { return *this = other.value; }

    Drawn& operator= (const T& newValue)
    {
        value = newValue;
        view->setNeedsDisplay();
        return *this;
    }
    Drawn& operator= (T&& newValue)
    {
        value = std::move (newValue);
        view->setNeedsDisplay();
        return *this;
    }

    operator const T&() const { return value; }
    const T& get() const { return value; }
    const T* operator->() const { return &value; }

    // The value to change in place; the view repaints in the next frame.
    T& edit()
    {
        view->setNeedsDisplay();
        return value;
    }

private:
    Owner* view;
    T value;
};

// Compared as their values.
template <typename T, typename Owner, typename Other>
bool operator== (const Drawn<T, Owner>& drawn, const Other& other)
{
    return drawn.get() == other;
}
template <typename T, typename Owner, typename Other>
bool operator!= (const Drawn<T, Owner>& drawn, const Other& other)
{
    return ! (drawn.get() == other);
}

} // namespace ui
