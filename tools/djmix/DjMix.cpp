// djmix SCRIPT OUT.wav [--block FRAMES] [--length-ms MS] [--out PAIR]
//       [--record FILE] [--realtime] [--keyshift] [--verbose] [--dvs deckN]... [--input deckN FILE.wav]...
//
// Plays a script of timed deck, mixer and sampler commands on the two decks,
// the sampler and the DJ mixer in the engine's audio graph on the offline output device at
// 44,100 Hz and writes what the device played as a 16-bit stereo WAV file:
// the mixer's master output, its headphone output or its recorder feed
// (--out master|headphones|recorder). Without --length-ms it renders until
// every command has run and no deck or sampler track sounds. With --record FILE the written
// pair also goes through the recorder node, as the engine records it (gain
// 1.0, limiter, REC thread), into FILE: AAC in MPEG-4 for ".m4a" and ".mp4",
// 16-bit WAV otherwise. With --realtime the blocks are rendered no faster
// than they would play. With --keyshift the decks are built with the pitch
// shifter, so that they take key shifts (keyshift, keysync); the engine's
// decks are built without it. The engine's diagnostic lines are printed only with --verbose.
// With --dvs deckN that deck is built with timecode
// (DVS) control; --input deckN FILE.wav plays FILE into its input, as a
// turntable would (the offline device records nothing). The timecode
// calibrations' timers run on the rendered time.
// Exits with 0 on success, 1 when the script or the rendering fails (one
// line on standard error, naming the script line), 2 for bad options.
#include "MixRenderer.h"
#include "MixRunner.h"
#include "Source/DJSystemFunction/Script/Words/MixScript.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Common/CommandLine/CommandLine.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace
{
constexpr int kUsage = 2;
constexpr int kFailure = 1;

int fail (int code, const std::string& message)
{
    std::fprintf (stderr, "djmix: %s\n", message.c_str());
    return code;
}

// The one place djmix writes files: 16-bit stereo PCM into a temporary file
// beside the target, moved over the target only when it is complete.
class MixWavFile
{
public:
    explicit MixWavFile (const juce::File& target) : temporary (target) {}

    bool open()
    {
        stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || ! stream->openedOk())
            return false;
        constexpr int rate = 44100, channels = 2, bytesPerFrame = 4;
        return stream->write ("RIFF", 4) && stream->writeInt (0) && stream->write ("WAVEfmt ", 8)
            && stream->writeInt (16) && stream->writeShort (1) && stream->writeShort (channels) && stream->writeInt (rate)
            && stream->writeInt (rate * bytesPerFrame) && stream->writeShort (bytesPerFrame) && stream->writeShort (16)
            && stream->write ("data", 4) && stream->writeInt (0);
    }

    bool write (const float* left, const float* right, int frames)
    {
        const auto sample = [] (float x) {
            return static_cast<short> (std::clamp (std::lround (x * 32768.0f), -32768L, 32767L));
        };
        for (int i = 0; i < frames; ++i)
            if (! stream->writeShort (sample (left[i])) || ! stream->writeShort (sample (right[i])))
                return false;
        dataBytes += static_cast<std::int64_t> (frames) * 4;
        return true;
    }

    bool close()
    {
        if (stream == nullptr || dataBytes > 0x7fffffff - 36)
            return false;
        const bool sized = stream->setPosition (4) && stream->writeInt (static_cast<int> (36 + dataBytes))
                        && stream->setPosition (40) && stream->writeInt (static_cast<int> (dataBytes));
        stream->flush();
        const bool ok = sized && stream->getStatus().wasOk();
        stream.reset();
        return ok && temporary.overwriteTargetFileWithTemporary();
    }

private:
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::int64_t dataBytes = 0;
};

// --record: the recorder node fed with every rendered block.
class MixRecording
{
public:
    MixRecording (const juce::File& target, int block) : file (target), unit (vqxfrm::MixRenderer::kRate, block), buffer (2, block) {}

