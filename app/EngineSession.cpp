/*
 * Carries out text commands on the DJ engine, one line at a time, and holds back the answer to
 * each until the engine has caught up. execute() notes the block count and the decks' track
 * records, lets carryOut() pick the handler and joins the waiting conditions into pending;
 * settle() is then asked repeatedly until it returns true with the final reply. The handlers act
 * through the bridge on the screens' objects, while the callbacks fill loadedUrls, results and
 * events, which the conditions and replies read. No locks guard this state, so commands, looks and
 * callbacks belong on one thread.
 */
#include "EngineSession.h"

#include "DjEngineIF.h"
#include "PreviewPlayerUnit.h"
#include "TessaloomDjMobileSystem.h"

#include "tools/common/TrackCheck.h"
#include "tools/mixwords/DeckWords.h"
#include "tools/mixwords/MixScript.h"
#include "tools/djlibrary/LibraryAnalysis.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/IClipTrackPlayer.h"
#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/Common/Streaming/Beatport/BeatportCompressDataManager.h"
#include "Source/Common/Streaming/Beatport/BeatportDownloadManager.h"
#include "Source/Common/Streaming/Beatport/BeatportService.h"
#include "Source/Common/Streaming/StreamingManager.h"
#include "Source/Common/Streaming/StreamingService.h"
#include "Source/Common/Streaming/Facade/YvqStreamingDelegate.h"
#include "Source/Common/Streaming/Facade/YvqStreamingManager.h"
#include "Source/Common/Streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "Source/Common/Streaming/SoundCloud/SoundCloudDownloadManager.h"
#include "Source/Common/Streaming/SoundCloud/SoundCloudTrackKey.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_HeadPhoneControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiZoomWaveUpdater.h"
#include "Source/Platform/Midi/MidiBackend.h"
#include "Source/Platform/Services/RemoteCommandCenter.h"
#include "Source/controller/MappedController.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{


// The text after the first `count` words.
std::string restAfter (const std::string& line, int count)
{
    // Works on the raw line because a path may hold runs of blanks that splitting into words would
    // lose. For "load 1 My  Song.wav" and count 2, the first pass leaves at on the blank after
    // load (4), the second on the blank after 1 (6), and the text from position 7 on is returned.
    std::size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        at = line.find_first_not_of (" \t", at);
        // With no word left, at becomes the line's length and the next search finds nothing; a
        // counted word that ends the line gives npos at once. Either way, a line with too few
        // words yields empty text.
        at = at == std::string::npos ? line.size() : line.find_first_of (" \t", at);
        if (at == std::string::npos)
            return {};
    }
    const auto first = line.find_first_not_of (" \t\r", at);
    if (first == std::string::npos)
        return {};
    // The carriage return is trimmed like a blank, so a line from a file with CR LF endings does
    // not give a path that ends in one.
    return line.substr (first, line.find_last_not_of (" \t\r") - first + 1);
}

// Turns a deck word into the 0-based index the engine and the bridge take. Anything else gives -1,
// which the callers answer with their usage text; "0" is refused here too, so ctl, which allows
// it, tests for it separately.
int deckOf (const std::string& word)
{
    if (word == "1" || word == "deck1")
        return 0;
    if (word == "2" || word == "deck2")
        return 1;
    return -1;
}

bool numberOf (const std::string& word, double& value) { return parseScriptNumber (word, value); }

// The two prefixes are more than wording: execute() decides by a leading "ok" whether to wait for
// the command or to drop what it set in pending. A handler that succeeds has to answer through
// ok().
std::string ok (const std::string& detail = {}) { return detail.empty() ? "ok" : "ok " + detail; }
std::string error (const std::string& reason) { return "error: " + reason; }

juce::File fileOf (const std::string& path)
{
    // A relative path is taken from the working directory; getChildFile() returns an absolute path
    // unchanged, so both kinds can be typed. The bytes are read as UTF-8 so that names outside
    // ASCII survive.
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


// The audio thread carries out queued commands at the start of a block; two
// block ends after a command was queued, one whole block began after it.
constexpr std::int64_t kBlocksUntilApplied = 2;
// A load or a recording start that gives no answer in this time failed, once
// the message thread has also looked at it this often: the reader asks about
// every millisecond, so on a free machine the time decides; a machine so busy
// that the message thread answers only now and then (and the load's work
// crawls with it) is given the looks as well before the command counts as
// failed.
constexpr double kLongestSettleMs = 30000.0;
// Both limits have to be passed before a command fails. With a look each millisecond, 3000 looks
// take about 3 s and the 30 s decide; with a look each 20 ms they take 60 s, and the looks decide.
constexpr int kLeastSettleLooks = 3000;

// Whether the registry's Beatport service claims `location` (a track path
// "/v4/catalog/tracks/ID/", or a URL with one).
bool isBeatportTrack (const juce::String& location)
{
    // Without a streaming manager no location counts as a Beatport track, and load then goes on to
    // treat the text as a file path.
    return streaming::StreamingManager::exists()
           && streaming::StreamingManager::getInstance().isServiceTrack (streaming::StreamingManager::beatportService, location);
}

// How a deck's location reads in replies and event lines: a file by its
// name (without its extension when asked); a streamed location (a SoundCloud
// key, a Beatport track path) names no file and reads as given.
juce::String locationName (const juce::String& location, bool withExtension = true)
{
    // The second test is needed because a Beatport path such as "/v4/catalog/tracks/ID/" begins
    // with a slash and would pass as an absolute file path, leaving just its last part as the
    // name.
    if (! juce::File::isAbsolutePath (location) || isBeatportTrack (location))
        return location;
    const juce::File file (location);
    return withExtension ? file.getFileName() : file.getFileNameWithoutExtension();
}

} // namespace

// Counts the track changes a deck reports (message thread), so that a load
// is answered once the deck holds the new track.
class EngineSession::DeckWatcher : public IDjPlayerStatListener
{
public:
    // Registers itself with the deck but does not unregister when destroyed. The session's
    // destructor has to call detach() first, or the deck would keep a pointer to a deleted
    // listener.
    explicit DeckWatcher (DjPlayerUnit& deckIn) : deck (deckIn) { deck.addDjPlayerStatListener (this); }

    // Only while the deck still exists (the system may have deleted it).
    void detach (DjSystem& system)
    {
        // Compares addresses before it touches the deck: the reference may point to a deck that no
        // longer exists, and only a match in the system's present list shows that calling it is
        // valid.
        for (int i = 0; i < system.getNumDecks(); ++i)
            if (system.getDeck (i) == &deck)
                deck.removeDjPlayerStatListener (this);
    }

    // A track can arrive as a plain load, an instant double or a sequence; the three count alike,
    // since a waiting command needs to know only that the new track is there. Ejections have their
    // own counter, so an emptied deck is not mistaken for a loaded one.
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
        // Compares the record's address with the one noted before the command. The same record
        // means the command left this deck's track alone; the empty function returned then tests
        // false, and execute() adds no condition for the deck.
        const auto after = record();
        if (after.get() == before.get())
            return {};
        // The record is gone, so the command emptied the deck and the ejection report is awaited.
        // The counter is copied into the condition: if it stands at 2 now, the condition holds
        // from 3 on.
        if (after.get() == nullptr)
            return [this, seen = ejections] { return ejections > seen; };
        return [this, seen = tracks] { return tracks > seen; };
    }

private:
    DjPlayerUnit& deck;
    // They only count up and are never reset, because a condition still waiting compares them with
    // the value it copied earlier.
    int tracks = 0, ejections = 0;
};

EngineSession::EngineSession (djengine::DjEngineIF& engineIn) : EngineSession (engineIn, nullptr)
{
    // The delegated constructor left the bridge empty; it is made here with an owning deleter, so
    // releaseBridge() deletes it. The delegate and the caution handler are set before the output
    // layout is selected, so whatever that step reports already reaches the session.
    bridge = decltype (bridge) (new djplay::DJSystemFunction (engine), BridgeDeleter { true });
    bridge->getCallBack().setDelegate (this);
    bridge->getUiManager().setCautionHandler ([this] (int code) { cautionRaised (code); });
    // The output layout for the device, as the application's start-up makes it.
    bridge->getUiManager().selectAudioDevice (true);
}

// Works on a bridge that belongs to someone else. Neither the delegate nor the caution handler is
// set here, so loadedUrls and the event lines depend on the bridge's user passing its callbacks on
// to the session; without loadedTrackChanged() a load would never be answered as done.
EngineSession::EngineSession (djengine::DjEngineIF& engineIn, djplay::DJSystemFunction& sharedBridge)
    : EngineSession (engineIn, &sharedBridge)
{
}

void EngineSession::BridgeDeleter::operator() (djplay::DJSystemFunction* facade) const
{
    // A shared bridge is borrowed: resetting the pointer then just forgets it, and its owner
    // deletes it. One pointer type thus serves both constructors.
    if (owned)
        delete facade;
}

void EngineSession::cautionRaised (int code)
{
    event ("caution " + std::to_string (code));
}

EngineSession::EngineSession (djengine::DjEngineIF& engineIn, djplay::DJSystemFunction* sharedBridge)
    : engine (engineIn), bridge (sharedBridge, BridgeDeleter { false })
{
    auto* system = engine.getSystem();
    // Sits in the post-render hook and counts finished blocks. execute() reads it before a command
    // and its condition reads it again later, which is how a command queued for the audio thread
    // is known to have been carried out.
    counter = new RenderedFrameCounter();
    system->getPostRenderCaller()->addClient (counter, -1);

    // The UI side sets the recorder up; the session hears its results too,
    // for the lengths of the files it wrote.
    if (auto* recorder = system->getRecorder())
        recorder->getRecorderControl()->addListener (this);

    // A deck the system does not have leaves its slot null; execute() and the destructor test for
    // that, so a session with fewer than two decks still works.
    for (int deck = 0; deck < 2; ++deck)
        if (auto* unit = system->getDeck (deck))
            deckWatchers[deck] = std::make_unique<DeckWatcher> (*unit);
}

// Pulls one zoomed-waveform frame of both decks 60 times a second on the
// message thread, as the deck screen's view does once a drawn frame.
class EngineSession::FrameTimer : private juce::Timer
{
public:
    static constexpr int kFramesPerSecond = 60;
    // Starts pulling as soon as it exists and keeps a reference into the bridge's UI manager, so
    // the timer must be gone before the bridge is; releaseBridge() sees to that order.
    explicit FrameTimer (djplay::UiZoomWaveUpdater& updaterIn) : updater (updaterIn) { startTimerHz (kFramesPerSecond); }
    ~FrameTimer() override { stopTimer(); }

private:
    void timerCallback() override { updater.notifyZoom(); }
    djplay::UiZoomWaveUpdater& updater;
};

void EngineSession::onZoom (int, int, const int* const*, int, const int* const*)
{
    // Slot 0 counts frames that carried both decks, slot 1 (the shorter overload below) those of a
    // single deck. Neither is reset by the frames word, so the figures in the status line go on
    // from earlier runs.
    ++zoomFrames[0];
}

void EngineSession::onZoom (int, int, const int* const*, int)
{
    ++zoomFrames[1];
}

