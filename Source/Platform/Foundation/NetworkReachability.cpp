/*
 * Judges reachability from the local network interfaces alone: one that is up, running, not
 * loopback and has a usable address is enough. No traffic is sent, so true does not prove that a
 * server answers.
 */
#include "NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform
{
namespace
{
bool isUsableAddress (const sockaddr* address)
{
    // getifaddrs() may list an interface without an address.
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET)
        return true;
    if (address->sa_family != AF_INET6)
        return false;
    // An IPv6 link-local address exists without any router, so it says nothing about a way out.
    const auto& v6 = reinterpret_cast<const sockaddr_in6*> (address)->sin6_addr;
    return ! IN6_IS_ADDR_LINKLOCAL (&v6) && ! IN6_IS_ADDR_LOOPBACK (&v6) && ! IN6_IS_ADDR_UNSPECIFIED (&v6);
}

class SystemNetworkReachability : public NetworkReachability
{
public:
    bool isInternetReachable() override
    {
        ifaddrs* interfaces = nullptr;
        if (getifaddrs (&interfaces) != 0)
            return false;
        bool reachable = false;
        for (auto* entry = interfaces; entry != nullptr && ! reachable; entry = entry->ifa_next)
        {
            const auto flags = entry->ifa_flags;
            reachable = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0
                        && isUsableAddress (entry->ifa_addr);
        }
        // The list is allocated by getifaddrs(), so the loop ends through its condition rather
        // than an early return.
        freeifaddrs (interfaces);
        return reachable;
    }
};
} // namespace

NetworkReachability& NetworkReachability::system()
{
    static SystemNetworkReachability reachability;
    return reachability;
}

} // namespace platform
