#include "DecodeFormats.h"

#include "tests/Audio/AudioSource/reader/AudioFileWriters.h"

namespace decodebench
{

namespace
{
bool makeWav (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    testfiles::writeBytes (file, testfiles::makeWav ({ rate, 2, 16 }, samples));
    return file.existsAsFile();
}

bool makeAiff (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    testfiles::writeBytes (file, testfiles::makeAiff ({ rate, 2, 16 }, samples));
    return file.existsAsFile();
}

bool makeFlac (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    return testfiles::writeFlac (file, { rate, 2, 16 }, samples);
}
} // namespace

const std::vector<DecodeFormat>& decodeFormats()
{
    static const std::vector<DecodeFormat> formats {
        { "WAV", ".wav", makeWav },
        { "AIFF", ".aiff", makeAiff },
        { "FLAC", ".flac", makeFlac },
    };
    return formats;
}

} // namespace decodebench
