/*
 * Filters each channel through six first-order stages in series, with the last stage fed back to
 * the input. For each sample, the connector's control value picks two coefficients from the tables
 * and a smoothed gain sets the feedback. The tables depend on both rate and order, so changing
 * either selects them again and clears the filter states.
 */
#include "LFOFilterCore.h"

#include "BeatFilterTables.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kResonanceRampMs = 3.333333f;
}

LFOFilterCore::LFOFilterCore (int rate, int, LFOConnector& left, LFOConnector& right)
    : samplingRate (rate > 0 ? rate : 44100), connectors { &left, &right },
      resonanceGain { SmoothFloat<float> (kResonanceRampMs, (float) samplingRate), SmoothFloat<float> (kResonanceRampMs, (float) samplingRate) }
{
    resonance.initialiseReal (-2.0f, 2.0f, 0.0f, 0.0f);
    selectTables();
    reset();
}

// The first table belongs to the stages that run first: low-pass in one order, high-pass in the
// other. If either lookup gives null, the pair in use stays; until a pair has been found,
// processChannel leaves the audio unchanged.
void LFOFilterCore::selectTables() noexcept
{
    const int a = order == lowPassFirst ? BeatFilterTables::setA : BeatFilterTables::setD;
    const int b = order == lowPassFirst ? BeatFilterTables::setB : BeatFilterTables::setC;
    const float* t1 = BeatFilterTables::coefficients (a, samplingRate);
    const float* t2 = BeatFilterTables::coefficients (b, samplingRate);
    if (t1 != nullptr && t2 != nullptr)
    {
        first = t1;
        second = t2;
    }
}

void LFOFilterCore::setSamplingRate (int rate) noexcept
{
    samplingRate = rate > 0 ? rate : 44100;
    for (auto& g : resonanceGain)
        g.setSampleRate ((float) samplingRate, 1.0f / (float) samplingRate);
    selectTables();
    reset();
}

void LFOFilterCore::setBufferSize (int) {}

void LFOFilterCore::setOrder (int newOrder) noexcept
{
    order = newOrder == highPassFirst ? highPassFirst : lowPassFirst;
    selectTables();
    reset();
}

void LFOFilterCore::reset() noexcept
{
    float rg = 0.0f;
    resonance.getValue (&rg);
    for (auto& g : resonanceGain)
    {
        g.setTarget (rg);
        g.setValue (rg);
    }
    for (auto& channel : state)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
}

void LFOFilterCore::process (float* left, float* right, int n) noexcept
{
    float rg = 0.0f;
    resonance.getValue (&rg);
    for (auto& g : resonanceGain)
        if (std::abs (rg - g.getTarget()) >= 1.1920929e-7f)
            g.setTarget (rg);
    // In pieces the connectors' buffers hold.
    const int most = std::max (1, std::min (connectors[0]->capacity(), connectors[1]->capacity()));
    for (int done = 0; done < n;)
    {
        // A piece is at least 1 sample, so the loop always moves on.
        const int piece = std::min (most, n - done);
        processChannel (left + done, piece, 0);
        processChannel (right + done, piece, 1);
        done += piece;
    }
}

void LFOFilterCore::processChannel (float* io, int n, int channel) noexcept
{
    if (first == nullptr || second == nullptr)
        return;
    const float* control = connectors[channel]->process (n);
    auto& g = resonanceGain[channel];
    float* s = state[channel];
    const bool highRate = samplingRate == 96000;
    const float outputFactor = order == lowPassFirst && ! highRate ? 0.4f : 0.8f;

    for (int i = 0; i < n; ++i)
    {
        const float x = control[i];
        const float scaled = x * 128.0f;
        const int lo = std::clamp ((int) scaled, 0, 128);
        // A control value of 0.3 scales to 38.4 and blends entries 38 and 39 with weight 0.4. At
        // 1.0 both indices are 128, which keeps the read inside the 129 entries.
        const int hi = lo == 128 ? 128 : lo + 1;
        const float frac = scaled - (float) lo;
        const float c1 = first[lo] + frac * (first[hi] - first[lo]);
        const float c2 = second[lo] + frac * (second[hi] - second[lo]);

        float gain = 0.0f;
        g.process (&gain, 1);
        if (order == lowPassFirst)
        {
            float window = 1.0f;
            if (! highRate)
            {
                if (x < 0.1f)
                    window = 0.0001f;
                else if (x < 0.2f)
                {
                    const float t = 2.0f - 10.0f * x;
                    // Fades the resonance in over the sweep's low end without a jump: 0.0001 at x
                    // = 0.1, about 0.875 at 0.15 and 1 at 0.2.
                    window = std::max (std::min (1.0f - 0.9999f * t * t * t, 1.0f), 0.0001f);
                }
            }
            else if (x < 0.25f)
            {
                // At 96000 Hz the dip is slight: 0.905 at x = 0, rising quickly to 1.
                window = 1.0f - 0.095f * std::pow (1.0f - 4.0f * x, 24.0f);
            }
            gain *= window;
        }

        float lb0, lb1, la1, hb0, hb1, ha1;
        // Low-pass: b0 = b1 = c, a1 = 2c - 1; high-pass: b0 = c, b1 = -c, a1 = 1 - 2c.
        const float cLow = order == lowPassFirst ? c1 : c2;
        const float cHigh = order == lowPassFirst ? c2 : c1;
        lb0 = lb1 = cLow;
        // These forms give unit gain in the pass band: the low-pass has 2c / (1 + a1) = 1 at DC,
        // the high-pass 2c / (1 - a1) = 1 at Nyquist.
        la1 = 2.0f * cLow - 1.0f;
        hb0 = cHigh;
        hb1 = -cHigh;
        ha1 = 1.0f - 2.0f * cHigh;

        float u[7];
        // The feedback uses the last stage's output from the previous sample, since this sample's
        // is not known yet.
        u[0] = io[i] + s[6] * gain;
        for (int k = 1; k <= 6; ++k)
        {
            const bool lowStage = order == lowPassFirst ? k <= 3 : k > 3;
            const float b0 = lowStage ? lb0 : hb0;
            const float b1 = lowStage ? lb1 : hb1;
            const float a1 = lowStage ? la1 : ha1;
            // s[k - 1] is this stage's previous input and s[k] its previous output, so the states
            // may be overwritten only after all six stages have run.
            u[k] = b0 * u[k - 1] + b1 * s[k - 1] - a1 * s[k];
        }
        io[i] = u[3] + u[6] * gain * outputFactor;
        for (int k = 0; k < 7; ++k)
            s[k] = u[k];
    }
}

} // namespace vqxfrm
