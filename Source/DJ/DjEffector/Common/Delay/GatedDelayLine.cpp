/*
 * Keeps the parts of a gated delay line that do not depend on read direction: sizing the ring,
 * storing input, holding a requested delay back, and counting how much has been read. A derived
 * read passes each chunk through applyGate and countRead, takes the pending delay once the gate is
 * closed, then calls gateByFill, which decides whether the gate may open. The gate state and the
 * fill flags carry this sequence from one chunk to the next. Separately, write tracks a run of
 * +0.0 samples that holdsSilence relies on.
 */
#include "GatedDelayLine.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace vqxfrm
{

// The ring size is computed from the arguments because ring is declared before maxDelayMs,
// ringFactor and ringSpare, which are still unset when it is built.
GatedDelayLine::GatedDelayLine (int sampleRateIn, int blockSizeIn, float maxDelayMsIn, int ringFactorIn, int ringSpareIn,
                                Rounding roundingIn, const char* checkSourceIn)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (sampleRateIn), 1.0f / rateOrDefault (sampleRateIn)),
      ring ((int) (maxDelayMsIn * 0.001f * rateOrDefault (sampleRateIn)) * ringFactorIn + ringSpareIn, blockSizeIn),
      maxDelayMs (maxDelayMsIn),
      ringFactor (ringFactorIn),
      ringSpare (ringSpareIn),
      rounding (roundingIn),
      checkSource (checkSourceIn)
{
    requestedBlockSize = blockSizeIn;
    blockSize = blockSizeIn;
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = delaySamples;
    setUpGate();
    // The ring starts zeroed.
    silentWritten = ring.getFrames();
}

int GatedDelayLine::ringFloats (float rate) const noexcept
{
    // The delay is cut to whole samples before it is multiplied: 1000 ms at 44100 Hz with factor 2
    // and spare 5000 gives 93200 floats.
    return (int) (maxDelayMs * 0.001f * rate) * ringFactor + ringSpare;
}

int GatedDelayLine::samplesFor (float ms) const noexcept
{
    if (rounding == Rounding::nearest)
        return (int) std::lround ((double) ms * 0.001 * (double) sampleRate);
    return (int) (ms * 0.001f * sampleRate);
}

void GatedDelayLine::reportRefused (const char* method) const noexcept
{
    CheckMessage::report (checkSource, method);
}

void GatedDelayLine::setUpGate()
{
    const int rate = sampleRate > 0.0f ? (int) sampleRate : 44100;
    gate.setSampleRate ((float) rate, 1.0f / (float) rate);
    gate.setBufferSize (blockSize > 0 ? blockSize : 128);
    // The fade is a whole number of samples, at least one, so its time in ms is derived back from
    // that count: 22050 Hz gives 73 samples, about 3.31 ms.
    const int length = std::max (1, (int) ((float) rate * 0.0033333332f));
    gate.getGain().setRampTime ((float) length * 1000.0f / (float) rate);
}

float GatedDelayLine::gateRampMs() const noexcept
{
    const float rate = gate.getSampleRate() > 0.0f ? gate.getSampleRate() : 44100.0f;
    return (float) std::max (1, (int) (rate * 0.0033333332f)) * 1000.0f / rate;
}

bool GatedDelayLine::requestDelay (float ms, float minimumMs) noexcept
{
    const bool inRange = ms > 0.0f && (ms <= maxDelayMs || std::abs (ms - maxDelayMs) < kFloatEpsilon) && ms > minimumMs;
    if (! inRange)
    {
        reportRefused ("setDelayTime");
        return false;
    }
    ms = std::clamp (ms, 0.0f, maxDelayMs);
    // While a change waits, a new request is compared with the waiting delay, so repeating it
    // returns false without a report, yet going back to the current delay counts as a change.
    const float reference = changePending ? pendingDelayMs : delayMs;
    if (std::abs (ms - reference) < kFloatEpsilon)
        return false;
    changePending = true;
    pendingDelayMs = ms;
    pendingDelaySamples = samplesFor (ms);
    gate.close();
    return true;
}

void GatedDelayLine::takePendingDelay() noexcept
{
    if (! changePending)
        return;
    delayMs = pendingDelayMs;
    delaySamples = pendingDelaySamples;
    changePending = false;
}

void GatedDelayLine::applyGate (SignalGate::State stateAtRead, float* dst, int n) noexcept
{
    if (stateAtRead == SignalGate::State::invalid)
    {
        std::fill (dst, dst + n, 0.0f);
        return;
    }
    auto& gain = gate.getGain();
    for (int done = 0; done < n;)
    {
        // gainScratch holds 256 values, so longer chunks are faded in pieces.
        const int piece = std::min (scratchSize, n - done);
        gain.applyGain<float> (dst + done, nullptr, gainScratch, piece);
        done += piece;
    }
}

void GatedDelayLine::countRead (int n) noexcept
{
    if (filledToMax)
        return;
    fillCounter += n;
    // Recomputed on each count, so a longer delay can clear it: with 3000 samples counted, going
    // from 2000 to 4000 turns it false until 4000 is reached.
    filledToDelay = fillCounter >= delaySamples;
    filledToMax = fillCounter >= samplesFor (maxDelayMs);
}

void GatedDelayLine::gateByFill() noexcept
{
    if (! filledToDelay && ! filledToMax)
        gate.close();
    else if (gate.getState() != SignalGate::State::closing)
        gate.open();
}

void GatedDelayLine::clearLine() noexcept
{
    takePendingDelay();
    if (ring.getData() != nullptr)
        std::fill (ring.getData(), ring.getData() + ring.getAllocated(), 0.0f);
    gate.getGain().setTarget (0.0f);
    gate.getGain().setValue (0.0f);
    fillCounter = 0;
    filledToDelay = false;
    filledToMax = false;
    silentWritten = ring.getFrames();
}

void GatedDelayLine::rateChanged (int oldRate)
{
    delaySamples = samplesFor (delayMs);
    pendingDelaySamples = samplesFor (pendingDelayMs);
    if (ring.ownsData())
        ring.resize (ringFloats (sampleRate));
    ring.reset();
    // A resize may keep old memory in the new frame range.
    silentWritten = 0;
    setUpGate();
    // Keeps the filled time constant: 22050 samples at 44100 Hz become 24000 at 48000 Hz.
    if (oldRate > 0)
        fillCounter = (int) ((float) fillCounter * sampleRate / (float) oldRate);
}

void GatedDelayLine::write (const float* src, int n) noexcept
{
    if (src == nullptr || n <= 0)
    {
        reportRefused ("write");
        return;
    }
    ring.writeMono (src, n, 0);
    // Bit patterns: a -0.0 would read back as -0.0.
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= std::bit_cast<std::uint32_t> (src[i]);
    // One other value anywhere in the block restarts the count at zero, even if zeros follow it;
    // the cap keeps long silence from overflowing it.
    silentWritten = bits == 0 ? std::min (ring.getFrames(), silentWritten + n) : 0;
}

bool GatedDelayLine::onBufferSizeChanged()
{
    if (blockSize < 0)
        return true;
    ring.setBlockSize (blockSize);
    gate.setBufferSize (blockSize);
    return true;
}

} // namespace vqxfrm
