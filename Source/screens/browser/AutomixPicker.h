#pragma once

#include "PageBaseViewController.h"

#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/AutoMixPlayListView.h"

namespace browser
{

// The browser's automix pickers as the automix source list opens them: the
// playlist picker (target 1, "PLAYLISTS") or the album picker (target 2,
// "ALBUMS") at the root of a navigation stack that the list's controller
// presents; a confirmed list goes to the source list and the stack closes.
//
// Threads: the main thread.
class AutomixPicker
{
public:
    // Makes the automix source list open these pickers.
    static void install();
    // The picker of the target over the list; null for another target or
    // when no controller holds the list.
    static std::shared_ptr<ui::NavigationController> open (deck::AutoMixPlayListView& list, int target);
    // Closes the stack holding the page, after the event being handled.
    static void close (PageBaseViewController& page);
};

} // namespace browser
