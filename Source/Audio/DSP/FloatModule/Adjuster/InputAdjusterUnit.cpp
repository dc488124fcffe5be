/*
 * Scales and cross-feeds each stereo block, then measures the result, so the calibration is a
 * closed loop through the audio path. A timer step reads the levels or edge timing that the audio
 * thread last published and moves one target; a later block applies it and measures again. The
 * level and phase halves run on separate one-shot timers, a third timer limits the whole run, and
 * `calibrating` gates them all. The level window is allocated outside processBlock, which only
 * fills it.
 */
#include "InputAdjusterUnit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm
{

const float InputAdjusterUnit::kMaxGain = (float) std::pow (10.0, 0.45);
const double InputAdjusterUnit::kLevelStep = std::pow (10.0, 0.0005);

InputAdjusterUnit::InputAdjusterUnit()
{
    // Created here as well as in prepareToPlay, so that processBlock has a window to write to even
    // before the first prepareToPlay.
    rmsWindow = std::make_unique<HistoryBuffer> (2, 44100, true);
}

InputAdjusterUnit::~InputAdjusterUnit()
{
    stopTimer (kLevelTimer);
    stopTimer (kPhaseTimer);
    stopTimer (kTimeoutTimer);
}

void InputAdjusterUnit::prepareToPlay (double rate, int)
{
    const double r = rate > 0.0 ? rate : 44100.0;
    gainRampLeft.setSampleRate (r);
    gainRampRight.setSampleRate (r);
    // One second of samples.
    if (rmsWindow == nullptr || rmsWindow->getCapacity() != (int) r)
        rmsWindow = std::make_unique<HistoryBuffer> (2, (int) r, true);
    else
        rmsWindow->clear();
    // Periods and offsets are counted in samples, so entries from an earlier rate must not be
    // averaged with new ones.
    periodHistory.clear();
    phaseHistory.clear();
    sinceLeftEdge = 0;
    meanSquareLeft.store (0.0f, std::memory_order_relaxed);
    meanSquareRight.store (0.0f, std::memory_order_relaxed);
    phaseRatio.store (-1.0f, std::memory_order_relaxed);
    reset();
}

// Ends a running calibration without telling the listeners. The gains it reached stay, clamped to
// their range, unlike in backToNeutral, which sets them to 1.
void InputAdjusterUnit::reset()
{
    gainLeft.store (std::clamp (gainLeft.load (std::memory_order_relaxed), 0.0f, kMaxGain), std::memory_order_relaxed);
    gainRight.store (std::clamp (gainRight.load (std::memory_order_relaxed), 0.0f, kMaxGain), std::memory_order_relaxed);
    stopTimer (kLevelTimer);
    stopTimer (kPhaseTimer);
    stopTimer (kTimeoutTimer);
    levelFactorLeft = levelFactorRight = 1.0;
    phaseStepSize = 0.0;
    levelStart = phaseStart = true;
    calibrating = false;
}

// ------------------------------------------------------------ audio thread

void InputAdjusterUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    // A mono or empty block passes unchanged and leaves the read-backs at their last values.
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;
    float* l = buffer.getWritePointer (0);
    float* r = buffer.getWritePointer (1);

    gainRampLeft.setTarget (gainLeft.load (std::memory_order_relaxed));
    gainRampRight.setTarget (gainRight.load (std::memory_order_relaxed));
    gainRampLeft.processMono (l, l, n);
    gainRampRight.processMono (r, r, n);
    gainInForceLeft.store (gainRampLeft.getCurrent(), std::memory_order_relaxed);
    gainInForceRight.store (gainRampRight.getCurrent(), std::memory_order_relaxed);

    const float c = crossFeedTarget.load (std::memory_order_relaxed);
    crossFeed.store (c, std::memory_order_relaxed);
    if (c != 0.0f)
        for (int i = 0; i < n; ++i)
        {
            // Both sums need the unmixed left sample, as l[i] is overwritten first: with c = 0.1,
            // left 1 and right 0.5 become 1.05 and 0.6.
            const float left = l[i];
            l[i] = left + c * r[i];
            r[i] += c * left;
        }

    rmsWindow->write (l, r, n);
    // Until the window has filled, the sum is divided by the samples it really holds; the floor of
    // 1 avoids a division by zero.
    const float valid = (float) std::max (1, rmsWindow->getValidLength());
    meanSquareLeft.store (rmsWindow->getSumSquares (0) / valid, std::memory_order_relaxed);
    meanSquareRight.store (rmsWindow->getSumSquares (1) / valid, std::memory_order_relaxed);

    trackEdges (l, r, n);

    if (tap != nullptr)
        tap->write (l, r, n);
}

