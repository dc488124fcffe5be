/*
 * Drives a stack of view controllers whose top page shows under a bar. Push and pop change the
 * stack first and call show() only once the view is loaded; until then loadView() is what puts the
 * top page in place. show() swaps pages inside the content view and slides them if asked, and
 * updateBar() refreshes the bar and requests a layout. That pass comes back through Container to
 * layoutContainer(), which sets the frames of the bar and the content. show() and its completions
 * share the transition counter, so an older slide's end leaves a newer one's pages alone.
 */
#include "NavigationController.h"

#include "Font.h"

namespace ui
{

class NavigationController::Container : public View
{
public:
    explicit Container (NavigationController& ownerIn) : owner (ownerIn) {}
    void layoutSubviews() override { owner.layoutContainer(); }

private:
    NavigationController& owner;
};

NavigationController::NavigationController (std::shared_ptr<ViewController> rootController)
{
    // A null root leaves the stack empty; the first push then becomes the root, without a slide
    // because there is nothing to slide from.
    if (rootController != nullptr)
        stack.push_back (std::move (rootController));
    navigationBar = std::make_shared<View>();
    navigationBar->setBackgroundColour (juce::Colour (28, 28, 32));
    titleLabel = std::make_shared<Label>();
    titleLabel->setTextColour (juce::Colours::white);
    titleLabel->setJustification (juce::Justification::centred);
    titleLabel->userInteractionEnabled = false;
    backButton = std::make_shared<Button>();
    backButton->setFont (Font::system (15.0));
    backButton->setTitleColour (juce::Colour (103, 92, 255));
    backButton->addTarget (Control::touchUpInside, [this] (Control&, Control::Event) { popViewController (true); });
    navigationBar->addSubview (titleLabel);
    navigationBar->addSubview (backButton);
    content = std::make_shared<View>();
    content->clipsToBounds = true;
}

NavigationController::~NavigationController()
{
    // A slide still running ends now, while this controller is whole: its
    // end reads the controller (a view going later would run it on a freed
    // one).
    if (content != nullptr)
        for (auto child : std::vector<std::shared_ptr<View>> (content->subviews()))
            child->removeAllAnimations();
}

std::shared_ptr<View> NavigationController::loadView()
{
    auto root = std::make_shared<Container> (*this);
    root->setBackgroundColour (juce::Colours::black);
    root->addSubview (content);
    root->addSubview (navigationBar);
    if (! stack.empty())
        show (nullptr, true, false);
    return root;
}

juce::String NavigationController::backButtonTitle() const
{
    if (stack.size() < 2)
        return {};
    const auto& below = stack[stack.size() - 2]->title;
    return below.isEmpty() ? juce::String ("Back") : below;
}

void NavigationController::setRightBarItems (const ViewController& controller, std::vector<std::shared_ptr<View>> items)
{
    auto& held = rightItems[&controller];
    // The old views must leave the bar before the list is replaced: updateBar() finds the views to
    // remove only through this map.
    for (auto& item : held)
        item->removeFromSuperview();
    held = std::move (items);
    updateBar();
}

void NavigationController::pushViewController (std::shared_ptr<ViewController> controller, bool animated)
{
    if (controller == nullptr)
        return;
    auto from = stack.empty() ? nullptr : stack.back();
    stack.push_back (std::move (controller));
    if (isViewLoaded())
        show (from, true, animated && from != nullptr);
}

std::shared_ptr<ViewController> NavigationController::popViewController (bool animated)
{
    if (stack.size() < 2)
        return nullptr;
    auto top = stack.back();
    stack.pop_back();
    rightItems.erase (top.get());
    if (isViewLoaded())
        show (top, false, animated);
    return top;
}

void NavigationController::popToRootViewController (bool animated)
{
    if (stack.size() < 2)
        return;
    // One slide covers the whole way: with A, B and C on the stack, C slides off over A and B is
    // not shown.
    auto top = stack.back();
    while (stack.size() > 1)
    {
        rightItems.erase (stack.back().get());
        stack.pop_back();
    }
    if (isViewLoaded())
        show (top, false, animated);
}

void NavigationController::show (const std::shared_ptr<ViewController>& from, bool forward, bool animated)
{
    // Raised before the loop below removes earlier animations: their completions then find another
    // number and leave the pages of this transition alone.
    const int number = ++transition;
    auto& to = stack.back();
    if (willShowViewController)
        willShowViewController (*this, *to, animated);
    auto incoming = to->view();
    // An unloaded view cannot be on show, so it is not loaded just to be taken away.
    auto outgoing = from != nullptr && from->isViewLoaded() ? from->view() : nullptr;
    // Whatever an earlier slide left goes: only the two pages of this one stay.
    const auto pages = content->subviews();
    for (const auto& page : pages)
    {
        page->removeAllAnimations();
        if (page != incoming && page != outgoing)
            page->removeFromSuperview();
    }
    const Rect place = content->getBounds();
    if (incoming->superview() != content.get())
        content->addSubview (incoming);
    // The same view on both sides, as when the top is pushed again, counts as having no outgoing
    // page; otherwise the code below would remove or slide away the page it is meant to show.
    if (outgoing != nullptr && outgoing == incoming)
        outgoing = nullptr;
    if (outgoing != nullptr && forward)
        content->bringSubviewToFront (incoming.get());
    updateBar();
    if (! animated || outgoing == nullptr)
    {
        if (outgoing != nullptr)
            outgoing->removeFromSuperview();
        incoming->setFrame (place);
        return;
    }
    const double w = place.getWidth();
    if (forward)
    {
        incoming->setFrame (place.translated (w, 0.0));
        outgoing->setFrame (place);
    }
    else
    {
        content->bringSubviewToFront (outgoing.get());
        incoming->setFrame (place);
        outgoing->setFrame (place);
    }
    std::weak_ptr<View> weakOut = outgoing;
    // The first lambda captures locals by reference and so has to run before animate() returns.
    // The completion can run later and therefore takes copies, with the outgoing page held weakly.
    View::animate (kTransitionSeconds, 0.0, View::Curve::easeOut, [&] {
        if (forward)
            incoming->setFrame (place);
        else
            outgoing->setFrame (place.translated (w, 0.0));
    }, [this, number, weakOut] (bool) {
        if (number != transition)
            return;
        if (auto gone = weakOut.lock(); gone != nullptr && (stack.empty() || gone != stack.back()->view()))
            gone->removeFromSuperview();
    });
}

void NavigationController::updateBar()
{
    for (auto& [owner, items] : rightItems)
        for (auto& item : items)
            item->removeFromSuperview();
    auto* top = topViewController();
    titleLabel->setText (top != nullptr ? top->title : juce::String());
    backButton->setTitle (backButtonTitle());
    backButton->setHidden (stack.size() < 2);
    if (top != nullptr)
        if (auto found = rightItems.find (top); found != rightItems.end())
            for (auto& item : found->second)
                navigationBar->addSubview (item);
    if (isViewLoaded())
        getView()->setNeedsLayout();
}

void NavigationController::layoutContainer()
{
    auto* root = getView();
    const double w = root->width();
    navigationBar->setFrame ({ 0.0, 0.0, w, kBarHeight });
    titleLabel->setFrame ({ w * 0.25, 0.0, w * 0.5, kBarHeight });
    // With w = 667 the button is 667 * 0.25 - 8 = 158.75 wide and so ends where the title begins,
    // at 166.75; from w = 672 the cap of 160 holds.
    backButton->setFrame ({ 8.0, 0.0, std::min (w * 0.25 - 8.0, 160.0), kBarHeight });
    double right = w - 8.0;
    if (auto* top = topViewController())
        if (auto found = rightItems.find (top); found != rightItems.end())
            for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
            {
                // Items are placed from the last to the first, so the last sits at the right edge.
                // With w = 667 and widths 60 and 0, the second takes 44 and starts at 615, and the
                // first starts at 555.
                const double itemWidth = (*it)->width() > 0.0 ? (*it)->width() : kBarHeight;
                right -= itemWidth;
                (*it)->setFrame ({ right, 0.0, itemWidth, kBarHeight });
            }
    const Rect place (0.0, kBarHeight, w, std::max (0.0, root->height() - kBarHeight));
    // show() requests a layout through updateBar() just before it starts a slide, so a pass can
    // come in mid-slide; with the size unchanged it must leave the page frames alone.
    const bool resized = content->getFrame() != place;
    content->setFrame (place);
    if (resized)
    {
        // A slide that a resize meets ends where it was going: its moves were
        // for the old size, and a page left at one of their frames would stay
        // there. The page it brings in fills the content; the one it takes
        // out goes (the slide's completion takes it away).
        const std::vector<std::shared_ptr<View>> pages (content->subviews());
        for (const auto& page : pages)
            page->removeAllAnimations();
        // Ending the animations can have removed a page, so the list is read afresh.
        for (const auto& page : std::vector<std::shared_ptr<View>> (content->subviews()))
            page->setFrame (content->getBounds());
    }
}

} // namespace ui
