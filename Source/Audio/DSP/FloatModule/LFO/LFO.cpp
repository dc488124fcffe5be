/*
 * Renders a periodic control signal: the wave's value, or a glide that bridges its jumps, scaled
 * by depth and shifted by offset. The phase is a sample position within the wave's period and
 * keeps advancing during a glide, so the wave is picked up where it would have been. Setters that
 * would make the output jump read presentValue first, change the wave or phase, then call
 * startGlide with the old value. process renders the wave, applies depth and offset, and narrows
 * the reported bounds once both ramps have ended.
 */
#include "LFO.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

void jumpTo (SmoothFloat<float>& s, float value) noexcept
{
    s.setTarget (value);
    s.setValue (value);
}
} // namespace

LFO::LFO()
    : SamplingRateAndBufferSizeVariable<float, float> (44100.0f, 1.0f / 44100.0f),
      depth (3.3333333f, 44100.0f),
      offset (3.3333333f, 44100.0f),
      glide (3.3333333f, 44100.0f)
{
    requestedBlockSize = 128;
    // applyDepthAndOffset needs two scratch channels, one for depth and one for offset.
    setNumChannels (2);
    // Depth and offset of 0.5 map a wave value of -1 to 0 and of 1 to 1.
    jumpTo (depth, 0.5f);
    jumpTo (offset, 0.5f);
    jumpTo (glide, 0.0f);
    // Computed in single precision like every ramp length here: 147 at 44100 Hz.
    rampSamples = (int) (rampMs * 0.001f * sampleRate);
}

// The result can be 0 for a very short cycle, so callers that divide by it raise it to 1.
int LFO::periodSamples() const noexcept
{
    return wave != nullptr ? wave->getPeriod() : (int) (cycleMs * 0.001f * sampleRate);
}

void LFO::setWave (WaveForm* w) noexcept
{
    wave = w;
    if (wave != nullptr)
    {
        wave->setPeriod ((int) (cycleMs * 0.001f * sampleRate));
        if (phase >= wave->getPeriod())
            phase %= wave->getPeriod();
    }
}

// The value before depth and offset. During a glide it is the glide's value, so a new glide can
// take over from an unfinished one without a step.
float LFO::presentValue() const noexcept
{
    if (glideHold > 0 || glide.isRamping())
        return glide.getCurrent();
    return wave != nullptr ? wave->getValue (phase) : 0.0f;
}

void LFO::startGlide (float from) noexcept
{
    if (wave == nullptr)
        return;
    // Aims at the wave's value one glide ahead, where the phase will be when the glide ends. With
    // a period of 1000, phase 950 and a glide of 147 samples, the target is the value at position
    // 97.
    const int period = std::max (1, wave->getPeriod());
    const int ahead = (phase + rampSamples) % period;
    const float to = wave->getValue (ahead);
    jumpTo (glide, from);
    // The hold counts the whole glide even when both ends are equal and no ramp starts; the output
    // then stays flat across an edge in between.
    glideHold = glide.getLength();
    if (std::abs (to - from) >= kFloatEpsilon)
        glide.setTarget (to);
}

void LFO::setCycleTime (float ms, bool resync) noexcept
{
    if (std::abs (ms - cycleMs) < kFloatEpsilon)
        return;
    // Both values must be read before cycleMs, the phase and the wave's period change.
    const float from = presentValue();
    const int oldPeriod = std::max (1, periodSamples());
    cycleMs = ms;
    const int newPeriod = std::max (1, (int) (ms * 0.001f * sampleRate));
    // Keeps the relative position in the cycle: phase 11025 of 44100 becomes 5512 of 22050. The
    // product is taken in double because it could overflow an int.
    phase = (int) ((double) newPeriod * phase / oldPeriod);
    if (phase >= newPeriod)
        phase %= newPeriod;
    if (wave != nullptr)
        wave->setPeriod (newPeriod);
    if (resync)
        startGlide (from);
}

