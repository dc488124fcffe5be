#pragma once

#include <utility>

namespace vqxfrm
{

// Control face of a gain stage whose gain follows its target in a linear
// ramp within a gain range.
class IGainAdjusterControl
{
public:
    using Range = std::pair<float, float>;

    virtual void setGain (float gain) = 0;
    virtual void setGainImmediately (float gain) = 0;
    virtual float getGain() const = 0;
    virtual void setGainRange (float minGain, float maxGain) = 0;
    virtual void setGainRange (Range range) = 0;
    virtual void getGainRange (float& minGain, float& maxGain) const = 0;
    virtual Range getGainRange() const = 0;
    virtual void setRampTime (float ms) = 0;
    virtual ~IGainAdjusterControl() = default;
};

} // namespace vqxfrm
