#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace decodebench
{

// Decodes a whole file with libavformat and libavcodec into stereo float
// frames (the peer the benchmark compares our readers with). Returns the
// frames decoded, or -1 when the file cannot be decoded.
std::int64_t decodeWithFFmpeg (const juce::File& file);

} // namespace decodebench
