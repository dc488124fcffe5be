#pragma once

#include "IAudioProcessUnit.h"
#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"
#include "Source/Common/SIMD/Float4.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The graph node that makes the whole engine run at 44,100 Hz whatever rate
// the output device runs at. The processor player plays this wrapper instead
// of the system's graph; per device block the wrapper converts the device
// input to 44,100 Hz, runs the graph, and converts the graph's output back to
// exactly one device block. Channels are converted four at a time in Float4
// lanes by four-lane windowed-sinc converters.
//
// The graph always renders blocks of one fixed length (the internal-rate
// length of one prepared device block, rounded up): the framework's graph
// reallocates its buffers whenever the block length changes, so a varying
// length would allocate on the audio thread. Rendered frames wait in an
// internal-rate queue until the output converter asks for them (at most one
// graph block of added delay); converted input frames wait in an input queue
// that starts with one block of silence. When the device runs at 44,100 Hz
// and delivers blocks of the prepared length, the graph renders straight into
// the device buffer, with no conversion and no added delay.
//
// Each graph block runs the pre-render hook, the graph and the post-render
// hook, in that order; the hooks have no channels and get a scratch buffer.
//
// Device rates must be whole multiples of 50 Hz from 8,000 to 200,000 Hz;
// another rate leaves the wrapper unprepared (getLastError says why) and
// device blocks untouched.
//
// Threads: construction, setRenderHooks, prepareToPlay and releaseResources
// on the message thread, while the player does not render this wrapper (the
// graph rebuilds its rendering on the thread that prepares it);
// processBlock on the audio thread, which never allocates, locks or waits.
template <typename FrameType>
class FixedFsAudioProcessor : public IAudioProcessUnit
{
public:
    static constexpr double kInternalSampleRate = 44100.0;

    // `processorToWrap` is not owned.
    explicit FixedFsAudioProcessor (juce::AudioProcessor* processorToWrap);
    ~FixedFsAudioProcessor() override;

    // The processors run before and after every graph block (not owned).
    void setRenderHooks (juce::AudioProcessor* preRender, juce::AudioProcessor* postRender);

    void prepareToPlay (double deviceSampleRate, int deviceBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using IAudioProcessUnit::processBlock;

    bool isPrepared() const noexcept { return prepared; }
    juce::String getLastError() const { return lastError; }

    // The fixed length of every graph block, in frames at 44,100 Hz.
    int getGraphBlockSize() const noexcept { return graphBlock; }

private:
    using Converter = f2dsp::SamplingFunctionSRC<FrameType>;

    bool channelCountsChanged() const noexcept;
    void buildConverters();
    void renderGraphBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) noexcept;
    void processSlice (juce::AudioBuffer<float>& device, int start, int numFrames, juce::MidiBuffer& midi) noexcept;
    void pushInput (juce::AudioBuffer<float>& device, int start, int numFrames) noexcept;
    void renderIntoOutputQueue (juce::MidiBuffer& midi) noexcept;
    void pullOutput (juce::AudioBuffer<float>& device, int start, int numFrames, int numInternal) noexcept;
    void checkGuards() noexcept;

    juce::AudioProcessor* wrapped = nullptr;
    juce::AudioProcessor* preRenderHook = nullptr;
    juce::AudioProcessor* postRenderHook = nullptr;

    int numInputs = 0;
    int numOutputs = 0;
    bool sameRate = false;
    int deviceBlock = 0; // device frames per slice; longer blocks are sliced
    int graphBlock = 0;  // frames of every graph block
    bool prepared = false;
    juce::String lastError;

    juce::AudioBuffer<float> graphBuffer;  // one graph block (+1 guard frame allocated)
    juce::AudioBuffer<float> hookBuffer;   // scratch for the hooks
    juce::MidiBuffer graphMidi, hookMidi;

    juce::AudioBuffer<float> inputQueue;  // internal-rate input frames not yet rendered
    int inputQueued = 0;
    juce::AudioBuffer<float> outputQueue; // rendered frames not yet converted
    int outputQueued = 0;

    std::vector<FrameType> internalScratch; // last element is a guard
    std::vector<FrameType> deviceScratch;   // last element is a guard

    std::vector<std::unique_ptr<Converter>> inputConverters;  // device rate to 44,100 Hz
    std::vector<std::unique_ptr<Converter>> outputConverters; // 44,100 Hz to device rate; [0] sets the pace
};

extern template class FixedFsAudioProcessor<Float4>;

} // namespace vqxfrm
