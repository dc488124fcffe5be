/*
 * Expands low-band frames to the full rate within the caller's buffer.
 */
#include "dsp_HSLQ_Os.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace dsp
{

void HSLQ_Os::operate (int n, vqxfrm::Float2* buffer) noexcept
{
    if (n > kMaxOutput)
    {
        VQX_CHECK_FAILED ("operate");
        return;
    }
    if (n < 1)
        return;

    const int lowCount = n / HSLQ_Filter::kFactor;
    // Direct in-place output would overwrite low frames 1 to 7 while writing frame 0's eight
    // results.
    interpolator.run (buffer, lowCount, output.data());
    std::copy (output.begin(), output.begin() + lowCount * HSLQ_Filter::kFactor, buffer);
}

} // namespace dsp
