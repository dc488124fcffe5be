#include "dsp_HighBandSplicer.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
constexpr float kEnvelopeFloor = 229.376f; // 0.007 of full scale in the scaled domain
constexpr double FrameHop = 64.0;           // the phase vocoder's synthesis hop, low-band frames

int signOf (float x) noexcept { return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0); }
} // namespace

HighBandSplicer::HighBandSplicer (Variant v)
    : variant (v), highRing ((std::size_t) kHighRingSize), markers ((std::size_t) kHighRingSize, 0),
      lowRing ((std::size_t) kLowRingSize), lowRates ((std::size_t) kLowRingSize, 0.0f)
{
    const bool a = variant == Variant::A;
    fadeLength = a ? 160 : 120;
    attackIn = 0.022675738f;
    attackKeep = 0.97732425f;
    releaseIn = a ? 0.00045351475f : 0.0022675737f;
    releaseKeep = a ? 0.99954647f : 0.9977324f;
    transientRatio = a ? 3.0f : 4.0f;
    holdLength = a ? 441 : 1102;
    rangeLow = -100.0f;
    rangeHigh = a ? 100.0f : 350.0f;
    for (int i = 0; i < fadeLength; ++i)
        ramp[(std::size_t) i] = (float) (0.5 - 0.5 * std::cos (3.14159265358979323846 * i / (fadeLength - 1)));
    restart (1.0f, 0.0, 0.0, 0.0);
}

void HighBandSplicer::setSpeedFactors (float g0, float g1) noexcept
{
    speedFactor0.store (g0, std::memory_order_relaxed);
    speedFactor1.store (g1, std::memory_order_relaxed);
}

int HighBandSplicer::patternLength() const noexcept
{
    const float g0 = speedFactor0.load (std::memory_order_relaxed);
    return std::clamp ((int) ((variant == Variant::A ? 200.0f : 300.0f) * g0), 0, (int) pattern.size());
}

int HighBandSplicer::searchRange() const noexcept
{
    if (variant == Variant::A)
        return std::max (0, (int) (200.0f * speedFactor1.load (std::memory_order_relaxed)));
    return rowSearchRange;
}

void HighBandSplicer::restart (float r, double firstInputPosition, double expectedInputPosition, double base) noexcept
{
    std::fill (highRing.begin(), highRing.end(), vqxfrm::Float2());
    std::fill (markers.begin(), markers.end(), 0);
    std::fill (lowRing.begin(), lowRing.end(), vqxfrm::Float2());
    highRead = highWrite = 0;
    lowRead = lowWrite = lowCountHeld = 0;
    fastEnvelope = slowEnvelope = 0.0f;
    holdCounter = 0;
    inTransient = false;

    float percent = 100.0f * (r - 1.0f);
    if (variant == Variant::B)
        percent = std::clamp (percent, -100.0f, 350.0f);
    rate = percent / 100.0f;
    lastPercent = percent;
    sign = signOf (rate);
    accumulator = variant == Variant::A ? rate * (float) fadeLength : 0.0f;
    progress = fadeLength;
    bestOffset = 0;
    // The phase vocoder plays each analysis frame at unit rate, so at a ratio
    // r its overlapping frames carry an onset at times that spread by
    // (1 - r) x 64 low-band frames per frame: ahead of the nominal position
    // for r < 1, behind it for r > 1. The low band starts so that the first
    // strongly weighted copy of an onset meets the nominal position.
    const double spread = (1.0 - r) * 8.0 * FrameHop / std::max ((double) r, 0.005);
    lowStartDelay = std::max (0, (int) std::lround (kLowStartDelay - (r < 1.0f ? 1.0 : -0.5) * spread));
    firstSegment = true;
    lastSeenRate = 1.0e9f;

    expectedInput = expectedInputPosition;
    segmentBase = base;
    previousAdvance = 0.0;
    rampStep = 0.0;
    rampSegmentsLeft = 0;
    deferredCount = 0;
    pendingTotal = 0.0f;
    reapplications = 0;

    highInputPosition = firstInputPosition - kHighBandLag;
    rowSearchRange = 600;
    transientCountdown = 0;
    refillHistory = true;
}

