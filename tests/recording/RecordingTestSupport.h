#pragma once

#include "Source/recording/GainAdjustableRecorderUnit.h"

#include "support/SimulatedAudioThread.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace rectest
{

// Collects the results the recorder delivers (message thread).
struct ResultCollector : vqxfrm::IAudioRecordListener
{
    void onRecordingResult (const vqxfrm::RecResult& result) override { results.push_back (result); }

    // Pumps the message loop until a result with `code` arrived; null after
    // `timeoutMs`.
    const vqxfrm::RecResult* waitFor (int code, int timeoutMs = 20000);
    bool has (int code) const;

    std::vector<vqxfrm::RecResult> results;
};

// A WAV format that counts its deletions (and runs `onDelete`, when set, as
// it goes) and whose writers can be stalled (every write waits while `stall`
// is set), to hold the REC thread up.
struct ProbeFormat : juce::WavAudioFormat
{
    struct Shared
    {
        std::atomic<int> deleted { 0 };
        std::atomic<bool> stall { false };
        std::atomic<bool> stalled { false }; // a write is waiting
        std::function<void()> onDelete;
    };

    explicit ProbeFormat (std::shared_ptr<Shared> s) : shared (std::move (s)) {}
    ~ProbeFormat() override
    {
        shared->deleted.fetch_add (1);
        if (shared->onDelete)
            shared->onDelete();
    }

    using juce::WavAudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* stream, double sampleRate, unsigned int channels,
                                              int bits, const juce::StringPairArray& metadata, int quality) override;

    std::shared_ptr<Shared> shared;
};

// The recorder node as the DJ system builds it, driven by a simulated
// audio thread; `results` listens to the recorder from construction to
// destruction.
struct RecorderRig
{
    explicit RecorderRig (double rate = 44100.0, int block = 512, bool guardRealtime = true);
    ~RecorderRig();

    vqxfrm::AudioRecorderUnit& recorder() { return *unit->getRecorder(); }

    // Starts recording `info` in `format` (which the recorder takes) and
    // waits for the started result; false when it does not come.
    bool start (juce::AudioFormat* format, const vqxfrm::RecInfo& info);

    // Plays a stereo signal through the node in blocks; waits for the
    // writer whenever the ring holds more than a second (unless `pace` is
    // false).
    void play (const std::vector<float>& left, const std::vector<float>& right, bool pace = true);
    void play (const std::vector<float>& mono, bool pace = true) { play (mono, mono, pace); }
    void playSilence (std::size_t frames, bool pace = true);

    // Waits until the writer has taken everything from the ring.
    void waitForWriter();

    double rate;
    int block;
    std::unique_ptr<vqxfrm::GainAdjustableRecorderUnit> unit;
    std::unique_ptr<testkit::SimulatedAudioThread> audio;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    ResultCollector results;
};

vqxfrm::RecInfo wavInfo (const juce::File& file, int rate = 44100);

// The file's samples (channel-major) and rate; empty when it does not open.
juce::AudioBuffer<float> readWav (const juce::File& file, double* rate = nullptr);

} // namespace rectest
