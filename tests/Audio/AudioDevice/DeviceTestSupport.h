#pragma once

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Audio/AudioDevice/MultiRouteAudioIODeviceType.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace devicetest
{

using Port = platform::AudioSessionPortDescription;
using Route = platform::AudioSessionRouteDescription;
namespace PortType = platform::AudioSessionPortType;

inline Port port (const juce::String& name, const juce::String& type, int channels)
{
    return platform::ScriptedAudioSession::outputPort (name, type, channels);
}

inline Route routeOf (std::vector<Port> outputs)
{
    Route r;
    r.outputs = std::move (outputs);
    return r;
}

// Records what the device tells its framework callback, in order, and fills
// each block's output channels with what `fill` writes.
class RecordingCallback : public juce::AudioIODeviceCallback
{
public:
    using Fill = std::function<void (float* const* outputs, int numOutputs, int numSamples)>;

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        if (fill)
            fill (outputs, numOutputs, numSamples);
        else
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { record ("aboutToStart"); }
    void audioDeviceStopped() override { record ("stopped"); }
    void audioDeviceError (const juce::String& text) override
    {
        record ("error:" + text);
        if (onError)
            onError();
    }

    void record (const juce::String& event)
    {
        const std::lock_guard<std::mutex> lock (eventsLock);
        events.push_back (event);
    }

    std::vector<juce::String> takeEvents()
    {
        const std::lock_guard<std::mutex> lock (eventsLock);
        return std::exchange (events, {});
    }

    Fill fill;
    std::function<void()> onError;

private:
    std::mutex eventsLock;
    std::vector<juce::String> events;
};

// Installs the scripted session and the offline unit back-end for a test.
class ScriptedPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::AudioPlatform::useOffline (session, units); }
    void TearDown() override { platform::AudioPlatform::useOffline (nullptr, nullptr); }

    // A device made through the device type, as the device manager makes it.
    std::unique_ptr<vqxfrm::MultiRouteAudioIODevice> makeDevice()
    {
        auto* device = deviceType.createDevice ("iOS Audio", {});
        return std::unique_ptr<vqxfrm::MultiRouteAudioIODevice> (
            dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (device));
    }

    static juce::BigInteger channels (int count)
    {
        juce::BigInteger bits;
        bits.setRange (0, count, true);
        return bits;
    }

    platform::OfflineAudioUnit* unit() const { return units->getCurrentUnit(); }

    std::shared_ptr<platform::ScriptedAudioSession> session = std::make_shared<platform::ScriptedAudioSession>();
    std::shared_ptr<platform::OfflineAudioUnitBackend> units = std::make_shared<platform::OfflineAudioUnitBackend>();
    vqxfrm::MultiRouteAudioIODeviceType deviceType;
};

} // namespace devicetest
