#pragma once

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"

#include <vector>

namespace vqxfrm
{

// One channel's control value for the beat filter: a sweep LFO plus a
// modulation LFO, clamped to 0..1.
//
// Threads: the owning effect's audio thread; setBufferSize allocates (prepare
// step only).
class LFOConnector
{
public:
    LFOConnector (LFO& sweep, LFO& modulation);

    void setBufferSize (int frames);
    // Renders n control values (n at most the buffer size) and answers them.
    const float* process (int n) noexcept;
    int capacity() const noexcept { return (int) values.size(); }

private:
    LFO& sweep;
    LFO& modulation;
    std::vector<float> values, modulationValues;
};

} // namespace vqxfrm
