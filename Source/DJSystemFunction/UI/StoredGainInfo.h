#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioSourceGainInfo.h"

namespace djplay
{

// A library track's stored gain and peak (linear), handed to the deck's
// automatic gain with the track's load request.
//
// Threads: immutable after construction; read on any thread.
class StoredGainInfo : public vqxfrm::IAudioSourceGainInfo
{
public:
    StoredGainInfo (float gain, float peak) : gain (gain), peak (peak) {}

    float getGain (std::uint32_t) const override { return gain; }
    float getGainDb() const override;
    float getPeak (std::uint32_t) const override { return peak; }

    // True for a stored gain the deck can use: finite and above 0 (the
    // library stores -1 for none, the analysis the lowest float for a track
    // it could not measure).
    static bool isUsable (float gain) noexcept;

private:
    const float gain;
    const float peak;
};

} // namespace djplay
