#include "EngineSession.h"

#include "DjEngineIF.h"
#include "PreviewPlayerUnit.h"
#include "TessaloomDjMobileSystem.h"
#include "tools/djmix/UniformBeatGrid.h"

#include "tools/common/TrackCheck.h"
#include "tools/djfx/DjfxUnits.h"
#include "tools/djmix/MixScript.h"
#include "tools/djmix/MixerCommands.h"
#include "tools/djmix/SamplerCommands.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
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

// A recorder result in words.
std::string recordingResultText (int code)
{
    switch (code)
    {
        case kRecStarted: return "recording";
        case kRecRefused: return "the recorder refused the parameters";
        case kRecBusy: return "a recording still runs";
        case kRecNoFolder: return "its folder does not exist and could not be made";
        case kRecFileExists: return "the file exists (a recording never replaces a file)";
        case kRecNoSpaceAtStart: return "too little free space (10 MiB are kept free)";
        case kRecCannotOpen: return "the file cannot be opened for writing";
        case kRecNoWriter: return "the format gives no writer";
        case kRecFinished: return "finished";
        case kRecStorageShortage: return "stopped: free space fell below 10 MiB";
        case kRecWriteError: return "stopped: a write failed or the file went";
        default: return "the recorder failed inside";
    }
}

djfx::Family familyOf (bool beat) { return beat ? djfx::Family::multi : djfx::Family::colour; }

// The audio thread carries out queued commands at the start of a block; two
// block ends after a command was queued, one whole block began after it.
constexpr std::int64_t kBlocksUntilApplied = 2;
// A load or a recording start that gives no answer in this time failed.
constexpr double kLongestSettleMs = 30000.0;
} // namespace

// Counts the track changes a deck reports (message thread), so that a load
// is answered once the deck holds the new track.
class EngineSession::DeckWatcher : public IDjPlayerStatListener
{
public:
    explicit DeckWatcher (DjPlayerUnit& deckIn) : deck (deckIn) { deck.addDjPlayerStatListener (this); }

    // Only while the deck still exists (the system may have deleted it).
    void detach (DjSystem& system)
    {
        for (int i = 0; i < system.getNumDecks(); ++i)
            if (system.getDeck (i) == &deck)
                deck.removeDjPlayerStatListener (this);
    }

