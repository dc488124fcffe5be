// djrender [options] IN OUT.wav
//
// Plays IN through the player unit in the engine's audio graph on the offline
// output device, from --start-ms for --length-ms (to the end of the track),
// and writes what the device played as a 16-bit stereo WAV file at the device
// rate, in device blocks of --block frames. Rendering runs as fast as the
// track is buffered. With any of --tempo, --key, --master-tempo or --mode the
// track plays through the stretchable player core instead, at the engine's
// rate of 44,100 Hz, written as such.
//
// The output is written to a temporary file beside OUT and renamed over it
// only on success. Exits with 0 on success, 1 after one line on standard
// error when the track cannot be played or the output written, 2 on bad
// arguments (see --help for every option's range and default).

#include "OfflinePlayerRender.h"
#include "StretchRender.h"

#include "Source/Common/CommandLine/ToolCommandLine.h"
#include "Source/Audio/AudioSource/reader/TrackCheck.h"

#include "Source/Platform/AudioUnit/OutputAudioUnit.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <juce_events/juce_events.h>

#include <sys/prctl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace vqxfrm::tools;
using platform::WavFileWriter;

constexpr int kChannels = 2;
constexpr int kEngineRate = 44100;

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

juce::String cannotWrite (const juce::File& output, const juce::String& why)
{
    return "cannot write " + output.getFullPathName() + ": " + why;
}

int renderThroughStretchablePlayer (const ToolCommandLine& command, const Arguments& arguments)
{
    WavFileWriter writer;
    if (! writer.open (arguments.output, kEngineRate, kChannels, WavFileWriter::Encoding::pcm16))
        return command.fail (cannotWrite (arguments.output, writer.getError()).toStdString());

    juce::String problem;
    const bool ok = vqxfrm::renderStretched (
        arguments.input, arguments.stretch, arguments.startMs, arguments.lengthMs, arguments.block,
        [&] (const std::int16_t* interleaved, int count) { return writer.writeInterleaved (interleaved, count); }, problem);
    if (! ok)
    {
        if (problem.startsWith ("no reader opens"))
            problem = arguments.input.getFullPathName() + ": " + describeUnplayableTrack (arguments.input);
        return command.fail ((writer.getError().isNotEmpty() ? cannotWrite (arguments.output, writer.getError()) : problem).toStdString());
    }
    if (! writer.commit())
        return command.fail (cannotWrite (arguments.output, writer.getError()).toStdString());
    return kExitSuccess;
}

int render (const ToolCommandLine& command, const Arguments& arguments)
{
    if (arguments.stretched)
        return renderThroughStretchablePlayer (command, arguments);

    vqxfrm::OfflinePlayerRender rig (arguments.deviceRate, arguments.block);
    if (! rig.isRendering())
        return command.fail (("the offline device does not render: " + rig.getError()).toStdString());

    auto& unit = rig.getUnit();
    std::vector<std::int16_t> frames;

    unit.load (arguments.input.getFullPathName());
    if (! rig.pull (frames)) // installs the source in the player
        return command.fail ("the device stopped rendering");
    if (unit.getTotalTimeMs() <= 0)
        return command.fail ((arguments.input.getFullPathName() + ": " + describeUnplayableTrack (arguments.input)).toStdString());
    if (arguments.startMs >= unit.getTotalTimeMs())
        return command.fail ("--start-ms " + std::to_string (arguments.startMs) + " lies beyond the end of the track ("
                             + std::to_string (unit.getTotalTimeMs()) + " ms)");

    unit.setPlayingTimeMs (arguments.startMs, true);

    WavFileWriter writer;
    if (! writer.open (arguments.output, arguments.deviceRate, kChannels, WavFileWriter::Encoding::pcm16))
        return command.fail (cannotWrite (arguments.output, writer.getError()).toStdString());

    auto& state = unit.getCore().getState();
    const int lengthMs = arguments.lengthMs > 0 ? arguments.lengthMs : unit.getTotalTimeMs() - arguments.startMs;
    const auto wanted = static_cast<std::int64_t> (std::ceil (lengthMs * arguments.deviceRate / 1000.0));
    std::int64_t written = 0;
    int blocksAfterEnd = 0;

    while (written < wanted)
    {
        if (! rig.pull (frames))
            return command.fail ("buffering did not keep up, or the device stopped rendering");

        const int count = static_cast<int> (std::min<std::int64_t> (arguments.block, wanted - written));
        if (! writer.writeInterleaved (frames.data(), count))
            return command.fail (cannotWrite (arguments.output, writer.getError()).toStdString());
        written += count;

        // At the end of the track the player stays silent: one more block
        // lets the device's rate conversion deliver the last frames.
        if (state.playingPos.load() >= state.getTotalLengthInSample() - 1 && ++blocksAfterEnd > 1)
            break;
    }

    if (! writer.commit())
        return command.fail (cannotWrite (arguments.output, writer.getError()).toStdString());
    return kExitSuccess;
}

