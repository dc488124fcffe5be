/*
 * Owns the filters, combs and all-passes and passes settings and audio through them. Every comb
 * reads the same filtered input, their outputs are summed, and the sum goes through the two
 * all-passes one after the other. The caller sizes the buffers first, sends the fixed settings
 * again after a rate change, and calls the three processing methods in signal order with no more
 * than capacity() frames.
 */
#include "ReverbNetwork.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
void setCutoff (IirFilter& f, float hz) noexcept
{
    // The inner max keeps the upper bound from falling below 5 Hz, since std::clamp is undefined
    // when its bounds are reversed.
    f.cutoff = std::clamp (hz, 5.0f, std::max (5.0f, f.nyquist));
    f.calculateCoefficients();
}
} // namespace

ReverbNetwork::ReverbNetwork (int rate, int blockSize, float clearTimeMs)
    : inputLowPass (rate), inputHighPass (rate)
{
    const int clearLength = clearTimeMs > 0.0f ? (int) (clearTimeMs * 0.001f * (float) rate) : 0;
    for (auto& f : dampingFilters)
        f = IirLpf1stOrder (rate);
    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[i] = std::make_unique<ReverbCombFilter> (rate, blockSize);
        // The comb keeps a plain pointer into this object's array. The array is declared before
        // the combs, so it outlives them, and the network cannot be copied or moved away from
        // under the pointers.
        combs[i]->setDampingFilter (&dampingFilters[i]);
        // Replaces the length the comb chose for itself; a clear time of zero or less leaves that
        // one in place.
        if (clearLength > 0)
            combs[i]->clearLength = clearLength;
    }
    for (auto& a : allPasses)
    {
        a = std::make_unique<ReverbAllPassFilter> (rate, blockSize);
        if (clearLength > 0)
            a->clearLength = clearLength;
    }
}

ReverbNetwork::~ReverbNetwork() = default;

void ReverbNetwork::setSampleRate (float rate, float inverseRate)
{
    inputLowPass.setSampleRate ((int) rate);
    inputHighPass.setSampleRate ((int) rate);
    for (auto& f : dampingFilters)
        f.setSampleRate ((int) rate);
    for (auto& c : combs)
        c->setSampleRate (rate, inverseRate);
    for (auto& a : allPasses)
        a->setSampleRate (rate, inverseRate);
}

void ReverbNetwork::setBufferSize (int frames)
{
    const int n = std::max (frames, 1);
    // Resized in both directions, so capacity() is exactly n. The combs' own buffers only grow and
    // therefore hold at least as much.
    for (auto* v : { &accumulator[0], &accumulator[1], &combOut[0], &combOut[1] })
        if ((int) v->size() != n)
            v->assign ((size_t) n, 0.0f);
    for (auto& c : combs)
        c->setBufferSize (n);
    for (auto& a : allPasses)
        a->setBufferSize (n);
}

void ReverbNetwork::setFixedParameters (const FixedParameters& fixed) noexcept
{
    setCutoff (inputLowPass, fixed.inputLowPassHz);
    setCutoff (inputHighPass, fixed.inputHighPassHz);
    // All loops share one cutoff, but each has its own filter because each carries its own signal
    // history.
    for (auto& f : dampingFilters)
        setCutoff (f, fixed.dampingHz);
    allPasses[0]->setDelayAndGain (fixed.allPass1DelayMs[0], fixed.allPass1DelayMs[1], fixed.allPass1Gain[0],
                                   fixed.allPass1Gain[1]);
    allPasses[1]->setDelayAndGain (fixed.allPass2DelayMs[0], fixed.allPass2DelayMs[1], fixed.allPass2Gain[0],
                                   fixed.allPass2Gain[1]);
    outputGain = fixed.outputGain;
    for (auto& c : combs)
        c->interpolate = fixed.interpolate;
    for (auto& a : allPasses)
        a->interpolate = fixed.interpolate;
}

void ReverbNetwork::setCombParameters (const CombParameters& comb) noexcept
{
    for (int i = 0; i < kNumCombs; ++i)
    {
        // Left and right values alternate, so i = 2 takes entries 4 and 5.
        combs[i]->setDelayTimes (comb.delayMs[2 * i], comb.delayMs[2 * i + 1]);
        combs[i]->setFeedbackGains (comb.gain[2 * i], comb.gain[2 * i + 1]);
    }
}

void ReverbNetwork::setSmoothingTime (float ms) noexcept
{
    for (auto& c : combs)
        c->setSmoothingTime (ms);
}

void ReverbNetwork::clearState() noexcept
{
    inputLowPass.clearState();
    inputHighPass.clearState();
    // The damping histories belong to the network and are not touched by the combs' reset, so they
    // are cleared here.
    for (auto& f : dampingFilters)
        f.clearState();
    for (auto& c : combs)
        c->reset();
    for (auto& a : allPasses)
        a->reset();
}

void ReverbNetwork::filterInput (float* left, float* right, int n) noexcept
{
    inputLowPass.processInPlace (left, right, n);
    inputHighPass.processInPlace (left, right, n);
}

// Needs n within capacity(), as the fills and copies run n frames from the start of the buffers.
void ReverbNetwork::runCombsAndAllPasses (float* left, float* right, int n) noexcept
{
    std::fill (accumulator[0].begin(), accumulator[0].begin() + n, 0.0f);
    std::fill (accumulator[1].begin(), accumulator[1].begin() + n, 0.0f);
    for (auto& c : combs)
    {
        c->process (left, right, combOut[0].data(), combOut[1].data(), n);
        for (int i = 0; i < n; ++i)
        {
            accumulator[0][(size_t) i] += combOut[0][(size_t) i];
            accumulator[1][(size_t) i] += combOut[1][(size_t) i];
        }
    }
    // Only now may the input be overwritten, after the last comb has read it.
    std::copy (accumulator[0].begin(), accumulator[0].begin() + n, left);
    std::copy (accumulator[1].begin(), accumulator[1].begin() + n, right);
    allPasses[0]->process (left, right, n);
    allPasses[1]->process (left, right, n);
}

// The gain is 0 until setFixedParameters has run, so the output is silent before that.
void ReverbNetwork::applyOutputGain (float* left, float* right, int n) const noexcept
{
    for (int i = 0; i < n; ++i)
    {
        left[i] *= outputGain;
        right[i] *= outputGain;
    }
}

} // namespace vqxfrm
