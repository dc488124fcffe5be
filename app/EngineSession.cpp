#include "EngineSession.h"

#include "DjEngineIF.h"
#include "PreviewPlayerUnit.h"
#include "TessaloomDjMobileSystem.h"
#include "UniformBeatGrid.h"

#include "tools/djmix/MixScript.h"
#include "tools/djmix/MixerCommands.h"
#include "tools/djmix/SamplerCommands.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <sstream>

namespace vqxfrm
{

namespace
{
constexpr std::int64_t kReservedRecordingBytes = 10485760; // 10 MiB
constexpr float kRecordGainMinDb = -9.0f;
constexpr float kRecordGainMaxDb = 21.0f;
constexpr float kRecordGainDb = 6.0f;
constexpr int kColourRow = 0;
constexpr int kBeatRow = 2;

float gainOf (float dB) { return std::pow (10.0f, dB / 20.0f); }

std::vector<std::string> wordsOf (const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream (line);
    for (std::string word; stream >> word;)
        words.push_back (word);
    return words;
}

// The text after the first `count` words.
std::string restAfter (const std::string& line, int count)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        at = line.find_first_not_of (" \t", at);
        at = at == std::string::npos ? line.size() : line.find_first_of (" \t", at);
        if (at == std::string::npos)
            return {};
    }
    const auto first = line.find_first_not_of (" \t\r", at);
    if (first == std::string::npos)
        return {};
    return line.substr (first, line.find_last_not_of (" \t\r") - first + 1);
}

int deckOf (const std::string& word)
{
    if (word == "1" || word == "deck1")
        return 0;
    if (word == "2" || word == "deck2")
        return 1;
    return -1;
}

bool numberOf (const std::string& word, double& value) { return parseScriptNumber (word, value); }

std::string ok (const std::string& detail = {}) { return detail.empty() ? "ok" : "ok " + detail; }
std::string error (const std::string& reason) { return "error: " + reason; }

juce::File fileOf (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
}

std::string fixed (double value, int decimals)
{
    return juce::String (value, decimals).toStdString();
}
} // namespace

EngineSession::EngineSession (djengine::DjEngineIF& engineIn) : engine (engineIn)
{
    auto* system = engine.getSystem();
    // The stereo route: the master on device outputs 0 and 1.
    system->setMasterChannels (0, 1);
    system->reConnect();

    counter = new RenderedFrameCounter();
    system->getPostRenderCaller()->addClient (counter, -1);

    if (auto* recorder = system->getRecorder())
    {
        auto* control = recorder->getRecorderControl();
        control->setMinimumFreeStorage (kReservedRecordingBytes);
        control->addListener (this);
        auto* gain = recorder->getGainAdjusterControl();
        gain->setGainRange (gainOf (kRecordGainMinDb), gainOf (kRecordGainMaxDb));
        gain->setGain (gainOf (kRecordGainDb));
    }

    for (int deck = 0; deck < 2; ++deck)
    {
        colourUnits[deck] = std::make_unique<DjMobileColorFxUnit> (system->getCallbacker(), system->getPreRenderCaller(),
                                                                   deck, system->getMixer());
        beatUnits[deck] = std::make_unique<DjMobileMultiFxUnit> (system->getCallbacker(), system->getPreRenderCaller(), deck);
        system->setEffectUnit (colourUnits[deck].get(), deck, kColourRow);
        system->setEffectUnit (beatUnits[deck].get(), deck, kBeatRow);
    }
}

EngineSession::~EngineSession()
{
    if (auto* system = engine.getSystem())
        if (auto* recorder = system->getRecorder())
            recorder->getRecorderControl()->removeListener (this);
    for (auto& unit : colourUnits)
        unit.reset();
    for (auto& unit : beatUnits)
        unit.reset();
}

AbstractFxUnit* EngineSession::getEffectUnit (int deck, bool beat) const noexcept
{
    if (deck < 0 || deck > 1)
        return nullptr;
    return beat ? beatUnits[deck].get() : colourUnits[deck].get();
}

void EngineSession::onRecordingResult (const RecResult& result)
{
    results.push_back (result);
}