// Picks the cycle time so that the rest of the current cycle lasts remainingMs. A quarter of the
// way in with 300 ms left, the cycle becomes 300 / 0.75 = 400 ms.
void LFO::setCycleTimeKeepingPhase (float remainingMs) noexcept
{
    const int period = std::max (1, periodSamples());
    const float f = (float) phase / (float) period;
    // An f of 1 or more would make the divisor below zero or negative.
    if (remainingMs <= 0.0f || f >= 1.0f)
        return;
    const float from = presentValue();
    cycleMs = remainingMs / (1.0f - f);
    const int newPeriod = std::max (1, (int) (cycleMs * 0.001f * sampleRate));
    phase = (int) (f * (float) newPeriod);
    if (phase >= newPeriod)
        phase -= newPeriod;
    if (wave != nullptr)
        wave->setPeriod (newPeriod);
    startGlide (from);
}

void LFO::setWaveParameter (float x) noexcept
{
    if (wave == nullptr || ! wave->hasShapeParameter() || std::abs (x - wave->getShapeParameter()) < kFloatEpsilon)
        return;
    const float from = presentValue();
    wave->setShapeParameter (x);
    startGlide (from);
}

void LFO::setRampTime (float ms) noexcept
{
    rampMs = ms;
    // startGlide aims rampSamples ahead while the glide smoother runs for its own length, so the
    // two must change together or the glide ends off the wave.
    rampSamples = (int) (ms * 0.001f * sampleRate);
    depth.setRampTime (ms);
    offset.setRampTime (ms);
    glide.setRampTime (ms);
}

void LFO::restart (bool smooth) noexcept
{
    // startOffset is a fraction of the cycle: 0.25 of a 44100-sample period starts at 11025.
    const int start = (int) (startOffset * (float) std::max (1, periodSamples()));
    if (smooth && wave != nullptr)
    {
        const float from = presentValue();
        phase = start;
        startGlide (from);
        return;
    }
    phase = start;
    // A hard restart ends all ramps at their targets. It also serves a smooth request without a
    // wave, as there is nothing to glide to.
    jumpTo (depth, depth.getTarget());
    jumpTo (offset, offset.getTarget());
    jumpTo (glide, glide.getTarget());
    glideHold = -1;
}

void LFO::setOutputRange (float low, float high) noexcept
{
    const float oldLow = rangeLow, oldHigh = rangeHigh;
    rangeLow = low;
    rangeHigh = high;
    // A range of 0.2 to 1.0 gives depth 0.4 and offset 0.6, so wave values of -1 and 1 reach its
    // ends; inverting swaps which end each one reaches.
    const float d = (high - low) / 2.0f;
    depth.setTarget (inverted ? -d : d);
    offset.setTarget ((high + low) / 2.0f);
    if (depth.isRamping() || offset.isRamping())
    {
        // While depth or offset still moves, the output can lie in the old range, the new one or
        // between them, so the bounds cover both. process narrows them later.
        boundLow = std::min ({ boundLow, oldLow, low });
        boundHigh = std::max ({ boundHigh, oldHigh, high });
    }
    else
    {
        boundLow = low;
        boundHigh = high;
    }
}

