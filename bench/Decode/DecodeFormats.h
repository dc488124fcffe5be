#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace decodebench
{

// One row of the decode benchmark: a file format, and how to make a file of
// it from 16-bit stereo PCM at 44.1 kHz.
struct DecodeFormat
{
    const char* name;      // row name, e.g. "WAV"
    const char* extension; // with the dot; chooses the reader through the factory
    bool (*makeFile) (const juce::File& file, const std::vector<std::int32_t>& interleavedStereo16, int rate);
};

// Every format the benchmark measures, in print order. To add a format, add
// a row in DecodeFormats.cpp.
const std::vector<DecodeFormat>& decodeFormats();

} // namespace decodebench
