#pragma once

#include "PageBaseViewController.h"

namespace browser
{

// Pushes `page` (animated) onto the navigation stack of the page that owns
// `content`; the new page builds its content view and loads it first.
// Nothing when the owner has no navigation stack.
//
// Threads: the main thread.
void pushPageFromView (ui::View& content, const std::shared_ptr<PageBaseViewController>& page);

} // namespace browser
