#pragma once

#include <juce_core/juce_core.h>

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

    // The route as the output layout reads it, and its "Audio Split" wish;
    // main thread. A face without a route model reports an ordinary route
    // with no usable channels and keeps no wish.
    // Whether the route has a USB audio or HDMI output.
    virtual bool hasExternalOutput() const { return false; }
    // The name of the route's last USB audio or HDMI output port; empty
    // without one.
    virtual juce::String getExternalOutputPortName() const { return {}; }
    // Output channels the engine may use, 0 to 4.
    virtual int getUsableOutputChannelCount() const { return 0; }
    // Folds four engine channels into an ordinary route's stereo pair from
    // the next open on.
    virtual void setSplitOutput (bool /*split*/) {}
    virtual bool isSplitOutput() const { return false; }
};

} // namespace vqxfrm
