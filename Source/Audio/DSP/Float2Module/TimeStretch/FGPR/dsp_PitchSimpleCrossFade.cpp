/*
 * Adds a pitch stage to the inherited splicer: frame counts are scaled by the pitch ratio on the
 * way in, and spliced frames are resampled by the same ratio before they enter the output ring.
 */
#include "dsp_PitchSimpleCrossFade.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

PitchSimpleCrossFade::PitchSimpleCrossFade()
    : resampler (std::make_unique<SrcCore>()), resampled ((std::size_t) SrcCore::kOutputSize)
{
}

PitchSimpleCrossFade::~PitchSimpleCrossFade() = default;

int PitchSimpleCrossFade::cycleLength() const noexcept
{
    return pitch != 1.0 ? (int) (basePeriod * pitch) : basePeriod;
}

void PitchSimpleCrossFade::reset (int position)
{
    resampler->reset();
    SimpleCrossFade::reset (position);
}

void PitchSimpleCrossFade::setSpeed (bool immediate, double speed)
{
    targetSpeed = speed;
    if (immediate)
        currentSpeed = speed;
}

void PitchSimpleCrossFade::setRatios (double speed, double pitchRatio) noexcept
{
    // A ratio of zero or below falls back to 1, which also keeps the division below valid; speed
    // 1.2 at pitch 1.5 gives a stretch factor of 0.8.
    pitch = pitchRatio > 0.0 ? pitchRatio : 1.0;
    stretchFactor = speed / pitch;
    appliedSpeed32 = (float) speed;
    computeSpliceParameters (stretchFactor);
}

int PitchSimpleCrossFade::framesToMake (int missing) const noexcept
{
    // Resampling uses up about pitch input frames per output frame: 100 missing at pitch 1.5 ask
    // for 152, the extra 2 being margin.
    return std::max (1, (int) std::ceil (missing * pitch) + 2);
}

void PitchSimpleCrossFade::emit (const vqxfrm::Float2* frames, int k) noexcept
{
    resampler->beginAppend();
    resampler->append (frames, k);
    // Output is capped by both the ring's free space and the size of the scratch buffer.
    const int room = std::min (ring->freeSpace(), SrcCore::kOutputSize);
    const int produced = resampler->operate (k, room, resampled.data(), pitch);
    ring->write (resampled.data(), produced);
}

void PitchSimpleCrossFade::prepareSimpleToSimple (vqxfrm::Float2* dest, int n) noexcept
{
    // The next n output frames straight from the read position, read at the
    // pitch ratio by linear interpolation.
    n = std::clamp (n, 0, kRecoveryLength);
    const int needed = std::min ((int) std::ceil (n * pitch) + 2, bufferLength);
    int position = readPosition;
    readStraight (position, fadeOut.data(), needed);
    for (int i = 0; i < n; ++i)
    {
        // Stopping at needed - 2 keeps base + 1 inside the frames read; if bufferLength cut the
        // read short, the remaining outputs hold that frame.
        const double at = std::min (i * pitch, (double) (needed - 2));
        const int base = (int) at;
        const float fraction = (float) (at - base);
        dest[i] = fadeOut[(std::size_t) base] * (1.0f - fraction) + fadeOut[(std::size_t) base + 1] * fraction;
    }
}

} // namespace dsp
