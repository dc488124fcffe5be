/*
 * Helpers that make the WAV input of the djanalyze tests and take the tool's tab-separated result
 * line apart. A line goes through splitTabs first, and beatsOf then reads the fields that gives.
 */
#pragma once

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

namespace djanalyzetest
{

// Writes a mono signal as a stereo 24-bit WAV file.
inline bool writeWav (const juce::File& file, const std::vector<float>& signal, double rate)
{
    // A FileOutputStream on an existing file starts at its end, so an old file has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream and deletes it. Had no writer been made, the unique_ptr would
    // still free it.
    stream.release();
    const float* channels[2] = { signal.data(), signal.data() };
    return writer->writeFromFloatArrays (channels, 2, (int) signal.size());
}

inline std::vector<std::string> splitTabs (const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const auto tab = line.find ('\t', start);
        // Empty fields are kept: "a\t\tb" gives "a", "" and "b".
        fields.push_back (line.substr (start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The beats of a tool line (fields from the eighth on, "ms:bar").
inline std::vector<std::pair<int, int>> beatsOf (const std::vector<std::string>& fields)
{
    std::vector<std::pair<int, int>> beats;
    for (std::size_t i = 7; i < fields.size(); ++i)
    {
        const auto colon = fields[i].find (':');
        beats.emplace_back (std::stoi (fields[i].substr (0, colon)), std::stoi (fields[i].substr (colon + 1)));
    }
    return beats;
}

} // namespace djanalyzetest
