/*
 * Renders a spin piece by piece: it works out one speed per frame, reads the reverse ring at those
 * speeds, then sets loudness and tone from the same speeds. The speeds vector links these passes,
 * so it must be filled first and must be able to hold the whole piece. A turn-on only leaves a
 * flag, and the next processing call starts the spin. Phase, speed, slope and read position carry
 * it from one call to the next until the idle phase, which outputs silence.
 */
#include "BackSpinCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

BackSpinCore::BackSpinCore (int rate, int frames, RingBuffer* inputRing)
    : FxCore (rateOrDefault (rate), frames, cutTailJumpInput),
      roll (inputRing, rateOrDefault (rate), frames),
      toneFilter (rateOrDefault (rate) > 10 ? rateOrDefault (rate) : 10),
      speeds ((size_t) std::max (frames, 1), 0.0f), gateScratch ((size_t) std::max (frames, 1), 0.0f)
{
    speedUpTime.initialiseReal (1.0f, 4000.0f, 1.0f, 1.0f);
    slowDownTime.initialiseReal (1.0f, 60000.0f, 1.0f, 1.0f);
    peakSpeedParameter.initialiseReal (1.0f, 8.0f, 1.0f, 1.0f);
    rollTime.initialiseReal (10.0f, 4000.0f, 10.0f, 10.0f);
    // The order of adding matches the indices 0 to 3 by which the owner sets these values.
    for (auto* p : { &speedUpTime, &slowDownTime, &peakSpeedParameter, &rollTime })
        addParameter (p);
    speedUpSamples = speedUpMs * 0.001f * (float) samplingRate;
    slowDownSamples = slowDownMs * 0.001f * (float) samplingRate;
}

// The pieces meet without a step: both sides give about 0.632 at 0.28348485 and 1 at normal speed.
// Above that the factor rises slightly, to 1.14 at speed 8, and a speed above the peak gives 0.
double BackSpinCore::loudnessOf (float g, float peak) noexcept
{
    const double G = g;
    if (G < 0.0)
        return 0.0;
    if (G < 0.28348485)
        return 18.1651513899117 * G * G * (1.0 - 2.0 * G);
    if (G < 1.0)
        return 3.0 * (G - G * G) + G * G * G;
    if (g <= peak)
        return 0.98 + 0.02 * G;
    return 0.0;
}

// Turning on again during a spin restarts it from speed 0, and several turn-ons before the next
// processing call count as one. The offset is not used.
int BackSpinCore::onTurnOn (float)
{
    startPending = true;
    return 0;
}

// Fills speeds[0 .. n) and may pass through several phases in one piece. The lengths are worked
// out anew from the current speed on each call, so a changed time or peak takes effect in the
// middle of a phase.
void BackSpinCore::fillSpeeds (int n) noexcept
{
    const float rate = (float) samplingRate;
    int at = 0;
    while (at < n)
    {
        const int left = n - at;
        int length = 0;
        switch (phase)
        {
            case speedUp:
                // For a peak of 8 over 4800 frames the slope is 1/600 per frame, so a rise from 0
                // takes about 4800 frames, and one already at speed 4 has about 2400 left.
                slope = peakSpeed / speedUpSamples;
                length = (int) ((peakSpeed - speed) / slope);
                break;
            case slowDown:
                slope = -peakSpeed / slowDownSamples;
                length = (int) ((kSlowDownEndSpeed - speed) / slope);
                break;
            case stopping:
                // The slope is set on entering the phase and carried: the
                // stop is linear over 0.1861 s.
                length = slope < 0.0f ? (int) (-speed / slope) : 0;
                break;
            default:
                std::fill (speeds.begin() + at, speeds.begin() + n, 0.0f);
                return;
        }
        // The length is negative when the speed is already past the target, as when the peak is
        // lowered during the rise; 0 then moves on to the next phase at once.
        length = std::max (length, 0);
        const int fill = std::min (length, left);
        // speed + k x slope rather than k additions: a float sum of some
        // 40000 small steps would drift by several frames.
        const double from = speed;
        for (int i = 1; i <= fill; ++i)
            speeds[(size_t) (at + i - 1)] = std::max ((float) (from + (double) i * slope), 0.0f);
        if (fill > 0)
            speed = (float) (from + (double) fill * slope);
        at += fill;
        // A phase that ends exactly with the piece is advanced on the next call.
        if (length >= left)
            return;
        ++phase;
        // Uses the speed actually reached, so the stop lasts the same time from whatever speed it
        // begins. The slope is negative.
        if (phase == stopping)
            slope = speed / (rate * -kStoppingSeconds);
    }
}

// Takes over the pending roll length and peak and renews the limit before the reader is placed.
// Must run before readReverse in the same piece, which relies on both.
void BackSpinCore::restartRoll (int n) noexcept
{
    roll.restartPending = false;
    roll.rollMs = roll.pendingRollMs;
    roll.peak = roll.pendingPeak;
    roll.updateLimit();

    auto& holder = roll.getWriterHolder();
    RingBuffer* input = holder.getInputRing();
    RingBuffer& reverse = roll.getRing();
    if (input != nullptr && input->getFrames() > 0)
    {
        // The frame before this piece: the input ring's write position sits
        // at the end of the layer's block.
        int source = input->getWriteHead (0) - framesAfterPiece - n - 1;
        const int length = input->getLast() - input->getFirst() + 1;
        while (source < input->getFirst())
            source += length;
        while (source > input->getLast())
            source -= length;
        holder.getWriter().startBackward (source, -1);
    }
    reverse.setReadPosition (1, reverse.getLast());
}