// A device rate the engine converts from 44,100 Hz: a whole multiple of 50.
std::string deviceRateProblem (const std::string& text)
{
    const auto value = std::stod (text);
    return std::fmod (value, 50.0) == 0.0 ? std::string() : "must be a whole multiple of 50 Hz";
}
} // namespace

int main (int argc, char* argv[])
{
    ToolCommandLine command ("djrender", "Plays a track through the engine's player and audio graph on an offline device "
                                         "and writes what the device played as a 16-bit WAV file.");
    auto app = command.app();
    Arguments arguments;
    std::string inputPath, outputPath, masterTempo, mode;
    int key = 0;

    app.addOption ("IN", inputPath, "Track to play").required();
    app.addOption ("OUT", outputPath, "WAV file to write; replaced only on success").required();
    app.addOption ("--device-rate", arguments.deviceRate, "Device sample rate in Hz")
        .range (8000.0, 200000.0)
        .check (deviceRateProblem, "RATE")
        .showDefault();
    app.addOption ("--block", arguments.block, "Device block in frames")
        .range (16, (int) platform::OutputAudioUnit::kLargestFramesPerSlice)
        .showDefault();
    app.addOption ("--start-ms", arguments.startMs, "Where playing starts, in ms from the track's start")
        .range (0, 1000000000)
        .showDefault();
    app.addOption ("--length-ms", arguments.lengthMs, "How much to render, in ms [default: to the end of the track]")
        .range (1, 1000000000);
    auto tempo = app.addOption ("--tempo", arguments.stretch.tempo, "Playback speed (stretchable player)")
                     .range (0.005, 2.0)
                     .showDefault();
    auto keyOption = app.addOption ("--key", key, "Key shift in semitones (stretchable player; switches master tempo on)")
                         .range (-12, 12)
                         .showDefault();
    auto masterTempoOption = app.addOption ("--master-tempo", masterTempo, "Keep the key at any tempo (stretchable player) [default: off]")
                                 .oneOf ({ "on", "off" });
    auto modeOption = app.addOption ("--mode", mode, "Scratch or scan engine instead of the normal one (stretchable player)")
                          .oneOf ({ "scratch", "scan" });

    if (const auto code = command.parse (argc, argv))
        return *code;

    arguments.stretched = tempo.count() + keyOption.count() + masterTempoOption.count() + modeOption.count() > 0;
    arguments.stretch.keySemitones = key;
    arguments.stretch.masterTempo = masterTempo == "on";
    if (mode == "scratch")
        arguments.stretch.mode = vqxfrm::StretchSettings::Mode::scratch;
    else if (mode == "scan")
        arguments.stretch.mode = vqxfrm::StretchSettings::Mode::scan;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    arguments.input = cwd.getChildFile (juce::String::fromUTF8 (inputPath.c_str()));
    arguments.output = cwd.getChildFile (juce::String::fromUTF8 (outputPath.c_str()));

    // Nothing is read or written before both files are known to be usable.
    if (const auto problem = checkInputFile (arguments.input); problem.isNotEmpty())
        return command.fail ((problem + ": " + arguments.input.getFullPathName()).toStdString());
    if (const auto problem = WavFileWriter::checkTarget (arguments.output, arguments.input); problem.isNotEmpty())
        return command.fail (cannotWrite (arguments.output, problem).toStdString());

    // Offline rendering hands work between threads in short sleeps; the
    // kernel's default slack of 50 us per sleep would dominate the run time.
    // Set before any thread starts, so every thread inherits it.
    ::prctl (PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return render (command, arguments);
}
