#pragma once

#include "DjMixerUnit.h"

#include <functional>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Drives a mixer without an audio device: builds it the way the DJ system
// does, prepares it at a rate and block size, feeds its input channels and
// collects its output channels block by block. For tests, benchmarks and
// offline tools (a tool renders decks into inputs 0..3 and writes outputs
// 0/1, 2/3 or 4/5).
//
// Threads: construct, control and render on one thread that is the
// framework's message thread (the first thread to use the framework's
// message manager); processBlock may instead be called from a thread that
// plays the audio thread.
class OfflineMixerRig
{
public:
    using Signal = std::vector<float>;
    // Called before each block with the frame index the block starts at.
    using BeforeBlock = std::function<void (long long frame)>;

    explicit OfflineMixerRig (double sampleRate = 44100.0, int blockSize = 512, const DjMixerConfig& config = {});

    DjMixerUnit& mixer() noexcept { return *unit; }
    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }
    int getBlockSize() const noexcept { return blockSize; }

    // Renders n frames. inputs[c] feeds mixer input c (missing or short
    // channels are silent); the answer holds every output channel.
    std::vector<Signal> render (const std::vector<Signal>& inputs, long long n, const BeforeBlock& beforeBlock = {});

    // One block in place: `buffer` has max (inputs, outputs) channels.
    void processBlock (juce::AudioBuffer<float>& buffer);

    // A buffer sized for one block of this mixer.
    juce::AudioBuffer<float> makeBlockBuffer() const;

    // Runs the mixer's 36 ms meter tick now.
    void tickMeters() { unit->timerCallback (DjMixerUnit::kMeterTimer); }

private:
    std::unique_ptr<DjMixerUnit> unit;
    double sampleRate;
    int blockSize;
    int numInputs, numOutputs;
    juce::MidiBuffer midi;
};

} // namespace vqxfrm
