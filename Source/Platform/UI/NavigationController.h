#pragma once

#include "Button.h"
#include "Label.h"
#include "ViewController.h"

#include <functional>
#include <map>
#include <vector>

namespace ui
{

// A stack of controllers under a navigation bar: the top controller's view
// fills the space below the bar; the bar shows the top's title in its
// centre, a back button titled with the controller below it (when there is
// one) on its left and the top's own items on its right. A push slides the
// new view in from the right, a pop slides the top out to the right, over
// kTransitionSeconds of the UI clock. The stack changes at once; a push or
// pop during another's slide ends that slide and the view shown is always
// the top's.
//
// Threads: the main thread only.
class NavigationController : public ViewController
{
public:
    static constexpr double kBarHeight = 44.0;
    static constexpr double kTransitionSeconds = 0.3;

    explicit NavigationController (std::shared_ptr<ViewController> rootController);
    ~NavigationController() override;

    void pushViewController (std::shared_ptr<ViewController> controller, bool animated);
    // Pops the top (never the root); returns it, or null when only the root is left.
    std::shared_ptr<ViewController> popViewController (bool animated);
    void popToRootViewController (bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack; }
    ViewController* topViewController() const { return stack.empty() ? nullptr : stack.back().get(); }

    // The controls on the bar's right while `controller` is the top.
    void setRightBarItems (const ViewController& controller, std::vector<std::shared_ptr<View>> items);

    // Called before a controller's view is shown (the delegate's
    // willShowViewController).
    std::function<void (NavigationController&, ViewController&, bool animated)> willShowViewController;

    // The bar and its parts (the look is the owner's to set).
    std::shared_ptr<View> navigationBar;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Button> backButton;

    // The back button's text for the controller below the top: its title,
    // or "Back" when it has none.
    juce::String backButtonTitle() const;
    // The view that holds the pages (below the bar).
    View* contentView() const { return content.get(); }

protected:
    std::shared_ptr<View> loadView() override;

private:
    class Container;
    void layoutContainer();
    void updateBar();
    void show (const std::shared_ptr<ViewController>& from, bool forward, bool animated);

    std::vector<std::shared_ptr<ViewController>> stack;
    std::map<const ViewController*, std::vector<std::shared_ptr<View>>> rightItems;
    std::shared_ptr<View> content;
    // Counts transitions: a slide's end acts only when no later one began.
    int transition = 0;
};

} // namespace ui
