#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace platform
{

class SystemVolumeBackend;

// The system's output volume (0 to 1) and its change notification: a
// back-end (the ALSA mixer, or a scripted one in tests) reports each change,
// which is posted on the default NotificationCenter as
// didChangeNotification, this object as its object and the new volume as a
// double under volumeParameter. The notification is posted on the thread
// the back-end reports on (the ALSA back-end's watcher thread).
//
// Threads: any thread but the audio thread. Without a back-end the volume
// reads 1 (nothing is known to be silent) and nothing is posted.
class SystemVolume
{
public:
    static constexpr const char* didChangeNotification = "SystemVolumeDidChangeNotification";
    static constexpr const char* volumeParameter = "SystemVolumeNotificationParameter";

    static SystemVolume& shared();

    // Installs the back-end (once at start-up; tests install their own), the
    // earlier one stopping first. Null removes it.
    void install (std::shared_ptr<SystemVolumeBackend> backend);
    float getOutputVolume() const;

    // Called by the back-end: posts the change on the calling thread.
    void postVolumeChange (float volume);

private:
    SystemVolume() = default;

    mutable std::mutex backendLock;
    std::shared_ptr<SystemVolumeBackend> backend;
};

// What a back-end supplies behind SystemVolume.
//
// Threads: any thread but the audio thread; a back-end guards its own state.
class SystemVolumeBackend
{
public:
    virtual ~SystemVolumeBackend() = default;
    virtual float getOutputVolume() const = 0;
    // Starts and stops reporting changes (SystemVolume::postVolumeChange).
    virtual void start() {}
    virtual void stop() {}
};

} // namespace platform