void HighBandSplicer::chooseParameters (float s) noexcept
{
    if (variant != Variant::B)
        return;
    const int p = (int) (100.0f * s) - 100;
    if (p >= 30)
    {
        minimumSplice = 160; rowSearchRange = 600; countdownReset = 1112; transientAligned = true;
    }
    else if (p >= -20)
    {
        minimumSplice = 240; rowSearchRange = 200; countdownReset = 1323; transientAligned = true;
    }
    else if (p >= -27)
    {
        minimumSplice = 400; rowSearchRange = 240; countdownReset = 1323; transientAligned = true;
    }
    else if (p >= -100)
    {
        minimumSplice = 160; rowSearchRange = 400; countdownReset = 2224; transientAligned = false;
    }
}

void HighBandSplicer::feed (const vqxfrm::Float2* high, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        highRing[(std::size_t) highWrite] = high[i];

        const float s = std::abs (high[i].left + high[i].right);
        const float reference = std::max (slowEnvelope, kEnvelopeFloor);
        fastEnvelope = s > fastEnvelope ? attackIn * s + attackKeep * fastEnvelope
                                        : releaseIn * s + releaseKeep * fastEnvelope;
        slowEnvelope = releaseIn * s + releaseKeep * slowEnvelope;

        const bool loud = fastEnvelope / reference > transientRatio;
        if (loud && holdCounter == 0 && ! inTransient)
            holdCounter = holdLength;
        inTransient = loud;

        if (holdCounter > 0)
        {
            markers[(std::size_t) highWrite] = 1;
            --holdCounter;
        }
        else
        {
            markers[(std::size_t) highWrite] = 0;
        }
        highWrite = highWrite + 1 == kHighRingSize ? 0 : highWrite + 1;
    }
}

int HighBandSplicer::countMarked (int start, int count) const noexcept
{
    int marked = 0;
    for (int i = 0; i < count; ++i)
        marked += markers[(std::size_t) wrapHigh (start + i)];
    return marked;
}

void HighBandSplicer::acceptRate (float u) noexcept
{
    if (u < rangeLow || u > rangeHigh)
        return;
    if (u != lastPercent)
    {
        sign = signOf (u);
        lastPercent = u;
    }
    rate = u / 100.0f;
}

int HighBandSplicer::search (int c0, int direction) noexcept
{
    const int length = patternLength();
    const int range = searchRange();
    if (length == 0)
        return 0;

    const int lowAvailable = lowCountHeld;
    for (int i = 0; i < length; ++i)
    {
        const auto& h = highRing[(std::size_t) wrapHigh (oldRead + i)];
        const auto low = i < lowAvailable ? lowRing[(std::size_t) ((lowRead + i) % kLowRingSize)] : vqxfrm::Float2();
        pattern[(std::size_t) i] = h + low;
    }

    int best = 0;
    float bestScore = 0.0f;
    bool first = true;
    const auto consider = [&] (int t, float score)
    {
        if (first || score > bestScore)
        {
            best = t;
            bestScore = score;
            first = false;
        }
    };

    // Candidates t = 0, 4, 8 ... below the range. Where the searched stretch
    // fits the line, its channel sums are taken once and four candidates are
    // scored together, each score adding its products in the order of the
    // plain loop below (so every score, and the choice, is the same); the
    // four independent sums keep the processor busy where one would wait.
    const int candidates = range > 0 ? (range + 3) / 4 : 0;
    const int span = candidates > 0 ? 4 * (candidates - 1) + length : 0;
    int t = 0;
    if ((direction == 1 || direction == -1) && span <= (int) regionSums.size())
    {
        for (int i = 0; i < length; ++i)
            patternSums[(std::size_t) i] = pattern[(std::size_t) i].left + pattern[(std::size_t) i].right;
        const int first0 = direction > 0 ? c0 : c0 - 4 * (candidates - 1);
        for (int k = 0; k < span; ++k)
        {
            const auto& h = highRing[(std::size_t) wrapHigh (first0 + k)];
            regionSums[(std::size_t) k] = h.left + h.right;
        }
        const float* p = patternSums.data();
        const auto line = [&] (int candidate) { return regionSums.data() + (c0 + direction * candidate - first0); };
        for (; t + 12 < range; t += 16)
        {
            const float* r0 = line (t);
            const float* r1 = line (t + 4);
            const float* r2 = line (t + 8);
            const float* r3 = line (t + 12);
            float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                s0 += r0[i] * p[i];
                s1 += r1[i] * p[i];
                s2 += r2[i] * p[i];
                s3 += r3[i] * p[i];
            }
            consider (t, s0);
            consider (t + 4, s1);
            consider (t + 8, s2);
            consider (t + 12, s3);
        }
        for (; t < range; t += 4)
        {
            const float* r = line (t);
            float score = 0.0f;
            for (int i = 0; i < length; ++i)
                score += r[i] * p[i];
            consider (t, score);
        }
        return best;
    }

    for (; t < range; t += 4)
    {
        float score = 0.0f;
        const int start = c0 + direction * t;
        for (int i = 0; i < length; ++i)
        {
            const auto& h = highRing[(std::size_t) wrapHigh (start + i)];
            score += (h.left + h.right) * (pattern[(std::size_t) i].left + pattern[(std::size_t) i].right);
        }
        consider (t, score);
    }
    return best;
}

