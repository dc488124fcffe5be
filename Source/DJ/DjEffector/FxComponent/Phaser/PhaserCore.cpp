/*
 * Sweeps a cascade of all-pass sections for two channels and overwrites the input with the
 * phase-shifted signal. process reads the parameters once per call, passes changes to smoothers,
 * then works in pieces that fit the scratch buffers. The sweep ends are rendered once per piece
 * for both channels, after which processChannel adds the channel's LFO and feedback and runs the
 * sections sample by sample. Section states, last output and smoothed feedback carry over between
 * pieces and calls.
 */
#include "PhaserCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kFeedbackRampMs = 3.3333332f;
constexpr float kSweepRampMs = 50.0f;
} // namespace

PhaserCore::PhaserCore (int rate, int frames)
    : samplingRate (rate > 0 ? rate : 44100), blockSize (frames > 0 ? frames : 128),
      feedbackGain { SmoothFloat<float> (kFeedbackRampMs, (float) samplingRate),
                     SmoothFloat<float> (kFeedbackRampMs, (float) samplingRate) },
      peakSmoother (kSweepRampMs, (float) samplingRate), bottomSmoother (kSweepRampMs, (float) samplingRate)
{
    parameters[fcPeak].initialiseReal (100.0f, 15000.0f, 100.0f, 100.0f);
    parameters[fcBottom].initialiseReal (100.0f, 15000.0f, 100.0f, 100.0f);
    parameters[feedbackLeft].initialiseReal (-0.9999f, 0.9999f, -0.9999f, -0.9999f);
    parameters[feedbackRight].initialiseReal (-0.9999f, 0.9999f, -0.9999f, -0.9999f);
    parameters[stagesLeft].initialiseReal (2.0f, 60.0f, 2.0f, 2.0f);
    parameters[stagesRight].initialiseReal (2.0f, 60.0f, 2.0f, 2.0f);
    // Both smoothers start settled at the warped 100 Hz that matches the initial parameters,
    // lastPeak and lastBottom, so the first process call sets no sweep target unless a parameter
    // has moved.
    const float w = (float) prewarp (100.0f, samplingRate);
    for (auto* s : { &peakSmoother, &bottomSmoother })
    {
        s->setTarget (w);
        s->setValue (w);
    }
    smoothing = (float) std::exp (-62831.853071795864 / (double) samplingRate);
    setBufferSize (blockSize);
}

double PhaserCore::prewarp (float hz, int rate) noexcept
{
    // Warps the frequency so that the coefficient in processChannel puts the break exactly on hz:
    // 11025 Hz at 44100 gives tan(pi / 4) * 44100 / pi, about 14037. hz has to stay below half the
    // rate, where the tangent has its pole.
    const double pi = 3.14159265358979323846;
    return std::tan ((double) hz * pi / (double) rate) * (double) rate / pi;
}

void PhaserCore::setLfos (LFO* left, LFO* right) noexcept
{
    // The pointers are kept but not owned, so the LFOs have to outlive their use in process. A
    // channel whose LFO is null passes its audio through unchanged.
    lfos[0] = left;
    lfos[1] = right;
}

int PhaserCore::setSamplingRate (int rate)
{
    samplingRate = rate > 0 ? rate : 44100;
    const float r = (float) samplingRate;
    for (auto& g : feedbackGain)
        g.setSampleRate (r, 1.0f / r);
    clearStates();
    smoothing = (float) std::exp (-62831.853071795864 / (double) samplingRate);
    return 1;
}

int PhaserCore::setBufferSize (int frames)
{
    blockSize = frames > 0 ? frames : 128;
    for (auto* buffer : { &lfoValues, &peakValues, &bottomValues, &feedbackValues })
        buffer->assign ((size_t) blockSize, 0.0f);
    return 1;
}

void PhaserCore::clearStates() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (std::begin (states[c]), std::end (states[c]), 0.0f);
        previousOutput[c] = 0.0f;
        smoothedFeedback[c] = 0.0f;
    }
}

