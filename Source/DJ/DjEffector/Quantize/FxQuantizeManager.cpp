/*
 * Turns length and on/off requests into calls on the effect, timed by a grid of points on the
 * clock's beat axis. update compares the request words with the last applied ones, then changes
 * the grid either at once or, when the clock is the source, in the windows 0 to 0.25 and 0.5 to
 * 0.75 of a beat. requestedBeats is the length wanted and currentBeats the one the grid runs on;
 * they differ while a change waits. runSegments reaches passPoint at each point, which moves the
 * grid on and hands the effect its cycle again.
 */
#include "FxQuantizeManager.h"

#include "Source/DJ/DjEffector/EffectBase.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// These are absolute thresholds. Near 500 a float's own step is about 0.00003, so any changed
// millisecond value there counts as a new request.
constexpr float kMsEpsilon = 1.1920929e-7f;
constexpr double kBeatsEpsilon = 2.220446049250313e-16;

double fractionOf (double position) noexcept
{
    // Truncation keeps the sign: 7.6 gives 0.6, -0.3 gives -0.3.
    return position - std::trunc (position);
}
} // namespace

FxQuantizeManager::FxQuantizeManager (BPMManager* manager) : bpmManager (manager)
{
    if (bpmManager != nullptr)
        bpmManager->addQuantizeListener (this);
}

FxQuantizeManager::~FxQuantizeManager()
{
    // Out of the manager's list before this object goes; the removal waits
    // until the audio thread cannot be calling it.
    if (bpmManager != nullptr)
        bpmManager->removeQuantizeListener (this);
}

double FxQuantizeManager::clockBpm() const noexcept
{
    return bpmManager != nullptr ? bpmManager->getClockBpm() : 0.0;
}

double FxQuantizeManager::clockPosition() const noexcept
{
    return bpmManager != nullptr ? bpmManager->getBeatPosition() : 0.0;
}

bool FxQuantizeManager::clockIsSource() const noexcept
{
    return bpmManager == nullptr || bpmManager->getSource() == BPMManager::clockSource;
}

double FxQuantizeManager::framesOf (double beats) const noexcept
{
    const double bpm = clockBpm();
    // The negated test catches a NaN tempo as well as zero. Otherwise one beat at 120 BPM and
    // 48000 Hz is 24000 frames.
    if (! (bpm > 0.0))
        return 0.0;
    return std::nearbyint (beats * 60.0 * rate() / bpm);
}

void FxQuantizeManager::requestFraction (BeatFraction beats) noexcept
{
    requestedFraction.store (beats.pack(), std::memory_order_relaxed);
}

void FxQuantizeManager::requestMs (float ms) noexcept
{
    requestedMs.store (ms, std::memory_order_relaxed);
}

BeatFraction FxQuantizeManager::getRequestedFraction() const noexcept
{
    return BeatFraction::unpack (requestedFraction.load (std::memory_order_relaxed));
}

void FxQuantizeManager::onTapBpmApplied (BPMManager*)
{
    // The dirty flag is set after update, which may clear it, so a later update passes the length
    // on again: the same beats last a different time at the new tempo.
    update();
    lengthDirty = true;
}

void FxQuantizeManager::install (EffectBase* newEffect, bool isSlip) noexcept
{
    effect = newEffect;
    slip = isSlip;
    onApplied = false;
    onRequested.store (false, std::memory_order_relaxed);
    lengthDirty = false;
    // The present request words count as already taken, so update reacts only to later changes.
    // The length in force comes from requestedBeats, which carries over from the previous effect.
    appliedFraction = getRequestedFraction();
    appliedMs = requestedMs.load (std::memory_order_relaxed);
    setCurrentBeats (requestedBeats);
    // The grid of an earlier effect may lie anywhere: anchor it afresh.
    reanchorPending = true;
    if (bpmManager != nullptr)
        bpmManager->setQuantizeListenerActive (this, false);
}

void FxQuantizeManager::clearOnFlags() noexcept
{
    onApplied = false;
    onRequested.store (false, std::memory_order_relaxed);
}

void FxQuantizeManager::dropPendingOnChange() noexcept
{
    // With the request equal to the applied state, update finds nothing to switch.
    onRequested.store (onApplied, std::memory_order_relaxed);
}

