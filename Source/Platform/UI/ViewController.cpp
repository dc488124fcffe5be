/*
 * Loads a controller's view on first use and shows another controller's view over it, added
 * straight to the window rather than to the presenter's view. present() links the two controllers,
 * adds the view and has layoutPresented() place it; dismiss() breaks that link first and takes the
 * views out last, at once or when the fade completes. Presenting needs the presenter's view to be
 * in a window already, else the call does nothing.
 */
#include "ViewController.h"

#include "Clock.h"
#include "GestureRecognizer.h"
#include "Window.h"

namespace ui
{

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // The view is shared and may outlive this controller, so its raw back pointer is cleared
    // unless another controller has claimed the view since.
    if (rootView != nullptr && rootView->controller == this)
        rootView->controller = nullptr;
}

std::shared_ptr<View> ViewController::loadView() { return std::make_shared<View>(); }

std::shared_ptr<View> ViewController::view()
{
    if (rootView == nullptr)
    {
        rootView = loadView();
        // Stored and linked before viewDidLoad(), so an override that calls view() gets this view
        // instead of loading again.
        rootView->controller = this;
        viewDidLoad();
    }
    return rootView;
}

void ViewController::layoutPresented()
{
    auto* window = view()->window();
    if (window == nullptr || presented == nullptr)
        return;
    auto shown = presented->view();
    if (presented->presentationStyle == PresentationStyle::popover)
    {
        // Below the source rectangle when it fits, otherwise above it; kept
        // inside the window.
        const auto size = presented->preferredContentSize;
        // An empty source rectangle stands for the whole source view; without a source view the
        // anchor is a point at the window's centre.
        auto anchor = presented->popoverSourceView != nullptr
                          ? presented->popoverSourceView->convertRectTo (presented->popoverSourceRect.isEmpty()
                                                                             ? presented->popoverSourceView->getBounds()
                                                                             : presented->popoverSourceRect,
                                                                         nullptr)
                          : window->getBounds().withSizeKeepingCentre (0, 0);
        // In a window 600 high, an anchor from 500 to 540 and a height of 240 give 548 + 240 =
        // 788, too low, so y becomes 500 - 8 - 240 = 252.
        double y = anchor.getBottom() + 8.0;
        if (y + size.height > window->height())
            y = anchor.getY() - 8.0 - size.height;
        // The inner max keeps the upper limit from falling below 0 when the popover is wider than
        // the window.
        const double x = juce::jlimit (0.0, std::max (0.0, window->width() - size.width),
                                       anchor.getCentreX() - size.width * 0.5);
        shown->setFrame ({ x, std::max (0.0, y), size.width, size.height });
    }
    else
    {
        shown->setFrame (window->getBounds());
    }
}

void ViewController::present (std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion)
{
    auto* window = view()->window();
    if (controller == nullptr || presented != nullptr || window == nullptr)
        return;
    presented = std::move (controller);
    presented->presenting = this;
    auto shown = presented->view();

    if (presented->presentationStyle == PresentationStyle::popover)
    {
        // Added before the popover's view and so beneath it: it takes the taps that miss the
        // popover.
        dimming = std::make_shared<View> (window->getBounds());
        dimming->identifier = "popover.outside";
        auto tap = std::make_shared<TapGestureRecognizer> ([this] (GestureRecognizer& g)
        {
            if (g.getState() == GestureRecognizer::State::ended)
                dismiss (true);
        });
        dimming->addGestureRecognizer (tap);
        window->addSubview (dimming);
    }
    presented->viewWillAppear (animated);
    window->addSubview (shown);
    layoutPresented();

    // Holds the controller weakly: if it is gone when the fade ends, viewDidAppear() is skipped
    // but the completion still runs.
    auto finish = [weak = std::weak_ptr<ViewController> (presented), animated, completion]
    {
        if (auto p = weak.lock())
            p->viewDidAppear (animated);
        if (completion)
            completion();
    };
    if (animated)
    {
        shown->setAlpha (0.0);
        View::animate (0.25, [shown] { shown->setAlpha (1.0); }, [finish] (bool) { finish(); });
    }
    else
    {
        finish();
    }
}

void ViewController::dismiss (bool animated, std::function<void()> completion)
{
    if (presented == nullptr)
    {
        if (presenting != nullptr)
            presenting->dismiss (animated, std::move (completion));
        return;
    }

    // Everything above the presented controller goes with it.
    if (presented->presented != nullptr)
        presented->dismiss (false);

    // Moved out first, so present() is accepted again while the old view still fades.
    auto leaving = std::move (presented);
    auto leavingDim = std::move (dimming);
    leaving->presenting = nullptr;
    leaving->viewWillDisappear (animated);
    auto shown = leaving->view();

    // These copies keep the controller and its views alive until the fade has ended.
    auto finish = [leaving, leavingDim, shown, animated, completion]
    {
        shown->removeFromSuperview();
        if (leavingDim != nullptr)
            leavingDim->removeFromSuperview();
        leaving->viewDidDisappear (animated);
        if (completion)
            completion();
    };
    if (animated)
        View::animate (0.25, [shown] { shown->setAlpha (0.0); }, [finish, shown] (bool)
        {
            finish();
            // Restored once the view is off screen, so a later unanimated presentation doesn't
            // show it transparent.
            shown->setAlpha (1.0);
        });
    else
        finish();
}

} // namespace ui
