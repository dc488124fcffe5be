#include "EchoCore.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
}

EchoCore::EchoCore (int rate, int block, float minimumMs)
    : AbstractEchoCore (rate, block, minimumMs),
      lineLeft ((int) sampleRate, block, kMaximumDelayMs),
      lineRight ((int) sampleRate, block, kMaximumDelayMs)
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setInterpolate (true);
    for (auto* gain : { &feedbackSmootherLeft, &feedbackSmootherRight })
    {
        gain->setSampleRate (sampleRate, invSampleRate);
        gain->setValue (0.0f);
    }
    numChannels = kWorkChannels;
    blockSize = std::max (block, 0);
    reallocate();
}

void EchoCore::updateParameters() noexcept
{
    const float delays[2] = { value (delayTimeLeft), value (delayTimeRight) };
    const float gains[2] = { value (feedbackGainLeft), value (feedbackGainRight) };
    DelayModule* lines[2] = { &lineLeft, &lineRight };
    SmoothFloat<float>* smoothers[2] = { &feedbackSmootherLeft, &feedbackSmootherRight };
    for (int c = 0; c < 2; ++c)
    {
        if (std::abs (delays[c] - lines[c]->getDelayMs()) >= kFloatEpsilon)
            lines[c]->setDelayTime (delays[c]);
        smoothers[c]->setTarget (gains[c]);
    }
}

void EchoCore::processChannel (DelayModule& line, SmoothFloat<float>& feedback, float* io, int count) noexcept
{
    float* delayed = getScratch (0);
    float* lineInput = getScratch (1);
    float* ramp = getScratch (2);
    for (int done = 0; done < count;)
    {
        int chunk = line.getDelaySamples();
        if (line.isChangePending())
            chunk = std::min (chunk, line.getPendingDelaySamples());
        chunk = std::clamp (chunk, 1, std::min (count - done, blockSize));
        float* in = io + done;
        line.read (delayed, chunk);
        feedback.applyGainTo<float> (delayed, nullptr, lineInput, nullptr, ramp, chunk);
        for (int i = 0; i < chunk; ++i)
        {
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

void EchoCore::reset()
{
    updateParameters();
    lineLeft.clear();
    lineRight.clear();
    for (auto* gain : { &feedbackSmootherLeft, &feedbackSmootherRight })
        gain->setValue (gain->getTarget());
}

bool EchoCore::onSampleRateChanged (int)
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setSampleRate (sampleRate, invSampleRate);
    for (auto* gain : { &feedbackSmootherLeft, &feedbackSmootherRight })
        gain->setSampleRate (sampleRate, invSampleRate);
    return true;
}

bool EchoCore::onBufferSizeChanged()
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setBufferSize (blockSize);
    return true;
}

} // namespace vqxfrm
