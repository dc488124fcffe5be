/*
 * Runs stereo audio in place through three peaking filters in series while their knobs may move.
 * Setting a parameter just stores the knob; the processing call turns it into a table index and
 * steps the present index towards it, redesigning the filter at each step. The present index
 * outlives both the block and a reset, so an unfinished walk resumes where it stopped.
 */
#include "Equalizer.h"

#include "EqTables.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

void designPeakingSection (BiquadSection& s, int band, int index, double f0) noexcept
{
    if (s.sampleRate <= 0.0)
    {
        s.clearToSilence();
        return;
    }
    const double fs = s.sampleRate;
    const double wc = 2.0 * fs * std::tan (M_PI * f0 / fs);
    const double A = std::pow (10.0, eqtables::gainDb()[(size_t) index] / 20.0);
    const double Q = eqtables::qTable (band)[(size_t) index];
    if (Q <= 0.0)
        return;
    // B1 / A1 is A in both cases, and that ratio is the gain at f0. The table Q already scales
    // with the gain, so a boost of 1.2 leaves B1 at wc / q0 (q0 as in qTable) and narrows A1 to wc
    // / (1.2 q0). At A = 1 both terms are equal and the section is flat.
    const double B1 = A >= 1.0 ? A * wc / Q : wc / Q;
    const double A1 = A >= 1.0 ? wc / Q : wc / (A * Q);
    const double T = 1.0 / fs, w2T2 = wc * wc * T * T;
    const double D = 4.0 + 2.0 * A1 * T + w2T2;
    const double b1 = (2.0 * w2T2 - 8.0) / D;
    s.setCoefficients ((4.0 + 2.0 * B1 * T + w2T2) / D, b1, (4.0 - 2.0 * B1 * T + w2T2) / D, b1,
                       (4.0 - 2.0 * A1 * T + w2T2) / D);
}

Equalizer::Equalizer()
{
    reset();
}

void Equalizer::reset() noexcept
{
    for (int b = 0; b < 3; ++b)
    {
        auto& s = sections[(size_t) b];
        s.setSampleRate (sampleRate);
        // The floor of 1 avoids a division by zero while no sample rate is set; the design below
        // then silences the section.
        s.setCorner (2.0 * sampleRate * std::tan (M_PI * kCentre[b] / std::max (1.0, sampleRate)), 1.0);
        s.clearState();
        designPeakingSection (s, b, currentIndex[(size_t) b], kCentre[b]);
    }
}

int Equalizer::process (const MixerBlock& block)
{
    if (block.numChannels < 2)
        return kDone;
    return processStereo (block.channels[0], block.channels[1], block.numSamples);
}

int Equalizer::processStereo (float* left, float* right, int n)
{
    // The product is cut to whole samples: 48000 Hz gives just under 16, hence 15. The floor of 1
    // keeps count above zero, without which the loop below would not end.
    const int step = std::max (1, (int) (std::trunc (sampleRate) * 0.00033333333333));
    for (int b = 0; b < 3; ++b)
    {
        auto& s = sections[(size_t) b];
        const int knobValue = std::clamp ((int) knob[(size_t) b].get(), 0, 255);
        const int target = eqtables::knobIndex()[(size_t) knobValue];
        auto& index = currentIndex[(size_t) b];
        int pos = 0;
        while (pos < n)
        {
            int count = n - pos;
            if (index != target)
            {
                index = (std::uint16_t) (index < target ? index + 1 : index - 1);
                designPeakingSection (s, b, index, kCentre[b]);
                // The step count starts afresh in each block: 64 samples with a step of 15 move
                // the index up to five times, the last for 4 samples.
                count = std::min (step, n - pos);
            }
            s.process (left + pos, right + pos, left + pos, right + pos, count);
            pos += count;
        }
    }
    return kDone;
}

int Equalizer::setParameter (int index, float value)
{
    if (index >= 0 && index < 3)
        knob[(size_t) index].set (value);
    return kDone;
}

float Equalizer::getParameter (int index)
{
    return index >= 0 && index < 3 ? knob[(size_t) index].get() : 0.0f;
}

int Equalizer::setSampleRate()
{
    reset();
    return kDone;
}

int Equalizer::setBlockSize()
{
    reset();
    return kDone;
}

} // namespace vqxfrm
