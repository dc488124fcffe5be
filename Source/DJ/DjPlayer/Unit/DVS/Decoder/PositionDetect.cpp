/*
 * Each detect call turns one crossing's amplitude into a bit by its own rule and hands it to
 * answer, which feeds the shared reader and reports a position once the reader accepts the word.
 * The rules carry state from call to call, so crossings must arrive in order. Until
 * setTimecodeInfo has supplied a side, the reader finds nothing.
 */
#include "PositionDetect.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>

namespace vqxfrm
{

void PositionDetect::setTimecodeInfo (const TimecodeInfo* info) noexcept
{
    // Info already in use is refused too, so the current run of validated bits is kept.
    if (info == nullptr || info == reader.info)
    {
        VQX_CHECK_FAILED ("setTimecodeInfo");
        return;
    }
    reader.info = info;
    reader.restart();
}

void PositionDetect::setExtraValidCountNeeded (int count) noexcept
{
    if (count < 0)
    {
        VQX_CHECK_FAILED ("setExtraValidCountNeeded");
        return;
    }
    reader.extraValidCount = count;
}

float PositionDetect::usableAmplitude (float amplitude) noexcept
{
    // Zero and negative values below float epsilon pass without a report.
    if (amplitude <= 0.0f && std::abs (amplitude) >= 1.1920929e-7f)
        VQX_CHECK_FAILED ("detect");
    return std::abs (amplitude);
}

PositionDetect::Result PositionDetect::answer (bool bit, bool forward, int shift) noexcept
{
    Result result;
    std::int32_t position = TimecodeReader::kNotFound;
    if (reader.feed (bit, forward, position))
    {
        result.found = true;
        // A late bit lies `shift` cycles behind the needle, so the shift follows the direction of
        // travel: with shift 3, a read 500 becomes 503 forward and 497 backward.
        result.position = forward ? position + shift : position - shift;
    }
    return result;
}

PositionDetect::Result PositionDetectX::detect (bool forward, float amplitude) noexcept
{
    const float a = usableAmplitude (amplitude);
    // Compared before the average takes this peak in, so a peak does not move its own threshold.
    const bool bit = a > average;
    average += (a - average) * (1.0f / 48.0f);
    lastValue = average;
    return answer (bit, forward, 0);
}

PositionDetectPeakAverage::PositionDetectPeakAverage (int beforeIn, int afterIn, bool weightedIn)
    : before (beforeIn), after (afterIn), weighted (weightedIn), ringSize (beforeIn + afterIn + 1),
      ring (static_cast<std::size_t> (beforeIn + afterIn + 1), 0.0f)
{
}

PositionDetect::Result PositionDetectPeakAverage::detect (bool forward, float amplitude) noexcept
{
    const float a = usableAmplitude (amplitude);
    ring[static_cast<std::size_t> (writeIndex)] = a;
    writeIndex = (writeIndex + 1) % ringSize;

    // The entry written `after` crossings ago, and its neighbours.
    const auto at = [this] (int behindWrite) {
        // writeIndex is already past the newest entry, so 1 means the newest. The second modulo
        // lifts negative indices: ringSize 5, writeIndex 0, behindWrite 1 gives 4.
        return ring[static_cast<std::size_t> (((writeIndex - behindWrite) % ringSize + ringSize) % ringSize)];
    };
    const int centreBehind = after + 1;
    const float centre = at (centreBehind);
    float mean;
    if (weighted)
    {
        double sum = centre, weight = 1.0;
        for (int i = 1; i <= before; ++i)
        {
            // Weights fall linearly to 0.5 at the farthest peak: with before 2 they are 0.75 and
            // 0.5.
            const double wi = 1.0 - i * 0.5 / before;
            sum += at (centreBehind + i) * wi;
            weight += wi;
        }
        for (int i = 1; i <= after; ++i)
        {
            const double wi = 1.0 - i * 0.5 / after;
            sum += at (centreBehind - i) * wi;
            weight += wi;
        }
        mean = static_cast<float> (sum / weight);
    }
    else
    {
        double sum = 0.0;
        for (int i = 0; i < ringSize; ++i)
            sum += ring[static_cast<std::size_t> (i)];
        mean = static_cast<float> (sum / ringSize);
    }
    lastValue = mean;
    return answer (mean < centre, forward, after);
}

void PositionDetectLevelDiff::setTimecodeInfo (const TimecodeInfo* info) noexcept
{
    if (info == nullptr)
    {
        VQX_CHECK_FAILED ("setTimecodeInfo");
        return;
    }
    levelStep = info->levelStep;
    PositionDetect::setTimecodeInfo (info);
}

PositionDetect::Result PositionDetectLevelDiff::detect (bool forward, float amplitude) noexcept
{
    const float a = usableAmplitude (amplitude);
    // The floor keeps log10 away from zero.
    const double level = 20.0 * std::log10 (std::max (a, 1.0e-30f));
    const double d = level - previousLevel;
    // Hysteresis: with a step of 2.5 dB the margin is 1 dB, so a 1 holds until the level drops by
    // more than that, and a 0 until it rises by more.
    const bool bit = previousBit ? d >= -fraction * levelStep : d > fraction * levelStep;
    previousLevel = level;
    previousBit = bit;
    lastValue = static_cast<float> (d * 0.1);
    return answer (bit, forward, 0);
}

} // namespace vqxfrm
