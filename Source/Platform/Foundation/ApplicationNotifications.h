#pragma once

namespace platform
{

// App-wide notifications that the application object posts when it goes to
// the background and comes back, becomes active or resigns it, and ends (no
// object, no user information).
inline constexpr const char* applicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* applicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* applicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* applicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* applicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

} // namespace platform