std::string EngineSession::help()
{
    return "Command lines (one reply each: \"ok ...\" or \"error: ...\"):\n"
           "  load DECK FILE [BPM [FIRST_BEAT_MS]]  load a track; with BPM a steady beat grid from FIRST_BEAT_MS\n"
           "  sync DECK [on|off]                   beat sync of a deck with the tempo master\n"
           "  fader DECK X                         channel fader 0..1\n"
           "  eq DECK high|mid|low X               equaliser knob 0..1\n"
           "  xfader X                             crossfader 0 (A) .. 1 (B)\n"
           "  xfassign DECK a|b|thru               crossfader side of a deck\n"
           "  xfcurve TYPE CURVE                   crossfader curve\n"
           "  fx DECK colour|beat TYPE|on|off      the deck's colour or beat effect\n"
           "  preview load FILE|play|pause|unload  pre-listen on the master, 9 dB down\n"
           "  record start FILE.wav|.m4a           record the mix\n"
           "  record stop\n"
           "  status                               decks, crossfader and recorder\n"
           "  wait MS                              wait for MS milliseconds of rendered audio\n"
           "  quit                                 finish a running recording and stop\n"
           "DECK is 1, 2, deck1 or deck2. Every djmix script word works too, without its time:\n"
         + mixScriptHelp();
}

std::string EngineSession::execute (const std::string& line)
{
    const auto words = wordsOf (line);
    if (words.empty())
        return error ("empty line");
    const auto& word = words[0];
    auto* system = engine.getSystem();

    if (word == "deck1" || word == "deck2" || word == "mixer" || word == "sampler")
        return script (line);
    if (word == "load")
        return load (words, line);
    if (word == "sync")
    {
        const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
        const std::string state = words.size() == 3 ? words[2] : "on";
        if (deck < 0 || words.size() > 3 || (state != "on" && state != "off"))
            return error ("usage: sync DECK [on|off]");
        return script ("deck" + std::to_string (deck + 1) + " sync " + state);
    }
    if (word == "fader" || word == "eq")
    {
        const bool eq = word == "eq";
        double value = 0.0;
        const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
        const std::vector<std::string> bands { "high", "mid", "low" };
        const auto band = eq && words.size() == 4 ? std::find (bands.begin(), bands.end(), words[2]) : bands.end();
        if (deck < 0 || words.size() != (eq ? 4u : 3u) || (eq && band == bands.end()) || ! numberOf (words.back(), value)
            || value < 0.0 || value > 1.0)
            return error (eq ? "usage: eq DECK high|mid|low X (0..1)" : "usage: fader DECK X (0..1)");
        const int result = eq ? engine.setEqualizer (deck, (int) (band - bands.begin()), value)
                              : engine.setChannelFader (deck, value);
        return result == 0 ? ok() : error ("the mixer refused " + word);
    }
    if (word == "xfader")
    {
        double value = 0.0;
        if (words.size() != 2 || ! numberOf (words[1], value) || value < 0.0 || value > 1.0)
            return error ("usage: xfader X (0..1)");
        return engine.setCrossFader (value) == 0 ? ok() : error ("the mixer refused xfader");
    }
    if (word == "xfassign")
    {
        const int deck = words.size() == 3 ? deckOf (words[1]) : -1;
        const std::vector<std::string> sides { "thru", "a", "b" }; // the facade's 0, 1, 2
        const auto side = words.size() == 3 ? std::find (sides.begin(), sides.end(), words[2]) : sides.end();
        if (deck < 0 || side == sides.end())
            return error ("usage: xfassign DECK a|b|thru");
        return engine.setCrossFaderAssign (deck, (int) (side - sides.begin())) == 0 ? ok()
                                                                                    : error ("the mixer refused xfassign");
    }
    if (word == "xfcurve")
    {
        double type = 0.0, curve = 0.0;
        if (words.size() != 3 || ! numberOf (words[1], type) || ! numberOf (words[2], curve) || type != std::floor (type)
            || curve != std::floor (curve))
            return error ("usage: xfcurve TYPE CURVE");
        auto* mixer = system->getMixer();
        const int result = mixer != nullptr ? mixer->setCrossFaderCurve ((int) type, (int) curve) : 1;
        return result == 0 ? ok() : error ("the mixer refused xfcurve (" + std::to_string (result) + ")");
    }
    if (word == "fx")
        return fx (words);
    if (word == "preview")
        return preview (words, line);
    if (word == "record")
        return record (words, line);
    if (word == "status")
        return status();
    return error ("unknown command \"" + word + "\"");
}

std::string EngineSession::script (const std::string& line)
{
    MixCommand command;
    if (const auto problem = parseMixCommand (line, command); ! problem.empty())
        return error (problem.rfind ("usage: TIME_MS ", 0) == 0 ? "usage: " + problem.substr (15) : problem);

    auto* system = engine.getSystem();
    std::string problem;
    bool applied = false;
    if (command.mixerEntry != nullptr)
        applied = applyMixerCommand (command, system->getMixer(), problem);
    else if (command.samplerEntry != nullptr)
        applied = applySamplerCommand (command, system->getSampler(), problem);
    else if (auto* deck = system->getDeck (command.deck))
        applied = applyMixCommand (command, *deck, problem);
    else
        problem = "no such deck";
    if (applied)
        return ok();
    const std::string prefix = "line 0: ";
    return error (problem.rfind (prefix, 0) == 0 ? problem.substr (prefix.size()) : problem);
}

