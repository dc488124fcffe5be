#pragma once

#include "PageBaseViewController.h"

namespace browser
{

// Pushes `page` (animated) onto the navigation stack of the page that owns
// `content` (a page's content view or a view inside it), and gives it its
// bar buttons; false when the owner has no navigation stack.
//
// Threads: the main thread.
bool pushPageFromView (ui::View& content, const std::shared_ptr<PageBaseViewController>& page);

} // namespace browser