void FxQuantizeManager::reanchorIfAtWindow (double p) noexcept
{
    const double length = getCurrentBeats();
    // When the tempo is not the clock's own, there is no window to wait for and the grid starts
    // right at p.
    if (! clockIsSource())
    {
        lastPoint = p;
        nextPoint = p + length;
        reanchorPending = false;
        return;
    }
    const double f = fractionOf (p);
    // At 7.6 with a length of 2, the last point becomes 7.5 and the next 9.5. Outside both windows
    // the flag stays set and a later update tries again.
    if (f < 0.25 || (f >= 0.5 && f < 0.75))
    {
        lastPoint = std::trunc (p) + (f >= 0.5 ? 0.5 : 0.0);
        nextPoint = lastPoint + length;
        reanchorPending = false;
    }
}

void FxQuantizeManager::update()
{
    // 1. Length request.
    const BeatFraction fraction = getRequestedFraction();
    const float ms = requestedMs.load (std::memory_order_relaxed);
    bool haveLength = false;
    double b = 0.0;
    // A changed fraction wins over changed milliseconds. Both applied words are updated, so the
    // milliseconds that lost are not taken up in the next call.
    if (fraction != appliedFraction)
    {
        appliedFraction = fraction;
        appliedMs = ms;
        b = fraction.toBeats();
        haveLength = bpmManager != nullptr;
    }
    else if (std::abs (ms - appliedMs) >= kMsEpsilon)
    {
        appliedMs = ms;
        // 500 ms at 120 BPM is 1 beat; -250 ms is -0.5, whose sign becomes the reverse flag below.
        b = (double) ms * (1.0 / 60000.0) * clockBpm();
        haveLength = bpmManager != nullptr;
    }

    // A zero length could never move the grid forward: ignored.
    if (haveLength && ! (std::abs (b) > 0.0 && std::isfinite (b)))
        haveLength = false;

    // 2. Taking the new length over.
    if (haveLength)
    {
        const double length = std::abs (b);
        const bool newReverse = b < 0.0;
        // While the effect is off no cycle is running, so the new length goes into force without
        // waiting.
        if (effect == nullptr || ! onApplied)
        {
            reverse.store (newReverse, std::memory_order_relaxed);
            setCurrentBeats (length);
            requestedBeats = length;
        }
        else if (newReverse == isReverse())
        {
            // The next point moves only if it stays ahead of the clock. With the last point at 4,
            // a length of 0.5 and the clock at 4.8, the point 4.5 is already past and the old one
            // stands.
            if (lastPoint + length > clockPosition())
                nextPoint = lastPoint + length;
            requestedBeats = length;
        }
        else
        {
            reverse.store (newReverse, std::memory_order_relaxed);
            requestedBeats = length;
            // The beat count may be unchanged when only the direction flips, so the flag is what
            // makes step 4 act.
            lengthDirty = true;
        }
    }

    // 3.
    if (effect == nullptr)
        return;

    // 4. Tempo and length.
    effect->bpm = std::clamp (clockBpm(), 40.0, 999.0);
    const double p = clockPosition();
    const double f = fractionOf (p);

    // Done before the steps below, since requantize measures from lastPoint.
    if (reanchorPending)
        reanchorIfAtWindow (p);

    const double current = getCurrentBeats();
    if (std::abs (current - requestedBeats) >= kBeatsEpsilon || lengthDirty)
    {
        // A tempo from a tap or detector takes the length at once, and resync makes applyBeatTime
        // send a slip effect the full time too. With the clock as source a window is awaited;
        // missing it sets forceApply, so a later requantize sends the whole cycle instead of only
        // a remaining time.
        if (! clockIsSource())
        {
            setCurrentBeats (requestedBeats);
            resync = true;
            applyBeatTime();
            lastPoint = p;
            nextPoint = requestedBeats + p;
            lengthDirty = false;
            reanchorPending = false;
        }
        else if (f < 0.25)
            requantize (false);
        else if (f >= 0.5 && f < 0.75)
            requantize (true);
        else if (std::abs (current - requestedBeats) >= kBeatsEpsilon)
            forceApply = true;
    }

    // 5. On / off.
    const bool wanted = onRequested.load (std::memory_order_relaxed);
    if (wanted == onApplied)
        return;
    // Turning off happens at once; only turning on has to wait for a window.
    if (! wanted)
    {
        onApplied = false;
        effect->turnOff();
        if (bpmManager != nullptr)
            bpmManager->setQuantizeListenerActive (this, false);
        return;
    }

    double offset = 0.0, anchor = p;
    if (clockIsSource())
    {
        // The effect starts late but is counted from the beat. At 8.1, 120 BPM and 48000 Hz, the
        // offset is -2400 frames, or -50 ms, and the anchor is 8.
        if (f < 0.25)
        {
            offset = -framesOf (f);
            anchor = std::trunc (p);
        }
        else if (f >= 0.5 && f < 0.75)
        {
            offset = -framesOf (f - 0.5);
            anchor = std::trunc (p) + 0.5;
        }
        else
        {
            return; // waits for the next window
        }
    }
    onApplied = true;
    lastPoint = anchor;
    nextPoint = getCurrentBeats() + anchor;
    reanchorPending = false;
    if (bpmManager != nullptr)
        bpmManager->setQuantizeListenerActive (this, true);
    const double sampleRate = rate();
    const float offsetMs = sampleRate > 0.0 ? (float) (offset * 1000.0 / sampleRate) : 0.0f;
    // The time is made from whole frames, the same rounding framesOf gives elsewhere, and then
    // negated for reverse.
    float timeMs = sampleRate > 0.0 ? (float) (framesOf (nextPoint - lastPoint) * 1000.0 / sampleRate) : 0.0f;
    if (isReverse())
        timeMs = -timeMs;
    // The length goes first, so the effect has its cycle time when it is turned on with the same
    // offset.
    effect->setBeatTime (timeMs, offsetMs);
    effect->turnOn (offsetMs);
}

