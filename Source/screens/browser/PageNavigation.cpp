#include "PageNavigation.h"

#include "Source/Platform/UI/NavigationController.h"

namespace browser
{

void pushPageFromView (ui::View& content, const std::shared_ptr<PageBaseViewController>& page)
{
    auto* owner = dynamic_cast<PageBaseViewController*> (content.parentViewController());
    if (owner == nullptr || owner->navigation == nullptr)
        return;
    page->navigation = owner->navigation;
    page->contentsView()->createSubViews();
    page->contentsView()->load();
    owner->navigation->pushViewController (page, true);
}

} // namespace browser
