/*
 * Runs the file player, then scales its first two channels in place by a constant gain.
 */
#include "PreviewPlayerUnit.h"

#include <cmath>

namespace vqxfrm
{

PreviewPlayerUnit::PreviewPlayerUnit (AudioThreadCallbacker* callbacker)
    : AudioPlayerUnit (callbacker), outputGain (kRampMs, 44100.0)
{
    // The level is converted from decibels to a factor: 10 to the power of -9 / 20 is about 0.355.
    outputGain.setValue (std::pow (10.0f, kOutputLevelDb / 20.0f));
    setRateAndBufferSizeDetails (44100.0, 256);
}

PreviewPlayerUnit::~PreviewPlayerUnit() = default;

void PreviewPlayerUnit::prepareToPlay (double sampleRate, int blockSize)
{
    AudioPlayerUnit::prepareToPlay (sampleRate, blockSize);
    // The ramp length is given in milliseconds, so the ramp needs the actual rate.
    outputGain.setSampleRate (sampleRate);
}

void PreviewPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    AudioPlayerUnit::processBlock (buffer, midi);
    if (buffer.getNumChannels() < 2)
        return;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    outputGain.process (left, right, left, right, buffer.getNumSamples());
}

} // namespace vqxfrm