// The wave must not be null; process checks that. The phase must lie within the period on entry.
void LFO::renderWave (float* dst, int n) noexcept
{
    const int period = std::max (1, wave->getPeriod());
    const int breakpoints = wave->getNumBreakpoints();

    // An edge closer than one glide: glide to it at once.
    if (glideHold <= 0 && ! glide.isRamping())
    {
        int nearest = period;
        for (int b = 0; b < breakpoints; ++b)
        {
            int d = wave->getBreakpoint (b).second - phase;
            if (d < 0)
                d += period;
            // An edge at the current phase has already taken effect, so its next occurrence is a
            // full period away.
            if (d == 0)
                d = period;
            nearest = std::min (nearest, d);
        }
        if (nearest < rampSamples)
            startGlide (presentValue());
    }

    int done = 0;
    while (done < n)
    {
        // Distance to the next point one glide before an edge.
        int approach = period;
        for (int b = 0; b < breakpoints; ++b)
        {
            // With a period of 1000, an edge at 500, a ramp of 147 and phase 100, the distance is
            // 253. The remainder can be negative, hence the correction below.
            int d = (wave->getBreakpoint (b).second - rampSamples - phase) % period;
            if (d < 0)
                d += period;
            // The glide for this edge was started when the phase arrived here. Counting a full
            // period also keeps the segment from being empty, which would stall the loop.
            if (d == 0)
                d = period;
            approach = std::min (approach, d);
        }
        // A segment stops at the glide point, the end of the cycle or the end of the block,
        // whichever comes first.
        const int seg = std::min ({ approach, period - phase, n - done });

        int left = seg;
        float* out = dst + done;
        while (left > 0 && (glideHold > 0 || glide.isRamping()))
        {
            const int piece = std::min (left, glideHold > 0 ? glideHold : glide.getRemaining());
            glide.process (out, piece);
            glideHold -= piece;
            // -1 marks that no hold is running; the glide itself may still be ramping.
            if (glideHold < 1)
                glideHold = -1;
            phase = (phase + piece) % period;
            out += piece;
            left -= piece;
        }
        if (left > 0)
        {
            wave->render (out, phase, left, true);
            phase = (phase + left) % period;
        }
        done += seg;

        // The phase is now one glide before an edge, so the glide ends on the wave's value at that
        // edge.
        if (seg == approach)
            startGlide (presentValue());
    }
}

void LFO::applyDepthAndOffset (float* dst, int n) noexcept
{
    if (! depth.isRamping() && ! offset.isRamping())
    {
        const float d = depth.getCurrent(), o = offset.getCurrent();
        for (int i = 0; i < n; ++i)
            dst[i] = dst[i] * d + o;
        return;
    }
    float* d = getScratch (0);
    float* o = getScratch (1);
    int done = 0;
    while (done < n)
    {
        if (! depth.isRamping() && ! offset.isRamping())
        {
            // Both ramps are done, so this call takes the constant path above and goes no deeper.
            applyDepthAndOffset (dst + done, n - done);
            return;
        }
        int piece = std::min (n - done, std::max (depth.getRemaining(), offset.getRemaining()));
        // The scratch buffers limit a piece to the block size. With 147 ramp samples left in a
        // 512-sample block and a block size of 128, the pieces are 128 and 19, and the constant
        // path does the other 365.
        piece = std::min (piece, std::max (1, getBlockSize()));
        depth.process (d, piece);
        offset.process (o, piece);
        for (int i = 0; i < piece; ++i)
            dst[done + i] = dst[done + i] * d[i] + o[i];
        done += piece;
    }
}

void LFO::process (float* dst, int n) noexcept
{
    if (dst == nullptr || n <= 0)
        return;
    // Without a wave the output is the offset alone.
    if (wave == nullptr)
        std::fill (dst, dst + n, 0.0f);
    else
        renderWave (dst, n);
    applyDepthAndOffset (dst, n);
    if ((boundLow != rangeLow || boundHigh != rangeHigh) && ! depth.isRamping() && ! offset.isRamping())
    {
        boundLow = rangeLow;
        boundHigh = rangeHigh;
    }
}

bool LFO::onSampleRateChanged (int)
{
    const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
    if (wave != nullptr)
    {
        wave->setPeriod ((int) (rate * 0.001f * cycleMs));
        // The phase is wrapped into the new period, not rescaled as in setCycleTime.
        phase %= std::max (1, wave->getPeriod());
    }
    for (auto* s : { &depth, &offset, &glide })
        s->setSampleRate (rate, 1.0f / rate);
    // Uses the same rate as the smoothers above, so the glide's look-ahead still matches its
    // length.
    rampSamples = (int) (rampMs * 0.001f * rate);
    return true;
}

} // namespace vqxfrm
