/*
 * Reads delayed stereo sound from a history buffer and offers several ways to move to a new delay:
 * fading out and in, cross-fading two read points, gliding the read point, or driving it by a
 * speed law. prepareRead starts a pending change and returns how many samples may be read at once;
 * read then fills the block. Sample i of a block lies delay - i behind the write position, so a
 * block must not be longer than the delay. The multi-mode buffer lets four readers share its one
 * history and fades the output to swap them.
 */
#include "DelayBuffers.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{
namespace
{
double rateOr44100 (double rate) { return rate > 0.0 ? rate : 44100.0; }
} // namespace

// ------------------------------------------------------------------ base

DelayBufferBase::DelayBufferBase (int cap, double rate)
    : ownsHistory (true), sampleRate (rate), capacity (cap), fade (3.3f, rateOr44100 (rate)),
      historyBuffer (new HistoryBuffer (2, cap, true))
{
    fade.setValue (1.0f);
}

// Borrows the caller's history, which must outlive this object; the destructor leaves it alone.
DelayBufferBase::DelayBufferBase (HistoryBuffer& shared, double rate)
    : ownsHistory (false), sampleRate (rate), capacity (shared.getCapacity()), fade (3.3f, rateOr44100 (rate)),
      historyBuffer (&shared)
{
    fade.setValue (1.0f);
}

DelayBufferBase::~DelayBufferBase()
{
    if (ownsHistory)
        delete historyBuffer;
}

// Holds the fade at the value it has reached before the ramp time changes, so that the level does
// not jump.
void DelayBufferBase::retimeFade (bool) noexcept
{
    fade.setValue (fade.getCurrent());
    fade.setRampTime (fadeTimeMs);
    fadeTimeInForceMs = fadeTimeMs;
}

// The readers call this only while `changing` is 0, so a fade that leads to a new delay keeps the
// length it started with.
void DelayBufferBase::checkFadeTime() noexcept
{
    if (std::abs (fadeTimeMs - fade.getRampTimeMs()) >= kFloatEpsilon)
        retimeFade (true);
}

void DelayBufferBase::reset()
{
    changing = 0;
    retimeFade (true);
    applyFadeTime (true);
    // Must come before applyDelay (true), in which the cross-fade and tape readers copy
    // currentDelay into their own read position.
    currentDelay = targetDelay;
    applyDelay (true);
    // Readers that share one history each come through here; the check spares clearing it again
    // once it is empty.
    if (historyBuffer->getValidLength() > 0)
        historyBuffer->clear();
    fade.setValue (1.0f);
    onReset();
}

void DelayBufferBase::setSampleRate (double rate)
{
    sampleRate = rate;
    fade.setSampleRate (rateOr44100 (rate));
    onSampleRateChanged();
}

void DelayBufferBase::jumpToTarget()
{
    currentDelay = targetDelay;
    changing = 0;
    applyDelay (true);
}

// ------------------------------------------------------------------ normal

void NormalDelayBuffer::startChange() noexcept
{
    fade.setTarget (0.0f);
    changing = 1;
}

int NormalDelayBuffer::prepareRead (int)
{
    if (changing == 0 && targetDelay != currentDelay)
        startChange();
    // The switch may fall inside the block, so the shorter delay sets the limit: moving from 960
    // to 480 allows 480 samples.
    return (int) std::min (targetDelay, currentDelay);
}

// Moves the read point only while the output is silent: the old delay plays until the fade reaches
// 0, then the delay switches and the fade returns to 1. One block can hold the end of the first
// part and the start of the second. `changing` covers only the fade-out, so a new target can start
// another change during the fade-in.
void NormalDelayBuffer::read (float* left, float* right, int n)
{
    if (changing == 0)
    {
        checkFadeTime();
        if (targetDelay == currentDelay)
        {
            history().readBlock (left, right, (int) currentDelay, n);
            fade.process (left, right, left, right, n);
            return;
        }
        startChange();
    }

    const int r = fade.getRemaining();
    if (n < r)
    {
        history().readBlock (left, right, (int) currentDelay, n);
        fade.process (left, right, left, right, n);
        return;
    }
    history().readBlock (left, right, (int) currentDelay, r);
    fade.process (left, right, left, right, r);
    currentDelay = targetDelay;
    fade.setTarget (1.0f);
    changing = 0;
    // The first r samples are read but the history has not moved, so the new delay is shortened by
    // r: with n = 512, r = 146 and a delay of 1000, the remaining 366 samples start 854 back.
    history().readBlock (left + r, right + r, (int) currentDelay - r, n - r);
    fade.process (left + r, right + r, left + r, right + r, n - r);
}

