#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace rectest
{

// What FFmpeg's demuxer and decoder make of an AAC-in-MPEG-4 file; the
// decoder trims the encoder delay when the container says so.
struct DecodedAac
{
    bool opened = false;
    bool isAac = false;
    bool isLowComplexity = false;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

DecodedAac decodeAac (const juce::File& file);

} // namespace rectest