void EngineSession::releaseBridge()
{
    // The order matters: the timer calls an updater that lives in the bridge, so it stops first,
    // and the controller goes before the bridge too. Resetting empty pointers does nothing, so the
    // destructor may call this again after an earlier release.
    frameTimer.reset();
    controller.reset();
    bridge.reset();
}

EngineSession::~EngineSession()
{
    // The bridge goes while the engine's system may still be there. If the system is already gone,
    // getSystem() gives null and there is nothing left to unregister from; otherwise the recorder
    // and the decks must forget this session before its members are destroyed.
    releaseBridge();
    if (auto* system = engine.getSystem())
    {
        if (auto* recorder = system->getRecorder())
            recorder->getRecorderControl()->removeListener (this);
        for (auto& watcher : deckWatchers)
            if (watcher != nullptr)
                watcher->detach (*system);
    }
}

void EngineSession::onRecordingResult (const RecResult& result)
{
    // The list is emptied at each record start, so its front answers that start, and the first
    // entry other than kRecStarted is the end. Code that adds to or clears the list elsewhere
    // would upset both waits in record().
    results.push_back (result);
    // A recording the recorder ended itself partway is told now.
    if (recordingStarted && notice && (result.result == kRecStorageShortage || result.result == kRecWriteError))
    {
        // A result can name several files, so the length told is the sum of theirs.
        double written = 0.0;
        for (const auto& file : result.files)
            written += file.lengthMs;
        // Sent straight through notice, since no command is waiting for this end. recordingStarted
        // stays set, so finishRecording() still gives its closing reply for the recording.
        notice ("error: recording result " + std::to_string (result.result) + ", " + std::to_string (std::llround (written))
                + " ms written (" + recordingResultText (result.result) + ")");
    }
}

std::string EngineSession::help()
{
    // The effect lists come from UiEffecter and the script words from mixScriptHelp(), so they
    // follow the code. The rest is written out here and has to be changed by hand together with
    // carryOut(), bridgeWord() and the other handlers.
    return "Command lines (one reply each: \"ok ...\" or \"error: ...\"):\n"
           "  load DECK FILE [BPM [FIRST_BEAT_MS]]  load a track; with BPM a steady beat grid from FIRST_BEAT_MS\n"
           "  load DECK library:TYPE:ID            load a library track with its stored grid, key, gain and hot cues\n"
           "                                       (one not analysed yet plays at once and is analysed)\n"
           "  load DECK /v4/catalog/tracks/ID/     load a Beatport track (signed in); it plays while the rest arrives\n"
           "  load DECK soundcloud:tracks:ID       load a SoundCloud track (logged in); it starts once its first seconds are in\n"
           "                                       (with the window each load goes through the deck screen)\n"
           "  ui load DECK FILE|library:TYPE:ID    load through the deck screen, as its browser does (with the window)\n"
           "  library add FILE...|import|analyze TYPE:ID...|cancel [TYPE:ID]|replay TYPE:ID|info TYPE:ID|list|wait\n"
           "                                       the library (documents folder) and its analysis queue: add\n"
           "                                       registers files and analyses them; wait waits for an idle queue\n"
           "  sync DECK [on|off]                   beat sync of a deck with the tempo master\n"
           "  fader DECK X                         channel fader 0..1\n"
           "  eq DECK high|mid|low X               equaliser knob 0..1\n"
           "  xfader X                             crossfader 0 (A) .. 1 (B)\n"
           "  xfassign DECK a|b|thru               crossfader side of a deck\n"
           "  xfcurve 0|1                          the Cross Fader Curve setting (pref Cross Fader Curve 0|1)\n"
           "  automix DECK BEATS                   start DECK and crossfade to it over BEATS beats of the other deck\n"
           "  fx DECK colour|beat TYPE|on|off      select (number or name; colour -1 none) or switch the deck's colour\n"
           "                                       or beat effect; a new colour effect starts on, a new beat effect off;\n"
           "                                       the beat effects offered: FILTER, FLANGER, MULTI ECHO, REVERB,\n"
           "                                       SPIRAL, PHASER, ROLL, TRANS\n"
           "  fx DECK colour knob X                the colour effect's COLOR knob 0..1 (0.5: no effect)\n"
           "  fx DECK beat level X                 the beat effect's LEVEL/DEPTH 0..1\n"
           "  transition TYPE|on|off               the transition effect (0..10, -1 none) that follows the crossfader\n"
           "  preview load FILE|play|pause|unload  pre-listen on the master, 9 dB down\n"
           "  record start [FILE.wav|.m4a]         record the mix into a new file (never over an existing one); without\n"
           "                                       FILE Recording/Rec-DATE[(n)] in the documents, .WAV or .m4a by\n"
           "                                       the RecordFormat setting (0 WAV, 1 AAC)\n"
           "  record stop\n"
           "  remote play|pause                    a media remote command (the deck screen's selected deck; pause\n"
           "                                       stops both decks when both play)\n"
           "  status                               decks (playing, paused, or ended: played to the track's end),\n"
           "                                       crossfader and recorder\n"
           "  pad DECK 1..8 down|up                a hot-cue pad (an empty pad records, a set one launches)\n"
           "  grid DECK double|halve|reset|tap BPM|set  the BPM and grid buttons: double or halve the BPM, the\n"
           "                                       analysed BPM again, a tapped BPM, the downbeat at the play head\n"
           "  jog DECK touch|move SPEED|release    the jog wheel (SPEED 1.0: normal play; a flick spins on)\n"
           "  needle DECK MS                       needle search to a position\n"
           "  looppad DECK 1..8 [BEATS|N/D]        set a beat-loop pad's length, or press the pad\n"
           "  pref NAME VALUE                      a setting (Auto Cue, Quantize Size, PlayTime, StopTime ...)\n"
           "  code DECK CODE VALUE PARAM           a UI command code to the deck's UI player\n"
           "  ctl DECK|0 NAME press|release|value V  a controller element's event\n"
           "  vctl NAME                            plug in a virtual MIDI controller of that name (found by the\n"
           "                                       next poll, connected when it has a mapping file)\n"
           "  vctl send HEX...                     the virtual controller plays these bytes (90 0B 7F)\n"
           "  vctl unplug                          unplug it\n"
           "  events on|off                        print the screens' messages as event lines\n"
           "  frames on [COLUMNS]|off              pull both decks' zoomed-waveform frames 60 times a second, COLUMNS\n"
           "                                       (400) wide, as the deck screen's view does (counted in status)\n"
           "  zoom DECK V W                        the zoomed waveform: V ms across the view at the plain tempo (at\n"
           "                                       least 1,000 shown), W columns the active slicer's domain fills\n"
           "  wait MS                              wait for MS milliseconds of rendered audio\n"
           "  quit                                 finish a running recording and stop\n"
           "DECK is 1, 2, deck1 or deck2. A reply comes once the command is in force (a load once the deck\n"
           "holds the track, an effect once it is selected, a recording once its file is open).\n"
           "Colour effects: " + djplay::UiEffecter::effectList (false) + "\n"
           "Beat effects: " + djplay::UiEffecter::effectList (true) + "\n"
           "(a name takes - or _ for a space, in any case: multi-echo)\n"
           "A track's grid and hot cues come from its .DAT beside it (FILE with .DAT); BPM replaces the grid.\n"
           "Every djmix script word works too, without its time (syncpolicy, keyshift, keysync, the jog and DVS words only\n"
           "in djmix),\n"
           "through the screens' controls: sampler tracks 1..16 are the sampler pads (deck 1's eight, then deck 2's),\n"
           "each with one slot, and sampler volume X is the sampler channel's volume 0..1:\n"
         + mixScriptHelp();
}

std::string EngineSession::execute (const std::string& line)
{
    // Drops whatever an earlier command still waited for. A caller therefore has to let settle()
    // return true before it executes the next line, or the earlier command loses its real reply.
    pending = {};
    const auto words = scriptWordsOf (line);
    if (words.empty())
        return error ("empty line");
    // Read before the command runs, since afterwards a block might already have carried it out. If
    // the count is 100 here, the condition asks for 102: the block that ends as 101 may have begun
    // before the command, but the one that ends as 102 began after it.
    const auto blocksBefore = counter->getBlocks();
    DjPlayerAudioSourceInfoPtr records[2];
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            records[deck] = deckWatchers[deck]->record();

    const auto reply = carryOut (words, line);
    // rfind() with position 0 matches only at the start of the text, so an error message that
    // merely contains "ok" is still a refusal.
    if (reply.rfind ("ok", 0) != 0)
    {
        pending = {}; // a refused command changed nothing
        return reply;
    }
    // Every command waits for the block that carries out what it queued,
    // for the tracks it loaded or ejected on any deck (whatever its words),
    // and for what it names itself.
    std::vector<std::function<bool()>> conditions;
    // Handlers whose values do not travel through the audio thread's queue set atOnce to skip the
    // wait for two blocks. The track conditions below and a handler's own condition still apply to
    // them.
    if (! pending.atOnce)
        conditions.push_back ([this, blocksBefore] { return counter->getBlocks() >= blocksBefore + kBlocksUntilApplied; });
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            if (auto change = deckWatchers[deck]->changeFrom (records[deck]))
                conditions.push_back (std::move (change));
    if (pending.inForce)
        conditions.push_back (std::move (pending.inForce));
    // The handler's condition has been moved into the list, and its place is now taken by the
    // joined one. Conditions are asked in order and the first that fails ends the look; with an
    // empty list all_of() is true, so such a command settles at the first look.
    pending.inForce = [conditions] {
        return std::all_of (conditions.begin(), conditions.end(), [] (const auto& inForce) { return inForce(); });
    };
    // The clock starts after the handler has returned, so time spent inside it, such as opening a
    // file to check it, does not count towards the limit.
    pendingSinceMs = juce::Time::getMillisecondCounterHiRes();
    pendingLooks = 0;
    return reply;
}

bool EngineSession::settle (std::string& reply)
{
    // Returns false, with reply untouched, as long as the conditions do not hold; the caller is
    // expected to ask again. Once it returns true, reply holds the text to print and pending is
    // empty.
    if (pending.inForce && ! pending.inForce())
    {
        // The counter is the left operand, so it goes up at each unsuccessful look, whatever the
        // time is. The command goes on waiting while either limit has not been reached.
        if (++pendingLooks < kLeastSettleLooks || juce::Time::getMillisecondCounterHiRes() - pendingSinceMs < kLongestSettleMs)
            return false;
        // The command's own reply function is dropped without being run, so changes it would have
        // made do not happen: after a record stop that timed out, recordingStarted is still true.
        // Event lines gathered so far stay in the list and come out with the next command that
        // settles.
        pending = {};
        reply = error ("the engine did not carry the command out within 30 s");
        return true;
    }
    // Run only now, when the conditions hold, so it can read the outcome; it may turn the
    // provisional "ok" into an error, as a recording that failed to open or a fetch that ended
    // early does.
    if (pending.reply)
        reply = pending.reply();
    pending = {};
    if (! events.empty())
    {
        // Events that arrived while the command waited are put before its answer, one per line, so
        // the reply itself is the last line of the text and a reader can take that line as the
        // end.
        std::string lines;
        for (const auto& line : events)
            lines += line + "\n";
        events.clear();
        reply = lines + reply;
    }
    return true;
}

