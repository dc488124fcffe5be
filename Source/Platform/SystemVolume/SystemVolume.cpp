/*
 * Stands between the installed back-end and those who want the volume. Reads go down to the
 * back-end, while changes come up through postVolumeChange() and out as a notification. The lock
 * covers only the back-end pointer, never a call into it.
 */
#include "SystemVolume.h"

#include "Source/Platform/Foundation/NotificationCenter.h"

namespace platform
{

SystemVolume& SystemVolume::shared()
{
    static SystemVolume volume;
    return volume;
}

void SystemVolume::install (std::shared_ptr<SystemVolumeBackend> newBackend)
{
    std::shared_ptr<SystemVolumeBackend> old;
    {
        const std::lock_guard<std::mutex> held (backendLock);
        old = std::exchange (backend, newBackend);
    }
    // Outside the lock: a stopping watcher may be posting (and reading the
    // volume) as it ends.
    if (old != nullptr)
        old->stop();
    if (newBackend != nullptr)
        newBackend->start();
}

float SystemVolume::getOutputVolume() const
{
    // This copy keeps the back-end alive during the read, even if install() replaces it meanwhile.
    std::shared_ptr<SystemVolumeBackend> current;
    {
        const std::lock_guard<std::mutex> held (backendLock);
        current = backend;
    }
    return current != nullptr ? current->getOutputVolume() : 1.0f;
}

void SystemVolume::postVolumeChange (float volume)
{
    juce::NamedValueSet info;
    info.set (volumeParameter, (double) volume);
    NotificationCenter::defaultCenter().post (didChangeNotification, this, info);
}

} // namespace platform