void PhaserCore::process (float* left, float* right, int n) noexcept
{
    float peak = 0.0f, bottom = 0.0f;
    parameters[fcPeak].getValue (&peak);
    parameters[fcBottom].getValue (&bottom);
    const auto follow = [this] (float value, float& last, SmoothFloat<float>& smoother) {
        if (std::abs (value - last) < kFloatEpsilon)
            return;
        last = value;
        const float fw = (float) prewarp (value, samplingRate);
        if (std::abs (fw - smoother.getTarget()) >= kFloatEpsilon)
            smoother.setTarget (fw);
    };
    follow (peak, lastPeak, peakSmoother);
    follow (bottom, lastBottom, bottomSmoother);

    for (int c = 0; c < 2; ++c)
    {
        float fb = 0.0f;
        parameters[c == 0 ? feedbackLeft : feedbackRight].getValue (&fb);
        if (std::abs (fb - feedbackGain[c].getTarget()) >= kFloatEpsilon)
            feedbackGain[c].setTarget (fb);
        float stagesValue = 2.0f;
        parameters[c == 0 ? stagesLeft : stagesRight].getValue (&stagesValue);
        const int stages = std::clamp ((int) stagesValue, 2, kMaxStages);
        if (stages != activeStages[c])
        {
            const int lo = std::min (stages, activeStages[c]), hi = std::max (stages, activeStages[c]);
            // Going from 6 to 2 stages clears states 2 to 5, so sections that join again later
            // start from silence instead of old contents.
            std::fill (states[c] + lo, states[c] + hi, 0.0f);
            activeStages[c] = stages;
        }
    }

    for (int done = 0; done < n;)
    {
        const int piece = std::min (n - done, blockSize);
        // The sweep ends are shared by both channels: render them once.
        peakSmoother.process (peakValues.data(), piece);
        bottomSmoother.process (bottomValues.data(), piece);
        processChannel (left + done, piece, 0);
        processChannel (right + done, piece, 1);
        done += piece;
    }
}

void PhaserCore::processChannel (float* io, int n, int c) noexcept
{
    if (lfos[c] == nullptr)
        return;
    lfos[c]->process (lfoValues.data(), n);
    feedbackGain[c].process (feedbackValues.data(), n);
    const float rate = std::trunc ((float) samplingRate);
    const float oneMinus = 1.0f - smoothing;
    float* s = states[c];
    const int stages = activeStages[c];
    float k = smoothedFeedback[c];
    float y = previousOutput[c];
    for (int i = 0; i < n; ++i)
    {
        const float l = lfoValues[(size_t) i];
        const float bottom = bottomValues[(size_t) i], peak = peakValues[(size_t) i];
        // The cube keeps the sweep near the bottom for longer: an LFO value of 0.5 moves it only
        // an eighth of the way to the peak.
        const float fw = bottom + (peak - bottom) * l * l * l;
        const float h = fw * 6.2831855f / rate;
        // With the break at a quarter of the sampling rate, h is 2 and g is 0, which turns each
        // section into a plain one-sample delay. Lower breaks bring g towards 1.
        const float g = (2.0f - h) / (h + 2.0f);
        const float m = 1.0f - l;
        const float m2 = m * m, m4 = m2 * m2;
        // Feedback drops to 90 % of its value at l = 0 and is back to full at l = 1.
        const float e = feedbackValues[(size_t) i] * (1.0f - 0.1f * m4 * m4);
        // The loop takes the previous sample's output, because the current one is not known until
        // the chain has run.
        k = oneMinus * k + smoothing * y;
        float x = io[i] + e * k;
        for (int j = 0; j < stages; ++j)
        {
            const float u = s[j] * g + x;
            x = s[j] - u * g;
            s[j] = u;
        }
        io[i] = x;
        y = x;
    }
    smoothedFeedback[c] = k;
    previousOutput[c] = y;
}

} // namespace vqxfrm
