#pragma once

// What the application benchmarks share: their test tracks' writing, and the
// figures they take from their runs (percentiles and means of samples, the
// paint time of the window's --verbose frame lines).

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace benchfigures
{
// The sample at fraction `p` of the sorted samples (0 when there are none).
inline double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[std::min (v.size() - 1, (size_t) (p * (double) v.size()))];
}

inline double mean (const std::vector<double>& v)
{
    double sum = 0.0;
    for (auto x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / (double) v.size();
}

// The paint CPU time (ms) of a --verbose frame line ("Window drawn: frame
// N, W x H pixels, paint T ms CPU"); negative for any other line.
inline double paintCpuMs (const std::string& line)
{
    if (line.find ("Window drawn: frame") == std::string::npos)
        return -1.0;
    const auto at = line.find (", paint ");
    return at == std::string::npos ? -1.0 : std::atof (line.c_str() + at + 8);
}
// The paint times of the frame lines `first` to `last` (exclusive) of a
// run's output file.
inline std::vector<double> paintTimesOfLines (const juce::File& output, std::int64_t first, std::int64_t last)
{
    std::vector<double> paintMs;
    juce::StringArray lines;
    lines.addLines (output.loadFileAsString());
    for (int i = (int) first; i < std::min ((int) last, lines.size()); ++i)
        if (const double ms = paintCpuMs (lines[i].toStdString()); ms >= 0.0)
            paintMs.push_back (ms);
    return paintMs;
}

// `audio` as a 16-bit WAV file at `rate`, replacing what was there.
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace benchfigures
