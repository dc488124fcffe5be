/*
 * Renders a deck in place and mixes the node's own input signal back in behind it. Each block is
 * cut into slices no longer than the buffer sized in prepareToPlay; a slice's input is saved, the
 * deck overwrites it, and two gain ramps steered by the mute and thru flags set how much of each
 * is heard.
 */
#include "TessaloomDjPlayerUnit.h"

#include "Source/DJ/DjEffector/Quantize/BPMManager.h"

#include <algorithm>

namespace vqxfrm
{

TessaloomDjPlayerUnit::TessaloomDjPlayerUnit (std::unique_ptr<IAudioProcessUnit> deckIn, BPMManager* manager)
    : deck (std::move (deckIn)), dry (2, 0), bpmManager (manager)
{
    setPlayConfigDetails (2, 2, getSampleRate() > 0.0 ? getSampleRate() : 44100.0, getBlockSize());
    // The start values match the flags' defaults, neither muted nor thru, so playback begins
    // without a fade.
    outputRamp.setValue (1.0f);
    thruRamp.setValue (0.0f);
}

TessaloomDjPlayerUnit::~TessaloomDjPlayerUnit() = default;

void TessaloomDjPlayerUnit::prepareToPlay (double sampleRate, int blockSize)
{
    if (deck != nullptr)
        deck->prepareToPlay (sampleRate, blockSize);
    outputRamp.setSampleRate (sampleRate);
    thruRamp.setSampleRate (sampleRate);
    // Sized here, never in the render.
    dry.setSize (2, std::max (blockSize, 1), false, true, false);
}

void TessaloomDjPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (buffer.getNumChannels() < 2)
        return;
    const int total = buffer.getNumSamples();
    const int capacity = dry.getNumSamples();
    // The dry buffer has no samples until prepareToPlay has run; until then the output is silence.
    if (capacity < 1)
    {
        buffer.clear();
        return;
    }
    // With a capacity of 512, a block of 1200 frames is rendered as 512, 512 and 176.
    for (int start = 0; start < total; start += capacity)
        renderSlice (buffer, start, std::min (capacity, total - start), midi);
}

void TessaloomDjPlayerUnit::renderSlice (juce::AudioBuffer<float>& buffer, int start, int frames,
                                         juce::MidiBuffer& midi) noexcept
{
    // A view of the slice: two channel pointers, no allocation.
    juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), 2, start, frames);
    // The input must be saved before the deck runs, because the deck writes over the same
    // channels.
    for (int channel = 0; channel < 2; ++channel)
        dry.copyFrom (channel, 0, slice, channel, 0, frames);

    const bool mute = muted.load (std::memory_order_relaxed);
    const bool pass = thru.load (std::memory_order_relaxed);
    // At most one target is 1: muted gives 0 and 0, thru alone 0 and 1, neither flag 1 and 0.
    outputRamp.setTarget (mute || pass ? 0.0f : 1.0f);
    thruRamp.setTarget (! mute && pass ? 1.0f : 0.0f);

    if (deck != nullptr)
        deck->processBlock (slice, midi);
    else
        slice.clear();

    float* left = slice.getWritePointer (0);
    float* right = slice.getWritePointer (1);
    outputRamp.process (left, right, left, right, frames);
    float* dryLeft = dry.getWritePointer (0);
    float* dryRight = dry.getWritePointer (1);
    thruRamp.process (dryLeft, dryRight, dryLeft, dryRight, frames);
    juce::FloatVectorOperations::add (left, dryLeft, frames);
    juce::FloatVectorOperations::add (right, dryRight, frames);
}

} // namespace vqxfrm
