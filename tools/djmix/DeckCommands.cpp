#include "DeckCommands.h"

#include "MixKeySyncManager.h"
#include "UniformBeatGrid.h"

#include "Source/DJSystemFunction/Script/Words/DeckWords.h"

#include "Source/Audio/AudioSource/reader/TrackCheck.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/IDjPlayerActiveCensor.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyWheel.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include "Source/Audio/Common/UnitOfTime.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace vqxfrm
{

namespace
{
// The track a load names, from where the user stands; false (with the
// reason) when the engine cannot play it, so that the deck is left alone.
bool checkedTrack (const std::string& path, juce::File& file, double& lengthMs, std::string& error)
{
    file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
    if (const auto problem = tools::checkTrack (file, &lengthMs); problem.isNotEmpty())
    {
        error = path + ": " + problem.toStdString();
        return false;
    }
    return true;
}

bool loadTrack (DjPlayerUnit& deck, DjPlayerAudioSourceInfo& info, const std::string& path, std::string& error)
{
    // The deck's loader opens the track: at once on an empty deck, after the
    // old track has faded out otherwise.
    if (static_cast<IDjPlayerControl&> (deck).load (nullptr, &info, nullptr) == 0)
    {
        error = "no reader opens " + path;
        return false;
    }
    return true;
}

bool load (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    juce::File file;
    double lengthMs = 0.0;
    if (! checkedTrack (command.text, file, lengthMs, error))
        return false;
    DjPlayerAudioSourceInfoPtr info (new DjPlayerAudioSourceInfo());
    info->location = file.getFullPathName();
    info->tempo = static_cast<float> (deck.getConfig().defaultBpm);
    return loadTrack (deck, *info, command.text, error);
}

// A deck's answer: 0 means it refused (a dead part, a value out of range,
// a full request buffer).
bool answered (int result, const MixCommand& command, std::string& error);

void waitUntilBuffered (DjPlayerUnit& deck, int target);

// Loads a track with a steady beat grid at BPM from its first beat (ms, 0
// when not given) to its end, as an analysed click track would come, so that
// it can lead or follow sync.
bool loadGrid (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    // A last word that is a number is the first beat.
    std::string path = command.text;
    double firstBeatMs = 0.0;
    if (const auto space = path.find_last_of (" \t"); space != std::string::npos
        && parseScriptNumber (path.substr (space + 1), firstBeatMs))
        path = path.substr (0, path.find_last_not_of (" \t", space) + 1);
    const double bpm = command.values[0];
    juce::File file;
    double lengthMs = 0.0;
    if (! checkedTrack (path, file, lengthMs, error))
        return false;
    if (! (firstBeatMs >= 0.0 && firstBeatMs < lengthMs))
    {
        error = "loadgrid takes a first beat from 0 ms to the track's end (" + std::to_string (std::llround (lengthMs)) + " ms)";
        return false;
    }
    DjPlayerAudioSourceInfoPtr info (new DjPlayerAudioSourceInfo());
    info->location = file.getFullPathName();
    info->tempo = static_cast<float> (bpm);
    info->beatGridData = new UniformBeatGrid (bpm, firstBeatMs, UniformBeatGrid::beatsIn (lengthMs, bpm, firstBeatMs));
    return loadTrack (deck, *info, path, error);
}

// Sync.
bool sync (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.getControl().setAsSyncSlave (command.switchValue), command, error);
}

bool syncPolicy (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double policy = command.values[0];
    return answered (deck.getControl().setBeatSyncPolicy (static_cast<int> (policy)), command, error);
}

bool multiBpm (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.getControl().enableMultiBpmSync (command.switchValue), command, error);
}

bool instantDouble (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.getControl().instantDouble (command.client, nullptr), command, error);
}

bool syncPosition (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double ms = command.values[0];
    const double masterMs = command.values[1];
    auto* slave = static_cast<ISyncSlave*> (deck);
    DjPlayerUnit* master = slave != nullptr ? DjPlayerRepository::getInstance().getSyncMasterUnit (slave) : nullptr;
    if (master == nullptr || master == &deck)
    {
        error = "syncpos needs another deck leading sync";
        return false;
    }
    waitUntilBuffered (deck, UnitOfTime::msToSamples (ms));
    return answered (deck.getControl().syncPlayPositionMsAt (command.client, static_cast<int> (ms), &master->getControl(),
                                                             static_cast<int> (masterMs)),
                     command, error);
}