    bool start()
    {
        const bool aac = file.hasFileExtension (".m4a;.mp4");
        vqxfrm::RecInfo info;
        info.filePath = file.getFullPathName();
        info.sampleRate = (int) vqxfrm::MixRenderer::kRate;
        auto& recorder = *unit.getRecorder();
        recorder.startRecording (aac ? static_cast<juce::AudioFormat*> (new vqxfrm::AacAudioFormat())
                                     : new juce::WavAudioFormat(),
                                 info);
        // The REC thread opens the file: started once its writer exists.
        for (int i = 0; i < 10000 && recorder.isRecording() && recorder.isWriterIdle(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return recorder.isRecording() && ! recorder.isWriterIdle();
    }

    void process (const float* left, const float* right, int frames)
    {
        for (int start = 0; start < frames; start += buffer.getNumSamples())
        {
            const int n = std::min (buffer.getNumSamples(), frames - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            std::copy (left + start, left + start + n, view.getWritePointer (0));
            std::copy (right + start, right + start + n, view.getWritePointer (1));
            unit.processBlock (view, midi);
        }
    }

    bool stop()
    {
        auto& recorder = *unit.getRecorder();
        const bool running = recorder.isRecording();
        recorder.stopRecordingNow();
        return running && file.existsAsFile();
    }

private:
    juce::File file;
    vqxfrm::GainAdjustableRecorderUnit unit;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// A WAV file played into a deck's input, then silence.
class InputFile
{
public:
    bool open (const juce::File& file, std::string& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            error = "cannot read " + file.getFullPathName().toStdString();
            return false;
        }
        if (static_cast<int> (reader->sampleRate) != static_cast<int> (vqxfrm::MixRenderer::kRate))
        {
            error = file.getFileName().toStdString() + " is not at 44100 Hz";
            return false;
        }
        audio.setSize (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        if (reader->numChannels == 1)
            audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
        return true;
    }

    void fill (float* left, float* right, int frames)
    {
        for (int i = 0; i < frames; ++i, ++position)
        {
            const bool inside = position < audio.getNumSamples();
            left[i] = inside ? audio.getSample (0, position) : 0.0f;
            right[i] = inside ? audio.getSample (1, position) : 0.0f;
        }
    }

private:
    juce::AudioBuffer<float> audio;
    int position = 0;
};

// djmix renders faster than real time and runs no message loop: the timers
// of the timecode calibrations run on the rendered time instead. A timer
// found running for the first time is due one interval after the block it
// was started in.
class TimecodeTimers
{
public:
    void add (vqxfrm::DVSBehavior& dvs)
    {
        auto& adjuster = dvs.getInputAdjuster();
        for (int id : { vqxfrm::InputAdjusterUnit::kLevelTimer, vqxfrm::InputAdjusterUnit::kPhaseTimer,
                        vqxfrm::InputAdjusterUnit::kTimeoutTimer })
            entries.push_back ({ [&adjuster, id] { return adjuster.isTimerRunning (id); },
                                 [&adjuster, id] { return adjuster.getTimerInterval (id); },
                                 [&adjuster, id] { adjuster.timerCallback (id); } });
        auto& noise = dvs.getNoiseCalibrationTimer();
        entries.push_back ({ [&noise] { return noise.isTimerRunning(); }, [&noise] { return noise.getTimerInterval(); },
                             [&noise] { noise.timerCallback(); } });
    }

    void advanceTo (double nowMs)
    {
        for (auto& e : entries)
            if (! e.running())
                e.due = -1.0;
            else if (e.due < 0.0)
                e.due = lastMs + e.interval();
        for (;;)
        {
            Entry* next = nullptr;
            for (auto& e : entries)
                if (e.due >= 0.0 && e.due <= nowMs && (next == nullptr || e.due < next->due))
                    next = &e;
            if (next == nullptr)
                break;
            const double at = next->due;
            next->due = -1.0;
            next->fire();
            for (auto& e : entries)
                if (! e.running())
                    e.due = -1.0;
                else if (e.due < 0.0)
                    e.due = at + e.interval();
        }
        lastMs = nowMs;
    }

private:
    struct Entry
    {
        std::function<bool()> running;
        std::function<int()> interval;
        std::function<void()> fire;
        double due = -1.0;
    };
    std::vector<Entry> entries;
    double lastMs = 0.0;
};

int deckIndexOf (const std::string& word)
{
    return word == "deck1" ? 0 : (word == "deck2" ? 1 : -1);
}

int mix (const std::string& scriptPath, const std::string& outputPath, int block, double lengthMs,
         vqxfrm::MixOutput out, const std::string& recordPath, bool realtime, const std::vector<std::string>& dvsDecks,
         const std::vector<std::string>& inputs, bool keyShift)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto scriptFile = cwd.getChildFile (juce::String::fromUTF8 (scriptPath.c_str()));
    if (! scriptFile.existsAsFile())
        return fail (kFailure, "no such script: " + scriptPath);

    const auto script = vqxfrm::parseMixScript (scriptFile.loadFileAsString().toStdString());
    if (! script.ok())
        return fail (kFailure, scriptPath + ": " + script.error);

    vqxfrm::DjPlayerConfig configs[vqxfrm::MixRenderer::kDecks];
    for (auto& config : configs)
        config.pitchShiftStretcher = keyShift;
    for (const auto& word : dvsDecks)
    {
        const int d = deckIndexOf (word);
        if (d < 0)
            return fail (kUsage, "--dvs takes deck1 or deck2, not " + word);
        configs[d].dvsSwitch = true;
    }
    InputFile inputFiles[vqxfrm::MixRenderer::kDecks];
    bool inputGiven[vqxfrm::MixRenderer::kDecks] = { false, false };
    for (std::size_t k = 0; k + 1 < inputs.size(); k += 2)
    {
        const int d = deckIndexOf (inputs[k]);
        if (d < 0)
            return fail (kUsage, "--input takes deck1 or deck2, not " + inputs[k]);
        if (! configs[d].dvsSwitch)
            return fail (kUsage, "--input " + inputs[k] + " needs --dvs " + inputs[k]);
        std::string error;
        if (! inputFiles[d].open (cwd.getChildFile (juce::String::fromUTF8 (inputs[k + 1].c_str())), error))
            return fail (kFailure, error);
        inputGiven[d] = true;
    }

    vqxfrm::OfflineMixRenderer renderer (configs[0], configs[1], block, out);
    if (renderer.getError().isNotEmpty())
        return fail (kFailure, "the offline device does not render: " + renderer.getError().toStdString());
    TimecodeTimers timecodeTimers;
    for (int d = 0; d < vqxfrm::MixRenderer::kDecks; ++d)
    {
        if (inputGiven[d])
            renderer.setDeckInput (d, [&file = inputFiles[d]] (float* l, float* r, int n) { file.fill (l, r, n); });
        if (auto* dvs = renderer.getDeck (d).getDVSBehavior())
            timecodeTimers.add (*dvs);
    }

    MixWavFile output (cwd.getChildFile (juce::String::fromUTF8 (outputPath.c_str())));
    if (! output.open())
        return fail (kFailure, "cannot write " + outputPath);

    std::unique_ptr<MixRecording> recording;
    if (! recordPath.empty())
    {
        recording = std::make_unique<MixRecording> (cwd.getChildFile (juce::String::fromUTF8 (recordPath.c_str())), block);
        if (! recording->start())
            return fail (kFailure, "cannot record " + recordPath);
    }

    const auto startTime = std::chrono::steady_clock::now();
    std::int64_t framesRendered = 0;
    vqxfrm::MixRunner runner (renderer);
    std::string error;
    const bool rendered = runner.run (
        script, lengthMs,
        [&] (const float* l, const float* r, int frames) {
            if (recording != nullptr)
                recording->process (l, r, frames);
            framesRendered += frames;
            timecodeTimers.advanceTo (static_cast<double> (framesRendered) * 1000.0 / vqxfrm::MixRenderer::kRate);
            if (realtime)
                std::this_thread::sleep_until (startTime + std::chrono::duration<double> ((double) framesRendered / vqxfrm::MixRenderer::kRate));
            return output.write (l, r, frames);
        },
        error);
    const bool recorded = recording == nullptr || recording->stop();
    if (! rendered)
        return fail (kFailure, scriptPath + ": " + error);
    if (! output.close())
        return fail (kFailure, "cannot write " + outputPath);
    if (! recorded)
        return fail (kFailure, "cannot record " + recordPath);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    vqxfrm::tools::CommandLine command ("Plays a script of timed deck, mixer and sampler commands on two decks, the "
                                        "sampler and the DJ mixer and writes the mix as a WAV file.",
                                        "djmix");
    auto app = command.root();
    std::string scriptPath, outputPath;
    int block = 512;
    double lengthMs = -1.0;
    app.addOption ("SCRIPT", scriptPath, "the script").required();
    app.addOption ("OUT", outputPath, "the WAV file to write").required();
    app.addOption ("--block", block, "device block in frames (16 to 8192)").range (16, 8192);
    app.addOption ("--length-ms", lengthMs, "milliseconds to render").positive();
    int out = static_cast<int> (vqxfrm::MixOutput::master);
    app.addOption ("--out", out,
                   "the mixer output to write: master, headphones or recorder (the master before its volume); with "
                   "the internal mixer off, master carries deck1 and headphones deck2")
        .typeName ("ENUM")
        .mapped ({ { "master", static_cast<int> (vqxfrm::MixOutput::master) },
                   { "headphones", static_cast<int> (vqxfrm::MixOutput::headphones) },
                   { "recorder", static_cast<int> (vqxfrm::MixOutput::recorder) } });
    std::string recordPath;
    bool realtime = false;
    app.addOption ("--record", recordPath,
                   "also record the written pair through the recorder node (.m4a/.mp4: AAC, else WAV)");
    app.addFlag ("--realtime", realtime, "render no faster than real time");
    bool keyShift = false;
    app.addFlag ("--keyshift", keyShift, "build the decks with the pitch shifter, so that they take key shifts");
    std::vector<std::string> dvsDecks, inputs;
    app.addOption ("--dvs", dvsDecks, "build deck1 or deck2 with timecode (DVS) control (repeatable)")
        .expected (1)
        .takeAll();
    app.addOption ("--input", inputs, "deckN FILE.wav: play the WAV file (44100 Hz) into that deck's input")
        .expected (2)
        .takeAll();
    bool verbose = false;
    app.addFlag ("-v,--verbose", verbose, "Print the engine's diagnostic lines (decoder messages) to standard output");
    app.footer (vqxfrm::mixScriptHelp());

    if (const auto code = command.parse (argc, argv))
        return *code;

    // The engine's diagnostic lines only on request, as with the other tools.
    vqxfrm::LogSink::setEnabled (verbose);
    juce::ScopedJuceInitialiser_GUI juce;
    return mix (scriptPath, outputPath, block, lengthMs, static_cast<vqxfrm::MixOutput> (out), recordPath, realtime, dvsDecks, inputs, keyShift);
}
