#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <array>

namespace vqxfrm
{

// A deck's quantise settings: the master switch, the waiting mode, and per
// target (0 cue points, 1 slip return, 2 loops, 3 play direction) an enable
// and a beat unit.
//
// Threads: the deck's commands write the fields on their calling thread; the
// audio thread reads them at its next use (single bytes and words, a stale
// value for one block is harmless).
class DjPlayerQuantizePolicy : public ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    virtual ~DjPlayerQuantizePolicy() = default;

    // The margin in beats a quantised start allows for `unit` and `ratio`.
    virtual double getMarginBeats (Beats unit, double ratio) const;

    bool quantizeOn = false;
    std::array<bool, 4> targetEnables { true, true, true, true };
    std::array<Beats, 4> targetUnits { Beats (1, 1), Beats (1, 1), Beats (1, 1), Beats (1, 1) };
    bool waitMode = true;
    bool slipReturnUsesUnit = true;
    std::array<double, 4> margins { 0.5, 0.03125, 0.03125, 0.5 };
};

} // namespace vqxfrm
