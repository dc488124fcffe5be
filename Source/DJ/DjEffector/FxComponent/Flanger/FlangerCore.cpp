/*
 * Replaces each channel with the output of a delay line whose delay follows an LFO, leaving the
 * dry signal for the caller to mix. Each sample is read from the line, scaled by a smoothed
 * feedback gain, added to the input and written back. setLfos must come before process, as a
 * channel without an LFO passes through unchanged. Reset and a rate change empty the lines and
 * start the fill count again.
 */
#include "FlangerCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kFlangerRampMs = 10.0f / 3.0f;
constexpr float kFillMs = 100.0f;
} // namespace

FlangerCore::FlangerCore (int rate, int frames)
    : samplingRate (rate > 0 ? rate : 44100), blockSize (frames > 0 ? frames : 128),
      msPerSample (1000.0f / (float) samplingRate),
      feedbackGain { SmoothFloat<float> (kFlangerRampMs, (float) samplingRate), SmoothFloat<float> (kFlangerRampMs, (float) samplingRate) },
      compensation { SmoothFloat<float> (kFlangerRampMs, (float) samplingRate), SmoothFloat<float> (kFlangerRampMs, (float) samplingRate) },
      lfoValues ((size_t) blockSize, 0.0f)
{
    feedback.initialiseReal (-0.9999f, 0.9999f, -0.9999f, -0.9999f);
    for (auto& line : lines)
    {
        line = std::make_unique<SmoothingDelayModule> (samplingRate, blockSize);
        line->setInterpolate (true);
    }
    reset();
}

void FlangerCore::setLfos (LFO* left, LFO* right) noexcept
{
    lfos[0] = left;
    lfos[1] = right;
}

int FlangerCore::setSamplingRate (int rate)
{
    samplingRate = rate > 0 ? rate : 44100;
    const float r = (float) samplingRate;
    for (auto& line : lines)
        line->setSampleRate (r, 1.0f / r);
    // The ramps need the new rate before reset gives them their values.
    for (int c = 0; c < 2; ++c)
    {
        feedbackGain[c].setSampleRate (r, 1.0f / r);
        compensation[c].setSampleRate (r, 1.0f / r);
        compensation[c].setTarget (0.0f);
        compensation[c].setValue (0.0f);
    }
    msPerSample = 1000.0f / r;
    reset();
    return 1;
}

int FlangerCore::setBufferSize (int frames)
{
    blockSize = frames > 0 ? frames : 128;
    lfoValues.assign ((size_t) blockSize, 0.0f);
    for (auto& line : lines)
        line->setBufferSize (blockSize);
    return 1;
}

void FlangerCore::reset() noexcept
{
    float fb = 0.0f;
    feedback.getValue (&fb);
    for (int c = 0; c < 2; ++c)
    {
        lines[c]->getRing().reset();
        auto& fade = lines[c]->getGain();
        fade.setTarget (0.0f);
        fade.setValue (0.0f);
        // The line's gain stays at a target of 0 until processChannel has counted enough fresh
        // samples.
        written[c] = 0;
        feedbackGain[c].setTarget (fb);
        feedbackGain[c].setValue (fb);
        compensation[c].setTarget (0.0f);
        compensation[c].setValue (0.0f);
    }
}

void FlangerCore::process (float* left, float* right, int n) noexcept
{
    float fb = 0.0f;
    feedback.getValue (&fb);
    for (auto& g : feedbackGain)
        if (std::abs (fb - g.getTarget()) >= kFloatEpsilon)
            g.setTarget (fb);
    // Pieces of at most the block size the LFO scratch holds.
    for (int done = 0; done < n;)
    {
        // 300 samples with a block size of 128 run as 128, 128 and 44.
        const int piece = std::min (n - done, blockSize);
        processChannel (left + done, piece, 0);
        processChannel (right + done, piece, 1);
        done += piece;
    }
}

void FlangerCore::processChannel (float* io, int n, int c) noexcept
{
    if (lfos[c] == nullptr)
        return;
    lfos[c]->process (lfoValues.data(), n);
    auto& line = *lines[c];
    auto& ring = line.getRing();
    const int fillSamples = (int) (kFillMs * 0.001f * (float) samplingRate);
    for (int i = 0; i < n; ++i)
    {
        const float d = lfoValues[(size_t) i];
        float y = 0.0f;
        line.readCore (&y, &d);
        float g = 0.0f;
        feedbackGain[c].process (&g, 1);
        const float lineInput = y * g + io[i];

        // Delays under 0.5 ms are turned down: 0.25 ms gives about 0.68. At 0.5 ms the line
        // reaches 0.6314 + 0.3686 = 1, so the two cases join without a jump.
        const float k = d >= 0.5f ? 1.0f : d * 1.2628f + 0.3686f;
        auto& comp = compensation[c];
        if (std::abs (k - comp.getTarget()) >= kFloatEpsilon)
            comp.setTarget (k);
        float gain = 0.0f;
        comp.process (&gain, 1);
        // Only the output is scaled; the feedback path above uses y as read.
        io[i] = y * comp.getCurrent();
        (void) gain;

        ring.writeMono (&lineInput, 1, 0);
        if (written[c] < fillSamples)
        {
            // The gain is released once, when the count reaches 100 ms of samples, about 4410 at
            // 44100 Hz. The count then stops, so it cannot overflow.
            if (++written[c] == fillSamples)
                line.getGain().setTarget (1.0f);
        }
    }
}

} // namespace vqxfrm
