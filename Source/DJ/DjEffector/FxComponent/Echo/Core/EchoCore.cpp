/*
 * Runs one independent feedback loop per channel and replaces the block with the delayed signal.
 * processEffect takes over the parameters once per block, then processChannel reads the line,
 * scales what it read by the smoothed feedback gain, adds the input and writes the sum back.
 * restsOnSilence and takeSilence are a pair for silent input: when the first returns true, the
 * second can stand in for processEffect.
 */
#include "EchoCore.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

EchoCore::EchoCore (int rate, int block, float minimumMs)
    : TwoLineEchoCore<DelayModule> (rate, block, minimumMs)
{
}

void EchoCore::processChannel (DelayModule& line, SmoothFloat<float>& feedback, float* io, int count) noexcept
{
    float* delayed = getScratch (0);
    float* lineInput = getScratch (1);
    float* ramp = getScratch (2);
    for (int done = 0; done < count;)
    {
        // No chunk may be longer than the delay, or the read would need frames that this same pass
        // has yet to write. With a delay of 480 samples, a blockSize of 512 and 1024 frames to do,
        // the chunks are 480, 480 and 64.
        int chunk = line.getDelaySamples();
        if (line.isChangePending())
            chunk = std::min (chunk, line.getPendingDelaySamples());
        chunk = std::clamp (chunk, 1, std::min (count - done, blockSize));
        float* in = io + done;
        line.read (delayed, chunk);
        feedback.applyGainTo<float> (delayed, nullptr, lineInput, nullptr, ramp, chunk);
        for (int i = 0; i < chunk; ++i)
        {
            // The input must be added before the next line overwrites it with the output.
            lineInput[i] += in[i];
            in[i] = delayed[i];
        }
        line.write (lineInput, chunk);
        done += chunk;
    }
}

void EchoCore::processEffect (float* left, float* right, int count)
{
    if (left == nullptr || right == nullptr || count <= 0 || getScratch (0) == nullptr)
    {
        VQX_CHECK_FAILED ("processEffect");
        return;
    }
    updateParameters();
    processChannel (lineLeft, feedbackSmootherLeft, left, count);
    processChannel (lineRight, feedbackSmootherRight, right, count);
}

bool EchoCore::restsOnSilence() const noexcept
{
    const DelayModule* lines[2] = { &lineLeft, &lineRight };
    const SmoothFloat<float>* smoothers[2] = { &feedbackSmootherLeft, &feedbackSmootherRight };
    const float delays[2] = { value (delayTimeLeft), value (delayTimeRight) };
    const float gains[2] = { value (feedbackGainLeft), value (feedbackGainRight) };
    if (scratch == nullptr)
        return false;   // processEffect refuses the block and reports it
    for (int c = 0; c < 2; ++c)
    {
        // As updateParameters decides, so that it would hand over nothing.
        if (! (std::abs (delays[c] - lines[c]->getDelayMs()) < kFloatEpsilon))
            return false;
        // The gain is compared exactly, so even a tiny change of feedback sends the caller back to
        // processEffect, where the new target is handed over.
        if (smoothers[c]->isRamping() || smoothers[c]->getTarget() != gains[c] || ! lines[c]->restsOnSilence())
            return false;
    }
    return true;
}

void EchoCore::takeSilence (int count) noexcept
{
    if (count <= 0)
        return;
    lineLeft.takeSilence (count);
    lineRight.takeSilence (count);
}

void EchoCore::reset()
{
    resetLines();
}

} // namespace vqxfrm
