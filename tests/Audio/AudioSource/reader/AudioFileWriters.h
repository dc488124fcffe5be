#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testfiles
{

// Small writers of the file formats the readers decode, so that tests and
// benchmarks make their own fixtures, including malformed ones.

struct PcmFormat
{
    int rate = 44100;
    int channels = 2;
    int bits = 16; // 16 or 24
};

// A chunk placed in the file besides the format and data chunks.
struct ExtraChunk
{
    std::string id;              // four characters
    std::vector<std::uint8_t> data;
    bool beforeFormat = false;   // before "fmt "/"COMM" instead of between it and the data
};

// Interleaved integer samples in the range of `format.bits`: a sine per
// channel (the right channel at 1.5 times the frequency) with full-scale
// extremes in the first frames.
std::vector<std::int32_t> testSignal (const PcmFormat& format, int frames, double frequency = 441.0);

// RIFF WAVE, integer PCM. Odd-sized chunks get their pad byte unless
// `padOddChunks` is false.
std::vector<std::uint8_t> makeWav (const PcmFormat& format, const std::vector<std::int32_t>& samples,
                                   const std::vector<ExtraChunk>& extras = {}, bool padOddChunks = true);

// AIFF, or AIFF-C with the given compression type ("NONE", "twos", "sowt").
std::vector<std::uint8_t> makeAiff (const PcmFormat& format, const std::vector<std::int32_t>& samples,
                                    const std::vector<ExtraChunk>& extras = {}, const char* aifcCompression = nullptr);

// A native FLAC file written by libFLAC's encoder.
bool writeFlac (const juce::File& file, const PcmFormat& format, const std::vector<std::int32_t>& samples,
                unsigned blockSize = 4096);

void writeBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes (const juce::File& file);

// The float a reader delivers for an integer sample of `bits` bits.
float expectedFloat (std::int32_t sample, int bits);

} // namespace testfiles
