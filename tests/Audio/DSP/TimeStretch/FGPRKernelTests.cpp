/*
 * Checks the building blocks of a phase-vocoder stretcher: the 256-point FFT, the split into a
 * high band and a low band at one eighth of the rate, and the vocoder that stretches the low band.
 * The helpers chain them as a caller must: the downsampler runs first and its output goes into the
 * high-band stage, and the vocoder is fed as many frames as its buffer lacks. The stages keep
 * frames between calls, so the counts they return, and not the block lengths, say how much output
 * is valid.
 */
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_FGPRImpl.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_Fft.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_HSLQ_Ds.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_HSLQ_Hi.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_HSLQ_Os.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using vqxfrm::Float2;

namespace
{
// 5512.5 Hz, so tones for the low band have to stay below 2756 Hz.
constexpr double kLowRate = 44100.0 / 8.0;

// Puts the same signal into both channels; scale raises it to the level a stage is tested at.
std::vector<Float2> stereo (const std::vector<float>& mono, float scale = 1.0f)
{
    std::vector<Float2> frames;
    frames.reserve (mono.size());
    for (auto s : mono)
        frames.emplace_back (s * scale, s * scale);
    return frames;
}

std::vector<float> left (const std::vector<Float2>& frames, std::size_t from = 0)
{
    std::vector<float> out;
    for (std::size_t i = from; i < frames.size(); ++i)
        out.push_back (frames[i].left);
    return out;
}

// Splits a full-rate signal: returns the high band (aligned to input - 8) and
// the low band at one eighth of the rate.
void split (const std::vector<Float2>& input, std::vector<Float2>& high, std::vector<Float2>& low)
{
    dsp::HSLQ_Ds ds;
    dsp::HSLQ_Hi hi;
    std::vector<Float2> lowBlock (dsp::HSLQ_Ds::kMaxOutput), buffer (512);
    // Takes whole blocks only, so up to 511 frames at the end of an input of another length are
    // left out.
    for (std::size_t start = 0; start + 512 <= input.size(); start += 512)
    {
        // The copy is needed because the high-band stage writes its result over its input.
        std::copy (input.begin() + (long) start, input.begin() + (long) start + 512, buffer.begin());
        int lowCount = 0, highCount = 0;
        // Has to come before hi.operate, which needs both this low block and the still untouched
        // input in buffer.
        ds.operate (512, buffer.data(), lowCount, lowBlock.data());
        low.insert (low.end(), lowBlock.begin(), lowBlock.begin() + lowCount);
        hi.operate (lowCount, lowBlock.data(), 512, buffer.data(), highCount);
        high.insert (high.end(), buffer.begin(), buffer.begin() + highCount);
    }
}

// Runs the phase vocoder over a low-band signal at ratio r, feeding each call
// the frames its next frame needs.
std::vector<Float2> vocode (const std::vector<Float2>& input, float r)
{
    dsp::FGPRImpl vocoder;
    // A vocoder frame puts out 64 frames and uses up r x 64. At r = 1.3 that is 83.2: a whole hop
    // of 83 and a fraction of 0.2 that is added up in carry.
    const float hopExact = r * 64.0f;
    const int hop = (int) hopExact;
    const float fraction = hopExact - (float) hop;
    vocoder.init (hop);
    vocoder.modifyParameter (r);

    std::vector<Float2> output, block (64 * dsp::FGPRImpl::kMaxFramesPerCall);
    float carry = 0.0f;
    std::size_t position = 0;
    while (position < input.size())
    {
        // Tops the buffer up to the 256 frames of one transform. At least one frame is asked for,
        // so the loop moves on even if the buffer is full.
        const int wanted = std::max (1, 256 - vocoder.buffer().getFill());
        const int n = (int) std::min<std::size_t> ((std::size_t) wanted, input.size() - position);
        int consumed = 0, produced = 0;
        vocoder.operate (hop, &carry, n, input.data() + position, consumed, produced, block.data(), fraction);
        // Counts what was handed over, not what was consumed: the vocoder keeps frames it has not
        // used up in its own buffer, and feeding them again would repeat them.
        position += (std::size_t) n;
        output.insert (output.end(), block.begin(), block.begin() + produced);
    }
    return output;
}
} // namespace