void FxQuantizeManager::requantize (bool halfBeat)
{
    const double p = clockPosition();
    const double current = getCurrentBeats();
    const double requested = requestedBeats;
    const double sampleRate = rate();

    if (std::abs (current - requested) >= kBeatsEpsilon || lengthDirty)
    {
        // The new length is in force before the effect is told: the grid
        // runs on it from this window, so the cycle handed over must be it
        // too (a slip roll compares it with its loop to decide whether to
        // capture a fresh one in phase with the input).
        bool apply = false;
        // Growing, or equal when only lengthDirty is set. A running cycle can usually be extended
        // rather than restarted.
        if (current <= requested)
        {
            if (slip)
            {
                resync = true;
                apply = true;
            }
            else if (forceApply || (current > 1.0 && p - lastPoint >= 1.0))
            {
                apply = true;
            }
            else if (effect != nullptr && sampleRate > 0.0)
            {
                // Stretches the running cycle to the new grid point. Going from 1 to 2 beats at
                // 4.1 with the last point at 4 leaves 1.9 beats, 950 ms at 120 BPM, which ends at
                // 6.
                effect->setRemainingBeatTime ((float) (framesOf (requested - p + lastPoint) * 1000.0 / sampleRate));
                resync = true;
            }
        }
        else
        {
            // Shrinking. If neither condition holds, only the grid changes here and the effect
            // gets the shorter cycle when passPoint next runs.
            if (slip)
            {
                resync = true;
                apply = true;
            }
            else if (forceApply || p - lastPoint > current)
            {
                apply = true;
            }
        }
        setCurrentBeats (requested);
        if (apply)
            applyBeatTime();
    }

    // The grid restarts from the window's own beat or half beat, not from p: 4.1 gives 4 and 4.6
    // gives 4.5.
    const double h = halfBeat ? 0.5 : 0.0;
    lastPoint = std::trunc (p) + h;
    nextPoint = getCurrentBeats() + lastPoint;
    reanchorPending = false;
}

void FxQuantizeManager::applyBeatTime()
{
    if (effect != nullptr)
    {
        // A slip effect whose length has not changed is only reset; resync marks the cases where
        // it needs the new time.
        if (slip && ! resync)
        {
            effect->resetBeatTime (0.0f);
        }
        else
        {
            const double sampleRate = rate();
            float timeMs = sampleRate > 0.0 ? (float) (framesOf (getCurrentBeats()) * 1000.0 / sampleRate) : 0.0f;
            if (isReverse())
                timeMs = -timeMs;
            float offsetMs = 0.0f;
            // Only a slip effect gets an offset, the time since the whole beat: at 4.1 and 120 BPM
            // it is -50 ms.
            if (slip && sampleRate > 0.0)
                offsetMs = -(float) (framesOf (fractionOf (clockPosition())) * 1000.0 / sampleRate);
            effect->setBeatTime (timeMs, offsetMs);
        }
    }
    // Cleared even without an effect, so these marks do not linger for one installed later.
    forceApply = false;
    lengthDirty = false;
    resync = false;
}

void FxQuantizeManager::passPoint() noexcept
{
    // Steps from the old point rather than from the clock, so frame rounding does not build up in
    // the grid. The length must be above zero, which runSegments checks first, or its loop would
    // stay on the same point.
    lastPoint = nextPoint;
    nextPoint = nextPoint + getCurrentBeats();
    applyBeatTime();
}

} // namespace vqxfrm
