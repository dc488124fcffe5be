#pragma once

#include "Source/Audio/AudioSource/reader/AbstractReader.h"

#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace packettest
{

// A reader from the process-wide factory, with what opening printed.
struct Opened
{
    vqxfrm::AbstractReaderPtr reader;
    std::string printed;
};

Opened openThroughFactory (const juce::File& file);

// Every frame of a reader, read sequentially in pieces of `piece` frames.
std::vector<vqxfrm::Float2> readAllFrames (vqxfrm::AbstractReader& reader, int piece = 4096);

// Reads `count` random ranges of up to `maxLength` frames (some starting
// before 0 or running past the end) and checks each against `sequential`.
void expectRandomReadsMatch (vqxfrm::AbstractReader& reader, const std::vector<vqxfrm::Float2>& sequential,
                             int count, int maxLength, unsigned seed);

// A decoder's 16-bit output matches a float reference within one step.
constexpr float kInt16Tolerance = 1.0f / 32768.0f + 1.0e-6f;

// Checks `frames` from `offset` on against the interleaved float reference
// (`channels` channels; the right lane takes the last channel) within
// `tolerance`, as far as both go.
void expectMatchesReference (const std::vector<vqxfrm::Float2>& frames, std::size_t offset,
                             const std::vector<float>& reference, int channels, float tolerance);

// Both lanes of frames [first, first + count) are exactly 0.
bool isSilent (const std::vector<vqxfrm::Float2>& frames, std::size_t first, std::size_t count);

// The left (or right) lane as a mono signal.
std::vector<float> lane (const std::vector<vqxfrm::Float2>& frames, bool right, std::size_t first = 0,
                         std::size_t count = std::size_t (-1));

// Random bytes from a fixed seed.
std::vector<std::uint8_t> randomBytes (std::size_t size, unsigned seed);

} // namespace packettest