std::string EngineSession::carryOut (const std::vector<std::string>& words, const std::string& line)
{
    const auto& word = words[0];

    // The mixer's controls and the preview player take their values at once.
    pending.atOnce = word == "mixer" || word == "fader" || word == "eq" || word == "xfader" || word == "xfassign"
                  || word == "preview";
    // As the first word, deck1 and deck2 name a script target and the whole line goes to the djmix
    // parser. As the second word they are just another spelling of the deck number, which deckOf()
    // reads.
    if (word == "deck1" || word == "deck2" || word == "mixer" || word == "sampler")
        return script (line);
    if (word == "load")
        return load (words, line);
    if (word == "ui")
        return uiLoad (words, line);
    if (word == "library")
        return library (words);
    if (word == "sync")
    {
        // A missing state means on: "sync 2" becomes "deck2 sync on" and is run by the script
        // handler, so sync exists in one place. With four or more words state also reads "on", but
        // the length test refuses the line.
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
        // For fader, band stays at end() and is not used. For eq it is end() when the word count
        // is wrong or the name unknown, and the check below refuses both; past that check it is
        // known to point at a band.
        const auto band = eq && words.size() == 4 ? std::find (bands.begin(), bands.end(), words[2]) : bands.end();
        if (deck < 0 || words.size() != (eq ? 4u : 3u) || (eq && band == bands.end()) || ! numberOf (words.back(), value)
            || value < 0.0 || value > 1.0)
            return error (eq ? "usage: eq DECK high|mid|low X (0..1)" : "usage: fader DECK X (0..1)");
        // The screens' sliders run -1..1.
        const float position = (float) (value * 2.0 - 1.0);
        // A typed 0 has become -1, 0.5 the middle 0, and 1 stays 1; an equaliser knob at 0.5 thus
        // stands at its centre.
        if (! eq)
            bridge->setChannelFader (deck, position);
        else if (band == bands.begin())
            bridge->setIsolatorHigh (deck, position);
        else if (band == bands.begin() + 1)
            bridge->setIsolatorMid (deck, position);
        else
            bridge->setIsolatorLow (deck, position);
        return ok();
    }
    if (word == "xfader")
    {
        double value = 0.0;
        if (words.size() != 2 || ! numberOf (words[1], value) || value < 0.0 || value > 1.0)
            return error ("usage: xfader X (0..1)");
        moveCrossFader (value);
        return ok();
    }
    if (word == "automix")
    {
        const int deck = words.size() == 3 ? deckOf (words[1]) : -1;
        double beats = 0.0;
        // deck is -1 unless there are exactly three words, and the test stops there, so words[2]
        // is read only when it exists. Comparing with floor() refuses fractions such as 1.5 beats.
        if (deck < 0 || ! numberOf (words[2], beats) || beats != std::floor (beats) || beats < 0.0 || beats > 1024.0)
            return error ("usage: automix DECK BEATS (the incoming deck, 0..1024 beats of the other)");
        return bridge->getUiManager().startAutoMix (deck, (int) beats) ? ok ("automix " + words[1])
                                                                      : error ("automix refused (running, or no track)");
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
        // The crossfader curve is the "Cross Fader Curve" setting.
        double curve = 0.0;
        if (words.size() != 2 || ! numberOf (words[1], curve) || (curve != 0.0 && curve != 1.0))
            return error ("usage: xfcurve 0|1 (the Cross Fader Curve setting)");
        // Rewritten as "pref Cross Fader Curve 1", so the value goes through the same setting as
        // the pref word and the two cannot disagree. The reply therefore reads like that of pref.
        return bridgeWord ({ "pref", "Cross", "Fader", "Curve", words[1] });
    }
    if (word == "fx")
        return fx (words);
    if (word == "transition")
    {
        auto& transition = *bridge->getUiManager().getTransition();
        double type = 0.0;
        // The switch words are tried first, then a whole number from -1 to 10, where -1 selects
        // none. A value such as 2.5 fits neither and gets the usage text.
        if (words.size() == 2 && (words[1] == "on" || words[1] == "off"))
            transition.setOnOff (words[1] == "on");
        else if (words.size() == 2 && numberOf (words[1], type) && type == std::floor (type) && type >= -1.0 && type <= 10.0)
            transition.selectTransitionFx ((int) type);
        else
            return error ("usage: transition TYPE (-1..10)|on|off");
        // Set only after the words were accepted; the transition runs through its component, and
        // the reply does not wait for blocks.
        pending.atOnce = true;
        return ok ("transition " + words[1]);
    }
    if (word == "preview")
        return preview (words, line);
    if (word == "vctl")
        return virtualControllerWord (words);
    if (word == "record")
        return record (words, line);
    if (word == "remote")
    {
        // As a headset's or the lock screen's button: the deck screen's
        // remote-control centre takes it.
        const auto command = words.size() == 2 && (words[1] == "play" || words[1] == "pause")
                                 ? platform::RemoteCommandCenter::commandNamed (words[1])
                                 : std::nullopt;
        if (! command)
            return error ("remote play|pause");
        if (platform::RemoteCommandCenter::shared().send (*command) != platform::RemoteCommandCenter::Status::success)
            return error ("no remote control here (the deck screen takes the commands)");
        return ok ("remote " + words[1]);
    }
    if (word == "pad" || word == "grid" || word == "jog" || word == "needle" || word == "looppad" || word == "pref" || word == "code"
        || word == "ctl" || word == "events" || word == "frames" || word == "zoom")
        return bridgeWord (words);
    if (word == "status")
    {
        // Read once the commands before it are in force.
        pending.reply = [this] { return status(); };
        // This first text is only provisional: it has to begin with "ok" so that execute() keeps
        // the reply function above. settle() then reads the state again and prints that one, which
        // shows the effect of the commands before it.
        return status();
    }
    return error ("unknown command \"" + word + "\"");
}

std::string EngineSession::script (const std::string& line)
{
    MixCommand command;
    // The parser words its usage for script files, where each line begins with a time. The 15
    // characters of "usage: TIME_MS " are cut and "usage: " is put back, so the text fits a
    // command typed without a time.
    if (const auto problem = parseMixCommand (line, command); ! problem.empty())
        return error (problem.rfind ("usage: TIME_MS ", 0) == 0 ? "usage: " + problem.substr (15) : problem);

    // The word after the target names a mixer or sampler command.
    if (command.mixerEntry != nullptr)
        return mixerWord (command, scriptWordsOf (line)[1]);
    if (command.samplerEntry != nullptr)
        return samplerWord (command, scriptWordsOf (line)[1]);
    if (command.jogEntry != nullptr)
        return error ("\"" + scriptWordsOf (line)[1] + "\" is a djmix word (the command screen's own jog word moves the jog)");
    auto* player = bridge->getPlayer (command.deck);
    if (player == nullptr)
        return error ("no such deck");
    const std::string name = mixCommandName (command);
    if (name == "load" || name == "loadgrid")
    {
        // Turns the script word into this class's own load line, with the deck counted from 1
        // again because deckOf() reads it that way. For loadgrid the two values follow the path,
        // where load() picks them up as tempo and first beat.
        auto loadLine = "load " + std::to_string (command.deck + 1) + " " + command.text;
        if (name == "loadgrid")
            loadLine += " " + juce::String (command.values[0]).toStdString() + " "
                      + juce::String (command.values[1]).toStdString();
        return load (scriptWordsOf (loadLine), loadLine);
    }
    // Both bits of the mask have to be set for the deck to count as playing, and a player without
    // a state counts as stopped. The button is pressed for play on a stopped deck and for pause on
    // a playing one; in the other two cases a press would do the opposite of what was asked.
    const bool playing = (player->getState() != nullptr && (player->getState()->getPlayMode() & 0x110u) == 0x110u);
    if (name == "play" || name == "pause")
    {
        // The play button toggles: pressed only when it changes the deck.
        if ((name == "play") != playing)
            player->eventPlay();
        return ok();
    }
    if (name == "eject")
    {
        // No condition is set here: when the deck's track record becomes null, execute() notices
        // it and waits for the deck's ejection report. On a deck that was already empty the record
        // does not change, and only the two blocks are awaited.
        player->unloadTrack();
        return ok();
    }
    const auto problem = deckWord (command, *player);
    return problem.empty() ? ok() : error (problem);
}

void EngineSession::moveCrossFader (double value)
{
    // As the deck screen's crossfader: the component's slider and the mixer,
    // then the transition effect that follows it.
    const double x = value * 2.0 - 1.0;
    bridge->getUiManager().getMixer()->getCrossFader()->setValue (x, false);
    bridge->getUiManager().getTransition()->crossFaderMoved ((float) x);
}

std::string EngineSession::mixerWord (const MixCommand& command, const std::string& name)
{
    auto& manager = bridge->getUiManager();
    auto& mixer = *manager.getMixer();
    const int deck = command.deck;
    const double value = command.values[0];
    // The screens' sliders run -1..1.
    const auto position = [] (double v) { return (float) (v * 2.0 - 1.0); };
    if (name == "trim")
        bridge->setTrim (deck, position (value));
    else if (name == "fader")
        bridge->setChannelFader (deck, position (value));
    else if (name == "eq")
    {
        // eq carries two values: the first is the band (0 high, 1 mid, otherwise low), the second
        // the knob. The other words in this chain have their knob in the first value, so using
        // value here would set the knob from the band number.
        const int band = (int) value;
        const float at = position (command.values[1]);
        if (band == 0)
            bridge->setIsolatorHigh (deck, at);
        else if (band == 1)
            bridge->setIsolatorMid (deck, at);
        else
            bridge->setIsolatorLow (deck, at);
    }
    else if (name == "xfader")
        moveCrossFader (value);
    else if (name == "cue")
    {
        // The channel offers a toggle, so it is used only when the wanted state differs from the
        // present one; asking twice for cue on leaves the cue on.
        auto& channel = *mixer.getChannel (deck);
        if (channel.isHeadphoneCueOn() != (command.switchValue != 0))
            channel.toggleHeadphoneCue();
    }
    else if (name == "hpmix")
        mixer.getHeadphone()->setHeadphoneMix (position (value));
    else if (name == "samplervolume")
        manager.getSampler()->setVolume (value);
    else
    {
        // The settings no component holds: the engine facade's setters.
        const bool on = command.switchValue != 0;
        const auto whole = [&] (int i) { return (int) command.values[i]; };
        // Maps a script word to its facade call, each giving 0 for success. The functions refer to
        // this call's local variables and must not be kept beyond it. For assign the script's 0,
        // 1, 2 (a, b, thru) become 1, 2, 0: b is (1 + 1) % 3 = 2, thru is (2 + 1) % 3 = 0.
        const struct
        {
            const char* name;
            std::function<int()> set;
        } setters[] = {
            // a, b, thru are the facade's sides 1, 2, 0.
            { "assign", [&] { return engine.setCrossFaderAssign (deck, (whole (0) + 1) % 3); } },
            { "hplevel", [&] { return engine.setHeadphoneCueLevel (value); } },
            { "mixer", [&] { return engine.setMixerEnabled (on); } },
            { "digitaltrim", [&] { return engine.setDigitalTrimEnabled (on); } },
            { "trimgain", [&] { return engine.setDigitalTrimGain (value); } },
            { "eqmode", [&] { return engine.setEqualizerMode (whole (0)); } },
            { "fadercurve", [&] { return engine.setChannelFaderCurve (whole (0)); } },
            { "xfadercurve", [&] { return engine.setCrossFaderCurve (whole (0), whole (1)); } },
            { "mute", [&] { return engine.setChannelMute (deck, on); } },
            { "mastercue", [&] { return engine.setHeadphoneMasterCue (on); } },
            { "samplercue", [&] { return engine.setSamplerCue (on); } },
            { "master", [&] { return engine.setMasterVolume (value); } },
            { "mastervolume", [&] { return engine.setMasterVolumeEnabled (on); } },
            { "outputmute", [&] { return engine.setOutputMute (on); } },
        };
        const auto setter = std::find_if (std::begin (setters), std::end (setters),
                                          [&] (const auto& entry) { return name == entry.name; });
        // A word may be known to the script parser and yet have neither a component above nor a
        // row in the table; it ends here with an error and nothing has been changed.
        if (setter == std::end (setters))
            return error ("the command screen has no mixer " + name);
        if (setter->set() != 0)
            return error ("the mixer refused " + name);
    }
    return ok();
}

