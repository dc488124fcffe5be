#pragma once

#include "ReferenceCountedObjectHolder.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioSourceGainInfo.h"
#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

// The loudness levelling of one deck: the deck's rendered block is multiplied
// by the loaded track's gain, reached over a short linear ramp.
//
// Threads: process on the deck's audio thread; prepare from the deck's
// prepare step (while it does not process); the other setters from the
// message thread or the deck's track loader; getters from any thread.
class IAutoGainControl : public virtual ExistenceConfirmable
{
public:
    // Copied whole.
    struct Parameters
    {
        float scale = 1.0f;          // multiplies the track's gain; 0 or more
        bool limitPeak = false;      // keep the gained peak just under full scale
        std::uint32_t selector = 0;  // handed to the gain information's queries
    };

    using GainInfoHolder = ReferenceCountedObjectHolder<IAudioSourceGainInfo>;

    virtual ~IAutoGainControl() = default;

    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual void setGainInfo (const GainInfoHolder& holder) = 0;
    virtual void setParameters (const Parameters& parameters) = 0;
    virtual void setManualGain (float gain) = 0;
    virtual void useManualGain() = 0;
    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual void process (Float2* frames, int numFrames) = 0;
    virtual bool isEnabled() const = 0;
    virtual GainInfoHolder getGainInfo() const = 0;
    virtual const Parameters& getParameters() const = 0;
    virtual int getSampleRate() const = 0;
    virtual int getBlockSize() const = 0;
    virtual bool isManualGainUsed() const = 0;
    virtual float getManualGain() const = 0;
};

} // namespace vqxfrm
