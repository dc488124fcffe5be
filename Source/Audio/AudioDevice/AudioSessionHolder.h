#pragma once

#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vqxfrm
{

class MultiRouteAudioIODevice;
class AudioSessionNotifier;

// Keeps the live multi-route devices of the process and owns the notifier
// that turns the session's notifications into operations on every one of
// them. Created with the first device, deleted at the framework's shut-down.
//
// Threads: any control thread. The device list is guarded by a recursive
// lock with priority inheritance, always taken before a device's own
// callbackLock.
class AudioSessionHolder : private juce::DeletedAtShutdown
{
public:
    // Creates the holder on first use; null only while it is being created
    // (a re-entrant call) or after shut-down deleted it.
    static AudioSessionHolder* getInstance();
    static AudioSessionHolder* getInstanceWithoutCreating();

    void addDevice (MultiRouteAudioIODevice* device);
    void removeDevice (MultiRouteAudioIODevice* device);

    // setAudioSessionActive (active, reason) on every device, in creation
    // order, under the holder's lock.
    void setAllAudioSessionsActive (bool active, const juce::String& reason);

    // Runs `operation` on every device, in creation order, under the lock.
    void forEachDevice (const std::function<void (MultiRouteAudioIODevice&)>& operation);

    int getNumDevices();

private:
    AudioSessionHolder();
    ~AudioSessionHolder() override;

    PriorityInheritanceMutex lock { PriorityInheritanceMutex::Kind::recursive };
    juce::Array<MultiRouteAudioIODevice*> activeDevices;
    std::unique_ptr<AudioSessionNotifier> notifier;
};

} // namespace vqxfrm
