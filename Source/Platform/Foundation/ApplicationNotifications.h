#pragma once

namespace platform
{

// App-wide notifications that the application object posts when it goes to
// the background and comes back (no object, no user information).
inline constexpr const char* applicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* applicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

} // namespace platform
