#pragma once

#include "AudioFileWriters.h"

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testfiles
{

// A fresh temporary folder per test, removed afterwards.
using TempFolder = testkit::TemporaryFolder;

// Every frame of a reader, read sequentially in pieces of `piece` frames.
std::vector<vqxfrm::Float2> readAll (vqxfrm::AbstractReader& reader, int piece = 4096);

// Frames `first` .. `first + count - 1` of `reference`, silence outside it.
std::vector<vqxfrm::Float2> expectedRange (const std::vector<vqxfrm::Float2>& reference, std::int64_t first, int count);

// What a reader should deliver for the interleaved samples of `format`.
std::vector<vqxfrm::Float2> expectedFrames (const PcmFormat& format, const std::vector<std::int32_t>& samples);

// Index of the first differing frame, or -1.
long firstDifference (const std::vector<vqxfrm::Float2>& a, const std::vector<vqxfrm::Float2>& b);

// The failure lines the file reader base prints.
std::string openFailureLine (const juce::String& location);
std::string analyzeFailureLine (const juce::String& location);

} // namespace testfiles
