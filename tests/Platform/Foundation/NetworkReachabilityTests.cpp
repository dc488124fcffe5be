/*
 * Checks that the fixed back end starts out unreachable and then answers with the value set last,
 * even when another thread set it.
 */
#include "Source/Platform/Foundation/NetworkReachability.h"

#include <gtest/gtest.h>

#include <thread>

TEST (NetworkReachability, TheTestBackEndAnswersWhatWasSet)
{
    platform::FixedNetworkReachability reachability;
    EXPECT_FALSE (reachability.isInternetReachable());
    std::thread setter ([&] { reachability.setReachable (true); });
    setter.join();
    EXPECT_TRUE (reachability.isInternetReachable());
    reachability.setReachable (false);
    EXPECT_FALSE (reachability.isInternetReachable());
}
