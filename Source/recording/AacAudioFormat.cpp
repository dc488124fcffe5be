#include "AacAudioFormat.h"

#include <algorithm>

namespace vqxfrm
{
namespace
{
const juce::String kFormatName ("AAC file");
const char* const kExtensions[] = { ".m4a", ".mp4", nullptr };
} // namespace

AacAudioFormat::AacAudioFormat() : juce::AudioFormat (kFormatName, juce::StringArray (kExtensions))
{
}

AacAudioFormat::~AacAudioFormat() = default;

juce::AudioFormatWriter* AacAudioFormat::createWriterFor (juce::OutputStream* stream, double sampleRate,
                                                          unsigned int channels, int bitsPerSample,
                                                          const juce::StringPairArray&, int)
{
    if (stream == nullptr || ! getPossibleSampleRates().contains ((int) sampleRate)
        || ! getPossibleBitDepths().contains (bitsPerSample) || channels != 2)
        return nullptr;
    return new AacAudioFormatWriter (stream, sampleRate);
}

AacAudioFormatWriter::AacAudioFormatWriter (juce::OutputStream* stream, double rate)
    : juce::AudioFormatWriter (stream, kFormatName, rate, 2, 16)
{
    encoder.open ([out = stream] (const void* data, std::size_t size) { return out->write (data, size); },
                  (int) rate, 2, AacAudioFormat::kBitRate);
}

AacAudioFormatWriter::~AacAudioFormatWriter()
{
    if (encoder.isOpen())
        encoder.finish();
    if (output != nullptr)
        output->flush();
}

bool AacAudioFormatWriter::write (const int** samples, int numSamples)
{
    if (! encoder.isOpen() || samples == nullptr || samples[0] == nullptr)
        return false;
    const int* left = samples[0];
    const int* right = samples[1] != nullptr ? samples[1] : samples[0];
    for (int start = 0; start < numSamples; start += kChunkFrames)
    {
        const int n = std::min (kChunkFrames, numSamples - start);
        // The upper 16 bits of each 32-bit sample.
        for (int i = 0; i < n; ++i)
        {
            pcm[(std::size_t) (2 * i)] = (std::int16_t) (left[start + i] >> 16);
            pcm[(std::size_t) (2 * i + 1)] = (std::int16_t) (right[start + i] >> 16);
        }
        if (! encoder.write (pcm.data(), n))
            return false;
        framesWritten += n;
    }
    return true;
}

bool AacAudioFormatWriter::flush()
{
    if (! encoder.isOpen())
        return false;
    const bool fragmented = encoder.flush();
    output->flush();
    return fragmented;
}

} // namespace vqxfrm
