#pragma once

#include <atomic>

namespace platform
{

// Whether the internet can be reached now; code that would use a streaming
// service asks once per request and leaves the services out when it cannot.
//
// Threads: any thread.
class NetworkReachability
{
public:
    virtual ~NetworkReachability() = default;
    virtual bool isInternetReachable() = 0;

    // The machine's: reachable while a network interface other than the
    // loopback is up and running with an IPv4 address or a global IPv6
    // address.
    static NetworkReachability& system();
};

// The test back-end: answers what the test last set (unreachable at first).
class FixedNetworkReachability : public NetworkReachability
{
public:
    explicit FixedNetworkReachability (bool reachable = false) : reachable (reachable) {}

    void setReachable (bool isReachable) noexcept { reachable.store (isReachable, std::memory_order_relaxed); }
    // Relaxed: a single flag read on its own, ordering nothing else.
    bool isInternetReachable() override { return reachable.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> reachable;
};

} // namespace platform
