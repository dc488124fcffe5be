/*
 * Finds the page that owns a view and pushes another page onto that page's navigation stack.
 */
#include "PageNavigation.h"

#include "Source/Platform/UI/NavigationController.h"

namespace browser
{

bool pushPageFromView (ui::View& content, const std::shared_ptr<PageBaseViewController>& page)
{
    auto* owner = dynamic_cast<PageBaseViewController*> (content.parentViewController());
    if (page == nullptr || owner == nullptr || owner->navigation == nullptr)
        return false;
    // Has to precede createAndAddRightButtonItems, which does nothing without it.
    page->navigation = owner->navigation;
    owner->navigation->pushViewController (page, true);
    page->createAndAddRightButtonItems();
    return true;
}

} // namespace browser
