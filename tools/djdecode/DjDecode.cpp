// djdecode [--verbose] IN OUT.wav
//
// Opens IN through the reader factory, as a deck or the analysis would, and
// writes what the engine plays: stereo frames at the internal rate of
// 44,100 Hz, as a 32-bit float WAV file. The output is written to a
// temporary file beside OUT and renamed over it only when the whole track
// decoded; an earlier OUT stays untouched otherwise.
//
// Exits with 0 on success, 1 after one line on standard error when the input
// cannot be read or decoded whole (a track that holds nothing, a sample rate
// the engine does not convert, a truncated or damaged file) or the output
// cannot be written, and 2 on bad arguments.

#include "Source/Common/CommandLine/ToolCommandLine.h"
#include "Source/Audio/AudioSource/reader/TrackCheck.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
using namespace vqxfrm::tools;

constexpr int kInternalSampleRate = 44100;
constexpr int kBlockFrames = 4096;
} // namespace

int main (int argc, char* argv[])
{
    ToolCommandLine command ("djdecode", "Decodes a track as the engine plays it: stereo, 44,100 Hz, 32-bit float WAV.");
    std::string inputPath, outputPath;
    command.app().addOption ("IN", inputPath, "Track to decode (WAV, AIFF, FLAC, MP3, AAC or ALAC in MP4)").required();
    command.app().addOption ("OUT", outputPath, "WAV file to write; replaced only when the whole track decoded").required();
    if (const auto code = command.parse (argc, argv))
        return *code;

    // Runs the engine's shutdown of shared objects (the readers' format
    // registry) at exit.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto input = cwd.getChildFile (juce::String::fromUTF8 (inputPath.c_str()));
    const auto output = cwd.getChildFile (juce::String::fromUTF8 (outputPath.c_str()));

    if (const auto problem = checkInputFile (input); problem.isNotEmpty())
        return command.fail ((problem + ": " + input.getFullPathName()).toStdString());
    if (const auto problem = platform::WavFileWriter::checkTarget (output, input); problem.isNotEmpty())
        return command.fail (("cannot write " + output.getFullPathName() + ": " + problem).toStdString());

    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2> owner (kInternalSampleRate);
    if (! owner.openReader (input.getFullPathName(), vqxfrm::AudioReaderFactory::getInstance()) || owner.getLength() <= 0)
        return command.fail ((input.getFullPathName() + ": " + describeUnplayableTrack (input)).toStdString());

    platform::WavFileWriter writer;
    if (! writer.open (output, kInternalSampleRate, 2, platform::WavFileWriter::Encoding::float32))
        return command.fail (("cannot write " + output.getFullPathName() + ": " + writer.getError()).toStdString());

    std::vector<vqxfrm::Float2> frames (kBlockFrames);
    std::vector<float> interleaved (2 * kBlockFrames);
    const std::int32_t length = owner.getLength();
    for (std::int32_t at = 0; at < length; at += kBlockFrames)
    {
        const int count = std::min (kBlockFrames, length - at);
        owner.decode (at, frames.data(), count);
        for (int i = 0; i < count; ++i)
        {
            interleaved[(size_t) (2 * i)] = frames[(size_t) i].left;
            interleaved[(size_t) (2 * i + 1)] = frames[(size_t) i].right;
        }
        if (! writer.writeInterleaved (interleaved.data(), count))
            return command.fail (("cannot write " + output.getFullPathName() + ": " + writer.getError()).toStdString());
    }

    // A track that decoded in part leaves no output behind.
    if (const auto problem = describeUnreadable (owner.getReaderSet()); problem.isNotEmpty())
        return command.fail ((input.getFullPathName() + ": " + problem).toStdString());

    if (! writer.commit())
        return command.fail (("cannot write " + output.getFullPathName() + ": " + writer.getError()).toStdString());
    return kExitSuccess;
}
