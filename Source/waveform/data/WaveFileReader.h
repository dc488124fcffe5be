#pragma once

#include "Source/Audio/AudioSource/reader/AbstractReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace waveform
{

// The zoom waveform's reader of one track: a decoder from the audio reader
// factory and a frame buffer that the converter sizes to one of its blocks
// (at 200 kHz a block is 102,400 frames, more than any fixed size chosen
// for 192 kHz would hold).
//
// Threads: built and used by the deck's column worker thread; the getters
// may be read by any thread once the reader has been handed over.
class WaveFileReader
{
public:
    // Takes the first count of `decoder`, an open reader (or null).
    WaveFileReader (const juce::String& path, vqxfrm::AbstractReader* decoder);
    virtual ~WaveFileReader();

    const juce::String& getPath() const noexcept { return path; }

    // The decoder's rate in Hz; 44,100 without a decoder or a rate.
    int getSampleRate() const noexcept { return sampleRate; }

    // The decoder's length in frames; 0 without a decoder.
    std::int64_t getLengthInSamples() const noexcept { return length; }

    // Makes room for reads of up to `frames` frames (allocates).
    void reserve (int frames);

    // The decoder fills the first `count` (<= the reserved size) frames of the
    // buffer from frame `first` on; frames it cannot deliver are silence.
    const vqxfrm::Float2* read (std::int64_t first, int count);

private:
    juce::String path;
    vqxfrm::AbstractReaderPtr decoder;
    int sampleRate = 44100;
    std::int64_t length = 0;
    std::vector<vqxfrm::Float2> frames;
};

} // namespace waveform
