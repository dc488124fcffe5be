/*
 * Builds the window pair once in the constructor, then cuts windowed frames from a channel's input
 * ring into split real and imaginary arrays.
 */
#include "dsp_HanningWindow.h"

#include "dsp_FftBuffer.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>

namespace dsp
{

HanningWindow::HanningWindow()
{
    std::array<double, kFrameSize> w {};
    // Dividing by kFrameSize, not kFrameSize - 1, keeps the window periodic: w[0] is 0, w[128] is
    // 1, and the next zero would fall at index 256, the start of the following period.
    for (int i = 0; i < kFrameSize; ++i)
        w[(std::size_t) i] = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / kFrameSize);

    double squaredSum = 0.0;
    for (int i = 0; i < kFrameSize; i += kHop)
        squaredSum += w[(std::size_t) i] * w[(std::size_t) i];
    if (squaredSum > 0.0 && squaredSum < 2.220446e-16)
        squaredSum = 1.0;

    for (int i = 0; i < kFrameSize; ++i)
    {
        analysisWindow[(std::size_t) i] = (float) w[(std::size_t) i];
        synthesisWindow[(std::size_t) i] = (float) (w[(std::size_t) i] / squaredSum);
    }
}

void HanningWindow::executeInputData (const FftBuffer& buffer, int channel, int distance, int length, float* re,
                                      float* im) const noexcept
{
    if (length > kFrameSize)
    {
        VQX_CHECK_FAILED ("executeInputData");
        return;
    }
    const float* ring = buffer.inputChannel (channel);
    // The remainder keeps the dividend's sign, so a write index of 10 and a distance of 266 give a
    // negative index, which one added ring size brings back into range.
    int index = buffer.getWriteIndex() - distance;
    index %= FftBuffer::kRingSize;
    if (index < 0)
        index += FftBuffer::kRingSize;
    for (int i = 0; i < length; ++i)
    {
        re[i] = ring[index] * analysisWindow[(std::size_t) i];
        im[i] = 0.0f;
        if (++index == FftBuffer::kRingSize)
            index = 0;
    }
}

} // namespace dsp
