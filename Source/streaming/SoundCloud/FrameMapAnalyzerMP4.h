#pragma once

#include "SoundCloudFrameMap.h"

namespace soundcloud
{

// Walks the boxes of the bytes of an MPEG-4 file received so far (big-endian;
// reads past those bytes yield nothing) and turns its sample tables, or its
// fragments' decode times, into a frame map. Sizes and offsets are 32-bit.
//
// Threads: the thread that builds a map; one analyser per build.
class FrameMapAnalyzerMP4
{
public:
    FrameMapAnalyzerMP4 (const char* bytes, juce::int64 available, FrameMap& map);

    // Walks, then builds the map when the tables are there; the sample rate
    // is written only then (0 when no box gives a timescale).
    void analyse (int& sampleRate);

private:
    struct Box
    {
        juce::uint32 type = 0, payloadSize = 0, payloadOffset = 0;
    };

    void walk (juce::uint32 offset, juce::uint32 size, juce::uint32 parent);
    const Box* firstOf (juce::uint32 type) const;
    juce::uint32 u8 (juce::uint32 at) const;
    juce::uint32 u32 (juce::uint32 at) const;
    juce::uint64 u64 (juce::uint32 at) const;
    void addSampleTableEntries();
    void addFragmentEntries (int& sampleRate);
    juce::uint32 mediaTimescale() const;

    const std::uint8_t* bytes;
    const juce::uint32 available;
    FrameMap& map;
    std::vector<Box> firstBoxes, allBoxes;
};

} // namespace soundcloud
