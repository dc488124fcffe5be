// djfx IN OUT --layer pad|multi|colour|release --effect TYPE --bpm B
//      [--beat N/D | --time-ms MS] [--level X | [--color X] [--param X]]
//      [--on-ms T] [--off-ms T] [--block N]
//
// Runs one effect type of a layer over a WAV file: the effect unit the
// system builds that layer in (a pad unit for the pad and release layers, a
// multi unit, a colour unit) at the insert point of the effect's position in
// the engine's audio graph on the offline output device at 44,100 Hz, its
// BPM manager running as an engine client at B BPM. TYPE is the number of
// the layer's table or the effect's name. The effect is selected after the
// clock's first block and given the length and knobs through the unit,
// turned on at --on-ms (default 0) and off at --off-ms (default: never); the
// insert point's output is written as a 32-bit float stereo WAV file. Prints
// the frame of each turn-on, quantise point and turn-off.
//
// Exits with 0 on success, 1 when reading, rendering or writing fails, 2 for
// bad options.
#include "DjfxUnits.h"
#include "FxRenderer.h"

#include "Source/Common/CommandLine/ToolCommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <map>

using namespace vqxfrm;
using namespace vqxfrm::djfx;

namespace
{
struct Options
{
    std::string input, output, layer = "pad", effect, beat;
    double bpm = 120.0;
    double timeMs = 0.0;
    double level = -1.0, color = -1.0, param = -1.0;
    double onMs = 0.0;
    double offMs = -1.0;
    int block = 512;
};

bool parseFraction (const std::string& text, BeatFraction& out)
{
    const auto slash = text.find ('/');
    try
    {
        size_t used = 0;
        if (slash == std::string::npos)
        {
            out = { std::stoi (text, &used), 1 };
            return used == text.size() && out.numerator != 0;
        }
        const std::string n = text.substr (0, slash), d = text.substr (slash + 1);
        size_t usedN = 0, usedD = 0;
        out = { std::stoi (n, &usedN), std::stoi (d, &usedD) };
        return usedN == n.size() && usedD == d.size() && out.numerator != 0 && out.denominator != 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool readWav (const std::string& path, std::vector<float>& left, std::vector<float>& right, std::string& why)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader == nullptr)
    {
        why = "cannot read " + path;
        return false;
    }
    if ((int) reader->sampleRate != 44100)
    {
        why = path + " is not at 44,100 Hz";
        return false;
    }
    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (2, std::max (length, 1));
    buffer.clear();
    reader->read (&buffer, 0, length, 0, true, true);
    left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    return true;
}

bool writeFloatWav (const std::string& path, const std::vector<float>& left, const std::vector<float>& right)
{
    juce::File target (path);
    juce::TemporaryFile temporary (target);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || ! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), FxRenderer::kRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        const float* channels[2] = { left.data(), right.data() };
        if (! writer->writeFromFloatArrays (channels, 2, (int) left.size()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    tools::ToolCommandLine command ("djfx", "Runs one effect of a layer over a WAV file and writes the result; prints, one a "
                                            "line, each turn-on (on FRAME offset FRAMES beat-ms MS), quantise point "
                                            "(point FRAME beat-ms MS) and turn-off (off FRAME)");
    Options o;
    auto app = command.app();
    app.addOption ("IN", o.input, "input WAV file (44,100 Hz)").required();
    app.addOption ("OUT", o.output, "output WAV file (32-bit float)").required();
    app.addOption ("--layer", o.layer, "pad, multi, colour or release")
        .oneOf ({ "pad", "multi", "colour", "release" });
    app.addOption ("--effect", o.effect, "effect type number of the layer's table, or its name").required();
    app.addOption ("--bpm", o.bpm, "tempo of the unit's clock").range (20.0, 1000.0);
    auto beat = app.addOption ("--beat", o.beat, "effect length N/D in beats (negative: backwards)");
    auto time = app.addOption ("--time-ms", o.timeMs, "effect length in ms").range (1.0, 4000.0);
    beat.excludes (time);
    auto level = app.addOption ("--level", o.level, "LEVEL / DEPTH of a beat effect, 0..1").range (0.0, 1.0);
    auto color = app.addOption ("--color", o.color, "COLOR knob of a colour effect, 0..1").range (0.0, 1.0);
    auto param = app.addOption ("--param", o.param, "PARAM knob of a colour effect, 0..1").range (0.0, 1.0);
    level.excludes (color).excludes (param);
    app.addOption ("--on-ms", o.onMs, "turn-on request time").range (0.0, 1.0e7);
    app.addOption ("--off-ms", o.offMs, "turn-off request time").range (0.0, 1.0e7);
    app.addOption ("--block", o.block, "frames per block").range (16, 4096);
    app.footer ("Effect types (--effect takes the number or the name, in any case, with - or _ for a space):\n  pad: "
                + typeList (Family::pad) + "\n  multi: " + typeList (Family::multi) + "\n  colour: " + typeList (Family::colour)
                + "\n  release: " + typeList (Family::release));
    if (auto stop = command.parse (argc, argv))
        return *stop;

    // Paths from where the user stands.
    for (auto* path : { &o.input, &o.output })
        *path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path->c_str())).getFullPathName().toStdString();

