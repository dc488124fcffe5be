// djrender IN OUT.wav [--device-rate HZ] [--block FRAMES] [--start-ms MS] [--length-ms MS]
//                      [--tempo R] [--key SEMITONES] [--master-tempo on|off] [--mode scratch|scan]
//
// With any of the last four options the track plays through the stretchable
// player core instead (tempo R, key shift, master tempo, scratch or scan mode)
// at the engine's rate of 44,100 Hz, written as such.
//
// Plays IN through the player unit in the engine's audio graph on the offline
// output device, from --start-ms (0) for --length-ms (to the end of the
// track), and writes what the device played as a 16-bit stereo WAV file at
// the device rate (default 44,100 Hz, blocks of 256 frames). Rendering runs
// as fast as the track is buffered. Exits with 0 on success; otherwise with
// 1 (2 for bad arguments) after one line on standard error.

#include "OfflinePlayerRender.h"
#include "StretchRender.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr int kUsage = 2;
constexpr int kFailure = 1;
constexpr int kOutputBits = 16;
constexpr int kChannels = 2;

struct Arguments
{
    juce::File input, output;
    double deviceRate = 44100.0;
    int block = 256;
    int startMs = 0;
    int lengthMs = -1; // to the end of the track
    bool stretched = false;
    vqxfrm::StretchSettings stretch;
};

int fail (int code, const juce::String& message)
{
    std::fprintf (stderr, "djrender: %s\n", message.toRawUTF8());
    return code;
}

std::optional<int> parseWhole (const juce::String& text, int lowest)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto value = text.getLargeIntValue();
    if (value < lowest || value > 1000000000)
        return std::nullopt;
    return static_cast<int> (value);
}

std::optional<Arguments> parse (int argc, char* argv[], juce::String& problem)
{
    Arguments arguments;
    std::vector<juce::String> positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String::fromUTF8 (argv[i]);
        if (! argument.startsWith ("--"))
        {
            positional.push_back (argument);
            continue;
        }

        if (i + 1 >= argc)
        {
            problem = "missing value for " + argument;
            return std::nullopt;
        }
        const auto value = juce::String::fromUTF8 (argv[++i]);

        std::optional<int> number;
        const bool stretchOption = argument == "--tempo" || argument == "--key" || argument == "--master-tempo" || argument == "--mode";
        arguments.stretched = arguments.stretched || stretchOption;
        if (argument == "--tempo" && value.containsOnly ("0123456789.") && value.getDoubleValue() >= 0.005
            && value.getDoubleValue() <= 2.0)
            arguments.stretch.tempo = value.getDoubleValue();
        else if (argument == "--key" && value.trimCharactersAtStart ("-").containsOnly ("0123456789")
                 && value.isNotEmpty() && std::abs (value.getIntValue()) <= 12)
            arguments.stretch.keySemitones = value.getIntValue();
        else if (argument == "--master-tempo" && (value == "on" || value == "off"))
            arguments.stretch.masterTempo = value == "on";
        else if (argument == "--mode" && (value == "scratch" || value == "scan"))
            arguments.stretch.mode = value == "scratch" ? vqxfrm::StretchSettings::Mode::scratch : vqxfrm::StretchSettings::Mode::scan;
        else if (stretchOption)
        {
            problem = "bad option " + argument + " " + value;
            return std::nullopt;
        }
        else if (argument == "--device-rate" && (number = parseWhole (value, 8000)))
            arguments.deviceRate = *number;
        else if (argument == "--block" && (number = parseWhole (value, 16)))
            arguments.block = *number;
        else if (argument == "--start-ms" && (number = parseWhole (value, 0)))
            arguments.startMs = *number;
        else if (argument == "--length-ms" && (number = parseWhole (value, 1)))
            arguments.lengthMs = *number;
        else
        {
            problem = "bad option " + argument + " " + value;
            return std::nullopt;
        }
    }

    if (positional.size() != 2)
    {
        problem = "usage: djrender IN OUT.wav [--device-rate HZ] [--block FRAMES] [--start-ms MS] [--length-ms MS]"
                  " [--tempo R] [--key SEMITONES] [--master-tempo on|off] [--mode scratch|scan]";
        return std::nullopt;
    }
    arguments.input = cwd.getChildFile (positional[0]);
    arguments.output = cwd.getChildFile (positional[1]);
    return arguments;
}