bool eject (const MixCommand&, DjPlayerUnit& deck, std::string&)
{
    return deck.load (nullptr) == 1;
}

bool play (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (static_cast<IDjPlayerControl&> (deck).play (command.client), command, error);
}

bool pause (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (static_cast<IDjPlayerControl&> (deck).pause (command.client), command, error);
}

bool tempo (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.setBaseTempoRatio (command.client, static_cast<float> (command.values[0])), command, error);
}

bool masterTempo (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.enableMasterTempo (command.switchValue), command, error);
}

bool bend (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.setBendDiff (command.client, static_cast<float> (command.values[0])), command, error);
}

bool slope (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.setBendSlope (command.client, static_cast<float> (command.values[0]), false), command, error);
}

bool scratch (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.scratch (command.client, true, static_cast<float> (command.values[0]), true), command, error);
}

bool stopScratch (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.stopScratch (command.client, true), command, error);
}

bool vinylRates (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.adjustVinylSpeed (static_cast<float> (command.values[0]), static_cast<float> (command.values[1])),
                     command, error);
}

bool vinyl (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.enableVinyl (command.switchValue), command, error);
}

bool cue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.backToCurrentCue (command.client), command, error);
}

bool cuePlay (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.backToCurrentCueAndKeepPlaying (command.client), command, error);
}

// The deck moves only to a buffered target: the tool, which renders
// offline, asks for the pages round it and waits for them first.
void waitUntilBuffered (DjPlayerUnit& deck, int target)
{
    auto* state = deck.getPlayState();
    if (state == nullptr)
        return;
    StereoAudioSourcePtr<> held;
    held.takeFrom (state->source);
    if (held.get() == nullptr || held->isReadyToRead (target, false))
        return;
    held->prepareSpecifiedPos (target, false, 0, 0);
    for (int i = 0; i < 5000 && ! held->isReadyToRead (target, false); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

bool seek (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double ms = command.values[0];
    waitUntilBuffered (deck, UnitOfTime::msToSamples (static_cast<int> (ms)));
    const bool playing = deck.getPlayState() != nullptr && deck.getPlayState()->playing.load();
    return answered (deck.movePlayPositionMs (command.client, static_cast<int> (ms), playing), command, error);
}

bool seekRatio (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    if (auto* state = deck.getPlayState(); state != nullptr && state->getTotalLengthInSample() > 0)
        waitUntilBuffered (deck, static_cast<int> (static_cast<float> (state->getTotalLengthInSample() - 1)
                                                   * static_cast<float> (command.values[0])));
    const bool playing = deck.getPlayState() != nullptr && deck.getPlayState()->playing.load();
    return answered (deck.movePlayPositionRatio (command.client, static_cast<float> (command.values[0]), playing), command,
                     error);
}

bool keyShift (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double semitones = command.values[0];
    return answered (deck.shiftPlayKeySemitone (command.client, static_cast<int> (semitones)), command, error);
}

// Key sync.
bool trackKey (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.setOrientedKeyCode (command.client, KeyWheel::toKeyCode (static_cast<std::uint16_t> (command.values[0]))),
                     command, error);
}

bool keySync (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* slave = deck.getKeySyncSlaveBehavior();
    auto* manager = slave != nullptr ? dynamic_cast<MixKeySyncManager*> (slave->getKeySyncSlaveManager()) : nullptr;
    if (manager == nullptr || ! manager->setKeySyncOn (deck, command.switchValue == 1))
    {
        error = "the deck has no key sync manager";
        return false;
    }
    return true;
}

// Scan, millisecond search and auto cue.
bool scan (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const auto* param = scanParamForSpeed (command.values[0]);
    return param != nullptr && answered (deck.startScan (command.client, command.switchValue == 1, param), command, error);
}

bool stopScan (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.stopScan (command.client), command, error);
}

bool msSearch (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.msSearch (command.client, command.switchValue == 1), command, error);
}

bool autoCue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.enableAutoCue (command.client, command.switchValue), command, error);
}

bool autoCueLevel (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double level = command.values[0];
    return answered (deck.setAutoCueLevel (static_cast<int> (level)), command, error);
}

