/*
 * Puts the page of one settings category on screen and replaces it when the size changes. The host
 * view's layout pass calls create() on the controller, which takes the old page off and builds a
 * new one for categoryKey, so the key must be set before the first layout. reload() keeps the page
 * and only refreshes it.
 */
#include "PreferenceDetailViewController.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/settings/PreferenceManager.h"

namespace settings
{

// The page's view: makes the page view again on each layout pass.
class PreferenceDetailViewController::Host : public ui::View
{
public:
    explicit Host (PreferenceDetailViewController& owner) : controller (owner) {}
    void layoutSubviews() override
    {
        // Only changed bounds build the page again. The size is stored before create() runs, so a
        // layout pass set off by create() itself does not build it twice.
        if (currentSize != getBounds())
        {
            currentSize = getBounds();
            controller.create();
        }
    }
    juce::String typeName() const override { return "PreferenceDetailView"; }

private:
    PreferenceDetailViewController& controller;
    ui::Rect currentSize;
};

std::shared_ptr<ui::View> PreferenceDetailViewController::loadView()
{
    return std::make_shared<Host> (*this);
}

void PreferenceDetailViewController::create()
{
    title = PreferenceManager::preferenceItem (categoryKey)["CellTitle"].toString();
    if (currentView != nullptr)
        currentView->removeFromSuperview();
    currentView = createSubViewCategoryName (categoryKey);
    view()->addSubview (currentView);
}

std::shared_ptr<PreferenceView> PreferenceDetailViewController::createSubViewCategoryName (const juce::String& key)
{
    auto screen = deck::JogMainViewController::sharedInstance();
    // Without a deck screen or its facade the page gets a null UiManager, and its mixer rows then
    // show fallback values.
    auto* facade = screen != nullptr ? screen->getDJSystemFunction_() : nullptr;
    auto page = std::make_shared<PreferenceView> (ui::Rect (0.0, 0.0, view()->width(), view()->height()), key,
                                                  facade != nullptr ? &facade->getUiManager() : nullptr);
    page->navigationController = navigationController;
    return page;
}

void PreferenceDetailViewController::reload()
{
    if (currentView != nullptr)
        currentView->reload();
}

} // namespace settings
