/*
 * Turns stereo blocks into a running loudness level. createEnvelope cuts the input to the buffer
 * size; a piece is copied, filtered and rectified by handle, and split wherever a window fills,
 * when closeWindow stores its peak in a ring. After each split updateLevel weighs the largest
 * stored peak against the ramped level. A silent piece met at rest goes to restPiece instead,
 * which must leave the same state as the full path, so a change to one needs its match in the
 * other.
 */
#include "EnvelopeGenerator.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

// Members initialise in declaration order, sampleRate first, so both lengths use the corrected
// rate and not the raw argument.
EnvelopeGenerator::EnvelopeGenerator (int size, int t, double rate)
    : sampleRate (rate > 0.0 ? rate : 44100.0), blockSize (size < 1 ? 512 : size), type (t),
      windowSamples ((int) (sampleRate * 0.03329999923706055)), releaseWaitSamples ((int) (sampleRate * 1.2))
{
    const int r = std::max ((int) sampleRate, 10);
    auto add = [&] (bool lowPass, float hz)
    {
        for (int i = 0; i < 2; ++i)
        {
            std::unique_ptr<IirFilter> f;
            if (lowPass)
                f = std::make_unique<IirLpf2ndOrder> (r, hz);
            else
                f = std::make_unique<IirHpf2ndOrder> (r, hz);
            f->cutoff = std::clamp (hz, 5.0f, f->nyquist);
            f->calculateCoefficients();
            filters.push_back (std::move (f));
        }
    };
    switch (type)
    {
        case 0: add (true, 284.0f); break;
        case 1: add (false, 3250.0f); break;
        case 2: add (true, 284.0f); break;
        case 3: add (false, 284.0f); break;
        case 4: add (true, 80.0f); break;
        default: break;
    }
    levelRamp.setSampleRate (sampleRate);
    // Starting at 0.05 means a new generator is not at rest: early silence is analysed in full
    // until the release has brought the level to zero.
    levelRamp.setValue (0.05f);
    prepare (blockSize);
}

void EnvelopeGenerator::prepare (int size)
{
    blockSize = size > 0 ? size : 512;
    for (auto& c : sideChain)
        c.assign ((size_t) blockSize, 0.0f);
    rectified.assign ((size_t) blockSize, 0.0f);
    rectifiedDirty = 0;
}

void EnvelopeGenerator::setSampleRate (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    for (auto& f : filters)
    {
        f->sampleRate = std::max (10, (int) sampleRate);
        f->nyquist = (float) (f->sampleRate / 2);
        f->cutoff = std::min (f->cutoff, f->nyquist);
        f->clearState();
        f->calculateCoefficients();
    }
    levelRamp.setSampleRate ((double) (float) sampleRate);
    releaseWaitSamples = (int) (sampleRate * 1.2);
    // At 44100 Hz this gives 1468 samples, as in the constructor, so 24 windows span 35232
    // samples.
    windowSamples = (int) (sampleRate * 0.001 * windowMs);
}

void EnvelopeGenerator::createEnvelope (const float* left, const float* right, int n) noexcept
{
    // With buffers of 512, a block of 1200 runs as 512, 512 and 176. Each piece writes rectified
    // from index 0, so earlier pieces are overwritten.
    for (int pos = 0; pos < n; pos += blockSize)
        analysePiece (left + pos, right + pos, std::min (blockSize, n - pos));
}

bool EnvelopeGenerator::atRest() const noexcept
{
    if (windowPeak != 0.0f || heldLevel != 0.0f || releaseWait != 0 || levelRamp.getCurrent() != 0.0f || levelRamp.getTarget() != 0.0f
        || ! levelRamp.isSteady())
        return false;
    for (const float peak : history)
        if (peak != 0.0f)
            return false;
    for (const auto& f : filters)
        if (! f->isSettled())
            return false;
    return true;
}

// Does not test for rest itself: the caller must have seen restsOnSilence return true, which also
// rules out a zero window length in restPiece's division.
void EnvelopeGenerator::takeSilence (int n) noexcept
{
    for (int pos = 0; pos < n; pos += blockSize)
        restPiece (std::min (blockSize, n - pos));
}

