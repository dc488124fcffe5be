// The route model of MultiRouteAudioIODevice: what the current route offers,
// which engine channel feeds which hardware channel, and the rates the
// session can run at.

#include "MultiRouteAudioIODevice.h"

#include "Source/Platform/AudioSession/AudioSession.h"

namespace vqxfrm
{
namespace
{
int outputPortKind (const juce::String& portType)
{
    if (portType == platform::AudioSessionPortType::headphones)
        return MultiRouteAudioIODevice::headphonesPort;
    if (portType == platform::AudioSessionPortType::usbAudio)
        return MultiRouteAudioIODevice::usbAudioPort;
    if (portType == platform::AudioSessionPortType::hdmi)
        return MultiRouteAudioIODevice::hdmiPort;
    return MultiRouteAudioIODevice::otherPort;
}

// Tests bit 1 of the kind, so the answer rests on the numeric values of the port constants: 2 and
// 3 pass, 0 and 1 do not. Renumbering them changes which ports count.
bool isMultiRouteKind (int kind) { return (kind & 2) != 0; }

constexpr double kLowestProbedRate = 4000.0;
constexpr double kHighestProbedRate = 192000.0;
constexpr double kProbeStep = 1000.0;
} // namespace

bool MultiRouteAudioIODevice::rebuildRoutePortLists (bool force)
{
    const auto route = platform::AudioSession::shared().getCurrentRoute();

    inputChannelNames.clear();
    inputPortNames.clear();
    for (const auto& port : route.inputs)
    {
        inputPortNames.add (port.portName);
        for (const auto& channel : port.channels)
            inputChannelNames.add (channel.channelName);
    }

    // Copied before the list is cleared, because the comparison further down needs the channels of
    // the route as it was before this call.
    const auto previous = outputChannelInfos;

    outputPortNames.clear();
    outputChannelInfos.clear();
    maxOutputChannels = 0;
    multiRouteOutputPortName = {};
    bool found = false;

    for (const auto& port : route.outputs)
    {
        outputPortNames.add (port.portName);
        const int kind = outputPortKind (port.portType);

        if (isMultiRouteKind (kind))
        {
            multiRouteOutputPortName = port.portName; // the last such port wins
            found = true;
        }

        for (const auto& channel : port.channels)
            outputChannelInfos.push_back ({ port.portName, channel.channelName, channel.channelNumber, kind, -1 });

        // A port of three or more channels raises the count only when it is
        // a USB audio or HDMI output.
        const int n = (int) port.channels.size();
        // A stereo port of any kind can raise the count to 2. A six-channel USB port raises it to
        // the engine's limit, while a six-channel port of another kind leaves it alone.
        if (n > maxOutputChannels && (n < 3 || isMultiRouteKind (kind)))
            maxOutputChannels = std::min (n, kMaxEngineOutputChannels);
    }

    // With force set the comparison is skipped, so the default map is rebuilt even for an
    // identical route.
    if (! force && previous.size() == outputChannelInfos.size())
    {
        bool unchanged = true;
        for (size_t i = 0; i < previous.size() && unchanged; ++i)
            unchanged = previous[i].sameChannelAs (outputChannelInfos[i]);

        // The settings screen's map stays as it was.
        if (unchanged)
            return found;
    }

    outputChannelMap.fill (-1);

    if (found)
    {
        int engineChannel = 0;
        // Hands out engine channels in route order. With two channels of another kind followed by
        // two USB channels and a maximum of 2, entries 2 and 3 get engine channels 0 and 1, while
        // entries 0 and 1 stay at -1.
        for (size_t j = 0; j < outputChannelInfos.size() && engineChannel < maxOutputChannels; ++j)
        {
            if (j < (size_t) kChannelMapEntries && isMultiRouteKind (outputChannelInfos[j].portKind))
            {
                outputChannelMap[j] = engineChannel;
                outputChannelInfos[j].mapIndex = engineChannel;
                ++engineChannel;
            }
        }
    }

    return found;
}

void MultiRouteAudioIODevice::updateAvailableSampleRates()
{
    platform::AudioSession::shared().setActive (true);

    const auto tryRate = [] (double rate)
    {
        // The preferred rate is only a request, so the rate read back afterwards is the one that
        // counts.
        platform::AudioSession::shared().setPreferredSampleRate (rate);
        return platform::AudioSession::shared().getSampleRate();
    };

    juce::Array<double> rates;
    const auto low = tryRate (kLowestProbedRate);
    const auto high = tryRate (kHighestProbedRate);

    for (double rate = low; rate <= high;)
    {
        const auto answered = tryRate (rate);
        if (! rates.contains (answered))
            rates.add (answered);
        // Stepping on from the larger of the two values moves the loop forward by at least 1000 Hz
        // even when the session answers with a lower rate. If 44100 is answered with 44100, the
        // next request is 45100.
        rate = std::max (rate, answered) + kProbeStep;
    }

    // The probe leaves its last request in force, so the device's own rate is asked for again.
    tryRate (hardwareSampleRate);
    availableSampleRates = rates;
}

// Changes the session only when the route plays through the built-in receiver; with any other
// output nothing is overridden.
void MultiRouteAudioIODevice::overrideReceiverToSpeaker()
{
    for (const auto& port : platform::AudioSession::shared().getCurrentRoute().outputs)
    {
        if (port.portType == platform::AudioSessionPortType::builtInReceiver)
        {
            platform::AudioSession::shared().overrideOutputAudioPort (platform::AudioSessionPortOverride::speaker);
            platform::AudioSession::shared().setActive (true);
        }
    }
}

} // namespace vqxfrm
