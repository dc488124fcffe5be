#pragma once

#include "AbstractEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

// What the forward and reverse echo cores share: one gated delay line per
// channel (`Line` is DelayModule or ReverseDelayModule), interpolating, up
// to the longest delay; a smoothed feedback gain per channel; three scratch
// channels; and the parameter hand-over to the lines once per block.
//
// Threads: the owning effect's audio thread (and its prepare step for the
// rate and block-size hooks).
template <typename Line>
class TwoLineEchoCore : public AbstractEchoCore
{
public:
    Line& getLine (int channel) noexcept { return channel == 0 ? lineLeft : lineRight; }

    bool onSampleRateChanged (int) override
    {
        for (auto* line : { &lineLeft, &lineRight })
            line->setSampleRate (sampleRate, invSampleRate);
        for (auto* gain : { &feedbackSmootherLeft, &feedbackSmootherRight })
            gain->setSampleRate (sampleRate, invSampleRate);
        return true;
    }

    bool onBufferSizeChanged() override
    {
        for (auto* line : { &lineLeft, &lineRight })
            line->setBufferSize (blockSize);
        return true;
    }

protected:
    TwoLineEchoCore (int rate, int block, float minimumMs)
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

    // Hands the delay times to the lines (a line fades its own change) and
    // the feedback gains to their smoothers.
    void updateParameters() noexcept
    {
        const float delays[2] = { value (delayTimeLeft), value (delayTimeRight) };
        const float gains[2] = { value (feedbackGainLeft), value (feedbackGainRight) };
        Line* lines[2] = { &lineLeft, &lineRight };
        SmoothFloat<float>* smoothers[2] = { &feedbackSmootherLeft, &feedbackSmootherRight };
        for (int c = 0; c < 2; ++c)
        {
            if (std::abs (delays[c] - lines[c]->getDelayMs()) >= kFloatEpsilon)
                lines[c]->setDelayTime (delays[c]);
            smoothers[c]->setTarget (gains[c]);
        }
    }

    // Takes the current parameters at once: lines cleared, gains at their targets.
    void resetLines() noexcept
    {
        updateParameters();
        lineLeft.clear();
        lineRight.clear();
        for (auto* gain : { &feedbackSmootherLeft, &feedbackSmootherRight })
            gain->setValue (gain->getTarget());
    }

    Line lineLeft, lineRight;
    SmoothFloat<float> feedbackSmootherLeft { kFadeMs }, feedbackSmootherRight { kFadeMs };

private:
    static constexpr int kWorkChannels = 3;
};

} // namespace vqxfrm