// ------------------------------------------------------------------ cross-fade

int CrossFadeDelayBuffer::prepareRead (int)
{
    // A target set during a cross-fade waits: nextDelay is taken over only while `changing` is 0,
    // so both read points stay put until the fade ends.
    if (changing == 0 && nextDelay != targetDelay)
    {
        changing = 1;
        nextDelay = targetDelay;
        fade.setTarget (0.0f);
    }
    return (int) std::min (nextDelay, currentDelay);
}

void CrossFadeDelayBuffer::applyDelay (bool jump)
{
    if (jump)
        nextDelay = currentDelay;
}

// Splits the delay into whole samples and a fraction: 100.25 at i = 3 reads 97 samples back with a
// fraction of 0.25.
void CrossFadeDelayBuffer::readAtDelay (float delay, int i, float& l, float& r) const noexcept
{
    const int whole = (int) delay;
    const auto s = historyBuffer->readAt (whole - i, delay - (float) whole, interpolation);
    l = s.first;
    r = s.second;
}

void CrossFadeDelayBuffer::read (float* left, float* right, int n)
{
    int i = 0;
    if (changing == 0)
    {
        checkFadeTime();
        if (nextDelay == targetDelay)
        {
            for (; i < n; ++i)
                readAtDelay (currentDelay, i, left[i], right[i]);
            return;
        }
        prepareRead (n);
    }

    // Only the samples that the fade still needs are read at both delays; once it ends, the rest
    // of the block is read at the new delay alone.
    const int r = std::min (n, fade.getRemaining());
    for (; i < r; ++i)
    {
        float oldL, oldR, newL, newR;
        readAtDelay (currentDelay, i, oldL, oldR);
        readAtDelay (nextDelay, i, newL, newR);
        fade.crossFade (&oldL, &oldR, &newL, &newR, &left[i], &right[i], 1);
    }
    if (fade.getRemaining() == 0)
    {
        changing = 0;
        currentDelay = nextDelay;
        // The new delay has become the current one, so the fade must stand at 1 again for the next
        // change to start from it.
        fade.setValue (1.0f);
        for (; i < n; ++i)
            readAtDelay (currentDelay, i, left[i], right[i]);
    }
}

// ------------------------------------------------------------------ tape

TapeDelayBuffer::TapeDelayBuffer (int cap, double rate) : DelayBufferBase (cap, rate)
{
    glide.setSampleRate (rateOr44100 (rate));
    glide.setValue (0.0f);
}

TapeDelayBuffer::TapeDelayBuffer (HistoryBuffer& shared, double rate) : DelayBufferBase (shared, rate)
{
    glide.setSampleRate (rateOr44100 (rate));
    glide.setValue (0.0f);
}

// Starts the glide. currentDelay takes the target at once, while the delay really read is the
// value of `glide`. The glide runs between that value and the target, so the smaller of the two
// limits the block.
int TapeDelayBuffer::prepareRead (int)
{
    if (targetDelay != currentDelay)
    {
        changing = 1;
        currentDelay = targetDelay;
        glide.setTarget (targetDelay);
    }
    return (int) std::min (targetDelay, glide.getCurrent());
}

void TapeDelayBuffer::applyDelay (bool jump)
{
    if (jump)
        glide.setValue (currentDelay);
}

// Moves the read point while it plays, so the pitch bends during a change: a delay shrinking by
// 0.5 per sample passes 1.5 samples of history per output sample, and a growing one passes less
// than 1. A new glide time is taken up only between changes.
void TapeDelayBuffer::read (float* left, float* right, int n)
{
    if (changing == 0 && std::abs (fadeTimeMs - glide.getRampTimeMs()) >= kFloatEpsilon)
    {
        glide.setRampTime (fadeTimeMs);
        fadeTimeInForceMs = fadeTimeMs;
    }
    prepareRead (n);
    for (int i = 0; i < n; ++i)
    {
        float d = 0.0f;
        glide.fillValues (&d, 1);
        // With n = 64, a delay of at least 64 leaves the last sample of the block 1 back, so the
        // read does not run past the newest sample.
        if (d < (float) n)
            d = (float) n;
        const int whole = (int) d;
        const auto s = historyBuffer->readAt (whole - i, d - std::trunc (d), interpolation);
        left[i] = s.first;
        right[i] = s.second;
    }
    if (glide.isSteady())
        changing = 0;
}