    const std::map<std::string, Family> families {
        { "pad", Family::pad }, { "multi", Family::multi }, { "colour", Family::colour }, { "release", Family::release }
    };
    const auto family = families.at (o.layer);

    int type = typeNamed (family, o.effect);
    if (type < 0)
    {
        try
        {
            size_t used = 0;
            type = std::stoi (o.effect, &used);
            if (used != o.effect.size())
                type = -1;
        }
        catch (const std::exception&)
        {
            type = -1;
        }
    }
    if (type < 0)
        return command.fail ("the " + o.layer + " layer has no effect \"" + o.effect + "\" (its effects: " + typeList (family)
                                 + ")",
                             tools::kExitUsage);
    if (type >= numTypesOf (family))
        return command.fail ("the " + o.layer + " layer has no effect type " + std::to_string (type), tools::kExitUsage);
    if ((o.level >= 0.0 && levelIndexOf (family) < 0) || (o.color >= 0.0 && colourIndexOf (family) < 0)
        || (o.param >= 0.0 && paramIndexOf (family) < 0))
        return command.fail ("the " + o.layer + " layer has no such knob", tools::kExitUsage);

    BeatFraction beats { 1, 1 };
    if (! o.beat.empty() && ! parseFraction (o.beat, beats))
        return command.fail ("--beat wants N/D with N and D not 0", tools::kExitUsage);

    std::vector<float> left, right;
    std::string why;
    if (! readWav (o.input, left, right, why))
        return command.fail (why);
    const long long length = (long long) left.size();

    std::vector<FxEvent> events;
    events.reserve (1 << 16);
    FxRenderer renderer (family, positionOf (family, type), o.block, std::move (left), std::move (right), events);
    if (renderer.getError().isNotEmpty())
        return command.fail (renderer.getError().toStdString());

    auto& unit = renderer.getUnit();
    const int layer = renderer.getLayerIndex();
    const auto setLength = [&] {
        if (o.timeMs > 0.0)
            unit.setBeatTimeMs (layer, (int) std::lround (o.timeMs));
        else
            unit.setBeat (layer, beats);
    };
    // One block brings the clock to the tempo; the new effect is built at
    // the length the quantise manager then holds.
    unit.getBpmManager()->setBpm (o.bpm);
    if (! renderer.renderBlock())
        return command.fail ("the output device did not render");
    setLength();
    unit.selectEffect (type, layer);
    if (! renderer.traceSelectedEffect())
        return command.fail ("effect type " + std::to_string (type) + " of the " + o.layer + " layer is not built yet");
    // One block takes the selection over; the length (for effects that take
    // it as a parameter) and the knobs go to the running effect.
    if (! renderer.renderBlock())
        return command.fail ("the output device did not render");
    setLength();
    const std::pair<int, double> knobs[] = { { levelIndexOf (family), o.level },
                                             { colourIndexOf (family), o.color },
                                             { paramIndexOf (family), o.param } };
    for (const auto& [index, value] : knobs)
        if (value >= 0.0)
            unit.setParameterRatio (layer, index, (float) value);

    const long long onFrame = std::llround (o.onMs * FxRenderer::kRate / 1000.0);
    const long long offFrame = o.offMs >= 0.0 ? std::llround (o.offMs * FxRenderer::kRate / 1000.0) : -1;
    bool onSent = false, offSent = false;
    while (renderer.getRenderedFrames() < length)
    {
        const long long at = renderer.getRenderedFrames();
        if (! onSent && at >= onFrame)
        {
            unit.turnOn (layer);
            onSent = true;
        }
        if (! offSent && offFrame >= 0 && at >= offFrame)
        {
            unit.turnOff (layer);
            offSent = true;
        }
        if (! renderer.renderBlock())
            return command.fail ("the output device did not render");
    }

    auto outLeft = renderer.getLeft();
    auto outRight = renderer.getRight();
    outLeft.resize ((size_t) length);
    outRight.resize ((size_t) length);
    if (! writeFloatWav (o.output, outLeft, outRight))
        return command.fail ("cannot write " + o.output);

    for (const auto& event : events)
    {
        if (event.frame >= length)
            continue;
        switch (event.kind)
        {
            case FxEvent::turnOn:
                std::printf ("on %lld offset %lld beat-ms %.4f\n", event.frame,
                             std::llround (event.offsetMs * FxRenderer::kRate / 1000.0), event.timeMs);
                break;
            case FxEvent::turnOff: std::printf ("off %lld\n", event.frame); break;
            case FxEvent::quantisePoint: std::printf ("point %lld beat-ms %.4f\n", event.frame, event.timeMs); break;
        }
    }
    return tools::kExitSuccess;
}