std::string EngineSession::load (const std::vector<std::string>& words, const std::string& line)
{
    const std::string usage = "usage: load DECK FILE [BPM [FIRST_BEAT_MS]]";
    const int deck = words.size() >= 3 ? deckOf (words[1]) : -1;
    if (deck < 0)
        return error (usage);

    // Trailing numbers are the tempo and the first beat; the rest is the path.
    std::vector<std::string> rest (words.begin() + 2, words.end());
    std::string pathText = restAfter (line, 2);
    double numbers[2] = { 0.0, 0.0 };
    int count = 0;
    while (count < 2 && rest.size() > 1 && numberOf (rest.back(), numbers[1 - count]))
    {
        pathText = pathText.substr (0, pathText.rfind (rest.back()));
        pathText = pathText.substr (0, pathText.find_last_not_of (" \t") + 1);
        rest.pop_back();
        ++count;
    }
    double bpm = 0.0, firstBeatMs = 0.0;
    if (count == 2)
    {
        bpm = numbers[0];
        firstBeatMs = numbers[1];
    }
    else if (count == 1)
        bpm = numbers[1];
    if (count > 0 && (bpm < 20.0 || bpm > 999.0 || firstBeatMs < 0.0))
        return error ("the tempo is 20..999 BPM and the first beat from 0 ms");

    const auto file = fileOf (pathText);
    if (! file.existsAsFile())
        return error ("no such file: " + pathText);

    DjPlayerAudioSourceInfoPtr info (new DjPlayerAudioSourceInfo());
    info->location = file.getFullPathName();
    auto* unit = engine.getSystem()->getDeck (deck);
    info->tempo = (float) (bpm > 0.0 ? bpm : unit->getConfig().defaultBpm);
    if (bpm > 0.0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        const double lengthMs = reader != nullptr && reader->sampleRate > 0.0
                                    ? (double) reader->lengthInSamples * 1000.0 / reader->sampleRate
                                    : 0.0;
        if (lengthMs > 0.0)
            info->beatGridData = new UniformBeatGrid (bpm, firstBeatMs, UniformBeatGrid::beatsIn (lengthMs, bpm, firstBeatMs));
    }
    if (unit->getControl().load (nullptr, info.get(), nullptr) == 0)
        return error ("no reader opens " + pathText);
    return ok ("deck" + std::to_string (deck + 1) + " " + file.getFileName().toStdString()
               + (bpm > 0.0 ? " at " + fixed (bpm, 2) + " BPM" : ""));
}

std::string EngineSession::fx (const std::vector<std::string>& words)
{
    const int deck = words.size() == 4 ? deckOf (words[1]) : -1;
    if (deck < 0 || (words[2] != "colour" && words[2] != "beat"))
        return error ("usage: fx DECK colour|beat TYPE|on|off");
    auto* unit = getEffectUnit (deck, words[2] == "beat");
    int result = 0;
    double type = 0.0;
    if (words[3] == "on")
        result = unit->turnOn (0);
    else if (words[3] == "off")
        result = unit->turnOff (0);
    else if (numberOf (words[3], type) && type == std::floor (type) && type >= -1.0 && type < unit->getNumEffects (0))
        result = unit->selectEffect ((int) type, 0);
    else
        return error ("the " + words[2] + " effect types are -1 (none) to " + std::to_string (unit->getNumEffects (0) - 1));
    return result == 0 ? ok (words[3] == "on" || words[3] == "off" ? std::string() : unit->getEffectName (0).toStdString())
                       : error ("the effect unit refused (" + std::to_string (result) + ")");
}