vqxfrm::Float2 HighBandSplicer::outputHighFrame() noexcept
{
    vqxfrm::Float2 out;
    if (progress < fadeLength)
    {
        out = highRing[(std::size_t) highRead] * ramp[(std::size_t) progress]
            + highRing[(std::size_t) oldRead] * ramp[(std::size_t) (fadeLength - 1 - progress)];
        oldRead = wrapHigh (oldRead + 1);
    }
    else
    {
        out = highRing[(std::size_t) highRead];
    }
    ++progress;
    jumpHighRead (1);
    accumulator += rate;
    highInputPosition += 1.0 + rate;

    if (variant == Variant::A && progress == fadeLength)
        onFadeCompletedA();
    if (transientCountdown > 0)
        --transientCountdown;
    return out;
}

void HighBandSplicer::jumpHighRead (int delta) noexcept
{
    highRead = wrapHigh (highRead + delta);
}

double HighBandSplicer::getPosition() const noexcept
{
    // The nominal position: it advances by the stretch ratio per output frame
    // as the low band does; the high band's read position differs from it by
    // the drift not yet corrected (the accumulator).
    return highInputPosition;
}

int HighBandSplicer::produce (const vqxfrm::Float2* low, int lowCount, int consumed, vqxfrm::Float2* out,
                              int outCapacity, double* positionsAfter) noexcept
{
    const int segments = lowCount / kSegment;
    if (segments < 1)
        return 0;

    double advance = 0.0;
    float u = 0.0f;
    if (variant == Variant::A)
    {
        advance = 8.0 * consumed / segments;
    }
    else
    {
        if (refillHistory)
        {
            advanceHistory.fill (8 * consumed);
            refillHistory = false;
        }
        else
        {
            advanceHistory[0] = advanceHistory[1];
            advanceHistory[1] = advanceHistory[2];
            advanceHistory[2] = 8 * consumed;
        }
        const int sum = advanceHistory[0] + advanceHistory[1] + advanceHistory[2];
        u = 100.0f * (float) (sum - 3 * kSegment) / (float) (3 * kSegment);
    }

    int written = 0;
    for (int s = 0; s < segments; ++s)
    {
        int firstAppended = -1;
        if (variant == Variant::A)
        {
            if (firstSegment)
            {
                previousAdvance = advance;
                firstSegment = false;
            }
            else if (lowStartDelay == 0 && advance != previousAdvance)
            {
                // A new advance is reached over four segments that bring the
                // expected input position back onto the segment base (the
                // input the vocoder consumed). A target halfway between unit
                // speed and the new advance would leave the position
                // 2 x (advance - 512) frames behind the consumed input after
                // every ramp; as the advance alternates between two values
                // whenever 64 x ratio is not whole, ramps also run at a
                // steady speed, and the reported position would drift away
                // from the speed's integral there (a synced deck would be
                // corrected again and again).
                const double target = segmentBase + 4.0 * advance;
                rampStep = (target - expectedInput) / 4.0;
                rampSegmentsLeft = 4;
            }
            double segmentAdvance = advance;
            if (rampSegmentsLeft > 0)
            {
                segmentAdvance = rampStep;
                --rampSegmentsLeft;
            }
            u = (float) (100.0 * (std::trunc (expectedInput + segmentAdvance) - std::trunc (expectedInput) - kSegment)
                         / kSegment);
            expectedInput += segmentAdvance;
            segmentBase += advance;
            previousAdvance = advance;
        }

        // Append the segment's low band after the start delay.
        const auto* segment = low + s * kSegment;
        const int dropped = std::min (lowStartDelay, kSegment);
        lowStartDelay -= dropped;
        for (int i = dropped; i < kSegment && lowCountHeld < kLowRingSize; ++i)
        {
            if (firstAppended < 0)
                firstAppended = lowWrite;
            lowRing[(std::size_t) lowWrite] = segment[i];
            lowRates[(std::size_t) lowWrite] = u;
            lowWrite = lowWrite + 1 == kLowRingSize ? 0 : lowWrite + 1;
            ++lowCountHeld;
        }

        while (lowCountHeld > 0 && written < outCapacity)
        {
            if (variant == Variant::A)
            {
                if (lowRead == firstAppended)
                    acceptRate (u);
                if (spliceDecisionA (lowCountHeld))
                    break;
            }
            else
            {
                const float frameRate = lowRates[(std::size_t) lowRead];
                if (frameRate != lastSeenRate)
                {
                    lastSeenRate = frameRate;
                    acceptRate (frameRate);
                }
                if (spliceDecisionB (lowCountHeld))
                    break;
            }

            out[written] = outputHighFrame() + lowRing[(std::size_t) lowRead];
            if (positionsAfter != nullptr)
                positionsAfter[written] = highInputPosition;
            ++written;
            lowRead = lowRead + 1 == kLowRingSize ? 0 : lowRead + 1;
            --lowCountHeld;
        }
    }
    return written;
}

