#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

namespace browser
{

// The browser's last tab and tab mode in the user defaults
// ("BrowseCurrentTabIndex", "BrowseCurrentTabModeIndex"); kNone (100) when
// nothing was stored yet.
//
// Threads: the main thread.
struct TabState
{
    static constexpr int kNone = 100;
    static constexpr const char* kTabKey = "BrowseCurrentTabIndex";
    static constexpr const char* kModeKey = "BrowseCurrentTabModeIndex";

    static int readCurrentTab (platform::UserDefaults& defaults = platform::UserDefaults::standard());
    static int readCurrentTabMode (platform::UserDefaults& defaults = platform::UserDefaults::standard());
    static void writeCurrentTab (int tab, platform::UserDefaults& defaults = platform::UserDefaults::standard());
    static void writeCurrentTabMode (int mode, platform::UserDefaults& defaults = platform::UserDefaults::standard());
};

} // namespace browser
