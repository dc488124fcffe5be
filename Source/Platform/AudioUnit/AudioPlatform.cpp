/*
 * Installs matching pairs of audio session and output-unit back-end, then records which pair was
 * chosen. Each route puts the session in place before the units, whose rendering takes its sample
 * rate from the shared session. The recorded choice is only for current() to report; it does not
 * steer anything here.
 */
#include "AudioPlatform.h"

#include "AlsaAudioUnit.h"
#include "FileAudioUnit.h"
#include "Source/Platform/AudioSession/AlsaAudioSession.h"
#include "Source/Platform/AudioSession/AudioSession.h"

#include <atomic>

namespace platform
{
namespace
{
std::atomic<AudioPlatform::Output> currentOutput { AudioPlatform::Output::none };

// The file and null outputs have no hardware to ask: a session with the usual
// rates (44,100 Hz until asked otherwise), any buffer, and one stereo output.
std::shared_ptr<ScriptedAudioSession> stereoLineOutSession (const juce::String& portName)
{
    auto session = std::make_shared<ScriptedAudioSession>();
    session->setHardwareSampleRates ({ 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                                       176400.0, 192000.0 });
    AudioSessionRouteDescription route;
    route.outputs.push_back (ScriptedAudioSession::outputPort (portName, AudioSessionPortType::lineOut, 2));
    session->setRoute (route);
    return session;
}
} // namespace

bool AudioPlatform::useAlsa (juce::String* whyNot)
{
    return useAlsa ("default", whyNot);
}

bool AudioPlatform::useAlsa (const juce::String& pcmName, juce::String* whyNot)
{
    // Created before anything is installed, so a failure leaves the previous pair and the recorded
    // output untouched.
    auto session = AlsaAudioSession::create (pcmName, whyNot);
    if (session == nullptr)
        return false;

    AudioSession::shared().install (session);
    // The units get the same session object that was just installed, so they open the playback
    // target of the session that callers query.
    AudioComponent::install (std::make_shared<AlsaAudioUnitBackend> (session));
    currentOutput = Output::alsa;
    return true;
}

void AudioPlatform::useWavFile (const juce::File& file)
{
    AudioSession::shared().install (stereoLineOutSession ("WAV File"));
    AudioComponent::install (std::make_shared<FileAudioUnitBackend> (file));
    currentOutput = Output::wavFile;
}

void AudioPlatform::useNullOutput()
{
    AudioSession::shared().install (stereoLineOutSession ("Null Output"));
    // An empty File makes the file unit skip its writer, yet it still renders block by block in
    // real time.
    AudioComponent::install (std::make_shared<FileAudioUnitBackend> (juce::File()));
    currentOutput = Output::null;
}

void AudioPlatform::useOffline (std::shared_ptr<ScriptedAudioSession> session,
                                std::shared_ptr<OfflineAudioUnitBackend> units)
{
    // Moving gives up only these parameters' shares; a test that keeps its own pointers can go on
    // driving both objects.
    AudioSession::shared().install (std::move (session));
    AudioComponent::install (std::move (units));
    currentOutput = Output::offline;
}

AudioPlatform::Output AudioPlatform::current() { return currentOutput.load(); }

} // namespace platform