// Loops.
bool loop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double inMs = command.values[0];
    const double outMs = command.values[1];
    waitUntilBuffered (deck, UnitOfTime::msToSamples (inMs));
    // The play head jumps into the new loop at its in point.
    return answered (deck.setPointsAsCurrentLoop (command.client, static_cast<int> (inMs), static_cast<int> (outMs), false,
                                                  IDjPlayerControl::Beats (0, 1)),
                     command, error);
}

bool reloop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.reloop (command.client), command, error);
}

bool exitLoop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.exitLoop (command.client, true), command, error);
}

bool loopCut (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.loopCut (command.client, false), command, error);
}

bool loopDouble (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.loopDouble (command.client, false), command, error);
}

bool loopMove (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double count = command.values[0];
    return answered (deck.loopMove (command.client, static_cast<int> (count), 0), command, error);
}

bool beatLoopLength (const MixCommand& command, IDjPlayerControl::Beats& beats, std::string& error)
{
    if (command.values[0] > 0.0 && toScriptBeats (command.values[0], beats))
        return true;
    error = std::string (command.entry->name) + " takes beats above 0 in steps of 1/64";
    return false;
}

bool autoLoop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    IDjPlayerControl::Beats beats;
    return beatLoopLength (command, beats, error)
           && answered (static_cast<IDjPlayerControl&> (deck).autoBeatLoop (command.client, 1, beats, false, false), command,
                        error);
}

bool slipBeatLoop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    IDjPlayerControl::Beats beats;
    return beatLoopLength (command, beats, error)
           && answered (static_cast<IDjPlayerControl&> (deck).instantSlipLoop (command.client, beats, false), command, error);
}

bool loopBeats (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    std::vector<IDjPlayerControl::Beats> lengths;
    for (const auto& word : scriptWordsOf (command.text))
    {
        IDjPlayerControl::Beats beats;
        if (! parseBeatLength (word, beats))
        {
            error = "loopbeats takes beat lengths above 0 in steps of 1/64";
            return false;
        }
        lengths.push_back (beats);
    }
    return answered (static_cast<IDjPlayerControl&> (deck).registValidAutoLoopBeats (command.client, lengths), command, error);
}

bool activeLoops (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const auto words = scriptWordsOf (command.text);
    const RefCountedObjExPtr<CuePointInfoList> list (new CuePointInfoList (static_cast<std::int32_t> (words.size())));
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        int inMs = 0, outMs = 0;
        if (! parseSpan (words[i], inMs, outMs))
        {
            error = "activeloops takes IN-OUT spans in whole milliseconds";
            return false;
        }
        // Stand-alone loops, not hot cues.
        list->getRecord (static_cast<int> (i))->setInfo (-1, inMs, outMs);
    }
    auto& control = static_cast<IDjPlayerControl&> (deck);
    if (! answered (control.setPointsAsActiveLoop (command.client, *list), command, error))
        return false;
    return words.empty() || answered (control.enableActiveLoop (command.client, 1), command, error);
}

bool beatSearch (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    IDjPlayerControl::Beats beats;
    if (! toScriptBeats (command.values[0], beats))
    {
        error = "beatsearch takes beats from 0 (0: 5 ms) in steps of 1/64";
        return false;
    }
    const bool playing = deck.getPlayState() != nullptr && deck.getPlayState()->playing.load();
    return answered (deck.beatSearch (command.client, command.switchValue == 1, beats, playing, false), command, error);
}

// Hot cues, numbered from 0 as the deck numbers them.
bool hotCueNumber (const MixCommand& command, DjPlayerUnit& deck, int& number, std::string& error)
{
    const double value = command.values[0];
    if (value != std::floor (value) || value < 0.0 || value >= deck.getConfig().hotCueCount)
    {
        error = std::string (command.entry->name) + " takes a hot cue number from 0 to "
                + std::to_string (deck.getConfig().hotCueCount - 1);
        return false;
    }
    number = static_cast<int> (value);
    return true;
}

bool hotCue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    int number = 0;
    return hotCueNumber (command, deck, number, error)
           && answered (deck.launchHotCue (command.client, number, false, IDjPlayerControl::kNoKeyChange), command, error);
}