std::string EngineSession::samplerWord (const MixCommand& command, const std::string& name)
{
    auto& sampler = *bridge->getUiManager().getSampler();
    // Handled before the pad is looked up, because volume belongs to the whole sampler: its number
    // is the third value, and the first two, pad and slot for the other words, have no meaning
    // here.
    if (name == "volume")
    {
        // The screens' sampler volume: the mixer's sampler channel.
        if (command.values[2] > 1.0)
            return error ("usage: sampler volume X (0..1, the sampler channel's volume)");
        pending.atOnce = true;
        sampler.setVolume (command.values[2]);
        return ok();
    }
    // Tracks 1..16 are the pads, deck 1's eight, then deck 2's; each holds
    // one sample (slot 1).
    const int padIndex = (int) command.values[0];
    // Values from the parser count from 0, while messages and script lines count from 1: sampler
    // track 9 arrives as 8. A number outside the pads, or a pad without a track, ends in the same
    // error.
    auto* pad = sampler.getPad (padIndex);
    auto* track = pad != nullptr ? pad->getTrack() : nullptr;
    if (track == nullptr)
        return error ("the sampler has no pad " + std::to_string (padIndex + 1) + " (1..16: deck 1's pads, then deck 2's)");
    // For load, mode and switch this is the slot and has to be 0. For route the same value is the
    // master-out pair, so route must stay out of the slot check.
    const int slot = (int) command.values[1];
    if ((name == "load" || name == "mode" || name == "switch") && slot != 0)
        return error ("a sampler pad holds one sample: slot 1");
    if (name == "load")
    {
        // Checked here: the pad drops a file no reader opens without a word.
        const auto file = fileOf (command.text);
        if (const auto problem = tools::checkTrack (file, nullptr); problem.isNotEmpty())
            return error (command.text + ": " + problem.toStdString());
        // The pad number is split into deck and pad: index 11 gives 11 / 8 = 1 and 11 % 8 = 3, the
        // fourth pad of deck 2.
        sampler.loadSample (padIndex / 8, padIndex % 8, file.getFullPathName());
        return ok();
    }
    // The third value is cast straight to the play mode, so the script's mode numbers have to
    // agree with ClipPlayMode.
    if (name == "mode")
        return track->setPlayMode (static_cast<ClipPlayMode> (command.values[2]), 0)
                 ? ok()
                 : error ("the track refused the mode (no clip in the slot)");
    // With a single slot per pad, switching to it and launching it come to the same thing, so both
    // words start the pad. forcestop differs from stop only in the first argument handed to
    // stopClip().
    if (name == "launch" || name == "switch")
        sampler.playWhenReady (padIndex);
    else if (name == "stop" || name == "forcestop")
        track->stopClip (name == "forcestop", false);
    else if (name == "cue")
        track->enableCueMonitor (command.switchValue != 0);
    else if (name == "route" && ! track->setMasterOutRouting (slot))
        return error ("the sampler has no master-out pair " + std::to_string (slot + 1));
    return ok();
}

std::string EngineSession::load (const std::vector<std::string>& words, const std::string& line)
{
    const std::string usage = "usage: load DECK FILE [BPM [FIRST_BEAT_MS]], load DECK library:TYPE:ID or load DECK /v4/catalog/tracks/ID/";
    const int deck = words.size() >= 3 ? deckOf (words[1]) : -1;
    if (deck < 0)
        return error (usage);
    // The special forms are accepted only as a single word after the deck; substr (8) removes
    // "library:". Each form has its own loader, because each finds its location and its title in a
    // different way.
    if (words.size() == 3 && words[2].rfind ("library:", 0) == 0)
        return loadFromLibrary (deck, words[2].substr (8));
    if (words.size() == 3 && words[2].rfind ("soundcloud:", 0) == 0)
        return loadStreamed (deck, streaming::YvqStreamingManager::soundCloud, words[2]);
    // Has to come before the file branch: a Beatport path starts with a slash, so it would
    // otherwise be looked up on disk and refused as a missing file.
    if (words.size() == 3 && isBeatportTrack (juce::String (words[2])))
        return loadStreamed (deck, streaming::YvqStreamingManager::beatport, words[2]);

    // Trailing numbers are the tempo and the first beat; the rest is the path.
    std::vector<std::string> rest (words.begin() + 2, words.end());
    std::string pathText = restAfter (line, 2);
    double numbers[2] = { 0.0, 0.0 };
    int count = 0;
    // Takes up to two numbers from the end and fills the slots backwards. For "load 1 My Song.wav
    // 128 250.5" the first pass puts 250.5 in slot 1, the second 128 in slot 0. The size test
    // leaves at least one word as the path, so "load 1 128" opens a file called 128.
    while (count < 2 && rest.size() > 1 && numberOf (rest.back(), numbers[1 - count]))
    {
        // The number is the last word of pathText, so its last occurrence is the right one even
        // when the same digits stand in the file name. Cutting the text, instead of joining the
        // remaining words, keeps the blanks inside the path as typed.
        pathText = pathText.substr (0, pathText.rfind (rest.back()));
        pathText = pathText.substr (0, pathText.find_last_not_of (" \t") + 1);
        rest.pop_back();
        ++count;
    }
    double bpm = 0.0, firstBeatMs = 0.0;
    // With two numbers, slot 0 is the tempo and slot 1 the first beat. A single number was put in
    // slot 1, because filling starts at the back, and it is the tempo; the first beat then stays
    // at 0 ms.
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
    // Also protects the beat count below: with the first beat before the end, the span is
    // positive, so a steady grid has at least one beat.
    if (firstBeatMs >= lengthMs)
        return error ("the first beat is from 0 ms to the track's end (" + std::to_string (std::llround (lengthMs)) + " ms)");

    // The track's grid and hot cues come from its analysis file beside it
    // (the track's name with .DAT); a given tempo replaces the file's grid.
    const auto location = file.getFullPathName();
    const auto id = djplay::TrackTable::identityOf (location);
    djplay::TrackTable::Entry entry;
    entry.location = location;
    entry.analysisFile = file.withFileExtension (".DAT");
    // The count is the number of whole beats that fit after the first one, plus the first itself.
    // For a track of 60,000 ms at 120 BPM from 250 ms: 59,750 * 120 / 60,000 = 119.5, so 119 + 1 =
    // 120 beats. Without a tempo the grid stays empty and the analysis file's own is used.
    if (bpm > 0.0)
        entry.grid = djplay::TrackTable::steadyGrid (bpm, firstBeatMs,
                                                     (int) std::floor ((lengthMs - firstBeatMs) * bpm / 60000.0) + 1);
    // Registered before the load starts, so that the grid and the hot cues can already be found
    // under this identity when the deck takes the track.
    bridge->getTrackTable().registerTrack (id, entry);
    if (! startLoad (deck, id, location))
        return error ("the deck refused the load of " + pathText);
    // Answered once the deck's UI player reports the track.
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    return ok ("deck" + std::to_string (deck + 1) + " " + file.getFileName().toStdString()
               + (bpm > 0.0 ? " at " + fixed (bpm, 2) + " BPM from " + fixed (firstBeatMs, 1) + " ms" : ""));
}

std::string EngineSession::uiLoad (const std::vector<std::string>& words, const std::string& line)
{
    const std::string usage = "usage: ui load DECK FILE or ui load DECK library:TYPE:ID";
    const int deck = words.size() >= 4 && words[1] == "load" ? deckOf (words[2]) : -1;
    if (deck < 0)
        return error (usage);
    if (! screenLoader)
        return error ("ui load needs the deck screen (start with --window)");
    AudioID id;
    juce::String location;
    // Skips three words here, "ui", "load" and the deck, one more than the plain load does. There
    // are no trailing numbers in this form, so all the remaining text is the path.
    const auto text = restAfter (line, 3);
    if (words.size() == 4 && words[3].rfind ("library:", 0) == 0)
    {
        const auto track = djlibrary::LibraryAnalysis::parseTrack (words[3].substr (8));
        if (! track)
            return error ("not a library track TYPE:ID: " + words[3].substr (8));
        // Called for its effect: the first use starts the database, which has to be running before
        // the file path is asked for. The result is not needed.
        libraryAnalysis();
        id = *track;
        location = db::expandStoredLocation (db::DatabaseIF::getInstance()->getFilePath (id));
        if (location.isEmpty())
            return error ("no such track in the library: " + words[3].substr (8));
    }
    else
    {
        const auto file = fileOf (text);
        if (const auto problem = tools::checkTrack (file, nullptr); problem.isNotEmpty())
            return error (text + ": " + problem.toStdString());
        location = file.getFullPathName();
        id = djplay::TrackTable::identityOf (location);
        // The grid and hot cues of the .DAT beside the file, as `load` has.
        djplay::TrackTable::Entry entry;
        entry.location = location;
        entry.analysisFile = file.withFileExtension (".DAT");
        bridge->getTrackTable().registerTrack (id, entry);
    }
    // screenLoader is known to be set at this point, so startLoad() takes the way through the
    // screen and not the direct one through the bridge.
    if (! startLoad (deck, id, location))
        return error ("the deck screen's load of " + text + " was refused");
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    return ok ("deck" + std::to_string (deck + 1) + " " + locationName (location).toStdString() + " through the deck screen");
}