// ------------------------------------------------------------------ spiral

SpiralBuffer::SpiralBuffer (int cap, double rate, int m) : DelayBufferBase (cap, rate), mode (m)
{
    computeModeConstants();
}

SpiralBuffer::SpiralBuffer (HistoryBuffer& shared, double rate, int m) : DelayBufferBase (shared, rate), mode (m)
{
    computeModeConstants();
}

void SpiralBuffer::setMode (int m) noexcept
{
    mode = m;
    computeModeConstants();
}

// Derives the wobble and the speed law's limits from the sample rate and mode, so it must run
// again when the mode changes. At 48000 Hz mode 0 wobbles by 0.5 sample either way and takes 24000
// samples from end to end; the other modes wobble by 1 sample and take 480000. maxForward and
// maxBackward are 4 and -2 seconds in samples, the distances beyond which mode 0 aims no faster.
void SpiralBuffer::computeModeConstants() noexcept
{
    const float R = (float) rateOr44100 (sampleRate);
    const float k = mode == 0 ? 1.0f / 96000.0f : 1.0f / 48000.0f;
    wobbleLower = -R * k;
    wobbleUpper = R * k;
    wobbleHalfPeriod = mode == 0 ? R * 0.5f : R * 10.0f;
    wobbleStep = (wobbleUpper - wobbleLower) / wobbleHalfPeriod;
    maxForward = (int) (4.0f * R);
    maxBackward = (int) (-2.0f * R);
    accelFactorForward = mode == 0 ? 0.5f / R : 1000.0f / R;
    accelFactorBackward = mode == 0 ? (float) (3.3333333333333335 / R) : 1000.0f / R;
}

void SpiralBuffer::applyDelay (bool jump)
{
    if (jump)
        targetSpeed = speed = acceleration = 0.0;
}

void SpiralBuffer::onReset()
{
    targetSpeed = speed = acceleration = 0.0;
}

// Sets the speed to aim for, in samples of delay per output sample, and the acceleration towards
// it, from the distance D still to go. A positive speed lengthens the delay. read applies both
// sample by sample, so they hold until the next call. Within one sample of the target the previous
// values stay in force, and only the arrival test at the end can change them.
void SpiralBuffer::runSpeedLaw() noexcept
{
    const double R = rateOr44100 (sampleRate);
    const double p = currentDelay;
    const double D = (double) targetDelay - p;
    const double s = speed;
    // The beat length in samples, at least 1 because it is used as a divisor.
    const double B = std::max (1, (int) (beatMs * R * 0.001));
    double target = targetSpeed, accel = acceleration;

    if (D > 1.0)
    {
        if (mode == 0)
        {
            const double e = std::min ((double) maxForward, D);
            // Within 1 ms of the target the speed is brought down to 0.01 over the distance left:
            // s = 0.05 and e = 40 give -0.001 per sample, which takes 40 samples.
            if (s > 0.01 && e < R * 0.001)
                target = 0.01, accel = (0.01 - s) / e;
            else
            {
                // The cubic lowers the speed as the target nears: 0.21 at 4 seconds or more, 0.185
                // at 2 seconds and almost 0.01 at the end.
                const double u = 1.0 - e / maxForward;
                target = 0.21 - 0.2 * u * u * u;
                accel = (target - s) * accelFactorForward;
            }
        }
        else if (mode == 1)
        {
            target = 0.11;
            accel = (0.11 - s) * accelFactorForward;
        }
        else
        {
            double e = std::max (B, D);
            if (s > 0.01 && e < R * 0.001)
            {
                target = 0.01;
                e = std::max (e, R * 6.66666e-4);
                accel = (0.01 - s) / e;
            }
            else
            {
                const double u = 1.0 - e / B;
                target = 0.18001044750213624 - 0.17001044750213623 * u * u * u;
                accel = (target - s) * accelFactorForward;
            }
        }
    }
    else if (D < -1.0)
    {
        if (mode == 0)
        {
            const double e = std::max ((double) maxBackward, D);
            // Both s and e are negative here, so the quotient is positive and slows the backward
            // motion: s = -0.05 and e = -40 give +0.001.
            if (s < -0.01 && e > -R * 0.001)
                target = -0.01, accel = (s + 0.01) / e;
            else
            {
                const double u = 1.0 - e / maxBackward;
                target = 0.40156862139701843 * u * u * u - 0.41156862139701844;
                accel = (target - s) * accelFactorBackward;
            }
        }
        else if (mode == 2)
        {
            double e = std::max (-B, D);
            if (s < -0.01 && e > -R * 0.001)
            {
                target = -0.01;
                // Keeps the divisor at about 32 samples or more at 48000 Hz, which limits how hard
                // the speed is braked.
                e = std::min (e, R * -6.66666e-4);
                accel = (s + 0.01) / e;
            }
            else
            {
                // Aims at about -0.18 from a beat or more away and eases to -0.01 at the target.
                const double u = 1.0 + e / B;
                target = 0.17001044750213623 * u * u * u - 0.18001044750213624;
                accel = (target - s) * accelFactorBackward;
            }
        }
        else
        {
            const double e = std::max (-B, D);
            if (s < -0.01 && e > -R * 0.001)
                target = -0.01, accel = (s + 0.01) / e;
            else
            {
                // The same easing over one beat, but from a faster start of about -0.71.
                const double u = 1.0 + e / B;
                target = 0.7019171118736267 * u * u * u - 0.7119171118736267;
                accel = (target - s) * accelFactorBackward;
            }
        }
    }
    targetSpeed = target;
    acceleration = accel;

    // Braking aims at 0.01 either way, just inside this window of 0.011, so a slow approach ends
    // here with a last jump of under one sample. A faster one passes the target and is turned
    // round by later calls.
    if (s > -0.011 && s < 0.011 && std::abs (D) < 1.0)
    {
        currentDelay = targetDelay;
        changing = 0;
        speed = acceleration = targetSpeed = 0.0;
    }
}

