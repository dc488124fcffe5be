/*
 * Holds stereo input in a ring and turns synthesised frames into output by windowed overlap-add.
 * Input goes to the write index, or to reserved slots behind it after preSetNum; neither path
 * changes the fill count, which the caller maintains through setFill. The output side keeps
 * separate accumulators per channel.
 */
#include "dsp_FftBuffer.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace dsp
{

FftBuffer::FftBuffer() : hanning (std::make_unique<HanningWindow>())
{
    init (HanningWindow::kHop);
}

void FftBuffer::init (int hop) noexcept
{
    if (hop < 0)
    {
        VQX_CHECK_FAILED ("init");
        hop = 0;
    }
    writeIndex = 0;
    preSetWriteIndex = 0;
    pendingPreSetFrames = 0;
    fill = frameSize - hop;
    inputLeft.fill (0.0f);
    inputRight.fill (0.0f);
    accumulatorLeft.fill (0.0f);
    accumulatorRight.fill (0.0f);
}

void FftBuffer::preSetNum (int n) noexcept
{
    n = std::clamp (n, 0, kRingSize - frameSize);
    pendingPreSetFrames = n;
    // The remainder of a negative number is negative in C++, so the ring size is added before the
    // second modulo: write index 10 with n = 30 gives -20, then 876.
    preSetWriteIndex = ((writeIndex - n) % kRingSize + kRingSize) % kRingSize;
}

int FftBuffer::takePreSet (const vqxfrm::Float2* input, int n) noexcept
{
    // Frames beyond the pending count are left to the caller, which learns from the return value
    // where to continue.
    const int taken = std::min (n, pendingPreSetFrames);
    for (int i = 0; i < taken; ++i)
    {
        inputLeft[(std::size_t) preSetWriteIndex] = input[i].left;
        inputRight[(std::size_t) preSetWriteIndex] = input[i].right;
        if (++preSetWriteIndex == kRingSize)
            preSetWriteIndex = 0;
    }
    pendingPreSetFrames -= taken;
    return taken;
}

void FftBuffer::writeInput (const vqxfrm::Float2* input, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        inputLeft[(std::size_t) writeIndex] = input[i].left;
        inputRight[(std::size_t) writeIndex] = input[i].right;
        if (++writeIndex == kRingSize)
            writeIndex = 0;
    }
}

void FftBuffer::setOutput (int channel, int size, int hop, int frameIndex, const float* frame,
                           vqxfrm::Float2* output) noexcept
{
    if (frameIndex < 0)
    {
        VQX_CHECK_FAILED ("setOutput");
        frameIndex = 0;
    }
    auto& accumulator = channel == 0 ? accumulatorLeft : accumulatorRight;
    for (int i = 0; i < size; ++i)
        accumulator[(std::size_t) i] += frame[i] * hanning->synthesis (i);

    auto* out = output + frameIndex * hop;
    for (int i = 0; i < hop; ++i)
    {
        if (channel == 0)
            out[i].left = accumulator[(std::size_t) i];
        else
            out[i].right = accumulator[(std::size_t) i];
    }

    // Shifting by one hop keeps the overlap for the next frame, and the cleared tail stops old
    // samples from being added twice. This runs on every call, so call once per channel and frame.
    std::copy (accumulator.begin() + hop, accumulator.begin() + size, accumulator.begin());
    std::fill (accumulator.begin() + (size - hop), accumulator.begin() + size, 0.0f);
}

} // namespace dsp