bool stopHotCue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    int number = 0;
    return hotCueNumber (command, deck, number, error) && answered (deck.stopHotCue (command.client, number), command, error);
}

bool recHotCue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    int number = 0;
    return hotCueNumber (command, deck, number, error) && answered (deck.recHotCue (command.client, number), command, error);
}

bool deleteHotCue (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    int number = 0;
    return hotCueNumber (command, deck, number, error)
           && answered (deck.deleteHotCue (command.client, number), command, error);
}

bool hotCueAt (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    int number = 0;
    if (! hotCueNumber (command, deck, number, error))
        return false;
    const double inMs = command.values[1];
    const double outMs = command.values[2];
    // The hot cue keeps the audio round its point resident once it is read.
    waitUntilBuffered (deck, UnitOfTime::msToSamples (inMs));
    return answered (deck.recPointsAsHotCue (command.client, number, static_cast<int> (inMs),
                                             outMs < 0.0 ? -1 : static_cast<int> (outMs), IDjPlayerControl::Beats (0, 1)),
                     command, error);
}

// Censor ranges: marked stretches that the deck reports (censoring) while it
// plays forward through them with censoring on.
bool censorRange (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const double inMs = command.values[0];
    const double outMs = command.values[1];
    auto* censor = deck.getActiveCensor();
    if (censor == nullptr)
        return answered (0, command, error);
    if (! censor->addRange (static_cast<int> (inMs), static_cast<int> (outMs), nullptr, false))
    {
        error = "censor refused the range (shorter than the minimum span, overlapping another, or too many)";
        return false;
    }
    return true;
}

bool censoring (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* censor = deck.getActiveCensor();
    if (censor == nullptr)
        return answered (0, command, error);
    censor->setEnable (command.switchValue == 1);
    return true;
}

bool slip (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.enableSlip (command.switchValue), command, error);
}

bool reverse (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.changePlayDirection (command.client, false, false), command, error);
}

bool forward (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.changePlayDirection (command.client, true, false), command, error);
}

bool slipReverse (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.changePlayDirection (command.client, false, true), command, error);
}

bool quantize (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    return answered (deck.enableQuantize (command.switchValue), command, error);
}

bool quantizeMode (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    // wait is the first word, move the second.
    return answered (deck.setQuantizeMode (command.switchValue == 0 ? 1 : 0, false), command, error);
}

bool quantizeUnit (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    IDjPlayerControl::Beats beats;
    if (! beatLoopLength (command, beats, error))
        return false;
    // Every target takes the unit; the waiting mode stays as it is.
    for (int target = 0; target < 4; ++target)
        if (! answered (deck.setQuantizeUnit (target, beats, false), command, error))
            return false;
    return true;
}

IDjPlayerSlicer* slicerOf (DjPlayerUnit& deck, const MixCommand& command, std::string& error)
{
    auto* slicer = deck.getSlicer();
    if (slicer == nullptr)
        error = std::string ("the deck has no slicer for ") + command.entry->name;
    return slicer;
}

bool slicer (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* s = slicerOf (deck, command, error);
    return s != nullptr && answered (s->activate (command.switchValue == 1) ? 1 : 0, command, error);
}

bool slice (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* s = slicerOf (deck, command, error);
    if (s == nullptr)
        return false;
    const double value = command.values[0];
    return answered (s->selectUnit (static_cast<int> (value)) ? 1 : 0, command, error);
}

bool release (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* s = slicerOf (deck, command, error);
    return s != nullptr && answered (s->selectUnit (-1) ? 1 : 0, command, error);
}

// The deck's timecode control; an error naming the option when the deck
// was built without it.
DVSBehavior* timecodeOf (DjPlayerUnit& deck, const MixCommand& command, std::string& error)
{
    auto* dvs = deck.getDVSBehavior();
    if (dvs == nullptr)
        error = std::string ("deck") + std::to_string (command.deck + 1) + " has no timecode control (run with --dvs deck"
              + std::to_string (command.deck + 1) + ")";
    return dvs;
}

bool dvs (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* t = timecodeOf (deck, command, error);
    if (t != nullptr)
        t->enableDVS (command.switchValue == 1);
    return t != nullptr;
}

bool dvsMode (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    // internal, relative, absolute: the modes 0, 1 and 2.
    auto* t = timecodeOf (deck, command, error);
    if (t != nullptr)
        t->setControlMode (static_cast<DVSControlMode> (command.switchValue));
    return t != nullptr;
}

