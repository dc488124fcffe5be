#pragma once

#include <cstdint>

namespace waveform
{

// The converter's rate pair: B columns take exactly C samples, the column
// rate and the sample rate divided by their greatest common divisor (10 and
// 441 at 44.1 kHz, 1 and 48 at 48 kHz).
class MaxFilter
{
public:
    void setRate (std::int64_t sampleRate, std::int64_t columnRate) noexcept;

    std::int64_t getColumns() const noexcept { return columns; }
    std::int64_t getSamples() const noexcept { return samples; }

private:
    std::int64_t columns = 1; // B
    std::int64_t samples = 1; // C
};

} // namespace waveform
