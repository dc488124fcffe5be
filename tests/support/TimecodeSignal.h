#pragma once

// A generator of the system's own timecode record (see VqxTimecodeFormat):
// a 1 kHz quadrature carrier, (left, right) = (A sin phi, A cos phi) in
// forward play, one bit of the side's 20-bit shift-register sequence per
// cycle in its amplitude. The bits are made here from the taps and the seed
// alone, so that the decoder's tables are checked against an independent
// sequence. The record moves at `speed` (1.0 nominal, negative backward);
// `position` is in carrier cycles from the side's start.

#include "Source/DJ/DjPlayer/Unit/DVS/Decoder/VqxTimecodeFormat.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace testkit
{

class TimecodeSignal
{
public:
    using Format = vqxfrm::VqxTimecodeFormat;

    explicit TimecodeSignal (int side = 0, double rate = 44100.0) : sampleRate (rate), bits (makeBits (side)) {}

    // The side's bit n (n taken round the period).
    int bitAt (long long n) const
    {
        const long long period = static_cast<long long> (bits.size());
        return bits[static_cast<std::size_t> (((n % period) + period) % period)];
    }

    // One period of the sequence of a shift register with `taps` from `seed`.
    static std::vector<std::uint8_t> makeBits (std::uint32_t taps, std::uint32_t seed, int length)
    {
        std::vector<std::uint8_t> out (static_cast<std::size_t> (length));
        std::uint32_t reg = seed;
        for (int n = 0; n < length; ++n)
        {
            if (n < Format::kWordLength)
                out[static_cast<std::size_t> (n)] = static_cast<std::uint8_t> ((seed >> n) & 1u);
            else
            {
                const auto bit = static_cast<std::uint32_t> (__builtin_parity (reg & taps));
                out[static_cast<std::size_t> (n)] = static_cast<std::uint8_t> (bit);
                reg = (reg >> 1) | (bit << (Format::kWordLength - 1));
            }
        }
        return out;
    }

    // The envelope at `cycles`: the cycle's level through its second left
    // crossing, then a raised-cosine glide to the next cycle's.
    double envelopeAt (double cycles) const
    {
        const double k = std::floor (cycles);
        const double within = cycles - k;
        const double a = levelOf (static_cast<long long> (k));
        if (within <= 0.5)
            return a;
        const double b = levelOf (static_cast<long long> (k) + 1);
        const double u = (within - 0.5) * 2.0;
        return a + (b - a) * 0.5 * (1.0 - std::cos (std::numbers::pi * u));
    }

    // Renders n samples and moves the record on.
    void fill (float* left, float* right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const double phi = 2.0 * std::numbers::pi * position;
            const double a = amplitude * envelopeAt (position);
            float l = static_cast<float> (a * std::sin (phi) * leftGain);
            float r = static_cast<float> (a * std::cos (phi) * rightGain);
            if (swapped)
                std::swap (l, r);
            left[i] = l;
            right[i] = r;
            position += speed * Format::kCarrierHz / sampleRate;
        }
    }

    double position = 0.0;   // cycles
    double speed = 1.0;      // record speed, 1.0 nominal
    double amplitude = 0.5;  // of a 1 cycle
    double leftGain = 1.0, rightGain = 1.0;
    bool swapped = false;

private:
    static std::vector<std::uint8_t> makeBits (int side)
    {
        return makeBits (side == 0 ? Format::kTapsA : Format::kTapsB, side == 0 ? Format::kSeedA : Format::kSeedB,
                         Format::kPeriod);
    }

    double levelOf (long long cycle) const { return bitAt (cycle) != 0 ? 1.0 : Format::kBitZeroAmplitude; }

    double sampleRate;
    std::vector<std::uint8_t> bits;
};

} // namespace testkit
