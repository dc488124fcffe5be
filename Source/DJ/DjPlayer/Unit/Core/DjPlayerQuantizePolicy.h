#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <array>
#include <atomic>

namespace vqxfrm
{

// A deck's quantise settings: the master switch, the waiting mode, and per
// target (0 cue points, 1 slip return, 2 loops, 3 play direction) an enable
// and a beat unit.
//
// Threads: the deck's commands write the fields on their calling thread; the
// audio thread reads them at its next use. Each field is an atomic of its
// own (a beat unit is one 32-bit word, never read half-old); fields are not
// changed together, and a stale value for one block is harmless, so the
// plain (sequentially consistent) loads and stores of the atomics' operators
// are all the ordering needed.
class DjPlayerQuantizePolicy : public ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    virtual ~DjPlayerQuantizePolicy() = default;

    // The margin in beats a quantised start allows for `unit` and `ratio`.
    virtual double getMarginBeats (Beats unit, double ratio) const;

    std::atomic<bool> quantizeOn { false };
    std::array<std::atomic<bool>, 4> targetEnables { true, true, true, true };
    std::array<std::atomic<Beats>, 4> targetUnits { Beats (1, 1), Beats (1, 1), Beats (1, 1), Beats (1, 1) };
    std::atomic<bool> waitMode { true };
    std::atomic<bool> slipReturnUsesUnit { true };
    std::array<std::atomic<double>, 4> margins { 0.5, 0.03125, 0.03125, 0.5 };
};

} // namespace vqxfrm
