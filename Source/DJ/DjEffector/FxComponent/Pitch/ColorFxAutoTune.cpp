/*
 * Corrects pitch by measuring the period of a band-limited copy of the input and changing the
 * playback speed of the full signal to match. For each block, processCore filters the copy, detect
 * collects periods from the right channel, and update, run at intervals, turns their mean into a
 * speed ratio for the shifter. The history, held note and key are shared by detect and update, and
 * buildTables has to fill the scale tables before either runs. Color picks the key and also sets
 * the dry/wet balance around its centre.
 */
#include "ColorFxAutoTune.h"

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/DJ/DjEffector/FxComponent/KnobStepBlocks.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr float kAutoTuneLowPassHz = 430.0f;
constexpr float kAutoTuneHighPassHz = 241.4f;
constexpr float kAutoTuneQuietPeak = 0.0001f;
constexpr int kAutoTuneLowestNote = 55; // G3
constexpr int kMajorSteps[] = { 0, 2, 4, 5, 7, 9, 11 };

bool inMajorScale (int note, int key) noexcept
{
    // The second modulo keeps the degree in 0..11 even when note is below key.
    const int degree = ((note - key) % 12 + 12) % 12;
    return std::find (std::begin (kMajorSteps), std::end (kMajorSteps), degree) != std::end (kMajorSteps);
}

double periodSamplesOf (int note, int rate) noexcept
{
    // Note 69 is 440 Hz. Note 55 is 196 Hz, a period of 225 samples at 44100.
    return (double) rate / (440.0 * std::exp2 ((note - 69) / 12.0));
}
} // namespace

ColorFxAutoTune::ColorFxAutoTune (int rate, int frames)
    : EffectBase (rateOrDefault (rate), blockSizeOrDefault (frames), cutTail),
      shifter (blockSizeOrDefault (frames), (double) rateOrDefault (rate))
{
    color.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    parameter.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    addParameter (&color);
    addParameter (&parameter);
    colorStep.reset (127);
    const int r = rateOrDefault (rate);
    analysisLeft.assign ((size_t) blockSizeOrDefault (frames), 0.0f);
    analysisRight.assign ((size_t) blockSizeOrDefault (frames), 0.0f);
    for (auto& f : lowPass)
    {
        f.cutoff = kAutoTuneLowPassHz;
        f.setSampleRate (r);
    }
    for (auto& f : highPass)
    {
        f.cutoff = kAutoTuneHighPassHz;
        f.setSampleRate (r);
    }
    buildTables (r);
    clearDetector();
}

void ColorFxAutoTune::buildTables (int rate) noexcept
{
    // At 44100 these come to 470 samples and 14 crossings.
    updateInterval = (int) ((float) rate * 0.0106666675f);
    quietLimit = (int) ((float) rate * 0.00033333f);
    for (int key = 0; key < 12; ++key)
    {
        // The scale notes from the one below the lowest to the one above the
        // highest of the ten: the capture windows reach to both neighbours.
        std::array<double, kNotes + 2> p {};
        int note = kAutoTuneLowestNote - 1;
        while (! inMajorScale (note, key))
            --note;
        p[0] = periodSamplesOf (note, rate);
        note = kAutoTuneLowestNote;
        for (size_t i = 1; i < p.size(); ++note)
            if (inMajorScale (note, key))
                p[i++] = periodSamplesOf (note, rate);

        auto& t = tables[(size_t) key];
        for (int i = 0; i < kNotes; ++i)
        {
            // Periods shrink as the index rises, so below is the longer neighbour. The capture
            // window reaches 60 % of the way to each neighbour, past the halfway threshold: with
            // mine 100 and below 110, upper is 106 while the midpoint is 105.
            const double mine = p[(size_t) i + 1], below = p[(size_t) i], above = p[(size_t) i + 2];
            t.period[(size_t) i] = (float) mine;
            t.upper[(size_t) i] = (float) (mine + 0.6 * (below - mine));
            t.lower[(size_t) i] = (float) (mine - 0.6 * (mine - above));
            if (i < kNotes - 1)
                t.threshold[(size_t) i] = (float) ((mine + above) * 0.5);
        }
    }
}

void ColorFxAutoTune::clearDetector() noexcept
{
    previous = peak = sinceCrossing = period = historySum = 0.0f;
    history.fill (0.0f);
    historyIndex = quietCount = 0;
    // A key of -1 means none chosen yet; detect and update then use the table of key 0.
    currentKey = heldNote = -1;
    currentRatio = targetRatio = heldRatio = 1.0f;
    holding = false;
    updateCounter = 0;
}

int ColorFxAutoTune::keyOf (int a) noexcept
{
    // The keys rise with the knob in bands of 25 steps: 3..27 give 7, 103..127 give 11, 128..152
    // give 0 and 228..252 give 4. The three steps at each end give 6 and 5.
    if (a <= 2)
        return 6;
    if (a <= 127)
        return 7 + (a - 3) / 25;
    if (a <= 252)
        return (a - 128) / 25;
    return 5;
}