std::string EngineSession::fx (const std::vector<std::string>& words)
{
    const std::string usage = "usage: fx DECK colour|beat TYPE|on|off, fx DECK colour knob X, fx DECK beat level X";
    // At least four words are needed for a valid deck, which makes the reads of words[2] and
    // words[3] below valid; the fifth word exists only in the knob form.
    const int deck = words.size() >= 4 ? deckOf (words[1]) : -1;
    if (deck < 0 || (words[2] != "colour" && words[2] != "beat") || words.size() > 5)
        return error (usage);
    const bool beat = words[2] == "beat";
    auto& effecter = *bridge->getUiManager().getEffecter();
    auto* colour = effecter.getColourComp (deck);
    auto* beatComp = effecter.getBeatComp (deck);
    const std::string where = "deck" + std::to_string (deck + 1) + " " + words[2] + " ";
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
        // The beat level is handed on as 0..1, but the colour knob has its rest position in the
        // middle: 0.5 becomes 0, 0 becomes -1.
        if (beat)
            beatComp->setKnob (0, value);
        else
            colour->setTouchValue (false, value * 2.0 - 1.0);
        return ok (where + knob + " " + fixed (value, 3));
    }
    if (words[3] == "on" || words[3] == "off")
    {
        const bool on = words[3] == "on";
        if (beat)
        {
            // The component may leave the switch as it was, so the state is read back. A
            // difference means the effect could not be switched yet, and the caller hears that
            // instead of a false "ok".
            beatComp->setOnOff (0, on);
            if (beatComp->isFxOn (0) != on)
                return error ("the beat effect is not prepared yet");
        }
        else
            colour->setLayerOn (on);
        return ok (where + words[3]);
    }

    double number = 0.0;
    // A name is tried first, and a negative result means no name matched. Only then is the word
    // read as a number, whole, from -1 up to one less than the number of effects; -1 passes
    // through and stands for none.
    int type = djplay::UiEffecter::effectNamed (beat, words[3]);
    if (type < 0 && numberOf (words[3], number) && number == std::floor (number) && number >= -1.0
        && number < djplay::UiEffecter::numEffects (beat))
        type = (int) number;
    else if (type < 0)
        return error ("the " + words[2] + " effects are -1 (none), " + djplay::UiEffecter::effectList (beat));
    const char* name = djplay::UiEffecter::effectName (beat, type);
    if (beat)
    {
        // The beat component has its own numbering of the effects it offers, so the effect number
        // is translated for the selection. The condition afterwards compares with the effect
        // number again, because that is what getCommittedEffect() gives.
        const int choice = djplay::MultiBFxComp::choiceOf (type);
        if (choice < 0)
            return error ("the beat effects offered are FILTER, FLANGER, MULTI ECHO, REVERB, SPIRAL, PHASER, ROLL, TRANS");
        beatComp->selectFxUnit (0, choice);
        // In force once the component committed the prepared effect.
        pending.inForce = [beatComp, type] { return beatComp->getCommittedEffect (0) == type; };
    }
    else
    {
        colour->selectColorFx (type);
        // Selecting only starts the change; the reply waits until the component reports the new
        // effect. The condition holds a plain pointer into the bridge, so it must not be asked
        // after releaseBridge().
        pending.inForce = [colour, type] { return colour->getCurrentEffect() == type; };
    }
    return ok (where + (name != nullptr ? std::string (name) : std::string ("none")) + " (" + std::to_string (type) + ")");
}

std::string EngineSession::bridgeWord (const std::vector<std::string>& words)
{
    const auto& word = words[0];
    double numbers[3] = { 0.0, 0.0, 0.0 };
    // Reads exactly count whole numbers that begin at word first and end the line, and stores them
    // from numbers[0] on. For "zoom 1 4000 400" the call with (2, 2) needs four words and gives
    // 4000 and 400; count may not exceed the three places of the array.
    const auto numbersFrom = [&] (std::size_t first, std::size_t count) {
        if (words.size() != first + count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (! numberOf (words[first + i], numbers[i]) || numbers[i] != std::floor (numbers[i]))
                return false;
        return true;
    };
    if (word == "frames")
    {
        double columns = 400.0;
        if ((words.size() != 2 && words.size() != 3) || (words[1] != "on" && words[1] != "off")
            || (words.size() == 3 && (words[1] != "on" || ! numberOf (words[2], columns) || columns != std::floor (columns)
                                      || columns < 1.0 || columns > 8192.0)))
            return error ("usage: frames on [COLUMNS]|off");
        // The old timer goes in either case: for off that is all there is to do, and for on it
        // lets a second "frames on 800" start again with the new width while frames are already
        // being pulled.
        frameTimer.reset();
        if (words[1] == "on")
        {
            // Both decks get the width before the timer exists, so the first frame it pulls
            // already has the requested columns.
            for (int deck = 0; deck < 2; ++deck)
                bridge->setWaveViewSize (deck, (int) columns);
            frameTimer = std::make_unique<FrameTimer> (*bridge->getUiManager().getZoomWaveUpdater());
        }
        pending.atOnce = true;
        return ok ("frames " + words[1]);
    }
    if (word == "zoom")
    {
        const int deck = words.size() == 4 ? deckOf (words[1]) : -1;
        if (deck < 0 || ! numbersFrom (2, 2) || numbers[0] < 0.0 || numbers[0] > 1.0e6 || numbers[1] < 0.0 || numbers[1] > 8192.0)
            return error ("usage: zoom DECK V W (ms across the view at the plain tempo, slicer width in columns)");
        bridge->getPlayer (deck)->setZoomSettings ((int) numbers[0], (int) numbers[1]);
        pending.atOnce = true;
        return ok ("zoom " + words[1]);
    }
    if (word == "events")
    {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
            return error ("usage: events on|off");
        // Switching off only stops new lines from being gathered; those already in the list still
        // come out with this reply.
        eventsOn = words[1] == "on";
        pending.atOnce = true;
        return ok();
    }
    if (word == "pref")
    {
        // The setting's title may hold blanks: all words but the last.
        std::string title;
        // "pref Auto Cue 1" gives the title "Auto Cue" and the value 1. Words are joined by one
        // blank each, so extra blanks in the typed line do not matter, but the title itself must
        // be spelled with single ones.
        for (std::size_t i = 1; i + 1 < words.size(); ++i)
            title += (i > 1 ? " " : "") + words[i];
        double value = 0.0;
        if (words.size() < 3 || ! numberOf (words.back(), value) || value != std::floor (value))
            return error ("usage: pref NAME VALUE (" + PreferenceManager::titles().joinIntoString (", ").toStdString() + ")");
        if (! PreferenceManager::sharedManager().setValue (juce::String (title), (int) value))
            return error ("no setting \"" + title + "\" (" + PreferenceManager::titles().joinIntoString (", ").toStdString() + ")");
        return ok (title + " " + std::to_string ((int) value));
    }
    // From here on a bad or missing deck leaves player null, and each word below refuses that in
    // its usage test. Only ctl goes on without a player, since deck 0 is allowed there.
    const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
    auto* player = deck >= 0 ? bridge->getPlayer (deck) : nullptr;
    if (word == "code")
    {
        if (player == nullptr || ! numbersFrom (2, 3))
            return error ("usage: code DECK CODE VALUE PARAM");
        common::CommonMessage message (3, (std::int64_t) numbers[0], (std::int64_t) numbers[1], (std::int64_t) numbers[2]);
        player->handleCommonMessage (message);
        return ok();
    }
    if (word == "grid")
    {
        using Edit = djplay::UiPlayer::GridEdit;
        const std::vector<std::pair<std::string, Edit>> edits { { "double", Edit::doubleBpm }, { "halve", Edit::halveBpm },
                                                                { "reset", Edit::reset }, { "tap", Edit::tap },
                                                                { "set", Edit::setDownbeat } };
        const auto edit = words.size() >= 3 ? std::find_if (edits.begin(), edits.end(), [&] (const auto& e) { return e.first == words[2]; })
                                            : edits.end();
        double bpm = 0.0;
        // Only tap takes a fourth word, the tapped BPM, and it goes to the bridge instead of
        // editGrid(). Both calls give 0 for success, so one test serves them.
        const bool tap = edit != edits.end() && edit->second == Edit::tap;
        if (player == nullptr || edit == edits.end() || words.size() != (tap ? 4u : 3u) || (tap && ! numberOf (words[3], bpm)))
            return error ("usage: grid DECK double|halve|reset|tap BPM|set");
        const int result = tap ? bridge->beatTap (deck, (float) bpm) : player->editGrid (edit->second);
        if (result != 0)
            return error ("the grid edit was refused");
        // Read after the edit, so the reply shows the grid that now applies. The tempo is stored
        // in hundredths: 12,850 prints as 128.50 BPM.
        const auto& beats = player->getBeatPositions();
        return ok ("grid " + std::to_string (beats.size()) + " beats"
                   + (beats.empty() ? std::string() : ", " + juce::String (beats[0].bpmX100 / 100.0, 2).toStdString() + " BPM from "
                                                          + std::to_string (beats[0].timeMs) + " ms"));
    }
    if (word == "pad")
    {
        // Pads are typed as 1..8 and passed on as 0..7. The comparison with floor() keeps a value
        // such as 2.5 from being cut down to pad 2.
        if (player == nullptr || words.size() != 4 || (words[3] != "down" && words[3] != "up") || ! numberOf (words[2], numbers[0])
            || numbers[0] < 1 || numbers[0] > 8 || numbers[0] != std::floor (numbers[0]))
            return error ("usage: pad DECK 1..8 down|up");
        if (words[3] == "down")
            player->hotCueOn ((int) numbers[0] - 1);
        else
            player->hotCueOff ((int) numbers[0] - 1);
        return ok();
    }
    if (word == "jog")
    {
        const bool move = words.size() == 4 && words[2] == "move";
        if (player == nullptr || ! (move || (words.size() == 3 && (words[2] == "touch" || words[2] == "release")))
            || (move && ! numberOf (words[3], numbers[0])))
            return error ("usage: jog DECK touch|move SPEED|release (SPEED 1.0: normal play)");
        // The speed travels as a whole number of thousandths: 1.0 becomes 1000 and -0.5 becomes
        // -500. Moving uses event 343, touching 341 and releasing 342; the latter two carry no
        // value.
        if (move)
            player->eventJogTouch (343, (int) std::lround (numbers[0] * 1000.0));
        else
            player->eventJogTouch (words[2] == "touch" ? 341 : 342, 0);
        return ok();
    }
    if (word == "needle")
    {
        if (player == nullptr || ! numbersFrom (2, 1) || numbers[0] < 0.0)
            return error ("usage: needle DECK MS");
        bridge->needleSearch (deck, (int) numbers[0]);
        return ok();
    }
    if (word == "looppad")
    {
        if (player == nullptr || words.size() < 3 || words.size() > 4 || ! numberOf (words[2], numbers[0]) || numbers[0] < 1
            || numbers[0] > 8 || numbers[0] != std::floor (numbers[0]))
            return error ("usage: looppad DECK 1..8 [BEATS|N/D] (without a length: press the pad)");
        const int pad = (int) numbers[0] - 1;
        if (words.size() == 4)
        {
            // "3/4" is split into 3 and 4, while "8" has no slash and becomes 8 over 1. Text
            // without a number reads as 0, so the pair has to be checked with beatLengthToCode()
            // before it is narrowed to unsigned short and stored.
            const auto text = juce::String (words[3]);
            const int numerator = text.upToFirstOccurrenceOf ("/", false, false).getIntValue();
            const int denominator = text.contains ("/") ? text.fromFirstOccurrenceOf ("/", false, false).getIntValue() : 1;
            if (djplay::UiPlayer::beatLengthToCode (numerator, denominator) == 0)
                return error ("a loop pad's length is one of 1/64 .. 1/2, 3/4, 1, 2, 4 .. 64 beats");
            player->setBeatLoopPadLength (pad, { (unsigned short) numerator, (unsigned short) denominator });
            return ok();
        }
        // The pad index counts from 0 but the component names count from 1, so the third pad,
        // index 2, is looked up as "PAD3_BeatLoop". The press goes through the component, as it
        // does from the screen.
        player->buttonEvent (*player->findComponent ("PAD" + juce::String (pad + 1) + "_BeatLoop"), 1);
        return ok();
    }
    // ctl DECK NAME press|release|value V: a controller element's event.
    const bool valued = words.size() == 5 && words[3] == "value";
    // Whatever was not handled above is taken as ctl, so a new word that carryOut() sends here
    // needs its own branch before this point. A deck of -1 passes only if the word was literally
    // "0".
    if (words.size() < 4 || (deck < 0 && words[1] != "0") || ! (valued || (words.size() == 4 && (words[3] == "press" || words[3] == "release")))
        || (valued && ! numberOf (words[4], numbers[0])))
        return error ("usage: ctl DECK|0 NAME press|release|value V");
    if (controller == nullptr)
    {
        // A KZT-410 read from its mapping files: the events of its mapped
        // controls arrive as that controller's MIDI messages.
        controller = std::make_unique<djplay::MappedController> ("KZT-410", nullptr);
        // Opened at the first ctl and kept for the later ones; releaseBridge() closes it by
        // dropping the object before the bridge goes.
        controller->open();
    }
    const int number = deck < 0 ? 0 : deck + 1;
    // A press is 1 and a release 0. A given value is cut to a whole number, so 63.9 is sent as 63.
    const int value = valued ? (int) numbers[0] : (words[3] == "press" ? 1 : 0);
    if (! controller->playInput (number, words[2], valued, value))
    {
        // A control the map does not carry goes to its components directly.
        auto& registry = djplay::DeviceManager::getInstance();
        if (valued)
            registry.deliverValue (number, words[2], value);
        else
            registry.deliverButton (number, words[2], value);
    }
    return ok();
}

std::string EngineSession::virtualControllerWord (const std::vector<std::string>& words)
{
    pending.atOnce = true;
    if (words.size() == 2 && words[1] == "unplug")
    {
        // Also answers "ok" when nothing was plugged in, since the outcome is the same.
        virtualController.reset();
        return ok ("unplugged");
    }
    if (words.size() >= 3 && words[1] == "send")
    {
        if (virtualController == nullptr)
            return error ("no virtual controller: vctl NAME first");
        // The whole line is turned into bytes before anything is played, so one bad word means
        // that no part of the message goes out. "90 0B 7F" becomes 144, 11 and 127; a single digit
        // is accepted as well.
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            const auto text = juce::String (words[i]);
            if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789abcdefABCDEF"))
                return error ("not a hexadecimal byte: " + words[i]);
            bytes.push_back ((std::uint8_t) text.getHexValue32());
        }
        virtualController->play (bytes);
        return ok ("sent " + std::to_string (bytes.size()) + " bytes");
    }
    // "send" without bytes ends here instead of becoming a device name. A controller therefore
    // cannot have a name that begins with the word send, nor be called just unplug.
    if (words.size() < 2 || words[1] == "send")
        return error ("usage: vctl NAME | vctl send HEX... | vctl unplug");
    juce::String name;
    for (std::size_t i = 1; i < words.size(); ++i)
        name << (i > 1 ? " " : "") << juce::String::fromUTF8 (words[i].c_str());
    // The old device is removed before the new one is made, so the session never holds two, even
    // when both have the same name. If the back-end cannot make the new one, none is left.
    virtualController.reset();
    virtualController = platform::MidiBackend::get().makeVirtualDevice (name);
    if (virtualController == nullptr)
        return error ("the MIDI back-end cannot make a virtual controller");
    return ok ("plugged " + name.toStdString() + " (" + platform::MidiBackend::get().getKind().toStdString() + ")");
}

