/*
 * Drives one processor from the device callback, in place through a single buffer shared by inputs
 * and outputs. Processor and device settings may arrive in either order: whichever comes second
 * triggers the preparation, and isPrepared then opens the audio path. The spin lock is held for a
 * whole callback, so a swap or restart cannot land in the middle of one.
 */
#include "ProcessorPlayer.h"

namespace vqxfrm
{

ProcessorPlayer::ProcessorPlayer() = default;

ProcessorPlayer::~ProcessorPlayer() { setProcessor (nullptr); }

void ProcessorPlayer::prepare (juce::AudioProcessor& p)
{
    p.setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

void ProcessorPlayer::setProcessor (juce::AudioProcessor* newProcessor)
{
    if (newProcessor == processor)
        return;

    // Done outside the lock so that the old processor can keep playing meanwhile. With no device
    // running the rate is 0, and audioDeviceAboutToStart prepares the processor later.
    if (newProcessor != nullptr && sampleRate > 0.0 && blockSize > 0)
        prepare (*newProcessor);

    juce::AudioProcessor* old = nullptr;
    {
        const juce::SpinLock::ScopedLockType swap (lock);
        old = processor;
        processor = newProcessor;
        isPrepared = newProcessor != nullptr && sampleRate > 0.0 && blockSize > 0;
    }

    // No callback can still be using the old processor: each holds the lock to its end, and the
    // swap needed that lock.
    if (old != nullptr)
        old->releaseResources();
}

void ProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const juce::SpinLock::ScopedLockType hold (lock);

    sampleRate = device->getCurrentSampleRate();
    // At least 1, because the callback's slice loop advances by this value.
    blockSize = std::max (1, device->getCurrentBufferSizeSamples());
    numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    numOutputs = device->getActiveOutputChannels().countNumberOfSetBits();

    // Processing is in place, so 2 inputs and 6 outputs need 6 channels.
    buffer.setSize (std::max (numInputs, numOutputs), blockSize);
    buffer.clear();
    midi.ensureSize (4096);

    isPrepared = false;
    if (processor != nullptr && sampleRate > 0.0)
    {
        prepare (*processor);
        isPrepared = true;
    }
}

void ProcessorPlayer::audioDeviceStopped()
{
    const juce::SpinLock::ScopedLockType hold (lock);
    if (processor != nullptr && isPrepared)
        processor->releaseResources();
    isPrepared = false;
    sampleRate = 0.0;
    blockSize = 0;
}

void ProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                        float* const* outputs, int numOutputChannels, int numSamples,
                                                        const juce::AudioIODeviceCallbackContext&)
{
    const auto silence = [&]
    {
        for (int c = 0; c < numOutputChannels; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
    };

    const juce::SpinLock::ScopedTryLockType held (lock);
    if (! held.isLocked() || processor == nullptr || ! isPrepared || blockSize <= 0)
        return silence();

    const int ins = std::min (numInputChannels, numInputs);
    const int outs = std::min (numOutputChannels, numOutputs);
    const int channels = buffer.getNumChannels();

    // With a block size of 512, 1200 samples run as slices of 512, 512 and 176.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        // Within the prepared allocation: no reallocation.
        buffer.setSize (channels, n, false, false, true);

        // Channels without an input are cleared, or they would carry the previous slice's output
        // into the processor.
        for (int c = 0; c < channels; ++c)
        {
            if (c < ins && inputs[c] != nullptr)
                buffer.copyFrom (c, 0, inputs[c] + start, n);
            else
                buffer.clear (c, 0, n);
        }

        midi.clear();
        {
            const juce::ScopedTryLock processorLock (processor->getCallbackLock());
            if (processorLock.isLocked() && ! processor->isSuspended())
                processor->processBlock (buffer, midi);
            else
                buffer.clear();
        }

        for (int c = 0; c < outs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::copy (outputs[c] + start, buffer.getReadPointer (c), n);
    }

    // Outputs beyond the prepared count got nothing from the slices, so they are silenced over the
    // full length.
    for (int c = outs; c < numOutputChannels; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

} // namespace vqxfrm
