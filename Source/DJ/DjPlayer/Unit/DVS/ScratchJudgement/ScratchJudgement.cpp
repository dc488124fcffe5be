/*
 * Classifies the record's motion from windowed statistics of the decoded speed and derives the
 * steady base speed from it. Each block enters a long and a short window; their means and
 * deviations drive the relaxed and the strict scratch flags, and a counter of scratch-free samples
 * decides when the base tempo may follow the long mean. Counters are in samples, so block size
 * hardly shifts the timing.
 */
#include "ScratchJudgement.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr double kJudgementDeviation = 0.01;
constexpr double kPlayingLow = 0.4, kPlayingHigh = 2.0;
} // namespace

BaseTempoRatioDetect::BaseTempoRatioDetect()
{
    onSampleRateChanged (0);
    reset();
}

bool BaseTempoRatioDetect::onSampleRateChanged (int)
{
    glide.length = std::max (1, static_cast<int> (rampSeconds * sampleRate));
    return true;
}

void BaseTempoRatioDetect::reset() noexcept
{
    ratio = 1.0;
    glide.length = std::max (1, static_cast<int> (rampSeconds * sampleRate));
    glide.jumpTo (1.0);
    state = 2;
}

void BaseTempoRatioDetect::update (double longMean, double longDeviation, bool stableLongEnough, int n) noexcept
{
    const double a = std::abs (longMean);
    const double f = sampleRate;
    // While the speed is unsteady the ratio holds its last value, and the glide is parked there so
    // that following resumes without a jump.
    if (! stableLongEnough || longDeviation > kJudgementDeviation)
    {
        glide.length = std::max (1, static_cast<int> (rampSeconds * f));
        glide.jumpTo (ratio);
        state = 2;
        return;
    }
    if (state == 2)
    {
        const double d = std::abs (glide.value - a);
        // The glide time shrinks linearly with distance and meets the fast value at the limit: 1 s
        // at 0, 0.62 s at 0.002, 0.05 s from 0.005 on.
        const double seconds = d >= 0.005 ? 0.05 : 1.0 - 190.0 * d;
        glide.length = std::max (1, static_cast<int> (seconds * f));
        if (std::abs (a - glide.target) >= 2.220446049250313e-16)
            glide.glideTo (a);
        ratio = glide.advance (n);
        // Still more than 0.01 away, the ratio leaves the glide for the proportional approach
        // below, and the state remembers from which side it comes.
        if (a > ratio + 0.01)
            state = 1;
        else if (a < ratio - 0.01)
            state = 0;
        return;
    }
    // A 128-sample block at 44.1 kHz covers 5% of the distance; the cap at 1 prevents overshoot on
    // huge blocks.
    ratio += std::min (n * 17.2265625 / f, 1.0) * (a - ratio);
    // The approach ends once the mean has crossed the ratio. The glide stood still meanwhile, so
    // it must be moved to the ratio first.
    if ((state == 1 && a < ratio) || (state == 0 && a > ratio))
    {
        state = 2;
        glide.jumpTo (ratio);
    }
}

ScratchJudgement::ScratchJudgement()
{
    onSampleRateChanged (0);
}

bool ScratchJudgement::onSampleRateChanged (int)
{
    // At 44.1 kHz the windows hold 4410 and 441 samples, and the hold is one second. Resizing
    // empties the windows, so the stable time starts over as well.
    longWindow.resize (std::max (1, static_cast<int> (0.1 * sampleRate)));
    shortWindow.resize (std::max (1, static_cast<int> (0.01 * sampleRate)));
    stableCounter = 0;
    stableHold = static_cast<int> (sampleRate);
    baseTempo.setSampleRate (sampleRate, 1.0 / sampleRate);
    return true;
}

void ScratchJudgement::reset() noexcept
{
    moving = scratching = strictScratching = false;
    steadyCounter = strictCounter = stableCounter = 0;
    reverse = notForward = false;
    longWindow.clear();
    shortWindow.clear();
    longMeanRate = shortMeanRate = 0.0;
    baseTempo.reset();
}

void ScratchJudgement::process (const double* s, int n) noexcept
{
    if (s == nullptr || n < 1)
        return;
    const double f = sampleRate;
    // The old means are saved here because computeStatistics overwrites them.
    const double longBefore = longWindow.mean, shortBefore = shortWindow.mean;
    longWindow.write (s, n);
    shortWindow.write (s, n);
    longWindow.computeStatistics();
    shortWindow.computeStatistics();
    longMeanRate = std::abs (longWindow.mean - longBefore) / n;
    shortMeanRate = std::abs (shortWindow.mean - shortBefore) / n;
    const double sigmaLong = longWindow.standardDeviation, sigmaShort = shortWindow.standardDeviation;

    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += s[i];
    reverse = total < 0.0;

    // The deviation test catches a record rocked back and forth whose mean is near zero.
    moving = sigmaLong >= kJudgementDeviation || std::abs (longWindow.mean) >= 1.1920929e-7;

    const double a = std::abs (longWindow.mean);
    if (a >= kPlayingLow && a <= kPlayingHigh)
    {
        if (scratching)
        {
            // One unsteady block starts a scratch, but ending it takes 50 ms of unbroken
            // steadiness: 2205 samples at 44.1 kHz, or 18 blocks of 128.
            steadyCounter = sigmaLong > kJudgementDeviation ? 0 : steadyCounter + n;
            scratching = steadyCounter < static_cast<int> (f * 0.05);
        }
        else
        {
            scratching = sigmaLong > kJudgementDeviation;
            steadyCounter = 0;
        }
    }
    else
    {
        // Speeds outside the playing range count as scratching, a stopped record included.
        scratching = true;
        steadyCounter = 0;
    }

    const double b = std::abs (shortWindow.mean);
    if (b >= kPlayingLow && b <= kPlayingHigh && ! reverse)
    {
        if (strictScratching)
        {
            strictCounter = sigmaShort > kJudgementDeviation ? 0 : strictCounter + n;
            strictScratching = strictCounter < static_cast<int> (f * 0.01134);
        }
        else
        {
            // Entry needs both a fast-drifting mean and a deviation above 0.05, while leaving
            // needs about 11 ms below the tighter 0.01 limit. Reverse play counts as a strict
            // scratch, unlike in the relaxed test.
            strictScratching = shortMeanRate > 2e-4 && sigmaShort > 0.05;
            strictCounter = 0;
        }
    }
    else
    {
        strictScratching = true;
        strictCounter = 0;
    }

    if (scratching)
        stableCounter = 0;
    else
        stableCounter += n;
    if (stableCounter >= stableHold)
    {
        // Clamping keeps the counter from overflowing during long play.
        stableCounter = stableHold;
        notForward = longWindow.mean <= 0.0;
    }

    baseTempo.update (longWindow.mean, sigmaLong, stableCounter >= stableHold, n);
}

} // namespace vqxfrm