void EngineSession::event (const std::string& text)
{
    // Nothing is printed here: the line waits in the list until settle() finishes a command. With
    // events off the text is dropped, but the callbacks still do their other work, such as noting
    // the loaded track.
    if (eventsOn)
        events.push_back ("event " + text);
}

void EngineSession::loadedTrackChanged (int deck, const AudioID& id, const juce::String& url)
{
    // This is what the load commands wait for: they compare the text with the location they asked
    // for, so it must arrive in exactly the same spelling. It is noted whether or not events are
    // printed; an ejected deck leaves it empty.
    if (deck >= 0 && deck < 2)
        loadedUrls[deck] = url;
    event ("loadedTrackChanged " + std::to_string (deck + 1) + " type " + std::to_string (id.audioType) + " "
           + (url.isEmpty() ? std::string ("none") : locationName (url).toStdString()));
}

void EngineSession::updateSliderPos (int slider, float pos)
{
    event ("updateSliderPos " + std::to_string (slider) + " " + fixed (pos, 4));
    // The controller's crossfader feeds the transition as the screen's does;
    // with a window the deck screen feeds it, before passing the event on.
    if (slider == djplay::CrossFaderComp::kSliderId && bridge != nullptr && ! screenLoader)
        if (auto* transition = bridge->getUiManager().getTransition())
            transition->crossFaderMoved (pos);
}

void EngineSession::updateDeckButtonState (int deck, int buttonId, int state)
{
    event ("updateDeckButtonState " + std::to_string (deck + 1) + " " + std::to_string (buttonId) + " " + std::to_string (state));
}

void EngineSession::updateDeckButtonPressed (int deck, int buttonId, bool pressed)
{
    event ("updateDeckButtonPressed " + std::to_string (deck + 1) + " " + std::to_string (buttonId) + (pressed ? " yes" : " no"));
}

void EngineSession::updatePadButtonPressed (int deck, int padEventId)
{
    event ("updatePadButtonPressed " + std::to_string (deck + 1) + " " + std::to_string (padEventId));
}

void EngineSession::updateJogZoomWaveView (int deck, bool show)
{
    event ("updateJogZoomWaveView " + std::to_string (deck + 1) + (show ? " yes" : " no"));
}

void EngineSession::notifyEndAutoCrossFaderControl()
{
    event ("notifyEndAutoCrossFaderControl");
}

void EngineSession::notifySyncWaveRange (int deck)
{
    event ("notifySyncWaveRange " + std::to_string (deck + 1));
}

void EngineSession::notifyUpdateBeatGrid (int deck)
{
    // The bridge can be null during a callback: releaseBridge() clears the pointer before the
    // deleter runs, so a message sent while the facade is being destroyed finds none. The event is
    // then written with 0 beats.
    const auto* player = bridge != nullptr ? bridge->getPlayer (deck) : nullptr;
    const auto beats = player != nullptr ? player->getBeatPositions() : std::vector<db::sBeatInfo>();
    event ("notifyUpdateBeatGrid " + std::to_string (deck + 1) + " " + std::to_string (beats.size()) + " beats"
           + (beats.empty() ? std::string() : " from " + std::to_string (beats.front().timeMs) + " ms"));
}

void EngineSession::updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator)
{
    event ("updateLoopPoint " + std::to_string (deck + 1) + " " + std::to_string (in) + " " + std::to_string (out) + " "
           + std::to_string (total) + (active ? " active " : " inactive ") + std::to_string (numerator) + "/"
           + std::to_string (denominator));
}

void EngineSession::updateCurrentCuePoint (int deck, int in, int out, int total)
{
    event ("updateCurrentCuePoint " + std::to_string (deck + 1) + " " + std::to_string (in) + " " + std::to_string (out) + " "
           + std::to_string (total));
}

void EngineSession::updateHotCue (int deck, int hotCue, int in, int out, int colour)
{
    event ("updateHotCue " + std::to_string (deck + 1) + " " + std::to_string (hotCue) + " " + std::to_string (in) + " "
           + std::to_string (out) + " " + std::to_string (colour));
}

void EngineSession::updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos)
{
    event ("updatePhrase " + std::to_string (deck + 1) + (clear ? " clear " : " ") + std::to_string (count) + " "
           + std::to_string (genre) + " " + std::to_string (phraseId) + " " + std::to_string (startPos) + " "
           + std::to_string (songEndPos));
}

void EngineSession::notifyChangeConnectedDevice (const juce::String& name, bool connected)
{
    event ("notifyChangeConnectedDevice " + name.toStdString() + (connected ? " yes" : " no"));
}

void EngineSession::notifyMidiNote (int elementCode, bool on, int player)
{
    event ("notifyMidiNote " + std::to_string (elementCode) + (on ? " on " : " off ") + std::to_string (player));
    // The controller's transition button switches the transition.
    if (elementCode == 6 && on && bridge != nullptr)
        if (auto* transition = bridge->getUiManager().getTransition())
            transition->setOnOff (! transition->isOn());
}

void EngineSession::notifyPlayPositionEdgeReached (int deck)
{
    event ("notifyPlayPositionEdgeReached " + std::to_string (deck + 1));
}