TEST (Fft, InverseOfForwardRestoresTheFrameTimesItsSize)
{
    dsp::Fft fft;
    // The fixed seed makes a failure repeatable.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> re (256), im (256), originalRe (256), originalIm (256);
    for (int i = 0; i < 256; ++i)
    {
        re[(std::size_t) i] = originalRe[(std::size_t) i] = value (random);
        im[(std::size_t) i] = originalIm[(std::size_t) i] = value (random);
    }
    fft.forward (re.data(), im.data());
    fft.inverse (re.data(), im.data());
    for (int i = 0; i < 256; ++i)
    {
        // Neither direction divides by the length, so the round trip returns 256 times the input.
        EXPECT_NEAR (re[(std::size_t) i] / 256.0f, originalRe[(std::size_t) i], 1e-5f);
        EXPECT_NEAR (im[(std::size_t) i] / 256.0f, originalIm[(std::size_t) i], 1e-5f);
    }
}

TEST (Fft, OneTransformSeparatesTwoChannels)
{
    dsp::Fft fft;
    // A real signal of 256 samples has 129 distinct bins, 0 to 128; the others mirror them.
    std::vector<float> re (256), im (256), lr (129), li (129), rr (129), ri (129);
    for (int i = 0; i < 256; ++i)
    {
        // Left goes into the real part and right into the imaginary part. The spectrum of a real
        // signal is conjugate-symmetric, which lets one transform be taken apart into two.
        re[(std::size_t) i] = (float) std::cos (2.0 * M_PI * 10.0 * i / 256.0);
        im[(std::size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * 20.0 * i / 256.0));
    }
    fft.forwardStereo (re.data(), im.data(), lr.data(), li.data(), rr.data(), ri.data());
    // A cosine of amplitude 1 splits into two bins of one half each, so forwardStereo scales by 1
    // / 256. The sine of amplitude 0.5 likewise gives 0.25, on the negative imaginary axis.
    EXPECT_NEAR (lr[10], 0.5f, 1e-5f);
    EXPECT_NEAR (li[10], 0.0f, 1e-5f);
    EXPECT_NEAR (rr[20], 0.0f, 1e-5f);
    EXPECT_NEAR (ri[20], -0.25f, 1e-5f);
    EXPECT_NEAR (std::hypot (lr[20], li[20]), 0.0f, 1e-5f);
    EXPECT_NEAR (std::hypot (rr[10], ri[10]), 0.0f, 1e-5f);
}

TEST (HSLQ_Ds, HoldsIncompleteGroupsAndDropsItsFirstSixFrames)
{
    dsp::HSLQ_Ds ds;
    std::vector<Float2> input (64, Float2 (1.0f)), low (dsp::HSLQ_Ds::kMaxOutput);
    // Starts at -1 so that the expected 0 must have been written by the call.
    int lowCount = -1;
    ds.operate (23, input.data(), lowCount, low.data()); // 2 frames made, both dropped, 7 held
    EXPECT_EQ (lowCount, 0);
    ds.operate (33, input.data(), lowCount, low.data()); // 7 + 33 = 40: 5 frames, 4 of them dropped
    EXPECT_EQ (lowCount, 1);
}

TEST (BandSplit, LowToneStaysInTheLowBandAndHighToneInTheHighBand)
{
    struct Case
    {
        double frequency;
        bool low;
    };
    for (const Case c : { Case { 300.0, true }, Case { 5000.0, false }, Case { 8000.0, false } })
    {
        SCOPED_TRACE (c.frequency);
        const auto input = stereo (testkit::sine (c.frequency, 44100.0, 16384, 0.5));
        std::vector<Float2> high, low;
        split (input, high, low);

        // 4096 frames at the full rate and 512 at one eighth are the same stretch of time, so the
        // filters' start is left out equally in both bands.
        const auto highLeft = left (high, 4096);
        const auto lowLeft = left (low, 512);
        if (c.low)
        {
            EXPECT_LT (testkit::rmsDb (highLeft), -9.0 - 50.0);
            // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt (2) = 0.354, which is -9.03 dB.
            EXPECT_NEAR (testkit::rmsDb (lowLeft), -9.03, 0.1);
        }
        else
        {
            EXPECT_LT (testkit::rmsDb (lowLeft), -9.0 - 60.0);
            // The high band is the input delayed by 8 frames.
            double error = 0.0;
            for (std::size_t i = 4096; i < high.size(); ++i)
                error = std::max (error, (double) std::abs (high[i].left - input[i - 8].left));
            // The largest deviation allowed is 0.001, or 0.2 % of the tone's amplitude.
            EXPECT_LT (error, 0.5 * 0.002);
        }
    }
}