bool HighBandSplicer::spliceDecisionA (int segmentFramesLeft) noexcept
{
    if (progress < fadeLength)
        return false;
    const int l = fadeLength;

    if (rate == 0.0f)
    {
        const int whole = (int) accumulator;
        if (whole != 0)
        {
            oldRead = highRead;
            jumpHighRead (whole);
            accumulator -= (float) whole;
            progress = 0;
        }
        return false;
    }

    const bool drop = sign > 0 && accumulator >= (float) l;
    const bool repeat = sign < 0 && accumulator <= (float) -l;
    if (! drop && ! repeat)
        return false;

    const int range = searchRange();
    if (drop && segmentFramesLeft <= l + range)
        return true;

    oldRead = highRead;
    const int c0 = highRead + sign * l;
    bestOffset = search (c0, sign);
    const int n = l + bestOffset;
    const int candidate = c0 + sign * bestOffset;

    int r, c;
    if (drop)
    {
        r = countMarked (oldRead, n);
        c = countMarked (oldRead + n, l);
    }
    else
    {
        r = countMarked (oldRead - n, n);
        c = countMarked (oldRead, l);
    }
    const int t = r + c, s = n + l, h = holdLength, w = range;

    if (std::abs (lastPercent) <= 40.0f && t > 0 && deferredCount < (int) deferredSums.size())
    {
        int m;
        if (repeat)
        {
            if (t == s)
                m = w + l + c + countMarked (oldRead + l, std::max (0, h - n - l));
            else if (c == 0)
                m = w - bestOffset + r;
            else if (t == h || r == n)
                m = w + l + c;
            else if (c == l)
                m = w + l - r + h;
            else if (r == 0 || (c < l && r < n))
                m = h + w + 2 * l - c;
            else
                m = s + h;
        }
        else
        {
            if (t == s)
                m = t >= h ? t : r + c + countMarked (oldRead + bestOffset + 2 * l, std::max (0, h - bestOffset - 2 * l));
            else if (r != n && c != 0)
                m = ((r < n && c == l && t != h) || t == h) ? n - r + h : (r == 0 ? s + h - c : s + h);
            else
                m = t;
        }
        const float amount = rate * (float) m;
        pendingTotal += amount;
        deferredSums[(std::size_t) deferredCount++] = pendingTotal;
        accumulator -= amount;
        return false;
    }

    jumpHighRead (candidate - highRead);
    progress = 0;
    accumulator -= (float) (sign * n);
    return false;
}

