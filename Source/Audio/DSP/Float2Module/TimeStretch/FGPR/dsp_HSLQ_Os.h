#pragma once

#include "dsp_HSLQ_Filter.h"

#include <array>
#include <cstddef>

namespace dsp
{

// Brings the stretched low band back to the full rate (8x interpolation
// through the crossover low-pass x 8).
//
// Worker thread of the owning stretcher only.
class HSLQ_Os
{
public:
    static constexpr int kMaxOutput = 4096;

    void reset() noexcept { interpolator.reset(); }

    // `buffer` holds n / 8 low-band frames on entry and n full-rate frames on
    // return (n a multiple of 8).
    void operate (int n, vqxfrm::Float2* buffer) noexcept;

private:
    HSLQ_Interpolator interpolator;
    std::array<vqxfrm::Float2, kMaxOutput> output {};
};

} // namespace dsp
