/*
 * Prepares the analysis and cuts incoming audio of arbitrary chunk sizes into fixed blocks of 1/75
 * second. setup() must succeed once before processBlock() does anything, and input is ignored
 * again after the run. Each full block goes as mono floats to the beat sensor and as interleaved
 * 16-bit stereo to the envelope makers, whose collected data the run reads later.
 */
#include "Analyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
std::int16_t toInt16 (float value)
{
    // Toward zero to 32 bits, then the low 16 bits.
    if (std::isnan (value))
        return 0;
    // The upper bound is the largest float below 2^31, so the cast stays defined. Values beyond 16
    // bits wrap: 40000 becomes -25536.
    const float clamped = std::clamp (value, -2147483648.0f, 2147483520.0f);
    return (std::int16_t) (std::uint16_t) (std::uint32_t) (std::int32_t) clamped;
}
} // namespace

void Analyzer::setup (std::uint32_t newRate, std::int32_t newTotal, std::uint32_t hint, std::int32_t newMode)
{
    if (setUp || (newRate != 44100 && newRate != 48000) || newTotal < 1 || (std::int32_t) hint < 0)
        return;

    ran = false;
    sensorSwitch = false;
    simpleEnvelopeSwitch = false;
    resultTempo = 0.0f;
    framesFed = blockFill = 0;
    resultBeats.clear();
    bpmWindow = 32;
    mode = 0;

    sensorSwitch = hint != 0;
    rate = (std::int32_t) newRate;
    blockLength = rate / 75;
    total = newTotal;
    if (newMode != 0)
    {
        // Takes only powers of two from 4 up: 64 passes, 12 leaves the window at 32.
        if (hint >= 4 && hint % 4 == 0 && std::has_single_bit (hint / 4))
            bpmWindow = (std::int32_t) hint;
        mode = newMode;
    }

    monoBlock.assign ((std::size_t) blockLength, 0.0f);
    stereoBlock.assign ((std::size_t) (2 * blockLength), 0);

    beatList.clear();
    signal.attach (&beatList);
    sensor.setup (rate, total, &signal);

    simpleEnvelope.setup (rate, total);
    unitEnvelope.setup (rate, total);
    if (mode == 0)
        adjust.setup (rate, total);

    setUp = true;
}

void Analyzer::processBlock (const float* left, const float* right, std::int32_t count)
{
    if (! setUp || ran)
        return;
    std::int32_t done = 0;
    while (done < count && framesFed < total)
    {
        const std::int32_t chunk = std::min (blockLength - blockFill, count - done);
        for (std::int32_t i = 0; i < chunk; ++i)
        {
            const float l = left[done + i];
            const float r = right[done + i];
            // Averages both channels and scales to 1.0: 16384 on each side gives 0.5.
            monoBlock[(std::size_t) (blockFill + i)] = (l + r) * (1.0f / 65536.0f);
            stereoBlock[(std::size_t) (2 * (blockFill + i))] = toInt16 (l);
            stereoBlock[(std::size_t) (2 * (blockFill + i) + 1)] = toInt16 (r);
        }
        done += chunk;
        framesFed += chunk;
        blockFill += chunk;

        // Reaching the total also sends out a partly filled block, so the track's tail is not
        // lost.
        if (blockFill == blockLength || framesFed >= total)
        {
            if (sensorSwitch)
                sensor.process (monoBlock.data(), blockFill);
            if (simpleEnvelopeSwitch)
                simpleEnvelope.process (stereoBlock.data(), blockFill);
            if (sensorSwitch)
                unitEnvelope.process (stereoBlock.data(), blockFill);
            if (sensorSwitch && mode == 0)
                adjust.addFrames (stereoBlock.data(), blockFill);
            blockFill = 0;
        }
    }
}
