#pragma once

#include "OfflineAudioUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{

// Chooses, once at start-up, the back-end behind the shared audio session and
// the output audio unit; nothing above this layer learns which one runs.
//
// Threads: the thread that starts the application (or the test).
class AudioPlatform
{
public:
    enum class Output
    {
        none,
        alsa,
        wavFile,
        null,
        offline
    };

    // ALSA's "default" device (and the machine's cards as the route). False,
    // with the reason in `whyNot`, when it does not open.
    static bool useAlsa (juce::String* whyNot = nullptr);
    // Plays on the ALSA PCM `pcmName`. False, with the device and the reason
    // in `whyNot`, when it does not open; nothing is installed then.
    static bool useAlsa (const juce::String& pcmName, juce::String* whyNot);

    // Real-time rendering into a WAV file, on a stereo route "WAV File".
    static void useWavFile (const juce::File& file);

    // Real-time rendering into nothing, on a stereo route "Null Output".
    static void useNullOutput();

    // Tests: the scripted session and offline units they drive.
    static void useOffline (std::shared_ptr<ScriptedAudioSession> session,
                            std::shared_ptr<OfflineAudioUnitBackend> units);

    static Output current();
};

} // namespace platform
