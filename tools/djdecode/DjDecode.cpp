// djdecode IN OUT.wav
//
// Opens IN through the reader factory, as a deck or the analysis would, and
// writes what the engine plays: stereo frames at the internal rate of
// 44,100 Hz, as a 32-bit float WAV file. Exits with 0 on success; otherwise
// with 1 after the reader's own error line (on standard output) and a line
// of its own on standard error.

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kInternalSampleRate = 44100;
constexpr int kBlockFrames = 4096;
constexpr int kOutputBits = 32; // IEEE float

int fail (const char* what, const juce::String& path)
{
    std::fflush (stdout);
    std::fprintf (stderr, "djdecode: %s: %s\n", what, path.toRawUTF8());
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: djdecode IN OUT.wav\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto input = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto output = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));

    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2> owner (kInternalSampleRate);
    if (! owner.openReader (input.getFullPathName(), vqxfrm::AudioReaderFactory::getInstance()))
        return fail ("no reader opens the file", input.getFullPathName());

    output.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (output);
    if (! stream->openedOk())
        return fail ("cannot write", output.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), kInternalSampleRate, 2, kOutputBits, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write", output.getFullPathName());
    stream.release(); // the writer owns it now

    std::vector<vqxfrm::Float2> frames (kBlockFrames);
    juce::AudioBuffer<float> block (2, kBlockFrames);
    const std::int32_t length = owner.getLength();
    for (std::int32_t at = 0; at < length; at += kBlockFrames)
    {
        const int count = std::min (kBlockFrames, length - at);
        owner.decode (at, frames.data(), count);
        for (int i = 0; i < count; ++i)
        {
            block.setSample (0, i, frames[(size_t) i].left);
            block.setSample (1, i, frames[(size_t) i].right);
        }
        if (! writer->writeFromAudioSampleBuffer (block, 0, count))
            return fail ("cannot write", output.getFullPathName());
    }

    writer.reset();
    return 0;
}
