#pragma once

#include "StatisticsBuffer.h"

#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// A linear glide of a double toward a target over a set number of samples,
// advanced a block at a time (the DVS helpers' smoothers).
struct DVSLinearGlide
{
    double value = 0.0, target = 0.0, step = 0.0;
    int remaining = 0;
    int length = 1;

    void jumpTo (double x) noexcept
    {
        value = target = x;
        remaining = 0;
    }
    void glideTo (double x) noexcept
    {
        target = x;
        remaining = length;
        step = (x - value) / length;
    }
    double advance (int n) noexcept
    {
        if (remaining > 0)
        {
            if (n >= remaining)
            {
                value = target;
                remaining = 0;
            }
            else
            {
                value += step * n;
                remaining -= n;
            }
        }
        return value;
    }
};

// Follows the turntable's steady speed: once the record has played without
// scratching for a second, the ratio glides to the long-window mean speed,
// quickly while far off, then creeps after it.
class BaseTempoRatioDetect : public SamplingRateVariable<double>
{
public:
    BaseTempoRatioDetect();
    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept;
    void update (double longMean, double longDeviation, bool stableLongEnough, int n) noexcept;

    double getRatio() const noexcept { return ratio; }
    int getState() const noexcept { return state; }

private:
    double ratio = 1.0;
    double rampSeconds = 1.8;
    DVSLinearGlide glide;
    int state = 2; // 0 approaching from above, 1 from below, 2 settled
};

// Judges from the decoded speed whether the record moves, whether the DJ
// scratches (relaxed, and strict for the sync master) and whether it turns
// backward, and holds the base tempo ratio.
//
// Threads: the DVS behaviour's audio thread; flags read by other threads as
// plain values.
class ScratchJudgement : public SamplingRateVariable<double>
{
public:
    ScratchJudgement();
    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept;
    void process (const double* speed, int n) noexcept;

    bool isMoving() const noexcept { return moving; }
    bool isScratching() const noexcept { return scratching; }
    bool isStrictScratching() const noexcept { return strictScratching; }
    bool isReverse() const noexcept { return reverse; }
    bool isNotForward() const noexcept { return notForward; }
    double getLongMean() const noexcept { return longWindow.mean; }
    BaseTempoRatioDetect& getBaseTempoRatio() noexcept { return baseTempo; }
    const BaseTempoRatioDetect& getBaseTempoRatio() const noexcept { return baseTempo; }

private:
    bool moving = false, scratching = false, strictScratching = false;
    int steadyCounter = 0, strictCounter = 0, stableCounter = 0;
    int stableHold = 44100;
    bool reverse = false, notForward = false;
    StatisticsBuffer longWindow { 4410, true }, shortWindow { 441, true };
    double longMeanRate = 0.0, shortMeanRate = 0.0;
    BaseTempoRatioDetect baseTempo;
};

} // namespace vqxfrm