std::string EngineSession::preview (const std::vector<std::string>& words, const std::string& line)
{
    if (words.size() < 2)
        return error ("usage: preview load FILE|play|pause|unload");
    auto* system = engine.getSystem();
    if (previewPlayer == nullptr)
    {
        // Made at the first preview command, so a session that never uses it adds no player. The
        // system takes ownership, and the session keeps a plain pointer that is valid only as long
        // as the system holds the unit.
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
        // A preview that is still playing is paused before its file is replaced. The test for the
        // file comes earlier, so a wrong name leaves the running preview alone.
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

IAudioRecorderControl* EngineSession::recorderControl() const
{
    auto* recorder = bridge != nullptr ? bridge->getUiManager().getRecorder() : nullptr;
    return recorder != nullptr ? recorder->getControl() : nullptr;
}

bool EngineSession::isRecording() const
{
    auto* control = recorderControl();
    return control != nullptr && control->isRecording();
}

std::string EngineSession::record (const std::vector<std::string>& words, const std::string& line)
{
    auto* recorder = bridge->getUiManager().getRecorder();
    if (recorder == nullptr || recorder->getControl() == nullptr)
        return error ("there is no recorder");
    auto& control = *recorder->getControl();
    if (words.size() == 2 && words[1] == "stop")
    {
        // Both are needed: recordingStarted tells that this session began the recording, and
        // isRecording() that the recorder has not ended it by itself meanwhile.
        if (! recordingStarted || ! control.isRecording())
            return error ("nothing is recording");
        // Answered when the recorder reports the end.
        const auto ms = control.getRecordingTimeMs();
        // The time was read before the stop and serves as the fallback length: recordingEndReply()
        // uses it only when the result names no files. The larger of it and the last time seen by
        // status() is taken.
        recorder->stopRecording();
        pending.inForce = [this] { return endResult() != nullptr; };
        pending.reply = [this, ms] {
            // Cleared only when the end has been reported. If the stop runs into the time limit,
            // the flag stays set and finishRecording() can still close the recording.
            recordingStarted = false;
            return recordingEndReply (std::max (ms, lastRecordingMs));
        };
        return ok();
    }
    if (words.size() < 2 || words[1] != "start")
        return error ("usage: record start [FILE.wav|.m4a] | record stop");
    // A recording that was stopped may still be writing its last data, so the writer has to be
    // idle too. Starting earlier would mix the old recording's late result into the new one's
    // list.
    if (control.isRecording() || ! control.isWriterIdle() || recorder->hasCurrentRecording())
        return error ("a recording runs");
    juce::File file;
    bool aac = PreferenceManager::sharedManager().recordFormat() == 1;
    if (words.size() == 2)
    {
        file = nextRecordingFile (aac);
        if (file == juce::File())
            return error ("no free recording name in " + recordingFolder().getFullPathName().toStdString());
    }
    else
    {
        const auto path = restAfter (line, 2);
        file = fileOf (path);
        // For a named file the extension decides the format and the RecordFormat setting read
        // above is ignored; the setting counts only when the name is made here.
        aac = file.hasFileExtension (".m4a");
        // The recorder's own refusals come late (an existing file only at
        // the stop), and it makes missing folders: the target is checked
        // here first.
        if (file.existsAsFile())
            return error (path + ": the file exists (a recording never replaces a file)");
        if (const auto problem = platform::WavFileWriter::checkTarget (file); problem.isNotEmpty())
            return error (path + ": " + problem.toStdString());
        if (! aac && ! file.hasFileExtension (".wav"))
            return error ("the recording is a .wav or .m4a file");
    }
    // Cleared before the start, because the condition below takes the first entry for the answer.
    // An entry left from an earlier recording would confirm this one before its file was open.
    results.clear();
    lastRecordingMs = 0;
    if (! recorder->startRecording (file, aac ? static_cast<juce::AudioFormat*> (new AacAudioFormat()) : new juce::WavAudioFormat()))
        return error ("a recording runs");
    recordingStarted = true;
    // Remembers the count of late blocks at the start, so that the closing reply can give just
    // those that fell within this recording.
    lateBlocksAtRecordStart = platform::LateBlockCounter::device().read();
    // Answered once the recorder has opened the file or refused.
    const auto target = file.getFullPathName().toStdString();
    pending.inForce = [this] { return ! results.empty(); };
    pending.reply = [this, target] {
        // The first result decides: kRecStarted confirms the recording, anything else is a refusal
        // and takes back recordingStarted, so a later stop or shutdown does not wait for a
        // recording that never ran.
        const int code = results.front().result;
        if (code == kRecStarted)
            return ok ("recording " + target);
        recordingStarted = false;
        return error ("the recording did not start: " + recordingResultText (code) + " (result " + std::to_string (code) + ")");
    };
    return ok ("recording " + target);
}

juce::File EngineSession::recordingFolder()
{
    return juce::File (platform::DocumentsFolder::get()).getChildFile ("Recording");
}

juce::File EngineSession::nextRecordingFile (bool aac)
{
    const auto folder = recordingFolder();
    // Succeeds as well when the folder is already there. When it cannot be made, the empty File
    // returned tells record() that there is no usable name.
    if (! folder.createDirectory().wasOk())
        return {};
    const auto base = "Rec-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    // The first name that is free with either extension.
    for (int n = 0; n < 10000; ++n)
    {
        // Tries Rec-DATE, then Rec-DATE(1), Rec-DATE(2) and so on up to 9999. A name counts as
        // taken if either a .WAV or a .m4a has it, so recordings in different formats do not share
        // a base name.
        const auto name = n == 0 ? base : base + "(" + juce::String (n) + ")";
        const auto wav = folder.getChildFile (name + ".WAV"), m4a = folder.getChildFile (name + ".m4a");
        if (! wav.exists() && ! m4a.exists())
            return aac ? m4a : wav;
    }
    return {};
}

const RecResult* EngineSession::endResult() const
{
    // Gives the first entry that is not the start confirmation. The pointer leads into the list
    // and becomes invalid when a result is added or the list is cleared, so callers use it at once
    // and do not keep it.
    for (const auto& result : results)
        if (result.result != kRecStarted)
            return &result;
    return nullptr;
}

std::string EngineSession::recordingEndReply (unsigned int ms) const
{
    const auto* result = endResult();
    if (result == nullptr)
        return error ("the recording ended without a result (" + std::to_string (ms) + " ms)");
    // The length the file holds (the recorder tells it for a recording it
    // ended itself too).
    double written = 0.0;
    for (const auto& file : result->files)
        written += file.lengthMs;
    // Only kRecFinished counts as success; a recording cut short by lack of space gives an error,
    // though its length is still told. Two files of 1,500.4 and 2,000.3 ms are added first and
    // rounded afterwards, which gives 3,501 ms.
    return (result->result == kRecFinished ? "ok" : "error:") + std::string (" recording result ") + std::to_string (result->result)
         + ", " + std::to_string (std::llround (result->files.isEmpty() ? ms : written)) + " ms, "
         + std::to_string (result->droppedFrames) + " frames dropped (" + recordingResultText (result->result) + "), "
         + platform::LateBlockCounter::describe (
             platform::LateBlockCounter::since (lateBlocksAtRecordStart, platform::LateBlockCounter::device().read()));
}

std::string EngineSession::finishRecording()
{
    auto* recorder = recorderControl();
    // Meant for the shutdown, outside the waiting scheme of execute() and settle(): the answer is
    // complete on return. Empty text means that the session has no recording to close.
    if (recorder == nullptr || ! recordingStarted)
        return {};
    auto& control = *recorder;
    // Cleared before the stop, because the result can arrive inside the next calls;
    // onRecordingResult() would otherwise announce a failed end through notice as well as here.
    recordingStarted = false;
    const auto ms = std::max (control.getRecordingTimeMs(), lastRecordingMs);
    // Writes what is left here and reports on this thread; a recording
    // still opening its file is stopped once it has.
    control.stopRecordingNow();
    control.stopRecording();
    return recordingEndReply (ms);
}

djlibrary::LibraryAnalysis& EngineSession::libraryAnalysis()
{
    // Made at the first library command, which also starts the database, so a session that plays
    // only files leaves both alone. Later calls return the same object, which conditions may refer
    // to while the session lives.
    if (libraryWords == nullptr)
    {
        auto* facade = db::DatabaseIF::getInstance();
        facade->start();
        libraryWords = std::make_unique<djlibrary::LibraryAnalysis> (*facade);
    }
    return *libraryWords;
}

std::string EngineSession::library (const std::vector<std::string>& words)
{
    const std::string usage = "usage: library add FILE...|import|analyze TYPE:ID...|cancel [TYPE:ID]|replay TYPE:ID|info TYPE:ID|list|wait";
    if (words.size() < 2)
        return error (usage);
    auto& analysis = libraryAnalysis();
    auto& facade = *db::DatabaseIF::getInstance();
    const auto& word = words[1];
    std::vector<AudioID> tracks;
    // The words after the verb are read as TYPE:ID for each verb except add, whose words are
    // files. One malformed word refuses the whole command before anything is queued or cancelled.
    for (std::size_t i = 2; i < words.size() && word != "add"; ++i)
    {
        const auto track = djlibrary::LibraryAnalysis::parseTrack (words[i]);
        if (! track)
            return error ("not a track TYPE:ID: " + words[i]);
        tracks.push_back (*track);
    }
    // Puts a list on one line, because a command has a single reply line: rows are joined by "; ",
    // and tabs inside them become blanks.
    const auto lines = [] (const std::vector<std::string>& texts) {
        std::string joined;
        for (const auto& text : texts)
            joined += (joined.empty() ? "" : "; ") + text;
        std::replace (joined.begin(), joined.end(), '\t', ' ');
        return joined;
    };
    if (word == "wait" && words.size() == 2)
    {
        // The condition is asked at each look like that of any other command, so the time limit in
        // settle() applies to this wait too.
        pending.inForce = [&analysis] { return analysis.isIdle(); };
        pending.reply = [] { return ok ("the analysis queue is idle"); };
        return ok();
    }
    if (word == "import" && words.size() == 2)
        return ok (std::to_string (analysis.importMusic().size()) + " items");
    if (word == "list" && words.size() == 2)
    {
        std::vector<std::string> rows;
        for (const auto& row : facade.getLibrary().getDataList (db::kTableMain, "audioType", true))
            rows.push_back (djlibrary::LibraryAnalysis::trackText ({ (std::int32_t) row.audioType, (std::int64_t) row.uniqueIDValue(), 1 })
                            + " " + row.title.toStdString());
        return ok (lines (rows));
    }
    if (word == "add" && words.size() >= 3)
    {
        std::vector<AudioID> added;
        juce::StringArray locations;
        std::vector<std::string> rows;
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            const auto file = fileOf (words[i]);
            if (! file.existsAsFile())
                return error ("no such file: " + words[i]);
            const auto id = db::registerFile (facade.getLibrary(), file.getFullPathName(), {}, db::kAudioTypeImportedFile,
                                              db::getFileDurationSeconds (file.getFullPathName()));
            if (id == 0)
                return error ("cannot register " + words[i]);
            added.push_back ({ (std::int32_t) db::kAudioTypeImportedFile, (std::int64_t) id, 1 });
            rows.push_back (djlibrary::LibraryAnalysis::trackText (added.back()) + " " + file.getFileName().toStdString());
        }
        // Queued only after the loop: when a later file is missing or cannot be registered, the
        // command ends with an error, files handled before it stay registered, and none of this
        // line's files has been queued.
        analysis.analyze (added);
        return ok (lines (rows));
    }
    if (word == "analyze" && ! tracks.empty())
    {
        const auto problem = analysis.analyze (tracks);
        return problem.empty() ? ok ("queued") : error (problem);
    }
    if (word == "cancel" && tracks.size() <= 1)
    {
        analysis.cancel (tracks.empty() ? std::optional<AudioID>() : std::optional<AudioID> (tracks.front()));
        return ok ("cancelled");
    }
    if ((word == "replay" || word == "info") && tracks.size() == 1)
    {
        if (word == "info")
        {
            const auto info = analysis.infoLines (tracks.front());
            return info.empty() ? error ("no such track: " + words[2]) : ok (lines (info));
        }
        const auto problem = analysis.replay (tracks.front());
        return problem.empty() ? ok ("replay asked") : error (problem);
    }
    return error (usage);
}

std::string EngineSession::loadFromLibrary (int deck, const std::string& text)
{
    const auto track = djlibrary::LibraryAnalysis::parseTrack (text);
    if (! track)
        return error ("not a library track TYPE:ID: " + text);
    auto& facade = *db::DatabaseIF::getInstance();
    // Makes sure that the database has been started before the path is read from it below, even
    // when no library command came first.
    libraryAnalysis();
    const auto location = db::expandStoredLocation (facade.getFilePath (*track));
    if (location.isEmpty())
        return error ("no such track in the library: " + text);
    // Only a location that begins with a slash is opened as a file for the check. Others, such as
    // a soundcloud:tracks:ID key, have no file and go to the deck as they are.
    if (location.startsWithChar ('/'))
        if (const auto problem = tools::checkTrack (juce::File (location), nullptr); problem.isNotEmpty())
            return error (location.toStdString() + ": " + problem.toStdString());
    if (! startLoad (deck, *track, location))
        return error ("the deck refused the load of " + text);
    // As the deck screen does after every load (without it, here): the
    // stored analysis goes to the screens, or the track is queued for
    // analysis.
    if (! screenLoader)
        facade.requestStoredAnalysis (*track, location);
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    // Stored in hundredths of a beat per minute, so 12,850 prints as 128.50; 0 or less means that
    // no tempo is known yet.
    const auto bpm = facade.getBpm (*track);
    return ok ("deck" + std::to_string (deck + 1) + " " + text + " " + locationName (location).toStdString()
               + (bpm > 0 ? " at " + fixed (bpm / 100.0, 2) + " BPM" : " (not analysed)"));
}

// Serves as the streaming facade's deck delegate while there is no deck screen. It passes a track
// that can start on to the bridge and remembers per deck that it did, which lets a waiting load
// tell a fetch that failed from one that has reached the deck.
class EngineSession::StreamedLoads : public streaming::YvqStreamingDelegate
{
public:
    StreamedLoads (EngineSession& sessionIn, streaming::YvqStreamingManager& facadeIn) : session (sessionIn), facade (facadeIn)
    {
        facade.setDelegate (this);
    }

    ~StreamedLoads() override
    {
        // The facade may have been destroyed already, so its address is compared with the existing
        // manager before the reference is used. The delegate is cleared only if it is still this
        // object; another one set since then is left in place.
        if (streaming::YvqStreamingManager::existingManager() == &facade && facade.getDelegate() == this)
            facade.setDelegate (nullptr);
    }

    // The facade's player numbers are the screen's: 1 and 2.
    void loadStreamingFile (unsigned playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song, bool playFlag) override
    {
        // Player 1 becomes deck 0. A player number of 0 gives -1 and is refused together with
        // numbers above 2, so the arrays are never read outside their two places.
        const int deck = (int) playerNumber - 1;
        if (song == nullptr || deck < 0 || deck > 1 || session.bridge == nullptr)
            return;
        handedOver[deck] = true;
        session.bridge->selectSongReflect (deck, song->audioID, song->filePath, playFlag ? 2 : 0);
    }
    void willStartDownloadWithPlayerNumber (unsigned) override {}
    void didEndDonwloadWithPlayerNumber (unsigned) override {}
    void progressWithPlayerNumber (unsigned, double) override {}

    // A load of the deck begins: no track is handed over for it yet.
    void begin (int deck) { handedOver[deck] = false; }

    // Whether the deck's fetch of `location` has ended without the track
    // reaching the deck: none was handed over and the fetch has ended
    // without it.
    bool failed (int deck, int serviceID, const juce::String& location) const
    {
        // After a hand-over the deck's own report decides, so a fetch that ends later no longer
        // counts as a failure.
        return ! handedOver[deck] && fetchEndedWithoutTrack (deck, serviceID, location);
    }

    // Whether no request of the deck for `location` waits or runs and the
    // cache does not hold it (the fetch failed, the server stalled past the
    // transfer's bounds, or it was cancelled).
    static bool fetchEndedWithoutTrack (int deck, int serviceID, const juce::String& location)
    {
        const bool beatport = serviceID == streaming::YvqStreamingManager::beatport;
        // Both services are used through the SoundCloud types, from which the Beatport manager and
        // cache derive, so one test covers both. A change to those base classes affects both
        // services here.
        soundcloud::SoundCloudDownloadManager* manager = beatport ? beatport::BeatportDownloadManager::getInstance()
                                                                  : soundcloud::SoundCloudDownloadManager::getInstance();
        auto& cache = beatport ? beatport::BeatportCompressDataManager::getInstance()
                               : soundcloud::SoundCloudCompressDataManager::getInstance();
        // All three must hold: a request that waits or runs may still deliver, and a cached track
        // needs no request. Without a download manager the answer is no, and the load then ends
        // through the deck's report or the time limit.
        return manager != nullptr && ! manager->isRequested (location, deck + 1) && ! cache.contains (location);
    }

private:
    EngineSession& session;
    streaming::YvqStreamingManager& facade;
    // Set when the facade delivers a deck's track, cleared by begin() at the next load. Without
    // the clearing, an earlier success would hide the failure of a later fetch on the same deck.
    bool handedOver[2] = { false, false };
};

std::string EngineSession::loadStreamed (int deck, int serviceID, const std::string& text)
{
    using Facade = streaming::YvqStreamingManager;
    const auto given = juce::String::fromUTF8 (text.c_str());
    auto* facade = Facade::existingManager();
    auto* service = facade != nullptr ? facade->getService (serviceID) : nullptr;
    auto song = std::make_shared<db::BrowseSongInfo>();
    std::string done;
    if (serviceID == Facade::beatport)
    {
        // The track path as given, or inside a URL.
        const auto trackId = beatport::BeatportCompressDataManager::trackIdOf (given);
        if (trackId <= 0)
            return error ("not a Beatport track: " + text);
        if (service == nullptr)
            return error ("no Beatport service in the streaming facade: " + text);
        if (! service->isLoggedIn())
            return error ("not signed in to Beatport");
        song->audioID.audioType = (std::int32_t) db::kAudioTypeBeatport;
        song->audioID.uniqueId = trackId;
        // The location is built anew from the number, so a full URL and a plain path lead to the
        // same text. The deck's report is compared with exactly this text, so the spelling must
        // not depend on what was typed.
        song->filePath = streaming::BeatportService::kTrackPathMarker + juce::String (trackId) + "/";
        done = "deck" + std::to_string (deck + 1) + " beatport track " + std::to_string (trackId);
    }
    else
    {
        const auto trackId = soundcloud::trackIdFromKey (given);
        if (service == nullptr || trackId <= 0 || ! service->isServiceTrack (given))
            return error ("not a SoundCloud track soundcloud:tracks:ID, or no SoundCloud service: " + text);
        if (! service->isLoggedIn())
            return error ("SoundCloud is not logged in (djstream login soundcloud): " + text);
        song->audioID.audioType = (std::int32_t) db::kAudioTypeSoundCloud;
        song->audioID.uniqueId = trackId;
        song->filePath = given;
        done = "deck" + std::to_string (deck + 1) + " " + text;
    }
    song->audioID.kind = 1;
    song->title = song->filePath;
    const auto location = song->filePath;

    // The reply waits for the deck's report of this track.
    loadedUrls[deck] = {};
    std::function<bool()> fetchFailed;
    if (screenLoader)
    {
        // The deck screen asks the facade (it is its deck delegate) and
        // loads the track once its first seconds are in.
        if (! screenLoader (deck, song->audioID, location, song->title))
            return error ("the deck screen refused the load of " + text);
        // The screen receives the track itself, so no hand-over is recorded here. The static test
        // is enough: it looks just at the request and the cache.
        fetchFailed = [deck, serviceID, location] { return StreamedLoads::fetchEndedWithoutTrack (deck, serviceID, location); };
    }
    else
    {
        // The facade's deck delegate while no screen is; the deck starts
        // the track once its first seconds are in.
        if (streamedLoads == nullptr && facade->getDelegate() == nullptr)
            streamedLoads = std::make_unique<StreamedLoads> (*this, *facade);
        // The facade has one delegate only. If another object holds that place, the track would be
        // delivered there and this load would never be answered, so it is refused. facade is not
        // null here, since service, checked above, is null without it.
        if (streamedLoads == nullptr || facade->getDelegate() != streamedLoads.get())
            return error ("the streaming facade loads for another deck screen: " + text);
        // Must come before the request: should the facade deliver the track during that call,
        // clearing the mark afterwards would erase the hand-over.
        streamedLoads->begin (deck);
        if (facade->isNeedDownload (serviceID, *song, deck + 1))
            facade->requestDownlaod (serviceID, song, deck + 1, false);
        else if (bridge->selectSongReflect (deck, song->audioID, location, 0) != 0)
            return error ("the deck refused the load of " + text);
        fetchFailed = [this, deck, serviceID, location] { return streamedLoads->failed (deck, serviceID, location); };
    }

    // Answered once the deck has the track, or as soon as its fetch ends
    // without it (within the transfer's bounds when the server stalls).
    pending.inForce = [this, deck, location, fetchFailed] { return loadedUrls[deck] == location || fetchFailed(); };
    // The wait may have ended for either reason, so the deck's report is looked at again. If the
    // track is there, the load succeeded, whatever became of the fetch afterwards.
    pending.reply = [this, deck, location, text, done] {
        if (loadedUrls[deck] == location)
            return ok (done);
        return error ("the fetch of " + text + " ended before the track could play (the server sent no audio in time, or refused it)");
    };
    return ok (done);
}

bool EngineSession::startLoad (int deck, const AudioID& id, const juce::String& location)
{
    // The reply waits for the deck's report of this track.
    loadedUrls[deck] = {};
    // Had the old location not been cleared, loading the same track again would be answered at
    // once by the earlier report. The screen gets the title without its extension and answers true
    // for success; the bridge answers 0.
    if (screenLoader)
        return screenLoader (deck, id, location, locationName (location, false));
    return bridge->selectSongReflect (deck, id, location, 0) == 0;
}

std::string EngineSession::status()
{
    std::string text;
    // Each deck's state as its UI player reads it.
    for (int deck = 0; deck < djplay::UiManager::kNumPlayers; ++deck)
    {
        // A deck without a player or a state is left out of the line altogether, while one that
        // exists without a track is listed as empty.
        auto* player = bridge->getPlayer (deck);
        auto* state = player != nullptr ? player->getState() : nullptr;
        if (state == nullptr)
            continue;
        const auto mode = state->getPlayMode();
        text += "deck" + std::to_string (deck + 1) + " ";
        if ((mode & IDjPlayerState::kTrackLoaded) == 0)
        {
            text += "empty; ";
            continue;
        }
        // A playing deck that reached its track's end keeps its play state
        // but stands there: it says so.
        const bool playing = (mode & IDjPlayerState::kPlaying) != 0;
        // The track's end is asked about only for a deck whose play state is set, so a deck paused
        // there reads "paused" and not "ended".
        text += std::string (! playing ? "paused" : state->isOnTrackEnd (false) ? "ended" : "playing") + " at "
              + std::to_string (state->getElapsedTimeMs (false)) + " ms, " + fixed (state->getOutputBpm (false), 2)
              + " BPM";
        // The track's key (wheel code, "-" for none) and its gain (1: unity).
        const auto key = state->getOrientedKeyCode();
        const auto source = state->refAudioSourceInfo();
        // The gain information can be missing even for a loaded track; 1 is printed then, which
        // stands for no change in level.
        const float gain = source.get() != nullptr && source->gainInfo.get() != nullptr ? source->gainInfo->getGain (0) : 1.0f;
        // Numbers 1 to 12 are printed with a letter, A for mode 0 and B otherwise: number 8 with
        // mode 0 reads "8A". Any other number is shown as "-".
        text += ", key " + (key.number >= 1 && key.number <= 12 ? std::to_string (key.number) + (key.mode != 0 ? "B" : "A") : std::string ("-"))
              + ", gain " + fixed (gain, 4) + "; ";
    }
    // The crossfader as its component last sent it to the mixer.
    text += "xfader " + fixed (bridge->getUiManager().getMixer()->getCrossFader()->getLastSent(), 3) + "; ";
    // Kept beyond this reply: record stop and finishRecording() take the larger of this and the
    // time they read themselves, which helps when the recorder no longer gives the running time.
    if (isRecording())
        lastRecordingMs = recorderControl()->getRecordingTimeMs();
    text += isRecording() ? "recording " + std::to_string (lastRecordingMs) + " ms" : std::string ("not recording");
    text += "; " + std::to_string (getRenderedFrames()) + " frames rendered";
    // Shown only while frames are being pulled, although the counters keep their values after
    // frames off.
    if (frameTimer != nullptr)
        text += "; zoom frames " + std::to_string (zoomFrames[0]) + " both, " + std::to_string (zoomFrames[1]) + " one deck";
    // Gives the counter's reading as it is, unlike the closing reply of a recording, which
    // subtracts the reading taken at its start.
    text += "; " + platform::LateBlockCounter::describe (platform::LateBlockCounter::device().read());
    return ok (text);
}

} // namespace vqxfrm