    void onAudioSourceChanged (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onInstantDoubleLoaded (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onSequenceLoaded (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onAudioSourceEjected (IControlClient*, IDjPlayerState*) override { ++ejections; }

    // The deck's track record (the loaded or loading track; null when none).
    DjPlayerAudioSourceInfoPtr record() { return deck.getControl().refDjPlayerState()->refAudioSourceInfo(); }

    // A command that changed the track record is in force once the deck
    // reports the new track (or the empty deck), counted from now.
    std::function<bool()> changeFrom (const DjPlayerAudioSourceInfoPtr& before)
    {
        const auto after = record();
        if (after.get() == before.get())
            return {};
        if (after.get() == nullptr)
            return [this, seen = ejections] { return ejections > seen; };
        return [this, seen = tracks] { return tracks > seen; };
    }

private:
    DjPlayerUnit& deck;
    int tracks = 0, ejections = 0;
};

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
        if (auto* unit = system->getDeck (deck))
            deckWatchers[deck] = std::make_unique<DeckWatcher> (*unit);
    }
}

EngineSession::~EngineSession()
{
    if (auto* system = engine.getSystem())
    {
        if (auto* recorder = system->getRecorder())
            recorder->getRecorderControl()->removeListener (this);
        for (auto& watcher : deckWatchers)
            if (watcher != nullptr)
                watcher->detach (*system);
    }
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
    // A recording the recorder ended itself partway is told now.
    if (recordingStarted && notice && (result.result == kRecStorageShortage || result.result == kRecWriteError))
    {
        double written = 0.0;
        for (const auto& file : result.files)
            written += file.lengthMs;
        notice ("error: recording result " + std::to_string (result.result) + ", " + std::to_string (std::llround (written))
                + " ms written (" + recordingResultText (result.result) + ")");
    }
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
           "  fx DECK colour|beat TYPE|on|off      select (number or name, -1 none) or switch the deck's colour or\n"
           "                                       beat effect; a new effect starts off\n"
           "  fx DECK colour knob X                the colour effect's COLOR knob 0..1 (0.5: no effect)\n"
           "  fx DECK beat level X                 the beat effect's LEVEL/DEPTH 0..1\n"
           "  preview load FILE|play|pause|unload  pre-listen on the master, 9 dB down\n"
           "  record start FILE.wav|.m4a           record the mix into a new file (never over an existing one)\n"
           "  record stop\n"
           "  status                               decks, crossfader and recorder\n"
           "  wait MS                              wait for MS milliseconds of rendered audio\n"
           "  quit                                 finish a running recording and stop\n"
           "DECK is 1, 2, deck1 or deck2. A reply comes once the command is in force (a load once the deck\n"
           "holds the track, an effect once it is selected, a recording once its file is open).\n"
           "Colour effects: " + djfx::typeList (djfx::Family::colour) + "\n"
           "Beat effects: " + djfx::typeList (djfx::Family::multi) + "\n"
           "(a name takes - or _ for a space, in any case: multi-echo)\n"
           "Every djmix script word works too, without its time:\n"
         + mixScriptHelp();
}

std::string EngineSession::execute (const std::string& line)
{
    pending = {};
    const auto words = wordsOf (line);
    if (words.empty())
        return error ("empty line");
    const auto blocksBefore = counter->getBlocks();
    DjPlayerAudioSourceInfoPtr records[2];
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            records[deck] = deckWatchers[deck]->record();

    const auto reply = carryOut (words, line);
    if (reply.rfind ("ok", 0) != 0)
    {
        pending = {}; // a refused command changed nothing
        return reply;
    }
    // Every command waits for the block that carries out what it queued,
    // for the tracks it loaded or ejected on any deck (whatever its words),
    // and for what it names itself.
    std::vector<std::function<bool()>> conditions;
    if (! pending.atOnce)
        conditions.push_back ([this, blocksBefore] { return counter->getBlocks() >= blocksBefore + kBlocksUntilApplied; });
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            if (auto change = deckWatchers[deck]->changeFrom (records[deck]))
                conditions.push_back (std::move (change));
    if (pending.inForce)
        conditions.push_back (std::move (pending.inForce));
    pending.inForce = [conditions] {
        return std::all_of (conditions.begin(), conditions.end(), [] (const auto& inForce) { return inForce(); });
    };
    pendingSinceMs = juce::Time::getMillisecondCounterHiRes();
    return reply;
}

bool EngineSession::settle (std::string& reply)
{
    if (pending.inForce && ! pending.inForce())
    {
        if (juce::Time::getMillisecondCounterHiRes() - pendingSinceMs < kLongestSettleMs)
            return false;
        pending = {};
        reply = error ("the engine did not carry the command out within 30 s");
        return true;
    }
    if (pending.reply)
        reply = pending.reply();
    pending = {};
    return true;
}

std::string EngineSession::carryOut (const std::vector<std::string>& words, const std::string& line)
{
    const auto& word = words[0];
    auto* system = engine.getSystem();

    // The mixer's controls and the preview player take their values at once.
    pending.atOnce = word == "mixer" || word == "fader" || word == "eq" || word == "xfader" || word == "xfassign"
                  || word == "xfcurve" || word == "preview";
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
    {
        // Read once the commands before it are in force.
        pending.reply = [this] { return status(); };
        return status();
    }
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

    // The file is checked first: a deck goes on playing when the new track
    // cannot be opened.
    const auto file = fileOf (pathText);
    double lengthMs = 0.0;
    if (const auto problem = tools::checkTrack (file, &lengthMs); problem.isNotEmpty())
        return error (pathText + ": " + problem.toStdString());
    if (firstBeatMs >= lengthMs)
        return error ("the first beat is from 0 ms to the track's end (" + std::to_string (std::llround (lengthMs)) + " ms)");

    DjPlayerAudioSourceInfoPtr info (new DjPlayerAudioSourceInfo());
    info->location = file.getFullPathName();
    auto* unit = engine.getSystem()->getDeck (deck);
    info->tempo = (float) (bpm > 0.0 ? bpm : unit->getConfig().defaultBpm);
    if (bpm > 0.0)
        info->beatGridData = new UniformBeatGrid (bpm, firstBeatMs, UniformBeatGrid::beatsIn (lengthMs, bpm, firstBeatMs));
    if (unit->getControl().load (nullptr, info.get(), nullptr) == 0)
        return error ("the deck refused the load of " + pathText);
    return ok ("deck" + std::to_string (deck + 1) + " " + file.getFileName().toStdString()
               + (bpm > 0.0 ? " at " + fixed (bpm, 2) + " BPM from " + fixed (firstBeatMs, 1) + " ms" : ""));
}

std::string EngineSession::fx (const std::vector<std::string>& words)
{
    const std::string usage = "usage: fx DECK colour|beat TYPE|on|off, fx DECK colour knob X, fx DECK beat level X";
    const int deck = words.size() >= 4 ? deckOf (words[1]) : -1;
    if (deck < 0 || (words[2] != "colour" && words[2] != "beat") || words.size() > 5)
        return error (usage);
    const bool beat = words[2] == "beat";
    auto* unit = getEffectUnit (deck, beat);
    const std::string where = "deck" + std::to_string (deck + 1) + " " + words[2] + " ";
    const auto answered = [&] (int result, const std::string& detail) {
        return result == 0 ? ok (where + detail) : error ("the effect unit refused (" + std::to_string (result) + ")");
    };
    if (words.size() == 5)
    {
        // The colour layer's COLOR knob, the beat layer's LEVEL/DEPTH: logical
        // parameter 0 of each.
        const std::string knob = beat ? "level" : "knob";
        double value = 0.0;
        if (words[3] != knob)
            return error (usage);
        if (! numberOf (words[4], value) || value < 0.0 || value > 1.0)
            return error ("the " + words[2] + " " + knob + " is 0..1");
        pending.atOnce = true;
        return answered (unit->setParameterRatio (0, 0, (float) value), knob + " " + fixed (value, 3));
    }
    if (words[3] == "on" || words[3] == "off")
        return answered (words[3] == "on" ? unit->turnOn (0) : unit->turnOff (0), words[3]);

    const auto family = familyOf (beat);
    double number = 0.0;
    int type = djfx::typeNamed (family, words[3]);
    if (type < 0 && numberOf (words[3], number) && number == std::floor (number) && number >= -1.0
        && number < djfx::numTypesOf (family))
        type = (int) number;
    else if (type < 0)
        return error ("the " + words[2] + " effects are -1 (none), " + djfx::typeList (family));
    const int result = unit->selectEffect (type, 0);
    // In force once the layer runs the new effect (a new effect starts off).
    if (auto* layer = unit->getLayer (0))
        pending.inForce = [layer, type] {
            return layer->getRunningType() == type && layer->getRunningSlot() == layer->getRequestedSlot();
        };
    const char* name = djfx::nameOfType (family, type);
    return answered (result, (name != nullptr ? std::string (name) : std::string ("none")) + " (" + std::to_string (type) + ")");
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
    const auto path = restAfter (line, 2);
    const auto file = fileOf (path);
    const bool aac = file.hasFileExtension (".m4a");
    if (control.isRecording() || ! control.isWriterIdle())
        return error ("a recording runs");
    // The recorder's own refusals come late (an existing file only at the
    // stop), and it makes missing folders: the target is checked here first.
    if (file.existsAsFile())
        return error (path + ": the file exists (a recording never replaces a file)");
    if (const auto problem = platform::WavFileWriter::checkTarget (file); problem.isNotEmpty())
        return error (path + ": " + problem.toStdString());
    if (! aac && ! file.hasFileExtension (".wav"))
        return error ("the recording is a .wav or .m4a file");
    RecInfo info;
    info.filePath = file.getFullPathName();
    results.clear();
    lastRecordingMs = 0;
    control.startRecording (aac ? static_cast<juce::AudioFormat*> (new AacAudioFormat()) : new juce::WavAudioFormat(), info);
    recordingStarted = true;
    lateBlocksAtRecordStart = platform::LateBlockCounter::device().read();
    // Answered once the recorder has opened the file or refused.
    const auto target = file.getFullPathName().toStdString();
    pending.inForce = [this] { return ! results.empty(); };
    pending.reply = [this, target] {
        const int code = results.front().result;
        if (code == kRecStarted)
            return ok ("recording " + target);
        recordingStarted = false;
        return error ("the recording did not start: " + recordingResultText (code) + " (result " + std::to_string (code) + ")");
    };
    return ok ("recording " + target);
}

std::string EngineSession::finishRecording()
{
    auto* recorder = engine.getSystem()->getRecorder();
    if (recorder == nullptr || ! recordingStarted)
        return {};
    auto& control = *recorder->getRecorderControl();
    recordingStarted = false;
    const auto ms = std::max (control.getRecordingTimeMs(), lastRecordingMs);
    // Writes what is left here and reports on this thread.
    control.stopRecordingNow();
    control.stopRecording();
    for (int i = 0; i < 10000 && ! control.isWriterIdle(); ++i)
        juce::Thread::sleep (1);
    for (const auto& result : results)
        if (result.result != kRecStarted)
        {
            // The length the file holds (the recorder tells it for a
            // recording it ended itself too).
            double written = 0.0;
            for (const auto& file : result.files)
                written += file.lengthMs;
            return (result.result == kRecFinished ? "ok" : "error:") + std::string (" recording result ")
                 + std::to_string (result.result) + ", " + std::to_string (std::llround (result.files.isEmpty() ? ms : written))
                 + " ms, " + std::to_string (result.droppedFrames) + " frames dropped (" + recordingResultText (result.result) + "), "
                 + platform::LateBlockCounter::describe (platform::LateBlockCounter::since (
                     lateBlocksAtRecordStart, platform::LateBlockCounter::device().read()));
        }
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
    if (isRecording())
        lastRecordingMs = system->getRecorder()->getRecorderControl()->getRecordingTimeMs();
    text += isRecording() ? "recording " + std::to_string (lastRecordingMs) + " ms" : std::string ("not recording");
    text += "; " + std::to_string (getRenderedFrames()) + " frames rendered";
    text += "; " + platform::LateBlockCounter::describe (platform::LateBlockCounter::device().read());
    return ok (text);
}

} // namespace vqxfrm