std::string EngineSession::preview (const std::vector<std::string>& words, const std::string& line)
{
    if (words.size() < 2)
        return error ("usage: preview load FILE|play|pause|unload");
    auto* system = engine.getSystem();
    if (previewPlayer == nullptr)
    {
        auto unit = std::make_unique<PreviewPlayerUnit> (system->getCallbacker());
        previewPlayer = unit.get();
        system->addPreviewPlayer (std::move (unit));
    }
    const auto& verb = words[1];
    if (verb == "load")
    {
        const auto file = fileOf (restAfter (line, 2));
        if (! file.existsAsFile())
            return error ("no such file: " + restAfter (line, 2));
        if (previewPlayer->isPlaying())
            previewPlayer->pause();
        return previewPlayer->load (file.getFullPathName()) ? ok() : error ("no reader opens " + restAfter (line, 2));
    }
    if (words.size() != 2)
        return error ("usage: preview load FILE|play|pause|unload");
    if (verb == "play")
        return previewPlayer->play() ? ok() : error ("the preview refused play");
    if (verb == "pause")
        return previewPlayer->pause() ? ok() : error ("the preview refused pause");
    if (verb == "unload")
        return previewPlayer->unload() ? ok() : error ("the preview refused unload");
    return error ("usage: preview load FILE|play|pause|unload");
}

bool EngineSession::isRecording() const
{
    auto* recorder = engine.getSystem()->getRecorder();
    return recorder != nullptr && recorder->getRecorderControl()->isRecording();
}

std::string EngineSession::record (const std::vector<std::string>& words, const std::string& line)
{
    auto* recorder = engine.getSystem()->getRecorder();
    if (recorder == nullptr)
        return error ("there is no recorder");
    auto& control = *recorder->getRecorderControl();
    if (words.size() == 2 && words[1] == "stop")
    {
        const auto reply = finishRecording();
        return reply.empty() ? error ("nothing is recording") : reply;
    }
    if (words.size() < 3 || words[1] != "start")
        return error ("usage: record start FILE.wav|.m4a | record stop");
    const auto file = fileOf (restAfter (line, 2));
    const bool aac = file.hasFileExtension (".m4a");
    if (! aac && ! file.hasFileExtension (".wav"))
        return error ("the recording is a .wav or .m4a file");
    if (control.isRecording() || ! control.isWriterIdle())
        return error ("a recording runs");
    RecInfo info;
    info.filePath = file.getFullPathName();
    results.clear();
    control.startRecording (aac ? static_cast<juce::AudioFormat*> (new AacAudioFormat()) : new juce::WavAudioFormat(), info);
    recordingStarted = true;
    lateBlocksAtRecordStart = platform::LateBlockCounter::device().read();
    return ok ("recording " + file.getFullPathName().toStdString());
}

std::string EngineSession::finishRecording()
{
    auto* recorder = engine.getSystem()->getRecorder();
    if (recorder == nullptr || ! recordingStarted)
        return {};
    auto& control = *recorder->getRecorderControl();
    recordingStarted = false;
    const auto ms = control.getRecordingTimeMs();
    // Writes what is left here and reports on this thread.
    control.stopRecordingNow();
    control.stopRecording();
    for (int i = 0; i < 10000 && ! control.isWriterIdle(); ++i)
        juce::Thread::sleep (1);
    for (const auto& result : results)
        if (result.result != kRecStarted)
            return (result.result == kRecFinished ? "ok" : "error:") + std::string (" recording result ")
                 + std::to_string (result.result) + ", " + std::to_string (ms) + " ms, "
                 + std::to_string (result.droppedFrames) + " frames dropped, "
                 + platform::LateBlockCounter::describe (platform::LateBlockCounter::since (
                     lateBlocksAtRecordStart, platform::LateBlockCounter::device().read()));
    return error ("the recording ended without a result (" + std::to_string (ms) + " ms)");
}

std::string EngineSession::status()
{
    auto* system = engine.getSystem();
    std::string text;
    for (int deck = 0; deck < system->getNumDecks(); ++deck)
    {
        auto* state = system->getDeck (deck)->getControl().refDjPlayerState();
        const auto mode = state->getPlayMode();
        text += "deck" + std::to_string (deck + 1) + " ";
        if ((mode & IDjPlayerState::kTrackLoaded) == 0)
        {
            text += "empty; ";
            continue;
        }
        text += std::string ((mode & IDjPlayerState::kPlaying) != 0 ? "playing" : "paused") + " at "
              + std::to_string (state->getElapsedTimeMs (false)) + " ms, " + fixed (state->getOutputBpm (false), 2)
              + " BPM; ";
    }
    if (auto* mixer = system->getMixer())
        text += "xfader " + fixed (mixer->getCrossFader(), 3) + "; ";
    text += isRecording() ? "recording " + std::to_string (system->getRecorder()->getRecorderControl()->getRecordingTimeMs())
                                + " ms"
                          : std::string ("not recording");
    text += "; " + std::to_string (getRenderedFrames()) + " frames rendered";
    text += "; " + platform::LateBlockCounter::describe (platform::LateBlockCounter::device().read());
    return ok (text);
}

} // namespace vqxfrm