// Finds rising edges and records the left period and the right edge's distance from the last left
// edge. An edge needs two samples below -kEdgeThreshold directly followed by one above it, so
// small noise around zero does not count: -0.2, -0.1, 0.3 is an edge, -0.2, 0, 0.3 is not. The two
// previous samples outlive the call, so an edge across a block border is found too.
void InputAdjusterUnit::trackEdges (const float* l, const float* r, int n) noexcept
{
    const float t = kEdgeThreshold;
    bool pushed = false;
    for (int i = 0; i < n; ++i)
    {
        if (previousLeft[1] < -t && previousLeft[0] < -t && l[i] > t)
        {
            // Left edges at samples 10 and 50 give 40: the counter is zeroed at an edge, then
            // incremented on that sample and each later one.
            const float period = (float) sinceLeftEdge;
            periodHistory.write (&period, &period, 1);
            sinceLeftEdge = 0;
            pushed = true;
        }
        if (previousRight[1] < -t && previousRight[0] < -t && r[i] > t)
        {
            // The left channel is tested first, so edges on the same sample give an offset of 0.
            const float offset = (float) sinceLeftEdge;
            phaseHistory.write (&offset, &offset, 1);
            pushed = true;
        }
        // Saturates, as a long stretch without a left edge would otherwise overflow the int.
        if (sinceLeftEdge < INT_MAX)
            ++sinceLeftEdge;
        previousLeft[1] = previousLeft[0];
        previousLeft[0] = l[i];
        previousRight[1] = previousRight[0];
        previousRight[0] = r[i];
    }
    if (pushed)
        publishPhaseRatio();
}

// Needs at least two entries, since it divides by k - 1; publishPhaseRatio checks this before
// calling.
float InputAdjusterUnit::meanOfAllButLast (const HistoryBuffer& history) noexcept
{
    // The first k - 1 stored entries of k.
    const int k = history.getValidLength();
    double sum = 0.0;
    for (int i = 0; i < k - 1; ++i)
        sum += history.getStored (0, i);
    return (float) (sum / (double) (k - 1));
}

void InputAdjusterUnit::publishPhaseRatio() noexcept
{
    float ratio = -1.0f;
    if (periodHistory.getValidLength() >= 2 && phaseHistory.getValidLength() >= 2)
    {
        const float period = meanOfAllButLast (periodHistory);
        if (period > 0.0f)
            ratio = meanOfAllButLast (phaseHistory) / period;
    }
    phaseRatio.store (ratio, std::memory_order_relaxed);
}

// ---------------------------------------------------------- message thread