TEST (FGPRImpl, UnitRatioConsumesAndProducesOneHopPerFrame)
{
    dsp::FGPRImpl vocoder;
    vocoder.init (64);
    vocoder.modifyParameter (1.0f);
    // One hop per call is enough here: a frame comes out from the first call on, before 256 frames
    // have been fed.
    std::vector<Float2> input (64, Float2 (100.0f)), out (64 * 128);
    float carry = 0.0f;
    for (int f = 0; f < 10; ++f)
    {
        int consumed = 0, produced = 0;
        vocoder.operate (64, &carry, 64, input.data(), consumed, produced, out.data(), 0.0f);
        EXPECT_EQ (consumed, 64);
        EXPECT_EQ (produced, 64);
    }
    EXPECT_EQ (carry, 0.0f);
}

TEST (FGPRImpl, FractionalHopCarriesIntoEveryFifthFrame)
{
    dsp::FGPRImpl vocoder;
    vocoder.init (83);
    vocoder.modifyParameter (1.3f);
    std::vector<Float2> input (256, Float2 (100.0f)), out (64 * 128);
    // Belongs to the caller and must live across the calls; set to 0 for each frame, the fraction
    // would never add up to a whole one.
    float carry = 0.0f;
    std::vector<int> hops;
    for (int f = 0; f < 12; ++f)
    {
        int consumed = 0, produced = 0;
        const int wanted = 256 - vocoder.buffer().getFill();
        vocoder.operate (83, &carry, wanted, input.data(), consumed, produced, out.data(), 0.2f);
        EXPECT_EQ (produced, 64);
        hops.push_back (consumed);
    }
    // Five times 0.2 makes one extra frame, so five calls consume 4 x 83 + 84 = 416 = 5 x 83.2.
    // Ten calls span two such rounds, wherever the first one starts.
    int long_ = 0;
    for (std::size_t i = 2; i < hops.size(); ++i)
        long_ += hops[i] == 84 ? 1 : 0;
    EXPECT_EQ (long_, 2); // ten frames, every fifth consumes 84
}

TEST (FGPRImpl, KeepsTheFrequencyOfASteadyToneAtEveryRatio)
{
    for (const float r : { 0.3f, 0.8f, 0.92f, 1.0f, 1.08f, 1.25f, 2.0f })
    {
        for (const double frequency : { 100.0, 440.0, 1700.0 })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << r << " frequency " << frequency);
            const auto input = stereo (testkit::sine (frequency, kLowRate, 24000, 0.5), 32767.0f);
            const auto output = vocode (input, r);
            // The output is as long as the input divided by the ratio, 30000 frames at 0.8, give
            // or take one hop and 1 %.
            EXPECT_NEAR ((double) output.size(), 24000.0 / r, 64.0 + 0.01 * 24000.0 / r);

            // Leaves out the first 2048 frames, where the vocoder's frames are not yet filled with
            // real input alone.
            const auto measured = left (output, 2048);
            EXPECT_NEAR (testkit::cents (testkit::peakFrequency (measured, kLowRate), frequency), 0.0, 1.0);
            EXPECT_NEAR (testkit::rmsDb (measured), testkit::rmsDb (left (input)), 1.5);
            // Weak bins restart in step with the peaks once the frames hold
            // only real input, so a steady tone stays pure. (Below a ratio of
            // 0.5 the advances are measured over less than a hop and weak
            // bins far from their peak lose track; a tone within a few bins of
            // DC leaks into the DC bin, which keeps its analysis value.)
            if (r >= 0.5f && frequency > 200.0)
            {
                EXPECT_LT (testkit::outOfBandDb (measured, kLowRate, frequency, 20.0), -70.0);
            }
        }
    }
}