float ColorFxAutoTune::amountOfRatio (float ratio) noexcept
{
    // Playback speed = ratio, raising and lowering alike.
    return std::clamp (ratio - 1.0f, -1.0f, 3.0f);
}

float ColorFxAutoTune::ratioFor (const ScaleTable& t, int note, float measured) const noexcept
{
    // Measured period / note period: a tone whose period is longer than the
    // note's plays faster, and so rises onto the note.
    return measured / t.period[(size_t) note];
}

void ColorFxAutoTune::updateDryWetLevels()
{
    // Fully dry at 127 and 128, then a quarter more wet per step on either side, so 126 gives 0.25
    // and 123 gives 1. Dry and wet add up to 1.
    const int a = colorStep.getValue();
    float wet = 1.0f;
    if (a == 127 || a == 128)
        wet = 0.0f;
    else if (a >= 123 && a <= 126)
        wet = (float) (127 - a) * 0.25f;
    else if (a >= 129 && a <= 132)
        wet = (float) (a - 128) * 0.25f;
    wetLevel = wet;
    dryLevel = 1.0f - wet;
}

int ColorFxAutoTune::process (float* left, float* right, int n)
{
    if (left == nullptr || right == nullptr || n < 1)
        return EffectBase::process (left, right, n);
    float c = 0.5f;
    color.getValue (&c);
    colorStep.setValue (ColorFxPitch::stepOf (c));
    return processAtKnobSteps (left, right, n, { &colorStep },
                               [this] (float* l, float* r, int k) { return EffectBase::process (l, r, k); });
}

void ColorFxAutoTune::detect (const float* s, int n) noexcept
{
    const int key = currentKey < 0 ? 0 : currentKey;
    const auto& t = tables[(size_t) key];
    for (int i = 0; i < n; ++i)
    {
        const float x = s[i], m = previous;
        // A rising crossing needs a negative sample followed by a positive one; otherwise only the
        // distance grows.
        if (x * m >= 0.0f || x <= 0.0f)
            sinceCrossing += 1.0f;
        else
        {
            // The crossing is placed between the two samples by linear interpolation. From -1 to 3
            // it lies a quarter of the way, so 0.25 is added to the finished period and the
            // remaining 0.75 starts the next one.
            float u = sinceCrossing - m / (x - m);
            sinceCrossing = x / (x - m);
            if (peak > kAutoTuneQuietPeak)
            {
                if (currentKey < 0)
                    currentKey = 0;
                // Notes 1 and 8 are seven scale steps, one octave, apart, so period[8] is half of
                // period[1]. A period up to an octave outside that range is folded into it: in key
                // 0 at 44100, where the range is about 100 to 200, 220 becomes 110 and 80 becomes
                // 160.
                if (u > t.period[1])
                    u *= 0.5f;
                if (u < t.period[8])
                    u *= 2.0f;
                period = u;
                history[(size_t) historyIndex] = u;
                // Entries about an octave away from slot 0 are moved to its octave, so that the
                // mean does not mix octaves: beside 110, a 215 becomes 107.5. Slots still empty
                // stay at 0.
                for (size_t k = 1; k < history.size(); ++k)
                {
                    if (history[k] > history[0] * 1.95f)
                        history[k] *= 0.5f;
                    else if (history[k] < history[0] * 0.525f)
                        history[k] *= 2.0f;
                }
                // The total is rebuilt in full because the step above may have changed older
                // entries.
                historySum = 0.0f;
                for (float h : history)
                    historySum += h;
                historyIndex = historyIndex == 5 ? 0 : historyIndex + 1;
                quietCount = 0;
            }
            else if (quietCount <= quietLimit)
                ++quietCount;
            peak = 0.0f;
        }
        peak = std::max (peak, std::abs (x));
        previous = x;
    }
}