void InputAdjusterUnit::addListener (AutoCalibrationListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void InputAdjusterUnit::removeListener (AutoCalibrationListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void InputAdjusterUnit::backToNeutral()
{
    gainLeft.store (1.0f, std::memory_order_relaxed);
    gainRight.store (1.0f, std::memory_order_relaxed);
    crossFeedTarget.store (0.0f, std::memory_order_relaxed);
    levelFactorLeft = levelFactorRight = 1.0;
    phaseStepSize = 0.0;
}

void InputAdjusterUnit::startAutoCalibration()
{
    stopTimer (kLevelTimer);
    stopTimer (kPhaseTimer);
    stopTimer (kTimeoutTimer);
    backToNeutral();
    levelStart = phaseStart = true;
    levelDone = phaseDone = false;
    calibrating = true;
    for (auto* listener : listeners)
        listener->onStartCalibration();
    startTimer (kLevelTimer, kFirstStepMs);
    startTimer (kPhaseTimer, kFirstStepMs);
    startTimer (kTimeoutTimer, kTimeoutMs);
}

void InputAdjusterUnit::timerCallback (int id)
{
    // Every timer is one-shot: a step that wants another restarts it.
    stopTimer (id);
    if (! calibrating)
        return;
    if (id == kLevelTimer)
        levelStep();
    else if (id == kPhaseTimer)
        phaseStep();
    else if (id == kTimeoutTimer)
        timeOut();

    // The half that finishes last gets here with both flags set. After a time-out `calibrating` is
    // already false, so the listeners do not hear both outcomes.
    if (calibrating && levelDone && phaseDone)
    {
        stopTimer (kTimeoutTimer);
        calibrating = false;
        for (auto* listener : listeners)
            listener->onCalibrationFinished();
    }
}

// Raises one channel by one step per call. The first call picks the channel and marks the other
// with a negative factor, and that choice holds for the run. Each step starts from the gain in
// force, not from the last target, so steps do not pile up while no block renders: from 1.0 the
// target stays about 1.00115 however often this runs.
void InputAdjusterUnit::levelStep()
{
    const double rmsLeft = std::sqrt ((double) meanSquareLeft.load (std::memory_order_relaxed));
    const double rmsRight = std::sqrt ((double) meanSquareRight.load (std::memory_order_relaxed));
    if (levelStart)
    {
        // The weaker channel is raised.
        levelStart = false;
        levelFactorLeft = rmsLeft > rmsRight ? -1.0 : kLevelStep;
        levelFactorRight = rmsLeft > rmsRight ? kLevelStep : -1.0;
    }
    const bool raiseLeft = levelFactorLeft > 0.0;
    const double factor = raiseLeft ? levelFactorLeft : levelFactorRight;
    const float inForce = raiseLeft ? getGainLeft() : getGainRight();
    const float gain = (float) std::clamp (factor * (double) inForce, 0.0, (double) kMaxGain);
    (raiseLeft ? gainLeft : gainRight).store (gain, std::memory_order_relaxed);

    // Compares levels measured before this call's gain was stored. Equal levels therefore finish
    // on the first call.
    if ((raiseLeft ? rmsLeft >= rmsRight : rmsRight >= rmsLeft))
        levelDone = true;
    else
        startTimer (kLevelTimer, kStepMs);
}

void InputAdjusterUnit::phaseStep()
{
    if (phaseStart)
    {
        phaseStart = false;
        // The direction is chosen once, so the run ends when the ratio reaches or crosses the
        // target instead of swinging around it.
        phaseStepSize = getPhaseRatio() > (float) kTargetPhaseRatio ? -kPhaseStep : kPhaseStep;
    }
    // The sine of an argument within -1..1 keeps the cross-feed within about 0.84 either way.
    // Small amounts hardly change: 0.1 gives 0.0998.
    const double next = std::clamp ((double) getCrossFeed() + phaseStepSize, -1.0, 1.0);
    crossFeedTarget.store ((float) std::sin (next), std::memory_order_relaxed);

    // An undefined ratio (negative) counts as below the target.
    const float ratio = getPhaseRatio();
    const bool again = phaseStepSize > 0.0 ? ratio < (float) kTargetPhaseRatio : ratio > (float) kTargetPhaseRatio;
    if (again)
        startTimer (kPhaseTimer, kStepMs);
    else
        phaseDone = true;
}

void InputAdjusterUnit::timeOut()
{
    if (levelDone && phaseDone)
        return;
    // The listeners are told while the targets reached are still in place; backToNeutral follows.
    for (auto* listener : listeners)
        listener->onCalibrationFailed();
    stopTimer (kLevelTimer);
    stopTimer (kPhaseTimer);
    backToNeutral();
    calibrating = false;
}

} // namespace vqxfrm