bool needleDrop (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* t = timecodeOf (deck, command, error);
    if (t != nullptr)
        t->enableNeedleDrop (command.switchValue == 1);
    return t != nullptr;
}

bool calibrate (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* t = timecodeOf (deck, command, error);
    if (t != nullptr)
        t->startCalibration();
    return t != nullptr;
}

bool noiseCalibrate (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* t = timecodeOf (deck, command, error);
    if (t != nullptr)
        t->startNoiseCalibration();
    return t != nullptr;
}

bool slicerMode (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    auto* s = slicerOf (deck, command, error);
    const auto mode = command.switchValue == 0 ? IDjPlayerSlicer::DomainLoop : IDjPlayerSlicer::DomainFollow;
    return s != nullptr && answered (s->setMode (mode) ? 1 : 0, command, error);
}

// Each deck word's operation on the deck.
const struct
{
    const char* name;
    bool (*apply) (const MixCommand&, DjPlayerUnit&, std::string&);
} kDeckOperations[] = {
    { "load", load },
    { "loadgrid", loadGrid },
    { "eject", eject },
    { "sync", sync },
    { "syncpolicy", syncPolicy },
    { "multibpm", multiBpm },
    { "instantdouble", instantDouble },
    { "syncpos", syncPosition },
    { "cue", cue },
    { "cueplay", cuePlay },
    { "seek", seek },
    { "seekratio", seekRatio },
    { "keyshift", keyShift },
    { "key", trackKey },
    { "keysync", keySync },
    { "scan", scan },
    { "stopscan", stopScan },
    { "mssearch", msSearch },
    { "autocue", autoCue },
    { "autocuelevel", autoCueLevel },
    { "loop", loop },
    { "reloop", reloop },
    { "exitloop", exitLoop },
    { "loopcut", loopCut },
    { "loopdouble", loopDouble },
    { "loopmove", loopMove },
    { "beatsearch", beatSearch },
    { "autoloop", autoLoop },
    { "slipbeatloop", slipBeatLoop },
    { "loopbeats", loopBeats },
    { "activeloops", activeLoops },
    { "censor", censorRange },
    { "censoring", censoring },
    { "hotcue", hotCue },
    { "stophotcue", stopHotCue },
    { "rechotcue", recHotCue },
    { "delhotcue", deleteHotCue },
    { "hotcueat", hotCueAt },
    { "play", play },
    { "pause", pause },
    { "tempo", tempo },
    { "mastertempo", masterTempo },
    { "bend", bend },
    { "slope", slope },
    { "scratch", scratch },
    { "stopscratch", stopScratch },
    { "vinylrates", vinylRates },
    { "vinyl", vinyl },
    { "slip", slip },
    { "reverse", reverse },
    { "forward", forward },
    { "slipreverse", slipReverse },
    { "quantize", quantize },
    { "qmode", quantizeMode },
    { "qunit", quantizeUnit },
    { "slicer", slicer },
    { "slice", slice },
    { "release", release },
    { "slicermode", slicerMode },
    { "dvs", dvs },
    { "dvsmode", dvsMode },
    { "needledrop", needleDrop },
    { "calibrate", calibrate },
    { "noisecal", noiseCalibrate },
};

bool answered (int result, const MixCommand& command, std::string& error)
{
    if (result != 0)
        return true;
    error = std::string ("the deck refused ") + command.entry->name;
    return false;
}

} // namespace

bool applyMixCommand (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const auto* entry = command.entry;
    const auto found = entry == nullptr ? std::end (kDeckOperations)
                                        : std::find_if (std::begin (kDeckOperations), std::end (kDeckOperations),
                                                        [&] (const auto& op) { return std::strcmp (op.name, entry->name) == 0; });
    if (found == std::end (kDeckOperations) || ! deck.isComplete())
    {
        error = "line " + std::to_string (command.line) + ": the deck cannot take commands";
        return false;
    }
    error = checkDeckArguments (command);
    if (! error.empty() || ! found->apply (command, deck, error))
    {
        error = "line " + std::to_string (command.line) + ": " + error;
        return false;
    }
    return true;
}

} // namespace vqxfrm
