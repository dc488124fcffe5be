/*
 * Routes touches, wheel turns and painting between the outside and the view tree. A touch is bound
 * to the view hit when it begins and stays with it until it ends or is cancelled, wherever the
 * finger goes; two maps keyed by finger hold the touch and its view meanwhile. Each phase passes
 * through deliver(), where gesture recognizers see it before the view does. Painting lays the tree
 * out first, then draws in points scaled to device pixels.
 */
#include "Window.h"

#include "Clock.h"
#include "GestureRecognizer.h"
#include "ViewController.h"

#include <algorithm>

namespace ui
{
namespace
{
// Not owned: the window's destructor clears it, so it doesn't dangle.
Window* currentKey = nullptr;

// Gesture recognizers that may see a touch on `view`: its own and its
// ancestors', innermost first.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor (View* view)
{
    // Shared copies, so a handler may add or remove recognizers while deliver() walks the list.
    std::vector<std::shared_ptr<GestureRecognizer>> found;
    for (auto* v = view; v != nullptr; v = v->superview())
        for (auto& r : v->gestureRecognizers())
            if (r->enabled)
                found.push_back (r);
    return found;
}
} // namespace

Window::Window (Rect windowFrame, double screenScale) : View (windowFrame), scale (screenScale) {}

Window::~Window()
{
    if (currentKey == this)
        currentKey = nullptr;
}

void Window::setRootViewController (std::shared_ptr<ViewController> controller)
{
    // getView() doesn't load a view, but view() below already did when this root was set.
    if (root != nullptr)
        root->getView()->removeFromSuperview();
    root = std::move (controller);
    if (root != nullptr)
    {
        auto view = root->view();
        view->setFrame (getBounds());
        addSubview (view);
    }
}

void Window::makeKey()
{
    currentKey = this;
    // The root controller's view comes on screen the first time its window
    // is made key: laid out, then told it appears.
    if (root != nullptr && ! root->appearedAsRoot)
    {
        // Set before the callbacks, so a makeKey() from inside one doesn't repeat them. A root set
        // after makeKey() gets its callbacks at the next call.
        root->appearedAsRoot = true;
        layoutIfNeeded();
        root->viewWillAppear (false);
        root->viewDidAppear (false);
    }
}
Window* Window::keyWindow() { return currentKey; }

void Window::requestRepaint() { requestRepaint (getBounds()); }

void Window::requestRepaint (Rect area)
{
    // Clipped to the window; an area wholly outside it asks for nothing.
    area = area.getIntersection (getBounds());
    if (onRepaint && ! area.isEmpty())
        onRepaint (area);
}

void Window::touchBegan (int finger, Point p, double timestamp)
{
    // A finger that begins again without an end first has its old touch cancelled, so the old
    // view's sequence is closed before the entry is replaced.
    if (active.count (finger) > 0)
        touchCancelled (finger);
    auto touch = std::make_shared<Touch>();
    touch->finger = finger;
    touch->locationInWindow = touch->previousLocationInWindow = p;
    touch->timestamp = timestamp < 0.0 ? Clock::shared().now() : timestamp;
    touch->view = hitTest (p);
    // The touch isn't stored, so later moves and the end of this finger are ignored.
    if (touch->view == nullptr)
        return;
    // Keeps the view alive while the finger is down, even if it leaves the tree. For a view no
    // shared pointer owns, lock() gives null rather than throwing.
    heldViews[finger] = touch->view->weak_from_this().lock();
    active[finger] = touch;
    deliver (Touch::Phase::began, touch);
}

void Window::touchMoved (int finger, Point p, double timestamp) { moveTouch (finger, p, Touch::Phase::moved, timestamp); }
void Window::touchEnded (int finger, Point p, double timestamp) { moveTouch (finger, p, Touch::Phase::ended, timestamp); }

void Window::moveTouch (int finger, Point p, Touch::Phase phase, double timestamp)
{
    auto found = active.find (finger);
    if (found == active.end())
        return;
    auto touch = found->second;
    // Removed before delivery, so a handler that cancels this finger finds no touch and the view
    // doesn't get both an end and a cancel.
    if (phase == Touch::Phase::ended)
        active.erase (found);
    touch->previousLocationInWindow = touch->locationInWindow;
    touch->locationInWindow = p;
    // Time doesn't run backwards within a touch: after 2.0, an event stamped 1.9 keeps 2.0. A
    // negative timestamp means the clock's current time.
    touch->timestamp = std::max (touch->timestamp, timestamp < 0.0 ? Clock::shared().now() : timestamp);
    deliver (phase, touch);
    if (phase == Touch::Phase::ended)
        heldViews.erase (finger);
}

void Window::touchCancelled (int finger)
{
    auto found = active.find (finger);
    if (found == active.end())
        return;
    auto touch = found->second;
    active.erase (found);
    deliver (Touch::Phase::cancelled, touch);
    heldViews.erase (finger);
}

void Window::deliver (Touch::Phase phase, const std::shared_ptr<Touch>& touch)
{
    touch->phase = phase;
    auto keep = touch->view->weak_from_this().lock(); // a handler may remove the view
    const TouchSet touches { touch };

    // Recognizers see every phase, also after they took the touch.
    bool taken = false;
    for (auto& recognizer : recognizersFor (touch->view))
    {
        // Compared before and after, so a recognizer takes the touch just on the event that makes
        // it recognize, not on later ones.
        const bool wasRecognized = recognizer->hasRecognized();
        recognizer->handle (*touch);
        if (! wasRecognized && recognizer->hasRecognized() && recognizer->cancelsTouchesInView)
            taken = true;
    }
    // From here on the view gets nothing more of this touch, though the recognizers above still
    // saw the phase.
    if (touch->cancelledInView)
        return;
    if (taken)
    {
        // If a recognizer succeeds on the second move, the view has had began and one moved, and
        // now gets cancelled in place of that move.
        touch->cancelledInView = true;
        touch->phase = Touch::Phase::cancelled;
        touch->view->touchesCancelled (touches);
        touch->phase = phase;
        return;
    }

    switch (phase)
    {
        case Touch::Phase::began: touch->view->touchesBegan (touches); break;
        case Touch::Phase::moved: touch->view->touchesMoved (touches); break;
        case Touch::Phase::ended: touch->view->touchesEnded (touches); break;
        case Touch::Phase::cancelled: touch->view->touchesCancelled (touches); break;
    }
}

void Window::fillUncovered (juce::Graphics& g, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // Excluded after the scale is set, as the subviews' frames are in points, and before the fill,
    // which covers whatever clip is left.
    excludeOpaqueSubviews (g);
    g.fillAll (colour);
}

void Window::render (juce::Graphics& g)
{
    layoutIfNeeded();
    if (! getBackgroundColour().isTransparent())
        fillUncovered (g, getBackgroundColour());
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // Under the last subview that covers the whole window opaque (a page
    // presented over the deck screen) nothing can show: what lies under it
    // is not painted.
    const std::vector<std::shared_ptr<View>> shown (subviews());
    std::size_t first = 0;
    // Searches from the top down and stops at index 1, since 0 is already the default: three
    // subviews test 2, then 1. With none or one the loop doesn't run.
    for (auto i = shown.size(); i-- > 1;)
        if (opaqueCover (*shown[i]).containsRectangle (getBounds().getSmallestIntegerContainer()))
        {
            first = i;
            break;
        }
    for (auto i = first; i < shown.size(); ++i)
        shown[i]->paintTree (g);
}

juce::Image Window::snapshot()
{
    // Sized in device pixels, so 320 points at scale 2 give 640, and cleared to transparent first,
    // which stays wherever nothing paints.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (width() * scale), juce::roundToInt (height() * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    render (g);
    return image;
}

bool Window::scrollWheel (Point p, double deltaY)
{
    // The innermost view that scrolls takes the wheel and ends the walk up; false means no view up
    // to the window did.
    for (auto* view = hitTest (p); view != nullptr; view = view->superview())
        if (view->scrollWheelMoved (deltaY))
        {
            requestRepaint();
            return true;
        }
    return false;
}

} // namespace ui
