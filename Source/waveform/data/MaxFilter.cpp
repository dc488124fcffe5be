/*
 * Reduces two rates to lowest terms, so that block geometry can be computed in whole numbers.
 */
#include "MaxFilter.h"

#include <numeric>

namespace waveform
{

void MaxFilter::setRate (std::int64_t sampleRate, std::int64_t columnRate) noexcept
{
    const auto g = std::gcd (sampleRate, columnRate);
    // std::gcd is 0 only when both rates are 0; the 1:1 pair avoids dividing by it.
    if (g <= 0)
    {
        columns = samples = 1;
        return;
    }
    columns = columnRate / g;
    samples = sampleRate / g;
}

} // namespace waveform