void ColorFxAutoTune::update() noexcept
{
    const int C = keyOf (colorStep.getValue());
    const int E = currentKey < 0 ? 0 : currentKey;
    const auto& t = tables[(size_t) E];

    // Mean of the six slots, halved or doubled if it falls outside the same octave. Empty slots
    // count as 0, so a single period of 120 gives 20, then 40, which matches no note.
    float G = historySum / 6.0f;
    if (G > t.period[1])
        G = historySum / 12.0f;
    else if (G < t.period[8])
        G = historySum / 3.0f;

    bool search = true;
    if (heldNote >= 0)
    {
        const auto h = (size_t) heldNote;
        if (G >= t.upper[h] || G <= t.lower[h])
        {
            heldNote = -1;
            targetRatio = 1.0f;
        }
        else
        {
            targetRatio = G > 0.0f ? ratioFor (t, heldNote, G) : 0.0f;
            // With the key unchanged, a quiet last crossing keeps the held note; after a loud one
            // the nearest note is looked up again.
            if (C == E && quietCount != 0)
                search = false;
        }
    }
    if (search)
    {
        for (int i = 0; i < kNotes - 1; ++i)
        {
            // In key 0 at 44100, a mean of 110 lies between 112.5 and 100.2, above their threshold
            // of 106.4, so the lower note is taken with a ratio of 0.978. The lookup still uses
            // the old key's table; a new key counts from the next update.
            if (t.period[(size_t) i + 1] <= G && G < t.period[(size_t) i])
            {
                const int chosen = G > t.threshold[(size_t) i] ? i : i + 1;
                targetRatio = ratioFor (t, chosen, G);
                heldNote = chosen;
                break;
            }
        }
        currentKey = C;
    }
    // The negated test also sends a ratio that is not a number to 1.
    if (! (targetRatio <= 1.13f && targetRatio >= 0.87f))
        targetRatio = 1.0f;

    // Near unison the ratio is frozen. Held at 1.002, a target of 1.0025 changes nothing, while
    // 1.0035 ends the hold and is played; the next update may then freeze a new value.
    if (targetRatio > 0.995f && targetRatio < 1.005f && ! holding)
    {
        holding = true;
        heldRatio = targetRatio;
        currentRatio = heldRatio;
    }
    else if (std::abs (targetRatio - heldRatio) < 0.001f && holding)
        currentRatio = heldRatio;
    else
    {
        holding = false;
        currentRatio = targetRatio;
    }
}

int ColorFxAutoTune::processCore (float* left, float* right, int n)
{
    float c = 0.5f;
    color.getValue (&c);
    colorStep.setValue (ColorFxPitch::stepOf (c));

    const int m = std::min (n, (int) analysisLeft.size());
    std::copy (left, left + m, analysisLeft.begin());
    std::copy (right, right + m, analysisRight.begin());
    for (int k = 0; k < 2; ++k)
    {
        lowPass[2 * k].processInPlace (analysisLeft.data(), analysisRight.data(), m);
        lowPass[2 * k + 1].processInPlace (analysisLeft.data(), analysisRight.data(), m);
        highPass[2 * k].processInPlace (analysisLeft.data(), analysisRight.data(), m);
        highPass[2 * k + 1].processInPlace (analysisLeft.data(), analysisRight.data(), m);
    }
    detect (analysisRight.data(), m);

    if (quietCount >= quietLimit)
    {
        // The sum goes with the history it totals: a stale sum would choose
        // the released note again at the next update.
        heldNote = -1;
        history.fill (0.0f);
        historySum = 0.0f;
        // Refilling has to begin at slot 0, which detect uses as the octave reference.
        historyIndex = 0;
        targetRatio = 1.0f;
    }

    // The counter is checked once per call, so the interval is rounded up to whole calls: with 128
    // frames, 470 samples become 512.
    updateCounter += n;
    if (updateCounter >= updateInterval)
    {
        updateCounter = 0;
        update();
    }
    shifter.targetSpeed = amountOfRatio (currentRatio);

    while (colorStep.isMoving())
    {
        // At least one sample is consumed per pass, so the loop cannot stall.
        const int step = std::max (1, colorStep.getSamplesToNextStep());
        if (n < step)
            break;
        colorStep.processSamples (step);
        shifter.process (left, right, step);
        updateDryWetLevels();
        left += step;
        right += step;
        n -= step;
    }
    if (n > 0)
    {
        colorStep.processSamples (n);
        shifter.process (left, right, n);
    }
    return 0;
}

int ColorFxAutoTune::onSamplingRateChanged (int newRate, int)
{
    const int r = rateOrDefault (newRate);
    shifter.prepare (bufferSize, (double) r);
    for (auto& f : lowPass)
        f.setSampleRate (r);
    for (auto& f : highPass)
        f.setSampleRate (r);
    // The clamp starts from the constant, not from the current cutoff, so a cutoff lowered for a
    // small rate returns to its full value at a higher one.
    for (auto& f : lowPass)
        f.cutoff = std::clamp (kAutoTuneLowPassHz, 5.0f, f.nyquist), f.calculateCoefficients();
    for (auto& f : highPass)
        f.cutoff = std::clamp (kAutoTuneHighPassHz, 5.0f, f.nyquist), f.calculateCoefficients();
    buildTables (r);
    // Periods gathered so far are counted in samples of the old rate and do not fit the new
    // tables.
    clearDetector();
    return 0;
}

int ColorFxAutoTune::onBufferSizeChanged (int)
{
    shifter.prepare (bufferSize, (double) samplingRate);
    analysisLeft.assign ((size_t) bufferSize, 0.0f);
    analysisRight.assign ((size_t) bufferSize, 0.0f);
    clearDetector();
    return 0;
}

} // namespace vqxfrm
