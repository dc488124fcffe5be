#pragma once

#include "IGainAdjusterControl.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

namespace vqxfrm
{

// A graph unit multiplying its block in place by a gain that moves to its
// target in a linear ramp. Built at 44100 Hz with a 3.3333 ms ramp (146
// samples), the range 0..1 and the gain at 0, so the first setGain fades in.
//
// Threads: processBlock on the audio thread; the control operations are
// plain stores made by the owner (the recorder chain).
class GainAdjusterUnit : public IAudioProcessUnit, public IGainAdjusterControl
{
public:
    GainAdjusterUnit();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void setGain (float gain) override;
    void setGainImmediately (float gain) override;
    float getGain() const override { return current; }
    void setGainRange (float minGain, float maxGain) override;
    void setGainRange (Range range) override;
    void getGainRange (float& minGain, float& maxGain) const override;
    Range getGainRange() const override { return { minGain, maxGain }; }
    void setRampTime (float ms) override;

    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return ramping; }
    int getRampLength() const noexcept { return length; }

private:
    void retime();

    int sampleRate = 44100;
    bool ramping = false;
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    float rampTimeMs = 3.3333f;
    int length = 1;
    float invLength = 1.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
};

} // namespace vqxfrm
