/*
 * Filters a track's mono mix into bands and keeps, per column, the signed extremes of the mix and
 * the largest magnitude of each filtered signal. init designs the filters and sizes the arrays
 * before produceColumns can deliver anything; produceColumns copies columns out of the current
 * block and has computeBlock read, mix, filter and reduce the next one when it runs out. Filter
 * histories, blockPosition and nextColumn carry over, so a request that follows the last one
 * continues the same signal.
 */
#include "ColorWC.h"

#include "WaveFileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace waveform
{

namespace
{

constexpr double kOneColourCutoff = 150.0;

// Peaks keep their sign: 1.0 or more reads 32,767, below -1.0 -32,768.
float scalePeak (float v) noexcept
{
    if (v >= 1.0f)
        return 32767.0f;
    // Exactly -1.0 falls through to the product and still gives -32,768.
    if (v < -1.0f)
        return -32768.0f;
    return v * 32768.0f;
}

float scaleLevel (float v) noexcept
{
    return v >= 1.0f ? 32767.0f : v * 32768.0f;
}

void designChain (std::vector<BandPassFilter>& chain, std::initializer_list<std::pair<bool, double>> sections, double fs)
{
    chain.clear();
    for (const auto& [highPass, frequency] : sections)
    {
        BandPassFilter& f = chain.emplace_back();
        if (highPass)
            f.designHighPass (frequency, fs);
        else
            f.designLowPass (frequency, fs);
    }
}

// Runs `chain` from `input` into `output`; sections after the first work
// in place.
void runChain (std::vector<BandPassFilter>& chain, const float* input, float* output, int n) noexcept
{
    const float* source = input;
    for (auto& section : chain)
    {
        section.process (source, output, n);
        source = output;
    }
}

} // namespace

ColorWC::~ColorWC() = default;

void ColorWC::clear()
{
    lowChain.clear();
    midChain.clear();
    highChain.clear();
    // Swapping with an empty vector gives the memory back, which vector::clear would not do.
    for (auto* a : { &mono, &scratch, &low, &mid, &high })
        std::vector<float>().swap (*a);
    for (auto& a : columnValues)
        std::vector<float>().swap (a);
    unitsPerBlock = blockPosition = blockSize = 0;
    // With no columns, produceColumns writes only zeros and never touches the reader.
    totalColumns = 0;
}

void ColorWC::init (WaveFileReader* newReader, int newColumnRate, int mode)
{
    clear();
    reader = newReader;
    columnRate = newColumnRate;
    colourMode = mode;
    nextColumn = -1;
    restartPending = true;
    if (reader == nullptr || columnRate <= 0)
        return;

    const std::int64_t rate = reader->getSampleRate();
    const std::int64_t length = reader->getLengthInSamples();
    // Rounded up so that a partial last column counts: 44,101 samples at 44,100 Hz and 1,000
    // columns per second give 1,001 columns.
    totalColumns = rate > 0 ? (length * columnRate + rate - 1) / rate : 0;
    if (rate <= 0)
        return;

    ratePair.setRate (rate, columnRate);
    const double fs = (double) rate;
    oneColour.designLowPass (kOneColourCutoff, fs);
    if (mode == 0)
    {
        designChain (lowChain, { { false, 200.0 }, { false, 200.0 } }, fs);
        designChain (midChain, { { true, 200.0 }, { true, 200.0 }, { false, 2000.0 }, { false, 2000.0 } }, fs);
        designChain (highChain, { { true, 2000.0 }, { true, 2000.0 } }, fs);
    }
    else
    {
        designChain (lowChain, { { false, 100.0 } }, fs);
        designChain (midChain, { { true, 300.0 }, { false, 3000.0 } }, fs);
        designChain (highChain, { { true, 1500.0 } }, fs);
    }

    const std::int64_t b = ratePair.getColumns(), c = ratePair.getSamples();
    // Rounded up to whole rate units that cover at least 512 columns. With 1,000 columns per
    // second, 44.1 kHz gives m = 52, a block of 520 columns and 22,932 samples; 48 kHz gives m =
    // 512 and exactly 512 columns.
    unitsPerBlock = 1 + (kBlockColumns * c - 1) / (b * c);
    const auto samples = (std::size_t) getBlockSamples();
    for (auto* a : { &mono, &scratch, &low, &mid, &high })
        a->assign (samples, 0.0f);
    for (auto& a : columnValues)
        a.assign ((std::size_t) getBlockColumns(), 0.0f);
    // The reader's read clamps to the reserved size, so computeBlock relies on this buffer holding
    // a whole block.
    reader->reserve ((int) samples);
}

void ColorWC::resetFilters() noexcept
{
    oneColour.resetHistory();
    for (auto* chain : { &lowChain, &midChain, &highChain })
        for (auto& f : *chain)
            f.resetHistory();
}

void ColorWC::produceColumns (std::int64_t first, float* const* outputs, int count)
{
    // The filter histories fit only the column after the last one produced; anywhere else they
    // belong to other audio.
    if (first != nextColumn)
    {
        resetFilters();
        restartPending = true;
    }

    const std::int64_t b = ratePair.getColumns();
    for (int i = 0; i < count; ++i)
    {
        const std::int64_t column = first + i;
        // Columns outside the track leave blockPosition and a pending restart alone, so a jump to
        // before column 0 restarts at column 0.
        if (column < 0 || column >= totalColumns)
        {
            for (int ch = 0; ch < kNumWaveChannels; ++ch)
                outputs[ch][i] = 0.0f;
            continue;
        }
        if (restartPending)
        {
            // Column 25 with B = 10 lies in unit 2: the block starts at column 20 and copying
            // begins at position 5.
            const std::int64_t unit = column / b;
            computeBlock (unit);
            blockPosition = column - unit * b;
            restartPending = false;
        }
        else if (blockPosition >= blockSize)
        {
            // Blocks hold whole units, so the column is a multiple of B here and the division is
            // exact.
            computeBlock (column / b);
            blockPosition = 0;
        }
        for (int ch = 0; ch < kNumWaveChannels; ++ch)
            outputs[ch][i] = columnValues[ch][(std::size_t) blockPosition];
        ++blockPosition;
    }
    nextColumn = first + count;
}

void ColorWC::computeBlock (std::int64_t unit)
{
    const int samples = (int) getBlockSamples();
    const vqxfrm::Float2* frames = reader->read (unit * ratePair.getSamples(), samples);
    for (int k = 0; k < samples; ++k)
        mono[(std::size_t) k] = (float) (((double) frames[k].left + (double) frames[k].right) * 0.5);

    runChain (lowChain, mono.data(), low.data(), samples);
    runChain (midChain, mono.data(), mid.data(), samples);
    runChain (highChain, mono.data(), high.data(), samples);
    oneColour.process (mono.data(), scratch.data(), samples);

    blockSize = getBlockColumns();
    reduceColumns ((int) blockSize);
}

void ColorWC::reduceColumns (int columns)
{
    const std::int64_t b = ratePair.getColumns(), c = ratePair.getSamples();
    std::int64_t start = 0;
    for (int i = 0; i < columns; ++i)
    {
        // Exclusive end, rounded up. With B = 10 and C = 441 the ends are 45, 89, 133 and so on:
        // columns take 44 or 45 samples and the tenth ends at exactly 441.
        const std::int64_t end = (c * (i + 1) + b - 1) / b;
        // Starting from the opposite extremes lets the first sample set both, so a column wholly
        // above or below zero keeps its sign.
        float largest = std::numeric_limits<float>::lowest(), smallest = std::numeric_limits<float>::max();
        float one = 0.0f, lo = 0.0f, mi = 0.0f, hi = 0.0f;
        for (auto k = (std::size_t) start; k < (std::size_t) end; ++k)
        {
            largest = std::max (largest, mono[k]);
            smallest = std::min (smallest, mono[k]);
            one = std::max (one, std::fabs (scratch[k]));
            lo = std::max (lo, std::fabs (low[k]));
            mi = std::max (mi, std::fabs (mid[k]));
            hi = std::max (hi, std::fabs (high[k]));
        }
        const auto at = (std::size_t) i;
        columnValues[kChannelMaximum][at] = scalePeak (largest);
        columnValues[kChannelMinimum][at] = scalePeak (smallest);
        columnValues[kChannelOneColour][at] = scaleLevel (one);
        columnValues[kChannelLow][at] = scaleLevel (lo);
        columnValues[kChannelMid][at] = scaleLevel (mi);
        columnValues[kChannelHigh][at] = scaleLevel (hi);
        start = end;
    }
}

} // namespace waveform