// Alternates between open runs, which end before the loop limit, and fades, which may run past it.
// The position falls by each frame's speed and is stored at the end for the next piece.
void BackSpinCore::readReverse (float* left, float* right, int n) noexcept
{
    RingBuffer& ring = roll.getRing();
    SignalGate& gate = roll.getGate();
    auto& gain = gate.getGain();
    RollBufferWriter& writer = roll.getWriterHolder().getWriter();
    const float* data = ring.getData();
    const int first = ring.getFirst(), last = ring.getLast();
    const double length = (double) (last - first + 1);
    double pos = ring.getReadPosition (1);

    int at = 0;
    while (at < n)
    {
        const int remaining = n - at;
        const bool fadingOut = gate.getState() == SignalGate::State::closing;
        int k = 0;
        // A fade runs for its remaining length without a limit check; updateLimit has left room
        // for it below the limit.
        if (fadingOut)
            k = std::min (remaining, std::max (1, gain.getRemaining()));
        else
        {
            double travelled = 0.0;
            // Counts the frames that can be read with the position still at or above the limit.
            // From 1010 with limit 1000 and speed 4 the positions are 1006, 1002, 998, so k is 2.
            for (k = 0; k < remaining; ++k)
            {
                travelled += speeds[(size_t) (at + k)];
                if (pos - travelled < (double) roll.limit)
                    break;
            }
        }

        // k is 0 when the very next frame would cross the limit; nothing is output in this pass
        // and the gate is told to close below.
        if (k >= 1)
        {
            for (int w = 0; w < 5; ++w)
                writer.write (k);
            for (int i = at; i < at + k; ++i)
            {
                // The position is truncated to a whole frame, without interpolation, and the data
                // is interleaved left and right.
                const int frame = std::clamp ((int) pos, first, last);
                left[i] = data[2 * frame];
                right[i] = data[2 * frame + 1];
                pos -= speeds[(size_t) i];
                if (pos < (double) first)
                    pos += length;
            }
            if (gate.getState() == SignalGate::State::invalid)
            {
                std::fill (left + at, left + at + k, 0.0f);
                std::fill (right + at, right + at + k, 0.0f);
            }
            else
                gain.applyGain<float> (left + at, right + at, gateScratch.data(), k);
            at += k;
        }

        if (at < n && pos - speeds[(size_t) at] < (double) roll.limit
            && gate.getState() != SignalGate::State::closing)
            gate.close();
        const auto state = gate.getState();
        // The jump back to the newest frame waits until the gate is closed, so it is not heard as
        // a click.
        if (state == SignalGate::State::closed)
        {
            pos = (double) last;
            gate.open();
        }
    }
    ring.setReadPosition (1, pos);
}

int BackSpinCore::processCore (float* left, float* right, int n)
{
    if (startPending)
    {
        float r = 10.0f;
        rollTime.getValue (&r);
        roll.pendingRollMs = r;
        roll.pendingPeak = peakSpeed;
        roll.restartPending = true;
        phase = speedUp;
        speed = 0.0f;
        toneFilter.clearState (speed);
        startPending = false;
    }
    // Tested after the pending start, which is what takes the core out of idle.
    if (phase == idle)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return 0;
    }

    speedUpTime.getValue (&speedUpMs);
    slowDownTime.getValue (&slowDownMs);
    peakSpeedParameter.getValue (&peakSpeed);
    speedUpSamples = speedUpMs * 0.001f * (float) samplingRate;
    slowDownSamples = slowDownMs * 0.001f * (float) samplingRate;

    fillSpeeds (n);
    if (roll.restartPending)
        restartRoll (n);
    readReverse (left, right, n);

    for (int i = 0; i < n; ++i)
    {
        const float h = (float) (loudnessOf (speeds[(size_t) i], peakSpeed) * kLoudnessScale);
        left[i] *= h;
        right[i] *= h;
    }

    for (int i = 0; i < n;)
    {
        // Frames whose speeds agree to a hundredth, rounded down, share one filter call. Speeds
        // 0.501, 0.507 and 0.512 give indices 50, 50 and 51, so the filter is called for two
        // frames and then for one.
        const auto index = (unsigned) (int) (speeds[(size_t) i] * 100.0f);
        int j = i + 1;
        while (j < n && (unsigned) (int) (speeds[(size_t) j] * 100.0f) == index)
            ++j;
        toneFilter.process (left + i, right + i, j - i, index, speeds[(size_t) i]);
        i = j;
    }
    return 0;
}

int BackSpinCore::onSamplingRateChanged (int newRate, int)
{
    speedUpSamples = speedUpMs * 0.001f * (float) newRate;
    slowDownSamples = slowDownMs * 0.001f * (float) newRate;
    const int r = newRate > 10 ? newRate : 10;
    for (IirFilter* f : { (IirFilter*) &toneFilter.lowPass1, (IirFilter*) &toneFilter.lowPass2,
                          (IirFilter*) &toneFilter.highPass })
        f->setSampleRate (r);
    toneFilter.buildCoefficientTables();
    // A rate of 0 is replaced here because the roll also needs its inverse.
    const float rollRate = (float) (newRate == 0 ? 44100 : newRate);
    roll.setSampleRate (rollRate, 1.0f / rollRate);
    return 0;
}

int BackSpinCore::onBufferSizeChanged (int)
{
    roll.setBufferSize (bufferSize);
    // May move the storage, so a pointer from getSpeeds() must be fetched again afterwards.
    speeds.assign ((size_t) bufferSize, 0.0f);
    gateScratch.assign ((size_t) bufferSize, 0.0f);
    return 0;
}

} // namespace vqxfrm
