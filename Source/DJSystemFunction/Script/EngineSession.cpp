/*
 * Turns one text command line into calls on the UI side's facade and the engine, and works out
 * when their effect has arrived. execute notes the block count and the decks' tracks, lets
 * carryOut pick the word's handler, then joins what must still happen into one condition in
 * `pending`. The caller polls settle until that condition holds or time runs out, and only then
 * has the final reply, with gathered event lines before it. `pending` holds one command, so the
 * caller must settle each command before it executes the next. Mix script words take the way
 * through script, which parses them first.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"
#include "EngineSessionDeckWatcher.h"
#include "EngineSessionFrameTimer.h"
#include "EngineSessionStreamedLoads.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"

namespace vqxfrm
{

// The private constructor runs first with a null facade, so the frame counter, the recorder
// listener and the deck watchers are in place before the facade is made here. Only this
// constructor makes the session the facade's delegate and caution handler; with a shared facade
// those places are left as they are.
EngineSession::EngineSession (djengine::DjEngineIF& engineIn) : EngineSession (engineIn, nullptr)
{
    // The assignment replaces the deleter along with the pointer. The private constructor left one
    // that does not own, and without the new one the facade made here would not be deleted.
    bridge = decltype (bridge) (new djplay::DJSystemFunction (engine), BridgeDeleter { true });
    bridge->getCallBack().setDelegate (this);
    bridge->getUiManager().setCautionHandler ([this] (int code) { cautionRaised (code); });
    // The output layout for the device, as the application's start-up makes it.
    bridge->getUiManager().selectAudioDevice (true);
}

// No delegate or handler is set here, so the caller must keep the facade alive until the session
// has let go of it.
EngineSession::EngineSession (djengine::DjEngineIF& engineIn, djplay::DJSystemFunction& sharedBridge)
    : EngineSession (engineIn, &sharedBridge)
{
}

// The header only forward-declares the facade, so its delete stands here, where the type is
// complete.
void EngineSession::BridgeDeleter::operator() (djplay::DJSystemFunction* facade) const
{
    // For a shared facade a reset of `bridge` just drops the pointer and the object lives on with
    // its owner.
    if (owned)
        delete facade;
}

// Reached through the handler when the session made the facade, and called from outside when the
// facade is shared. Both ways give the same line: code 12 becomes "caution 12".
void EngineSession::cautionRaised (int code)
{
    event ("caution " + std::to_string (code));
}

// `bridge` may still be null while this body runs, so nothing in it may use the facade.
EngineSession::EngineSession (djengine::DjEngineIF& engineIn, djplay::DJSystemFunction* sharedBridge)
    : engine (engineIn), bridge (sharedBridge, BridgeDeleter { false })
{
    auto* system = engine.getSystem();
    // The post-render caller takes the counter over, so the destructor does not delete it. execute
    // reads its block count through this plain pointer, which must therefore stay valid as long as
    // commands are carried out.
    counter = new RenderedFrameCounter();
    system->getPostRenderCaller()->addClient (counter, -1);

    // The UI side sets the recorder up; the session hears its results too,
    // for the lengths of the files it wrote.
    if (auto* recorder = system->getRecorder())
        recorder->getRecorderControl()->addListener (this);

    // A deck that the system does not have leaves its watcher null, which is why each loop over
    // the watchers tests for null.
    for (int deck = 0; deck < 2; ++deck)
        if (auto* unit = system->getDeck (deck))
            deckWatchers[deck] = std::make_unique<DeckWatcher> (*unit);
}

// The frame data is not looked at: a call counts as one delivered frame. Index 0 counts the calls
// that bring both decks at once, index 1 those for a single deck, and status prints the two apart.
void EngineSession::onZoom (int, int, const int* const*, int, const int* const*)
{
    ++zoomFrames[0];
}

void EngineSession::onZoom (int, int, const int* const*, int)
{
    ++zoomFrames[1];
}

// What works through the facade goes before the facade itself. A second call does nothing, so the
// application may call this early and the destructor calls it again. No command may be executed
// afterwards, because the handlers use `bridge` without a null test.
void EngineSession::releaseBridge()
{
    frameTimer.reset();
    firmwareRun.reset();
    controller.reset();
    bridge.reset();
}

// The engine facade must outlive the session, as it is asked for its system here. If the system
// has already gone there is nothing left to sign off from, and the rest is skipped.
EngineSession::~EngineSession()
{
    releaseBridge();
    if (auto* system = engine.getSystem())
    {
        // The constructor registered the session by plain pointer, so a recorder that is still
        // there must drop it before the object ends.
        if (auto* recorder = system->getRecorder())
            recorder->getRecorderControl()->removeListener (this);
        for (auto& watcher : deckWatchers)
            if (watcher != nullptr)
                watcher->detach (*system);
    }
}

// The effect lists and the mix script's words are fetched at each call and follow their own
// tables. The rest is fixed text, so a word added to or changed in carryOut has to be changed here
// by hand.
std::string EngineSession::help()
{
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
           "                                       crossfader, recorder, the transition effect (-1 none) and each\n"
           "                                       deck's beat effect (on or off, its step in beats)\n"
           "  pad DECK 1..8 down|up                a hot-cue pad (an empty pad records, a set one launches)\n"
           "  grid DECK double|halve|reset|tap BPM|set  the BPM and grid buttons: double or halve the BPM, the\n"
           "                                       analysed BPM again, a tapped BPM, the downbeat at the play head\n"
           "  jog DECK touch|move SPEED|release    the jog wheel (SPEED 1.0: normal play; a flick spins on)\n"
           "  needle DECK MS                       needle search to a position\n"
           "  looppad DECK 1..8 [BEATS|N/D]        set a beat-loop pad's length, or press the pad\n"
           "  pref NAME VALUE                      a setting (Auto Cue, Quantize Size, PlayTime, StopTime ...)\n"
           "  pref NAME                            a setting's value\n"
           "  code DECK CODE VALUE PARAM           a UI command code to the deck's UI player\n"
           "  ctl DECK|0 NAME press|release|value V  a controller element's event\n"
           "  vctl NAME                            plug in a virtual MIDI controller of that name (found by the\n"
           "                                       next poll, connected when it has a mapping file)\n"
           "  vctl send HEX...                     the virtual controller plays these bytes (90 0B 7F)\n"
           "  vctl received                        what the system sent the virtual controller since the last\n"
           "                                       ask, a \"received HEX...\" line a message (loopback back-end)\n"
           "  vctl unplug                          unplug it\n"
           "  firmware check|update [SERVER]       the connected controller's firmware update flow, its alerts as\n"
           "                                       lines: check declines an offered update, update takes it and\n"
           "                                       agrees to the licence; SERVER (https://HOST[:PORT]) or the\n"
           "                                       \"firmware server\" setting\n"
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

// The order matters: the state before the command is noted first, then the command runs, then the
// conditions are built from the difference. The returned reply is provisional when it starts with
// "ok" and final when it is an error.
std::string EngineSession::execute (const std::string& line)
{
    // Clears what the last command left, settled or not, so that carryOut starts with no
    // condition, no time limit of its own and the block wait switched on.
    pending = {};
    const auto words = scriptWordsOf (line);
    // With `pending` empty, the next settle answers true at once and leaves this error as it is.
    if (words.empty())
        return error ("empty line");
    // Read before anything is queued. If it is 500 here, the condition below holds once the
    // counter shows 500 + kBlocksUntilApplied, and blocks that pass while carryOut runs count
    // towards it.
    const auto blocksBefore = counter->getBlocks();
    // Each deck's track before the command, for changeFrom to compare with. Taken after carryOut,
    // it could already be the new track, and the load would go unnoticed.
    DjPlayerAudioSourceInfoPtr records[2];
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            records[deck] = deckWatchers[deck]->record();

    const auto reply = carryOut (words, line);
    // rfind from position 0 matches only at the start, so this is a prefix test. A handler whose
    // success reply does not begin with "ok" would lose its conditions here.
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
    // An unchanged deck yields an empty function and adds no condition, so a fader move does not
    // wait for a track.
    for (int deck = 0; deck < 2; ++deck)
        if (deckWatchers[deck] != nullptr)
            if (auto change = deckWatchers[deck]->changeFrom (records[deck]))
                conditions.push_back (std::move (change));
    if (pending.inForce)
        conditions.push_back (std::move (pending.inForce));
    // The list is captured by value because the local one ends with this call. They are asked in
    // order and the first unmet one ends the look, so a command's own condition is asked only
    // after the block and track conditions hold. An empty list counts as met: "fader 1 0.5"
    // settles at the first look.
    pending.inForce = [conditions] {
        return std::all_of (conditions.begin(), conditions.end(), [] (const auto& inForce) { return inForce(); });
    };
    // The clock starts after carryOut has returned, so time spent inside the handler does not
    // count against the limit.
    pendingSinceMs = settleClock();
    pendingLooks = 0;
    return reply;
}

// `reply` goes in as execute's reply and is changed only by a timeout, a late reply or waiting
// events. Once it has answered true `pending` is empty, so a further call answers true again.
bool EngineSession::settle (std::string& reply)
{
    if (pending.inForce && ! pending.inForce())
    {
        // A command's own limit wins when it is above zero; otherwise the session's general limit
        // holds.
        const double longestMs = pending.longestMs > 0.0 ? pending.longestMs : kLongestSettleMs;
        // Giving up takes both enough looks and enough time, so a caller held up for long between
        // two looks does not fail a command on the clock alone. The increment stands first so that
        // each unmet look is counted.
        if (++pendingLooks < kLeastSettleLooks || settleClock() - pendingSinceMs < longestMs)
            return false;
        pending = {};
        // The cast cuts the fraction off: a limit of 2500 ms is told as 2 s. This way out leaves
        // gathered events in the list, and they come with a later command's final reply.
        reply = error ("the engine did not carry the command out within " + std::to_string ((int) (longestMs / 1000.0)) + " s");
        return true;
    }
    // Asked only now, so that the text describes the state after the command. It must run before
    // `pending` is cleared, since the function lives in it.
    if (pending.reply)
        reply = pending.reply();
    pending = {};
    // Events go in front, so the command's own reply stays the last line. Two events and "ok" make
    // three lines.
    if (! events.empty())
    {
        std::string lines;
        for (const auto& line : events)
            lines += line + "\n";
        events.clear();
        reply = lines + reply;
    }
    return true;
}

// The first matching word decides. `words` must not be empty, which execute has checked. Handlers
// return "ok ..." or an error, and may set fields of `pending` to say what their reply has to wait
// for.
std::string EngineSession::carryOut (const std::vector<std::string>& words, const std::string& line)
{
    const auto& word = words[0];

    // The mixer's controls and the preview player take their values at once.
    pending.atOnce = word == "mixer" || word == "fader" || word == "eq" || word == "xfader" || word == "xfassign"
                  || word == "preview";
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
        // deckOf counts from 0 and a negative result means no such deck, so a missing word and a
        // wrong one end in the same usage error.
        const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
        const std::string state = words.size() == 3 ? words[2] : "on";
        if (deck < 0 || words.size() > 3 || (state != "on" && state != "off"))
            return error ("usage: sync DECK [on|off]");
        // Rewritten as a mix script line, which counts decks from 1: "sync 2" becomes "deck2 sync
        // on" and "sync 2 off" becomes "deck2 sync off".
        return script ("deck" + std::to_string (deck + 1) + " sync " + state);
    }
    if (word == "fader" || word == "eq")
    {
        const bool eq = word == "eq";
        double value = 0.0;
        const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
        const std::vector<std::string> bands { "high", "mid", "low" };
        // For "fader" the band stays at end(), which the test below minds only for "eq". The value
        // is the last word in both forms, so one check serves three words and four.
        const auto band = eq && words.size() == 4 ? std::find (bands.begin(), bands.end(), words[2]) : bands.end();
        if (deck < 0 || words.size() != (eq ? 4u : 3u) || (eq && band == bands.end()) || ! numberOf (words.back(), value)
            || value < 0.0 || value > 1.0)
            return error (eq ? "usage: eq DECK high|mid|low X (0..1)" : "usage: fader DECK X (0..1)");
        // The screens' sliders run -1..1.
        const float position = (float) (value * 2.0 - 1.0);
        // A typed 0.75 is 0.5 here, and 0.5 is the middle, 0. The band is told by its place in
        // `bands`, so that list and these branches must keep the same order.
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
        // Takes the typed 0..1 value as it is, unlike the channel fader above, because
        // moveCrossFader does the conversion itself.
        moveCrossFader (value);
        return ok();
    }
    if (word == "automix")
    {
        const int deck = words.size() == 3 ? deckOf (words[1]) : -1;
        double beats = 0.0;
        // `deck` is -1 unless there are exactly three words, so its test must stay first: it keeps
        // words[2] from being read when it is missing. The floor test refuses fractions such as
        // 8.5.
        if (deck < 0 || ! numberOf (words[2], beats) || beats != std::floor (beats) || beats < 0.0 || beats > 1024.0)
            return error ("usage: automix DECK BEATS (the incoming deck, 0..1024 beats of the other)");
        // The reply tells that the crossfade has started, not that it is over; no condition waits
        // for its end.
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
        // "xfassign 1 b" calls this with deck 0 and side 2. A return of zero means that the mixer
        // took it.
        return engine.setCrossFaderAssign (deck, (int) (side - sides.begin())) == 0 ? ok()
                                                                                    : error ("the mixer refused xfassign");
    }
    if (word == "xfcurve")
    {
        // The crossfader curve is the "Cross Fader Curve" setting.
        double curve = 0.0;
        // The number is only checked here; the word itself goes on as it was typed.
        if (words.size() != 2 || ! numberOf (words[1], curve) || (curve != 0.0 && curve != 1.0))
            return error ("usage: xfcurve 0|1 (the Cross Fader Curve setting)");
        // The setting's name contains spaces, so it is passed in pieces, as if "pref Cross Fader
        // Curve 1" had been typed and split.
        return bridgeWord ({ "pref", "Cross", "Fader", "Curve", words[1] });
    }
    if (word == "fx")
        return fx (words);
    if (word == "transition")
    {
        auto& transition = *bridge->getUiManager().getTransition();
        double type = 0.0;
        if (words.size() == 2 && (words[1] == "on" || words[1] == "off"))
            transition.setOnOff (words[1] == "on");
        else if (words.size() == 2 && numberOf (words[1], type) && type == std::floor (type) && type >= -1.0 && type <= 10.0)
            transition.selectTransitionFx ((int) type);
        else
            return error ("usage: transition TYPE (-1..10)|on|off");
        // Set only after a valid word, since the usage error has already returned. The reply then
        // needs no rendered block.
        pending.atOnce = true;
        return ok ("transition " + words[1]);
    }
    if (word == "preview")
        return preview (words, line);
    if (word == "vctl")
        return virtualControllerWord (words);
    if (word == "firmware")
        return firmwareWord (words);
    if (word == "record")
        return record (words, line);
    if (word == "remote")
    {
        // As a headset's or the lock screen's button: the deck screen's
        // remote-control centre takes it.
        const auto command = words.size() == 2 && (words[1] == "play" || words[1] == "pause")
                                 ? platform::RemoteCommandCenter::commandNamed (words[1])
                                 : std::nullopt;
        // Other words never reach the control centre: they leave `command` empty, as does a name
        // that the centre does not know.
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
        // A provisional text that settle replaces with a fresh reading. It still has to begin with
        // "ok", or execute would drop the reply function set above.
        return status();
    }
    return error ("unknown command \"" + word + "\"");
}

// Parses a line of the mix script without its time and sends it to the mixer, the sampler or a
// deck's UI player. Deck words with a counterpart on the command screen are handled here, the
// others by deckWord.
std::string EngineSession::script (const std::string& line)
{
    MixCommand command;
    // The parser's usage texts name a time that is not typed here. The 15 characters of "usage:
    // TIME_MS " are cut and "usage: " is put back, so the rest of the text stays as it was.
    if (const auto problem = parseMixCommand (line, command); ! problem.empty())
        return error (problem.rfind ("usage: TIME_MS ", 0) == 0 ? "usage: " + problem.substr (15) : problem);

    // The word after the target names a mixer or sampler command.
    if (command.mixerEntry != nullptr)
        return mixerWord (command, scriptWordsOf (line)[1]);
    // Mixer and sampler commands leave before the deck's player is looked up, so they do not
    // depend on one being there.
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
        // "deck2 load song.wav" becomes "load 2 song.wav", and loadgrid adds its two values as the
        // BPM and the first beat. Both forms thus share the checks and the loading of the plain
        // load word.
        auto loadLine = "load " + std::to_string (command.deck + 1) + " " + command.text;
        if (name == "loadgrid")
            loadLine += " " + juce::String (command.values[0]).toStdString() + " "
                      + juce::String (command.values[1]).toStdString();
        return load (scriptWordsOf (loadLine), loadLine);
    }
    // Both bits of 0x110 have to be set: a mode with 0x100 alone gives false. A player without a
    // state counts as not playing.
    const bool playing = (player->getState() != nullptr && (player->getState()->getPlayMode() & 0x110u) == 0x110u);
    // "play" on a stopped deck compares true with false and presses the button; on a playing deck
    // both are true, nothing is pressed and the reply is still ok.
    if (name == "play" || name == "pause")
    {
        // The play button toggles: pressed only when it changes the deck.
        if ((name == "play") != playing)
            player->eventPlay();
        return ok();
    }
    if (name == "eject")
    {
        player->unloadTrack();
        return ok();
    }
    const auto problem = deckWord (command, *player);
    return problem.empty() ? ok() : error (problem);
}

// Builds one line from parts that are read one after another, so they need not belong to the same
// instant. It is not const because it also refreshes the recording's last known length.
std::string EngineSession::status()
{
    std::string text;
    // Each deck's state as its UI player reads it.
    for (int deck = 0; deck < djplay::UiManager::kNumPlayers; ++deck)
    {
        auto* player = bridge->getPlayer (deck);
        auto* state = player != nullptr ? player->getState() : nullptr;
        if (state == nullptr)
            continue;
        // Read once, so that the loaded and the playing test below judge the same mode.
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
        // The play state is tested first: a deck that is stopped at its track's end says "paused",
        // and "ended" needs a deck that still counts as playing.
        text += std::string (! playing ? "paused" : state->isOnTrackEnd (false) ? "ended" : "playing") + " at "
              + std::to_string (state->getElapsedTimeMs (false)) + " ms, " + fixed (state->getOutputBpm (false), 2)
              + " BPM";
        // The track's key (wheel code, "-" for none) and its gain (1: unity).
        const auto key = state->getOrientedKeyCode();
        const auto source = state->refAudioSourceInfo();
        // A deck without a source or without gain data shows unity, 1.0000.
        const float gain = source.get() != nullptr && source->gainInfo.get() != nullptr ? source->gainInfo->getGain (0) : 1.0f;
        // Number 8 with mode 0 reads "8A", with any other mode "8B". A number outside 1 to 12,
        // such as 0, reads "-".
        text += ", key " + (key.number >= 1 && key.number <= 12 ? std::to_string (key.number) + (key.mode != 0 ? "B" : "A") : std::string ("-"))
              + ", gain " + fixed (gain, 4) + "; ";
    }
    // The crossfader as its component last sent it to the mixer.
    text += "xfader " + fixed (bridge->getUiManager().getMixer()->getCrossFader()->getLastSent(), 3) + "; ";
    // Kept in the member rather than a local, so that the last length seen outlives the recording.
    // It is refreshed before the text below prints it.
    if (isRecording())
        lastRecordingMs = recorderControl()->getRecordingTimeMs();
    text += isRecording() ? "recording " + std::to_string (lastRecordingMs) + " ms" : std::string ("not recording");
    text += "; " + std::to_string (getRenderedFrames()) + " frames rendered";
    // Shown only while a frame timer exists. The counters are not reset here, so two status
    // replies can be compared for the frames between them.
    if (frameTimer != nullptr)
        text += "; zoom frames " + std::to_string (zoomFrames[0]) + " both, " + std::to_string (zoomFrames[1]) + " one deck";
    text += "; " + platform::LateBlockCounter::describe (platform::LateBlockCounter::device().read());
    // The selected transition effect (0..10, -1 none).
    if (auto* transition = bridge->getUiManager().getTransition())
        text += "; transition " + std::to_string (transition->getSelectedType());
    // Each deck's beat effect by its number: on or off, and its step in
    // beats ("beat fx 1 on 1/2, 2 off 1/1").
    auto& effecter = *bridge->getUiManager().getEffecter();
    std::string beats;
    for (int deck = 0; deck < effecter.getNumBeatComps(); ++deck)
        if (auto* beat = effecter.getBeatComp (deck))
        {
            const auto step = beat->getUnit().getBeat (0);
            // The heading hangs on `beats` being empty, not on deck 1, so it appears even when the
            // first component is missing: "; beat fx 2 off 1/1". With no components nothing is
            // added.
            beats += (beats.empty() ? "; beat fx " : ", ") + std::to_string (deck + 1) + (beat->isFxOn (0) ? " on " : " off ")
                   + std::to_string (step.numerator) + "/" + std::to_string (step.denominator);
        }
    text += beats;
    return ok (text);
}

} // namespace vqxfrm
