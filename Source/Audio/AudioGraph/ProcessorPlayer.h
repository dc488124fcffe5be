#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace vqxfrm
{

// The device callback that plays one audio processor: told by the device that
// it starts, it gives the processor the device's rate, block length and
// active channel counts and prepares it; per device block it hands the
// processor a buffer with the device's input channels first and copies the
// processor's output channels back.
//
// It stands where the framework's juce::AudioProcessorPlayer would, which
// this build does not link and which waits for its own and the processor's
// locks on the audio thread: here the audio thread only tries them, and a
// block that meets them held is silent. Blocks longer than the prepared
// length are played in slices of that length.
//
// Threads: setProcessor, audioDeviceAboutToStart and audioDeviceStopped on
// the control thread that starts and stops the device (the message thread);
// audioDeviceIOCallbackWithContext on the audio thread.
class ProcessorPlayer : public juce::AudioIODeviceCallback
{
public:
    ProcessorPlayer();
    ~ProcessorPlayer() override;

    // Plays `processor` (not owned; null plays silence). When a device is
    // running the new processor is prepared before it is swapped in.
    void setProcessor (juce::AudioProcessor* processor);
    juce::AudioProcessor* getCurrentProcessor() const noexcept { return processor; }

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    void prepare (juce::AudioProcessor& p);

    juce::SpinLock lock; // guards processor, buffer and counts against the audio thread
    juce::AudioProcessor* processor = nullptr;
    bool isPrepared = false;
    double sampleRate = 0.0;
    int blockSize = 0;
    int numInputs = 0;
    int numOutputs = 0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace vqxfrm
