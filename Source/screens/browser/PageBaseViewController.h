#pragma once

#include "PageBaseView.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ViewController.h"

#include <vector>

namespace ui
{
class NavigationController;
}

namespace browser
{

// A browser page in a tab's navigation stack: its content view one point
// below the page's top, its navigation-bar buttons (the base: close) and
// the library and browser notifications passed to the page.
//
// Threads: the main thread.
class PageBaseViewController : public ui::ViewController
{
public:
    explicit PageBaseViewController (std::shared_ptr<PageBaseView> content);
    ~PageBaseViewController() override;

    PageBaseView* contentsView() const { return contents.get(); }
    // The navigation controller holding the page (set by whoever wraps it).
    ui::NavigationController* navigation = nullptr;

    // The close button: posts "BrowseNotificationClose".
    std::shared_ptr<ui::Button> createCloseButtonItem();
    virtual std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems();
    // Installs the right buttons on the navigation controller holding the page.
    void createAndAddRightButtonItems();
    void execClose();

    // A main-table row changed (user info "uniqueID", "audioType").
    virtual void execUpdateMainDB (const platform::Notification& n) { juce::ignoreUnused (n); }

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class PageView;
    std::shared_ptr<PageBaseView> contents;
};

} // namespace browser