void HighBandSplicer::onFadeCompletedA() noexcept
{
    if (deferredCount == 0 || signOf (pendingTotal) != sign)
        return;
    const float b = rate * (float) bestOffset;
    const float l = (float) fadeLength;
    // When the deferred drift fits into the next splice it is given back at
    // once. After ten partial re-applications the rest is given back too:
    // otherwise drift that never fits would stay pending for good, and the
    // high band would lag the reported position by it from then on.
    if ((accumulator + pendingTotal + b) * (float) sign <= l || reapplications >= 10)
    {
        accumulator += pendingTotal;
        pendingTotal = 0.0f;
        deferredCount = 0;
        reapplications = 0;
        return;
    }
    // Give back one splice's worth now and keep the rest pending.
    pendingTotal = pendingTotal - (float) sign * l + accumulator + b;
    accumulator = (float) sign * l - b;
    ++reapplications;
    if (signOf (pendingTotal) != sign)
    {
        // Nothing of the deferred drift is left to give back; what overshot
        // stays in the accumulator so that no drift is lost.
        accumulator += pendingTotal;
        pendingTotal = 0.0f;
        deferredCount = 0;
        return;
    }
    // The deferrals whose running sums the pending total no longer reaches
    // are merged into one entry holding it.
    int kept = deferredCount;
    while (kept > 0 && deferredSums[(std::size_t) (kept - 1)] * (float) sign >= pendingTotal * (float) sign)
        --kept;
    if (kept < deferredCount)
    {
        deferredSums[(std::size_t) kept] = pendingTotal;
        deferredCount = kept + 1;
    }
}

bool HighBandSplicer::transientAlignedSplice (int a) noexcept
{
    // A drift of more than M / 8 frames (and less than M) is corrected just
    // before a transient hold begins: the fade then ends in the quiet before
    // the attack. P1 is the last frame the fade reaches, P2 one fade further.
    const int l = fadeLength;
    const int q = minimumSplice / 8;
    int p1 = 0, p2 = 0;
    if ((sign > 0 && a > q && a < minimumSplice) || (sign < 0 && a > q))
    {
        p1 = highRead + l + a - 1;
        p2 = p1 + l + a;
    }
    else if ((sign > 0 && a < -q) || (sign < 0 && a < -q && a > -minimumSplice))
    {
        p1 = highRead + l - 1;
        p2 = p1 + l;
    }
    else
    {
        return false;
    }

    if (markers[(std::size_t) wrapHigh (p1)] != 0 || markers[(std::size_t) wrapHigh (p2)] == 0
        || transientCountdown != 0)
        return false;

    oldRead = highRead;
    jumpHighRead (a);
    progress = 0;
    accumulator -= (float) a;
    transientCountdown = countdownReset;
    return true;
}

bool HighBandSplicer::spliceDecisionB (int segmentFramesLeft) noexcept
{
    if (progress < fadeLength)
        return false;
    const int l = fadeLength;
    const int a = (int) accumulator;
    const int m = minimumSplice;

    if (transientAligned && transientAlignedSplice (a))
        return false;

    int direction = 0;
    if (sign > 0 && a >= m)
    {
        if (segmentFramesLeft <= m + searchRange())
            return true;
        direction = 1;
    }
    else if (sign < 0 && a <= -m)
    {
        direction = -1;
    }
    if (direction == 0)
        return false;

    oldRead = highRead;
    const int c0 = highRead + a;
    int offset = search (c0, direction);
    if (direction > 0)
    {
        if (countMarked (oldRead, l) == 0 && transientAligned && countMarked (c0 + l, offset) > 0)
            offset = 0;
    }
    else if (transientAligned && countMarked (c0 - offset, offset) > 0)
    {
        offset = 0;
    }
    bestOffset = offset;
    jumpHighRead (c0 + direction * offset - highRead);
    progress = 0;
    accumulator -= (float) (a + direction * offset);
    return false;
}

} // namespace dsp
