#pragma once

// A recording compared with the file it should hold: the mono samples of a
// WAV file and their best normalised correlation with a recording, aligned
// on the recording's first sound.

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace testkit
{

// The first channel's samples of a WAV file (empty when no reader opens it).
inline std::vector<float> readWavMono (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// The best normalised correlation of `reference` with `recorded` from its
// first sound on, over lags of up to `maxLag` frames either way.
inline double alignedCorrelation (const std::vector<float>& recorded, const std::vector<float>& reference, int maxLag = 256)
{
    size_t onset = 0;
    while (onset < recorded.size() && std::abs (recorded[onset]) < 1.0e-4f)
        ++onset;
    double best = 0.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            const auto at = (long) onset + lag + (long) i;
            const double x = at >= 0 && at < (long) recorded.size() ? recorded[(size_t) at] : 0.0;
            xy += x * reference[i];
            xx += x * x;
            yy += (double) reference[i] * reference[i];
        }
        if (xx > 0.0 && yy > 0.0)
            best = std::max (best, xy / std::sqrt (xx * yy));
    }
    return best;
}

} // namespace testkit
