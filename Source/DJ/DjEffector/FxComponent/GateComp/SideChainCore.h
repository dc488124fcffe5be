#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/SideChain/EnvelopeGenerator.h"
#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <algorithm>
#include <memory>

namespace vqxfrm
{

// What the gate and compressor cores share: an envelope to follow (the
// mixer's side chain, or one of their own on the signal they process), a
// threshold scale that follows one of the envelope's levels, a follower and
// the last gain. Built at 44100 Hz and 512 frames; the owner retunes them.
//
// Threads: as EffectBase.
class SideChainCore : public EffectBase
{
public:
    // envelope null: the core follows an envelope of its own input.
    SideChainCore (const EnvelopeGenerator* envelope, float scaleStart, float scaleRampMs, const char* const (&names)[5],
                   const char* const (&maxLabels)[5]);

    // Where in the side chain's envelope buffer the next process starts: the
    // owner's sub-block offset within the mixer's block (0 with an own
    // envelope, which is built from each processed piece).
    void setEnvelopeOffset (int frames) noexcept { envelopeOffset = frames; }

    float getFollower() const noexcept { return follower; }
    float getGain() const noexcept { return gainValue; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }

    // Builds the own envelope of this block; answers the envelope values
    // (null without any) and how many there are from the start offset.
    const float* prepareEnvelope (const float* left, const float* right, int n, int& available) noexcept;
    float readParameter (int index) const noexcept;

    // The band's loop, shared by the compressor and the gate: reads THRESH,
    // ATTACK and RELEASE, moves the threshold's scale towards the side
    // chain's `reference` level, follows the envelope and sets the gain of
    // each frame to nextGain (follower above the threshold, threshold,
    // gain so far); a follower or gain under `floor` ends the block as 0.
    template <typename NextGain>
    void follow (float* left, float* right, int n, float (EnvelopeGenerator::*reference)() const, float floor,
                 NextGain&& nextGain) noexcept
    {
        int available = 0;
        const float* env = prepareEnvelope (left, right, n, available);
        const float threshold = readParameter (0);
        const float attack = readParameter (1);
        const float release = readParameter (2);
        if (envelope != nullptr && (envelope->*reference)() != thresholdScale.getTarget())
            thresholdScale.setTarget ((envelope->*reference)());

        for (int i = 0; i < n; ++i)
        {
            thresholdScale.advance (1);
            const float thr = std::max (threshold * thresholdScale.getCurrent(), kFloatEpsilon);
            const float e = i < available ? env[i] : 0.0f;
            if (follower >= e)
                follower *= release;
            else
                follower += (e - follower) * attack;
            gainValue = nextGain (follower > thr, thr, gainValue);
            left[i] *= gainValue;
            right[i] *= gainValue;
        }
        if (follower < floor)
            follower = 0.0f;
        if (gainValue < floor)
            gainValue = 0.0f;
    }

    const EnvelopeGenerator* envelope;
    std::unique_ptr<EnvelopeGenerator> ownEnvelope;
    GainRamp thresholdScale;
    float scaleRampMs;
    float follower = 0.0f;
    float gainValue = 0.0f;
    int envelopeOffset = 0;
    LinearParameter knobs[5];
};

} // namespace vqxfrm