// Writes the device's interleaved 16-bit stereo frames unchanged into a
// RIFF WAVE file; the sizes are filled in when it is closed.
class WavSink
{
public:
    bool open (const juce::File& file, double rate)
    {
        file.deleteFile();
        stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;

        const auto sampleRate = static_cast<std::uint32_t> (rate);
        const std::uint16_t blockAlign = kChannels * kOutputBits / 8;
        return stream->write ("RIFF", 4) && stream->writeInt (0) && stream->write ("WAVEfmt ", 8)
            && stream->writeInt (16) && stream->writeShort (1) && stream->writeShort (kChannels)
            && stream->writeInt (static_cast<int> (sampleRate)) && stream->writeInt (static_cast<int> (sampleRate * blockAlign))
            && stream->writeShort (static_cast<short> (blockAlign)) && stream->writeShort (kOutputBits)
            && stream->write ("data", 4) && stream->writeInt (0);
    }

    bool write (const std::vector<std::int16_t>& interleaved, int frames)
    {
        for (int i = 0; i < frames * kChannels; ++i)
            if (! stream->writeShort (interleaved[static_cast<size_t> (i)]))
                return false;
        dataBytes += static_cast<std::int64_t> (frames) * kChannels * 2;
        return true;
    }

    bool close()
    {
        if (dataBytes > 0x7fffffff - 36)
            return false;
        const bool ok = stream->setPosition (4) && stream->writeInt (static_cast<int> (36 + dataBytes))
                     && stream->setPosition (40) && stream->writeInt (static_cast<int> (dataBytes));
        stream->flush();
        const bool written = ok && stream->getStatus().wasOk();
        stream.reset();
        return written;
    }

private:
    std::unique_ptr<juce::FileOutputStream> stream;
    std::int64_t dataBytes = 0;
};

int renderThroughStretchablePlayer (const Arguments& arguments)
{
    WavSink sink;
    if (! sink.open (arguments.output, 44100.0))
        return fail (kFailure, "cannot write " + arguments.output.getFullPathName());
    std::vector<std::int16_t> frames;
    juce::String problem;
    const bool ok = vqxfrm::renderStretched (
        arguments.input, arguments.stretch, arguments.startMs, arguments.lengthMs, arguments.block,
        [&] (const std::int16_t* interleaved, int count) {
            frames.assign (interleaved, interleaved + count * kChannels);
            return sink.write (frames, count);
        },
        problem);
    if (! sink.close() || ! ok)
        return fail (kFailure, ok ? "cannot write " + arguments.output.getFullPathName() : problem);
    return 0;
}

int render (const Arguments& arguments)
{
    if (! arguments.input.existsAsFile())
        return fail (kFailure, "no such file: " + arguments.input.getFullPathName());
    if (arguments.stretched)
        return renderThroughStretchablePlayer (arguments);

    vqxfrm::OfflinePlayerRender rig (arguments.deviceRate, arguments.block);
    if (! rig.isRendering())
        return fail (kFailure, "the offline device does not render: " + rig.getError());

    auto& unit = rig.getUnit();
    std::vector<std::int16_t> frames;

    unit.load (arguments.input.getFullPathName());
    if (! rig.pull (frames)) // installs the source in the player
        return fail (kFailure, "the device stopped rendering");
    if (unit.getTotalTimeMs() <= 0)
        return fail (kFailure, "no reader opens the file: " + arguments.input.getFullPathName());
    if (arguments.startMs >= unit.getTotalTimeMs())
        return fail (kFailure, "--start-ms lies beyond the end of the track");

    unit.setPlayingTimeMs (arguments.startMs, true);

    WavSink sink;
    if (! sink.open (arguments.output, arguments.deviceRate))
        return fail (kFailure, "cannot write " + arguments.output.getFullPathName());

    auto& state = unit.getCore().getState();
    const int lengthMs = arguments.lengthMs > 0 ? arguments.lengthMs : unit.getTotalTimeMs() - arguments.startMs;
    const auto wanted = static_cast<std::int64_t> (std::ceil (lengthMs * arguments.deviceRate / 1000.0));
    std::int64_t written = 0;
    int blocksAfterEnd = 0;

    while (written < wanted)
    {
        if (! rig.pull (frames))
            return fail (kFailure, "buffering did not keep up, or the device stopped rendering");

        const int count = static_cast<int> (std::min<std::int64_t> (arguments.block, wanted - written));
        if (! sink.write (frames, count))
            return fail (kFailure, "cannot write " + arguments.output.getFullPathName());
        written += count;

        // At the end of the track the player stays silent: one more block
        // lets the device's rate conversion deliver the last frames.
        if (state.playingPos.load() >= state.getTotalLengthInSample() - 1 && ++blocksAfterEnd > 1)
            break;
    }

    if (! sink.close())
        return fail (kFailure, "cannot write " + arguments.output.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::String problem;
    const auto arguments = parse (argc, argv, problem);
    if (! arguments)
        return fail (kUsage, problem);

    juce::ScopedJuceInitialiser_GUI juce;
    return render (*arguments);
}