int SpiralBuffer::prepareRead (int n)
{
    if (std::abs (targetDelay - currentDelay) > kFloatEpsilon)
    {
        changing = 1;
        runSpeedLaw();
    }
    // While the delay moves, the answer is 30 whatever n is, so that the speed law is rerun often;
    // read takes one acceleration per call. When steady, one sample is held back, as the wobble
    // can bring the read point closer than the delay.
    return changing != 0 ? 30 : std::min (n, (int) (currentDelay - 1.0f));
}

void SpiralBuffer::read (float* left, float* right, int n)
{
    if (std::abs (targetDelay - currentDelay) > kFloatEpsilon)
        runSpeedLaw();

    // Kept in double during the block, as a float would round slow steps: near 100000 neighbouring
    // floats are about 0.0078 apart, too coarse for a step of 0.01.
    double p = currentDelay;
    for (int i = 0; i < n; ++i)
    {
        if (wobbleRising)
        {
            wobbleOffset += wobbleStep;
            if (wobbleOffset > wobbleUpper)
            {
                // Reflects the overshoot instead of cutting it off, which keeps the triangle's
                // period: with a limit of 0.5, 0.50003 becomes 0.49997.
                wobbleOffset = 2.0f * wobbleUpper - wobbleOffset;
                wobbleRising = false;
            }
        }
        else
        {
            wobbleOffset -= wobbleStep;
            if (wobbleOffset < wobbleLower)
            {
                wobbleOffset = 2.0f * wobbleLower - wobbleOffset;
                wobbleRising = true;
            }
        }
        p += speed;
        const int v = (int) (p + wobbleOffset);
        speed = std::clamp (speed + acceleration, -2.0, 0.8);
        const auto s = historyBuffer->readAt (v - i, (float) (wobbleOffset + p - v), interpolation);
        left[i] = s.first;
        right[i] = s.second;
        // Ends the acceleration once the aimed speed is reached, in either direction, so the speed
        // does not run on past it until the law is next evaluated.
        if ((acceleration > 0.0 && speed >= targetSpeed) || (acceleration < 0.0 && speed <= targetSpeed))
            acceleration = 0.0;
    }
    currentDelay = (float) p;
    speed = (float) speed;
    targetSpeed = (float) targetSpeed;
}

// ------------------------------------------------------------------ multi-mode

