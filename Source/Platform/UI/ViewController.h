#pragma once

#include "View.h"

namespace ui
{

// Owns one screen's view and presents other controllers over it: full
// screen, or as a popover beside a source view. Presented controllers stack:
// each controller presents at most one, which may present the next.
//
// Threads: the main thread only.
class ViewController : public std::enable_shared_from_this<ViewController>
{
public:
    enum class PresentationStyle { fullScreen, popover };

    ViewController();
    virtual ~ViewController();

    // The view, made by loadView() and set up by viewDidLoad() on first use.
    std::shared_ptr<View> view();
    View* getView() const { return rootView.get(); }
    bool isViewLoaded() const { return rootView != nullptr; }

    // Presents `controller` over this one (its view goes on top of the
    // window); an animated presentation fades in over 0.25 s of the clock.
    // `completion` runs once it is shown. A controller that already presents
    // one does nothing.
    void present (std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});

    // Dismisses what this controller presents (or, when it presents nothing,
    // this controller from its presenter), with everything above it.
    void dismiss (bool animated, std::function<void()> completion = {});

    ViewController* presentedViewController() const { return presented.get(); }
    ViewController* presentingViewController() const { return presenting; }

    PresentationStyle presentationStyle = PresentationStyle::fullScreen;
    Size preferredContentSize { 320.0, 240.0 };
    // Popovers: the view and rectangle (in its coordinates) they point at.
    View* popoverSourceView = nullptr;
    Rect popoverSourceRect;

    juce::String title;

protected:
    virtual std::shared_ptr<View> loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear (bool animated) { juce::ignoreUnused (animated); }
    virtual void viewDidAppear (bool animated) { juce::ignoreUnused (animated); }
    virtual void viewWillDisappear (bool animated) { juce::ignoreUnused (animated); }
    virtual void viewDidDisappear (bool animated) { juce::ignoreUnused (animated); }

private:
    friend class Window;
    void layoutPresented();

    std::shared_ptr<View> rootView;
    std::shared_ptr<View> dimming; // behind a popover: a tap outside dismisses it
    std::shared_ptr<ViewController> presented;
    ViewController* presenting = nullptr;
    bool appearedAsRoot = false;
};

} // namespace ui
