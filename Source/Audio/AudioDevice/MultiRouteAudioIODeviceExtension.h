#pragma once

namespace vqxfrm
{

// Told, on the thread that handled the change (the main thread for route
// changes and media-services resets), that the output route of a
// multi-route device changed; the UI-side manager reopens the device.
class MultiRouteAudioDeviceExtListener
{
public:
    virtual ~MultiRouteAudioDeviceExtListener() = default;
    virtual void onAudioRouteChanged() = 0;
};

// The system's additions to the framework's device interface.
class MultiRouteAudioIODeviceExtension
{
public:
    virtual ~MultiRouteAudioIODeviceExtension() = default;

    // Main thread. A null listener or one already present is ignored.
    virtual void addExtListener (MultiRouteAudioDeviceExtListener* listener) = 0;
    virtual void removeExtListener (MultiRouteAudioDeviceExtListener* listener) = 0;

    // Any thread.
    virtual bool isAudioSessionActive() = 0;

    // Any thread except the audio thread: starts the session on the main
    // thread (waiting for it when called elsewhere). Returns true.
    virtual bool requestStartAudioSession() = 0;
};

} // namespace vqxfrm