MultiModeDelayBuffer::MultiModeDelayBuffer (int cap, double rate, int mode)
    : DelayBufferBase (cap, rate), activeMode (std::clamp (mode, 0, 3)), requestedMode (activeMode)
{
    // The four readers borrow the history that the base class owns, so a newly chosen reader finds
    // the past sound already there.
    buffers[0] = std::make_unique<NormalDelayBuffer> (history(), rate);
    buffers[1] = std::make_unique<CrossFadeDelayBuffer> (history(), rate);
    buffers[2] = std::make_unique<TapeDelayBuffer> (history(), rate);
    buffers[3] = std::make_unique<SpiralBuffer> (history(), rate);
    switchFade.setSampleRate (rateOr44100 (rate));
    switchFade.setValue (1.0f);
}

int MultiModeDelayBuffer::prepareRead (int n)
{
    return buffers[(size_t) activeMode]->prepareRead (n);
}

// Hands the fade time to the readers. With `now` it takes effect at once; otherwise the normal,
// cross-fade and tape readers take it up in read, between changes.
void MultiModeDelayBuffer::applyFadeTime (bool now)
{
    for (auto& b : buffers)
    {
        b->fadeTimeMs = fadeTimeMs;
        if (now)
        {
            b->fade.setValue (b->fade.getCurrent());
            b->fade.setRampTime (fadeTimeMs);
            b->fadeTimeInForceMs = fadeTimeMs;
        }
        b->applyFadeTime (now);
    }
}

void MultiModeDelayBuffer::applyDelay (bool jump)
{
    if (! switchFade.isSteady())
        return;
    for (auto& b : buffers)
    {
        b->targetDelay = targetDelay;
        // A reader that has no delay yet starts at the target instead of moving there from 0.
        if (jump || b->currentDelay <= 0.0f)
        {
            b->currentDelay = targetDelay;
            b->changing = 0;
        }
        b->applyDelay (jump);
    }
}

void MultiModeDelayBuffer::onReset()
{
    for (auto& b : buffers)
        b->reset();
}

void MultiModeDelayBuffer::onSampleRateChanged()
{
    switchFade.setSampleRate (rateOr44100 (sampleRate));
    for (auto& b : buffers)
        b->setSampleRate (sampleRate);
}

void MultiModeDelayBuffer::readFrom (DelayBufferBase& b, float* left, float* right, int n)
{
    if (n <= 0)
        return;
    // The history does not reach back that far yet, so the output is silent: for example a delay
    // of 48000 with 20000 samples held.
    if (b.currentDelay > (float) history().getValidLength())
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    b.read (left, right, std::min (n, b.prepareRead (n)));
}

void MultiModeDelayBuffer::read (float* left, float* right, int n)
{
    auto* active = buffers[(size_t) activeMode].get();
    // A mode switch starts only when the active reader has finished its delay change and the
    // previous switch fade has settled.
    if (switchFade.isSteady() && requestedMode != activeMode && active->changing == 0 && switchFade.isAccepting()
        && switchFade.getTarget() != 0.0f)
        switchFade.setTarget (0.0f);

    active->targetDelay = targetDelay;
    if (active->currentDelay <= 0.0f)
    {
        active->currentDelay = targetDelay;
        active->applyDelay (true);
    }
    else
        active->applyDelay (false);

    const int r = switchFade.getRemaining();
    // The fade-out ends inside this block: the old reader fills the first r samples and the new
    // one takes the rest. When r equals n, the swap waits for the next block, where r is 0.
    if (switchFade.getTarget() == 0.0f && r < n && requestedMode != activeMode)
    {
        readFrom (*active, left, right, r);
        switchFade.process (left, right, left, right, r);
        auto* next = buffers[(size_t) std::clamp (requestedMode, 0, 3)].get();
        // The new reader starts from the old one's currentDelay, not from a delay it held earlier.
        // applyDelay (true) then brings its own state, such as the glide or the speed, into line
        // with it.
        next->targetDelay = next->currentDelay = active->currentDelay;
        next->changing = 0;
        next->applyDelay (true);
        activeMode = std::clamp (requestedMode, 0, 3);
        switchFade.setTarget (1.0f);
        readFrom (*next, left + r, right + r, n - r);
        switchFade.process (left + r, right + r, left + r, right + r, n - r);
        return;
    }
    readFrom (*active, left, right, n);
    switchFade.process (left, right, left, right, n);
}

} // namespace vqxfrm
