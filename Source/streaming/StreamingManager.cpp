#include "StreamingManager.h"

namespace streaming
{

namespace
{
std::mutex instanceLock;
StreamingManager* instancePointer = nullptr;
// Mirrors instancePointer for lock-free existence tests; release on creation,
// acquire on test.
std::atomic<bool> instanceExists { false };
// The services' byte stores; release on registration, acquire on lookup.
std::atomic<StreamedBytes*> byteSources[StreamingManager::numServices] {};

struct InstanceDeleter
{
    ~InstanceDeleter()
    {
        const std::lock_guard<std::mutex> lock (instanceLock);
        instanceExists.store (false, std::memory_order_release);
        delete instancePointer;
        instancePointer = nullptr;
    }
};
} // namespace

StreamingManager& StreamingManager::getInstance()
{
    static InstanceDeleter deleterAtExit;
    const std::lock_guard<std::mutex> lock (instanceLock);
    if (instancePointer == nullptr)
    {
        instancePointer = new StreamingManager();
        instanceExists.store (true, std::memory_order_release);
    }
    return *instancePointer;
}

bool StreamingManager::exists() noexcept
{
    return instanceExists.load (std::memory_order_acquire);
}

StreamingManager::~StreamingManager()
{
    for (auto& slot : services)
        delete slot.exchange (nullptr);
}

StreamingService* StreamingManager::getService (ServiceId id) const noexcept
{
    if (id < 0 || id >= numServices)
        return nullptr;
    return services[id].load (std::memory_order_acquire);
}

bool StreamingManager::installService (ServiceId id, std::unique_ptr<StreamingService> service)
{
    if (id < 0 || id >= numServices || service == nullptr)
        return false;

    const std::lock_guard<std::mutex> lock (installLock);
    if (services[id].load (std::memory_order_relaxed) != nullptr)
        return false;
    services[id].store (service.release(), std::memory_order_release);
    return true;
}

bool StreamingManager::isServiceTrack (ServiceId id, const juce::String& location) const
{
    const auto* service = getService (id);
    return service != nullptr && service->isServiceTrack (location);
}

void StreamingManager::setByteSource (ServiceId id, StreamedBytes& bytes) noexcept
{
    if (id >= 0 && id < numServices)
        byteSources[id].store (&bytes, std::memory_order_release);
}

StreamedBytes* StreamingManager::getByteSource (ServiceId id) noexcept
{
    if (id < 0 || id >= numServices)
        return nullptr;
    return byteSources[id].load (std::memory_order_acquire);
}

} // namespace streaming