void EnvelopeGenerator::restPiece (int n) noexcept
{
    // As analysePiece on silence: each window that closes stores a zero
    // peak, each level update finds the zero level again.
    const int cleared = std::min (n, rectifiedDirty);
    std::fill (rectified.begin(), rectified.begin() + cleared, 0.0f);
    // If 512 samples may be dirty and n is 128, only the first 128 are cleared and the mark stays
    // at 512, since the rest may still hold old values.
    if (cleared == rectifiedDirty)
        rectifiedDirty = 0;
    const int total = windowFill + n;
    // The minus one leaves an exactly full window open, as analysePiece does. With 1468-sample
    // windows and a fill of 1400, 68 more samples close none; the next one closes it and leaves a
    // fill of 1.
    const int closed = (total - 1) / windowSamples;
    windowFill = total - closed * windowSamples;
    if (historyIndex + closed >= kHistorySize)
        historyFull = true;
    historyIndex = (historyIndex + closed) % kHistorySize;
    levelRamp.setValue (0.0f);
}

void EnvelopeGenerator::analysePiece (const float* left, const float* right, int n) noexcept
{
    const auto silent = [n] (const float* x) { return std::all_of (x, x + n, [] (float v) { return v == 0.0f; }); };
    if (skipsAtRest && n > 0 && windowSamples > 0 && atRest() && silent (left) && silent (right))
    {
        restPiece (n);
        return;
    }
    std::copy (left, left + n, sideChain[0].begin());
    std::copy (right, right + n, sideChain[1].begin());
    for (auto& f : filters)
        f->processInPlace (sideChain[0].data(), sideChain[1].data(), n);

    int offset = 0;
    while (offset < n)
    {
        // This count hides the channel pointer of the same name; the input has already been copied
        // by now.
        const int left = n - offset;
        const int r = windowSamples - windowFill;
        if (left <= r)
        {
            handle (offset, left);
            windowFill += left;
            // The ramp moves before the comparison, so updateLevel sees the level as it stands
            // after these samples. The open window's peak is not in history yet, so a new sound
            // counts only once its window closes.
            levelRamp.advance (left);
            updateLevel (left);
            return;
        }
        handle (offset, r);
        closeWindow();
        levelRamp.advance (r);
        updateLevel (r);
        windowFill = 0;
        offset += r;
    }
}

void EnvelopeGenerator::handle (int offset, int count) noexcept
{
    const float* l = sideChain[0].data() + offset;
    const float* r = sideChain[1].data() + offset;
    float* out = rectified.data() + offset;
    float peak = windowPeak;
    for (int i = 0; i < count; ++i)
    {
        const float p = std::max (std::abs (l[i]), std::abs (r[i]));
        out[i] = p;
        peak = std::max (peak, p);
    }
    windowPeak = peak;
    rectifiedDirty = std::max (rectifiedDirty, offset + count);
}

void EnvelopeGenerator::closeWindow() noexcept
{
    float peak = windowPeak;
    if (peak < 0.0f)
    {
        VQX_CHECK_FAILED ("addPeak");
        peak = -peak;
    }
    history[(size_t) historyIndex] = peak;
    if (++historyIndex >= kHistorySize)
    {
        historyIndex = 0;
        historyFull = true;
    }
    windowPeak = 0.0f;
}

void EnvelopeGenerator::updateLevel (int k) noexcept
{
    // Say the level is 0.8, so the threshold is 0.6. A peak of 0.7 holds everything; 0.5 drops
    // heldLevel at once and starts the wait. While the level then glides towards 0.5, heldLevel
    // rejoins it below about 0.667, where 0.5 is no longer under 75 %.
    const float m = *std::max_element (history.begin(), history.end());
    const float c = levelRamp.getCurrent();
    if (m >= c)
    {
        levelRamp.setValue (m);
        heldLevel = m;
        releaseWait = 0;
    }
    else if (m < 0.75f * c)
    {
        if (releaseWait < releaseWaitSamples)
            releaseWait += k;
        else
        {
            if (levelRamp.isAccepting() && levelRamp.getTarget() != m)
                levelRamp.setTarget (m);
            // The wait starts over, so a still lower peak can change the target only after another
            // full wait.
            releaseWait = 0;
        }
        heldLevel = m;
    }
    else
    {
        releaseWait = 0;
        heldLevel = c;
    }
}

} // namespace vqxfrm
