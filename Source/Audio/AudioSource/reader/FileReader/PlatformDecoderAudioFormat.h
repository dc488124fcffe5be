#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vqxfrm
{

// The framework audio format of the platform's decoder: reads compressed
// audio from any input stream through this system's own container code and
// the platform codec layer. On Linux it reads MPEG audio (layers I to III):
// the frames are found by the MP3 reader's frame scanner and decoded by the
// platform converter, on the same timeline as the MP3 reader; and AAC in
// MPEG-4 files (a stream whose first box is "ftyp"), through the MP4
// reader's container code, on its timeline. Its extensions are the MPEG
// audio ones only: local MPEG-4 files are the native readers'; a caller that
// knows a stream holds MPEG-4 audio (a streamed track) hands it over itself.
//
// Threads: a reader it creates is used by one thread at a time.
class PlatformDecoderAudioFormat : public juce::AudioFormat
{
public:
    PlatformDecoderAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // Takes the stream on success; on failure leaves it to the caller when
    // `deleteStreamIfOpeningFails` is false, deletes it otherwise.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override;

    // Writing is not offered.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    // The length in samples that `reader` will have once all the bytes of
    // its stream are there, for a stream still arriving (its total length
    // known, its bytes present only up to a point): for MPEG audio the frame
    // count of the first frame's tag, or without one the frames the missing
    // bytes hold at the average size of those read; for MPEG-4 the sample
    // tables' length. The reader's own length for a reader of another format
    // and never less than it.
    static juce::int64 wholeStreamLength (const juce::AudioFormatReader& reader);

    // The extensions the platform lists as readable, each with its dot.
    static juce::StringArray readableExtensions();
};

} // namespace vqxfrm
