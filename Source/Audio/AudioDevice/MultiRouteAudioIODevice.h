#pragma once

#include "MultiRouteAudioIODeviceExtension.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"
#include "Source/Platform/AudioUnit/OutputAudioUnit.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The system's only audio output device: configures the shared audio session,
// owns the platform's output unit, hands every hardware block to the callback
// the device manager installs (which runs the engine graph), converts the
// result to the unit's interleaved 16-bit stream, and follows route changes,
// interruptions and session stops.
//
// Engine output channels 0 and 1 carry the master and 2 and 3 the headphone
// cue. On an ordinary stereo route at most the route's channels are opened;
// on a route with a USB audio or HDMI output (multi-route) up to four channels
// go through the unit's channel map to those hardware channels; with "Audio
// Split" on an ordinary route four channels are folded into one stereo pair
// (master mono left, cue mono right). The device never opens inputs.
//
// Threads:
// - construction, open, close, start, stop, the route model and the session
//   operations run on the control thread of the device manager (the message
//   thread); route changes, media-services resets and foreground handling run
//   on the message thread (AudioSessionNotifier);
// - requestStartAudioSession and isAudioSessionActive: any thread;
// - renderCallback: the unit's rendering thread; it only tries callbackLock
//   and renders silence when another thread holds it.
// Lock order: the session holder's lock before callbackLock.
class MultiRouteAudioIODevice : public juce::AudioIODevice, public MultiRouteAudioIODeviceExtension
{
public:
    static constexpr const char* deviceTypeName = "iOS Audio";
    // Posted app-wide (no object, no user information) on every deactivation
    // of the session, synchronously, under the device's lock.
    static constexpr const char* audioSessionStoppedNotification = "IODeviceAudioSessionStoped";
    static constexpr int kChannelMapEntries = 32;
    static constexpr int kMaxEngineOutputChannels = 4;

    // Kind of an output port, derived from its type; 2 and 3 (bit 1 set) are
    // the multi-route kinds.
    enum OutputPortKind
    {
        otherPort = 0,
        headphonesPort = 1,
        usbAudioPort = 2,
        hdmiPort = 3
    };

    // One record per channel of every output port of the route, in route
    // order.
    struct OutputChannelInfo
    {
        juce::String portName;
        juce::String channelName;
        int channelNumber = 0;
        int portKind = otherPort;
        int mapIndex = -1; // engine output channel feeding this channel

        bool sameChannelAs (const OutputChannelInfo& other) const
        {
            return portName == other.portName && channelName == other.channelName
                && channelNumber == other.channelNumber && portKind == other.portKind;
        }
    };

