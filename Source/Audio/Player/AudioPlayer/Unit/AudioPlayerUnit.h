#pragma once

#include "AudioPlayerCore.h"
#include "IAudioPlayerControl.h"
#include "IAudioPlayerCoreListener.h"
#include "IAudioPlayerStatListener.h"
#include "IAudioPlayerState.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/Messaging/StatBroadcaster.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// A simple file player as a node of the engine's audio graph: one player core
// playing a paged source of the loaded file, with play, pause, seek in
// milliseconds, load and unload. The preview player builds on it.
//
// Threads:
//  - control (play, pause, setPlayingTimeMs, load, unload) and the state
//    getters: any thread; control goes through the core's request tasks.
//    load opens the file on the calling thread before the source is handed
//    to the audio thread, so the two never use one source at once;
//  - prepareToPlay: with the audio callback stopped; processBlock: the
//    audio thread (never allocates);
//  - listener registration and the core's events: the message thread.
class AudioPlayerUnit : public IAudioProcessUnit,
                        public IAudioPlayerControl,
                        public IAudioPlayerCoreListener,
                        public IAudioPlayerState
{
public:
    // The preview player's paged source: 0.5 s pages, 12 of them.
    static constexpr int kPageFrames = 22050;
    static constexpr int kPageCount = 12;
    static constexpr int kTaskRingBytes = 16384;
    static constexpr int kBufferingThreadPriority = 5;
    static constexpr int kCoreRingBytes = 1024;
    static constexpr int kCoreMessageBytes = 80;

    // A null callbacker selects the process-wide default one.
    explicit AudioPlayerUnit (AudioThreadCallbacker* callbacker = nullptr);
    // On the message thread, once the unit no longer renders: its core
    // delivers the notifications still queued for it first.
    ~AudioPlayerUnit() override;

    // IAudioPlayerControl
    bool play() override;
    bool pause() override;
    // Keeps the present play state.
    bool setPlayingTimeMs (int milliseconds) override;
    bool setPlayingTimeMs (int milliseconds, bool play);
    bool load (const juce::String& filePath) override;
    bool unload() override;
    IAudioPlayerState* refAudioPlayerState() override { return this; }
    void addAudioPlayerStatListener (IAudioPlayerStatListener* listener) override;
    void removeAudioPlayerStatListener (IAudioPlayerStatListener* listener) override;

    // IAudioPlayerState
    bool isPlaying() override;
    int getPlayingTimeMs() override;
    int getTotalTimeMs() override;
    bool isLoaded() override;
    juce::String getLoadedFile() override { return {}; }

    // Graph node
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using IAudioProcessUnit::processBlock;

    // Core events (message thread)
    void onAudioSourceChanged (IControlClient* client, bool sourceIsNull) override;
    void onBeatGridChanged (IControlClient* client) override;
    void onPlayStateChanged (IControlClient* client) override;

    AudioPlayerCore& getCore() noexcept { return *core; }

private:
    using Broadcaster = StatBroadcaster<IAudioPlayerStatListener, AudioPlayerUnit, IAudioPlayerState>;

    juce::String loadedFile;
    StereoAudioSourcePtr<PagingAudioSource> source;
    std::unique_ptr<AudioPlayerCore> core;
    std::vector<Float2> workBuffer;
    Broadcaster listeners;
};

} // namespace vqxfrm
