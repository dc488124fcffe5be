/*
 * Runs a stereo delay with a pitch shifter inside its feedback loop. For each chunk, processEffect
 * reads both lines, shifts the pair, scales a copy by the feedback gain, adds the input and writes
 * the result back, while the shifted signal itself becomes the output. Both channels share one
 * delay time, one gain smoother and one shifter, so the lines must be set and moved together.
 * reset drops the running echoes and takes the current parameters without a ramp.
 */
#include "PitchEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
}

PitchEchoCore::PitchEchoCore (int rate, int block)
    : AbstractPitchEchoCore (rate, block),
      lineLeft ((int) sampleRate, block, kMaximumDelayMs),
      lineRight ((int) sampleRate, block, kMaximumDelayMs),
      shifter (block > 0 ? block : 512, (double) sampleRate)
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setInterpolate (true);
    feedbackSmoother.setSampleRate (sampleRate, invSampleRate);
    feedbackSmoother.setValue (0.0f);
    // processEffect needs five scratch channels: the delayed pair, the feedback pair and the gain
    // ramp. The count and blockSize are set before the reallocate call.
    numChannels = kWorkChannels;
    blockSize = std::max (block, 0);
    reallocate();
}

float PitchEchoCore::pitchAmountOf (float step) noexcept
{
    // The fraction is cut towards zero, so 0.9 and -0.9 both give no shift. Upward, the slope
    // doubles at 100: step 99 gives 0.99, 100 gives 1.0 and 110 gives 1.2, while downward -50
    // gives -0.25.
    const int d = std::clamp ((int) step, -200, 200);
    if (d < 0)
        return (float) d * 0.005f;
    if (d <= 99)
        return (float) d * 0.01f;
    return 1.0f + (float) (d - 100) * 0.02f;
}

void PitchEchoCore::updateParameters() noexcept
{
    const float dt = value (delayTime);
    // Asking the left line is enough, since both lines are given the same delay here and in reset.
    if (std::abs (dt - lineLeft.getDelayMs()) >= kFloatEpsilon)
    {
        lineLeft.setDelayTime (dt);
        lineRight.setDelayTime (dt);
    }
    feedbackSmoother.setTarget (value (feedbackGain));
    shifter.targetSpeed = pitchAmountOf (value (pitchStep));
}

void PitchEchoCore::processEffect (float* left, float* right, int count)
{
    // Parameters are taken over before the block is checked, so an empty block still passes them
    // on.
    updateParameters();
    if (count < 1 || left == nullptr || right == nullptr || getScratch (0) == nullptr)
        return;
    float* delayedLeft = getScratch (0);
    float* delayedRight = getScratch (1);
    float* feedLeft = getScratch (2);
    float* feedRight = getScratch (3);
    float* ramp = getScratch (4);
    for (int done = 0; done < count;)
    {
        int chunk = lineLeft.getDelaySamples();
        if (lineLeft.isChangePending())
            chunk = std::min (chunk, lineLeft.getPendingDelaySamples());
        chunk = std::clamp (chunk, 1, std::min (count - done, blockSize));
        float* inLeft = left + done;
        float* inRight = right + done;
        lineLeft.read (delayedLeft, chunk);
        lineRight.read (delayedRight, chunk);
        // The shift comes before the feedback gain, so the same shifted samples reach both the
        // output and the line.
        shifter.process (delayedLeft, delayedRight, chunk);
        feedbackSmoother.applyGainTo<float> (delayedLeft, delayedRight, feedLeft, feedRight, ramp, chunk);
        for (int i = 0; i < chunk; ++i)
        {
            feedLeft[i] += inLeft[i];
            feedRight[i] += inRight[i];
        }
        lineLeft.write (feedLeft, chunk);
        lineRight.write (feedRight, chunk);
        // The output can go into the caller's buffers only now, after their input has been added
        // to the feedback.
        std::copy (delayedLeft, delayedLeft + chunk, inLeft);
        std::copy (delayedRight, delayedRight + chunk, inRight);
        done += chunk;
    }
}

void PitchEchoCore::reset()
{
    const float dt = value (delayTime);
    lineLeft.setDelayTime (dt);
    lineRight.setDelayTime (dt);
    lineLeft.clear();
    lineRight.clear();
    feedbackSmoother.setTarget (value (feedbackGain));
    // Moving the value straight to its target spares the first block after a reset a gain ramp.
    feedbackSmoother.setValue (feedbackSmoother.getTarget());
    shifter.targetSpeed = pitchAmountOf (value (pitchStep));
    shifter.reset();
}

bool PitchEchoCore::onSampleRateChanged (int)
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setSampleRate (sampleRate, invSampleRate);
    feedbackSmoother.setSampleRate (sampleRate, invSampleRate);
    // The shifter takes block size and rate in one call, so a change of either prepares it again,
    // with 512 frames standing in when no block size is set.
    shifter.prepare (blockSize > 0 ? blockSize : 512, (double) sampleRate);
    return true;
}

bool PitchEchoCore::onBufferSizeChanged()
{
    for (auto* line : { &lineLeft, &lineRight })
        line->setBufferSize (blockSize);
    shifter.prepare (blockSize > 0 ? blockSize : 512, (double) sampleRate);
    return true;
}

} // namespace vqxfrm
