/*
 * Filters stereo audio in double precision through two shelves and a peak, gliding to new knob
 * values within a block. The setter publishes a value and a flag; the next processed piece takes
 * the flag, ramps from the previous value to the new one and remembers it. Preparation settles the
 * bands on their stored targets without a glide, and audio is refused until it has provided work
 * buffers. It rewrites plain members that processing uses, so the two must not overlap.
 */
#include "EqualizerQRB2.h"

#include "EqTables.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vqxfrm
{
namespace
{
constexpr double kFrequency[3] = { 2200.0, 1000.0, 250.0 };
constexpr double kDamping[3] = { 2.0, 1.0, 1.5 };
} // namespace

EqualizerQRB2::EqualizerQRB2()
{
    for (int b = 0; b < 3; ++b)
    {
        target[(size_t) b].store (127.0f, std::memory_order_relaxed);
        changed[(size_t) b].store (false, std::memory_order_relaxed);
    }
    prepare();
}

// Below 126 the gain follows a parabola: knob 0 gives 0.45 - 20 * 1.15 * 1.15 = -26 dB, 63 gives
// -8 dB, and 126 meets the flat part at 0.45 - 20 * 0.15 * 0.15 = 0. From 126 to 129 it is 0 dB,
// then it rises in a straight line to about +6 dB at 255.
double EqualizerQRB2::shelfGainDb (float knob) noexcept
{
    const double v = std::clamp ((double) knob, 0.0, 255.0);
    if (v >= 126.0)
        return v > 129.0 ? v * 0.047619052 - 6.1428576 : 0.0;
    const double x = 1.15 - v * 0.007936508;
    return 0.45 - 20.0 * x * x;
}

// The shelves take fractional knob values, while the middle band cuts the value to a whole knob
// step before the table lookup, so its glide moves in table entries. For the shelves this sets
// just the gain; their corner and damping come from prepare.
void EqualizerQRB2::design (int band, float value) noexcept
{
    auto& s = sections[(size_t) band];
    if (band == 0)
        s.setHighShelfGain (shelfGainDb (value));
    else if (band == 2)
        s.setLowShelfGain (shelfGainDb (value));
    else
        designPeakingSection (s, 1, eqtables::knobIndex()[(size_t) std::clamp ((int) value, 0, 255)], kFrequency[1]);
}

int EqualizerQRB2::prepare()
{
    subBlockSize = sampleRate > 64000.0 ? 64 : 32;
    for (int b = 0; b < 3; ++b)
    {
        previous[(size_t) b] = target[(size_t) b].load (std::memory_order_relaxed);
        changed[(size_t) b].store (false, std::memory_order_relaxed);
        auto& s = sections[(size_t) b];
        s.setSampleRate (sampleRate);
        s.setCorner (2.0 * sampleRate * std::tan (M_PI * kFrequency[b] / std::max (1.0, sampleRate)), kDamping[b]);
        design (b, previous[(size_t) b]);
        s.clearState();
    }
    if (capacity < blockSize)
    {
        try
        {
            workLeft.assign ((size_t) blockSize, 0.0);
            workRight.assign ((size_t) blockSize, 0.0);
            capacity = blockSize;
        }
        catch (const std::bad_alloc&)
        {
            // Zero capacity makes processStereo answer 1 and leave the audio alone, and makes the
            // next prepare with a block size above zero try again.
            workLeft.clear();
            workRight.clear();
            capacity = 0;
            return 1;
        }
    }
    return kDone;
}

int EqualizerQRB2::processStereo (float* left, float* right, int n)
{
    if (n <= 0)
        return kDone;
    if (capacity <= 0)
        return 1;
    // A waiting knob change is taken by the first piece and its glide ends there, not at the end
    // of the whole block.
    for (int pos = 0; pos < n; pos += capacity)
        processPiece (left + pos, right + pos, std::min (capacity, n - pos));
    return kDone;
}

int EqualizerQRB2::processPiece (float* left, float* right, int n) noexcept
{
    std::copy (left, left + n, workLeft.begin());
    std::copy (right, right + n, workRight.begin());

    std::array<bool, 3> moving {};
    std::array<float, 3> goal {};
    for (int b = 0; b < 3; ++b)
    {
        // The flag is taken before the target is read. A value stored in between is then already
        // the goal, and its flag, set again, merely makes the next piece ramp from that value to
        // itself.
        moving[(size_t) b] = changed[(size_t) b].exchange (false, std::memory_order_acquire);
        goal[(size_t) b] = target[(size_t) b].load (std::memory_order_relaxed);
    }

    double* l = workLeft.data();
    double* r = workRight.data();
    int pos = 0;
    if (subBlockSize < n)
    {
        // Each pass adds this share of the move. With n = 100 and sub-blocks of 32 the passes
        // reach 0.32, 0.64 and 0.96 of the way, and the last 4 samples run at the goal. The loop
        // leaves between 1 and subBlockSize samples for that last run.
        const float frac = (float) subBlockSize / (float) n;
        std::array<float, 3> value = previous;
        do
        {
            for (int b = 0; b < 3; ++b)
                if (moving[(size_t) b])
                {
                    value[(size_t) b] += (goal[(size_t) b] - previous[(size_t) b]) * frac;
                    design (b, value[(size_t) b]);
                }
            for (auto& s : sections)
                s.processDouble (l + pos, r + pos, l + pos, r + pos, subBlockSize);
            pos += subBlockSize;
        } while (pos < n - subBlockSize);
    }
    for (int b = 0; b < 3; ++b)
        if (moving[(size_t) b])
        {
            // Designing from the goal itself, not the summed value, drops the rounding of the
            // ramp. A piece no longer than one sub-block jumps straight here.
            design (b, goal[(size_t) b]);
            previous[(size_t) b] = goal[(size_t) b];
        }
    for (auto& s : sections)
        s.processDouble (l + pos, r + pos, l + pos, r + pos, n - pos);

    for (int i = 0; i < n; ++i)
    {
        left[i] = (float) l[i];
        right[i] = (float) r[i];
    }
    return kDone;
}

bool EqualizerQRB2::restsOnSilence() const noexcept
{
    if (capacity <= 0)
        return false;
    // A knob stored after this read is taken by the next block, as one
    // stored just after a block took the knobs would be.
    for (const auto& flag : changed)
        if (flag.load (std::memory_order_relaxed))
            return false;
    for (const auto& section : sections)
        if (! section.restsOnSilence())
            return false;
    return true;
}

// Takes no knob changes, so it may stand in for processing just when restsOnSilence has answered
// true. A piece of 100 samples with sub-blocks of 32 is told as 32, 32, 32 and 4.
void EqualizerQRB2::takeSilence (int n) noexcept
{
    if (n <= 0 || capacity <= 0)
        return;
    // The pieces and sub-blocks processStereo and processPiece run.
    for (int start = 0; start < n; start += capacity)
    {
        const int piece = std::min (capacity, n - start);
        int pos = 0;
        if (subBlockSize < piece)
            do
            {
                for (auto& s : sections)
                    s.takeSilence (subBlockSize);
                pos += subBlockSize;
            } while (pos < piece - subBlockSize);
        for (auto& s : sections)
            s.takeSilence (piece - pos);
    }
}

int EqualizerQRB2::setParameter (int index, float value)
{
    if (index >= 0 && index < 3)
    {
        // The value is stored unclamped and read back as given; the limits are applied in design
        // and shelfGainDb.
        target[(size_t) index].store (value, std::memory_order_relaxed);
        changed[(size_t) index].store (true, std::memory_order_release);   // publishes the target
    }
    return kDone;
}

float EqualizerQRB2::getParameter (int index)
{
    return index >= 0 && index < 3 ? target[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

} // namespace vqxfrm