    // Told when the route changed (the device type, which tells the device
    // manager that the device list changed).
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceRouteChanged() = 0;
    };

    // Builds the device and registers it with the session holder; reads the
    // session's rate and buffer and scans the route. Message thread.
    explicit MultiRouteAudioIODevice (const juce::String& deviceName);
    ~MultiRouteAudioIODevice() override;

    // --- juce::AudioIODevice
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    bool setAudioPreprocessingEnabled (bool shouldBeEnabled) override;

    // --- MultiRouteAudioIODeviceExtension
    void addExtListener (MultiRouteAudioDeviceExtListener* listener) override;
    void removeExtListener (MultiRouteAudioDeviceExtListener* listener) override;
    bool isAudioSessionActive() override;
    bool hasExternalOutput() const override { return isMultiRoute; }
    juce::String getExternalOutputPortName() const override { return multiRouteOutputPortName; }
    int getUsableOutputChannelCount() const override { return maxOutputChannels; }
    void setSplitOutput (bool split) override { audioSplitRequested = split; }
    bool isSplitOutput() const override { return audioSplitRequested; }
    bool requestStartAudioSession() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // --- session operations (message thread; also used by the notifier)
    // Activates or deactivates the session of this device; `reason` is what
    // the installed callback is told on deactivation.
    void setAudioSessionActive (bool active, const juce::String& reason);
    // Handles a route change of the given reason (-1: the device's own call
    // while configuring).
    void handleRouteChangeReason (int reason);
    // Chooses the category, preferred rate and buffer and builds the unit;
    // 0 when a unit exists afterwards, -1 when not.
    int configureAudioSession (double sampleRate);
    // Rebuilds the unit after the platform's media services were reset.
    void handleMediaServicesReset();
    // Foreground after background: restarts the session when a unit exists.
    void handleWillEnterForeground();
    void handleDidEnterBackground();

    // --- route model
    bool rebuildRoutePortLists (bool force);
    void updateAvailableSampleRates();
    void overrideReceiverToSpeaker();

    // The unit's render callback; `refCon` is the device. Rendering thread.
    static platform::AudioStatus renderCallback (void* refCon, platform::AudioUnitRenderActionFlags* actionFlags,
                                              const platform::AudioTimeStamp* timeStamp, std::uint32_t busNumber,
                                              std::uint32_t numberFrames, platform::AudioBufferList* ioData);

    // Route text of a route-change reason ("open IODevice" for -1).
    static juce::String routeChangeReasonText (int reason);

    // --- route members, read by the UI side and the settings on the message
    // thread; the settings screen may rewrite outputChannelMap entries.
    juce::StringArray outputPortNames;
    juce::StringArray inputPortNames;
    juce::StringArray inputChannelNames;
    std::vector<OutputChannelInfo> outputChannelInfos;
    int maxOutputChannels = 0;
    juce::String multiRouteOutputPortName;
    std::array<std::int32_t, kChannelMapEntries> outputChannelMap;
    bool isMultiRoute = false;
    juce::Array<double> availableSampleRates;

    // Written by the UI-side manager from the "Audio Split" setting before it
    // reopens the device; copied into the open device's state by open.
    bool audioSplitRequested = false;

    // --- state, readable by tests and the UI side (message thread)
    bool getIsRunning() const noexcept { return isRunning; }
    bool hasAudioUnit() const noexcept { return audioUnit != nullptr; }
    bool isUnitStarted() const noexcept { return unitStarted; }
    bool isAudioSplitActive() const noexcept { return audioSplitActive; }
    bool hasEnteredBackground() const noexcept { return enteredBackground; }
    bool hasRouteChangedWhileStopped() const noexcept { return routeChangedWhileStopped; }
    int getPreferredBufferSize() const noexcept { return preferredBufferSize; }
    const platform::AudioStreamDescription& getStreamFormat() const noexcept { return streamFormat; }
    platform::OutputAudioUnit* getAudioUnit() const noexcept { return audioUnit.get(); }
    juce::AudioIODeviceCallback* getInstalledCallback() const noexcept { return callback; }

private:
    void readSessionState();
    void setPreferredBufferDuration();
    void sizeFloatData();
    void fillStreamFormat();
    void buildAudioUnit();
    void disposeAudioUnit();
    void notifyListeners();

    double hardwareSampleRate = 0.0;
    int numInputChannels = 0;
    int numOutputChannels = 2;
    int preferredBufferSize = 0;
    int actualBufferSize = 0;
    bool isRunning = false;
    juce::String lastError;
    platform::AudioStreamDescription streamFormat;
    std::unique_ptr<platform::OutputAudioUnit> audioUnit;
    bool audioInputIsAvailable = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeOutputChans, activeInputChans;
    juce::AudioBuffer<float> floatData { 1, 2 };
    std::array<float*, kMaxEngineOutputChannels> outputChannels {};
    bool audioSplitActive = false;
    bool unitStarted = false;
    bool enteredBackground = false;
    bool routeChangedWhileStopped = false;
    PriorityInheritanceMutex callbackLock { PriorityInheritanceMutex::Kind::recursive };
    juce::Array<Listener*> listeners;
    juce::Array<MultiRouteAudioDeviceExtListener*> extListeners;

    JUCE_DECLARE_NON_COPYABLE (MultiRouteAudioIODevice)
};

} // namespace vqxfrm
