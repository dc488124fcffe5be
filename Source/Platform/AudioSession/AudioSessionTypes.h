#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace platform
{

// Port types of an audio route, as the session reports them.
namespace AudioSessionPortType
{
inline constexpr const char* builtInSpeaker = "Speaker";
inline constexpr const char* builtInReceiver = "Receiver";
inline constexpr const char* headphones = "Headphones";
inline constexpr const char* usbAudio = "USBAudio";
inline constexpr const char* hdmi = "HDMI";
inline constexpr const char* lineOut = "LineOut";
inline constexpr const char* bluetoothA2DP = "BluetoothA2DPOutput";
inline constexpr const char* builtInMicrophone = "MicrophoneBuiltIn";
inline constexpr const char* lineIn = "LineIn";
} // namespace AudioSessionPortType

struct AudioSessionChannelDescription
{
    juce::String channelName;
    int channelNumber = 0; // 1-based, as the platform numbers channels

    bool operator== (const AudioSessionChannelDescription&) const = default;
};

struct AudioSessionPortDescription
{
    juce::String portName;
    juce::String portType; // one of AudioSessionPortType
    std::vector<AudioSessionChannelDescription> channels;

    bool operator== (const AudioSessionPortDescription&) const = default;
};

// The current route: ports in the order the platform lists them, which stays
// stable between two reads of the same route.
struct AudioSessionRouteDescription
{
    std::vector<AudioSessionPortDescription> inputs;
    std::vector<AudioSessionPortDescription> outputs;

    bool operator== (const AudioSessionRouteDescription&) const = default;
};

enum class AudioSessionCategory
{
    ambient,
    playback,
    playAndRecord,
    multiRoute
};

enum class AudioSessionMode
{
    defaultMode,
    measurement
};

enum class AudioSessionPortOverride
{
    none,
    speaker
};

// Interruption types carried under interruptionTypeKey.
enum AudioSessionInterruptionType
{
    interruptionEnded = 0,
    interruptionBegan = 1
};

// Route-change reasons carried under routeChangeReasonKey.
enum AudioSessionRouteChangeReason
{
    routeChangeUnknown = 0,
    routeChangeNewDeviceAvailable = 1,
    routeChangeOldDeviceUnavailable = 2,
    routeChangeCategoryChange = 3,
    routeChangeOverride = 4,
    routeChangeWakeFromSleep = 6,
    routeChangeNoSuitableRouteForCategory = 7,
    routeChangeRouteConfigurationChange = 8
};

// Notifications the session posts on platform::NotificationCenter, with the
// shared AudioSession as their object.
namespace AudioSessionNotification
{
inline constexpr const char* interruption = "AVAudioSessionInterruptionNotification";
inline constexpr const char* mediaServicesWereLost = "AVAudioSessionMediaServicesWereLostNotification";
inline constexpr const char* mediaServicesWereReset = "AVAudioSessionMediaServicesWereResetNotification";
inline constexpr const char* routeChange = "AVAudioSessionRouteChangeNotification";

// User-information keys (integer values).
inline constexpr const char* interruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* routeChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
} // namespace AudioSessionNotification

} // namespace platform
