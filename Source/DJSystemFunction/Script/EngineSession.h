#pragma once

#include "RenderedFrameCounter.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionDelegate.h"
#include "Source/Platform/AudioUnit/LateBlockCounter.h"
#include "Source/recording/RecordingTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace djengine
{
class DjEngineIF;
}

namespace djplay
{
class DJSystemFunction;
class MappedController;
class UiPlayer;
}

namespace platform
{
class VirtualMidiDevice;
}
namespace djlibrary
{
class LibraryAnalysis;
}

namespace vqxfrm
{

class AbstractFxUnit;
class IAudioRecorderControl;
struct MixCommand;
class PreviewPlayerUnit;

// The command screen: the engine as the running application drives it until
// screens exist. Decks are driven only through the UI side's facade and its
// UI players (their commands, codes and controller elements; other deck
// words go to the deck with the UI player's client), and the session is the
// facade's delegate. Besides it makes the engine calls of the UI side (the
// master on device outputs 0/1; recordings start and stop through the UI
// recorder; mixer and effect words go to the UI side's mixer and effect
// components) and carries out command lines, one reply each: "ok ..." or
// "error: ...".
//
// A reply is final only once its command is in force: a queued engine
// command once the audio thread has begun a block after it (the engine
// carries out its queue at the start of each block), a value written
// directly (mixer, effect knobs) at once, a load once the deck
// holds the new track, an effect selection once the layer runs the new
// effect, a recording start once its file is open or its failure known. The
// caller asks settle() until it answers true, then says the reply; the next
// command thus acts on the state the earlier one left.
//
// Words: the mix script's words without the time (deck1|deck2 ..., mixer
// ..., sampler ...; the deck words of djmix's own parts are refused), carried
// out through the bridge, its components and the engine facade, and load, sync,
// fader, eq, xfader, xfassign, fx, transition, preview, record, status, pad,
// grid, jog, needle, looppad, pref, code, ctl, events, library (see
// help()). `wait` and `quit` belong to the command reader, which knows the
// rendered time and the input.
//
// Threads: construction, execute and destruction on the message thread.
// Shut-down: the device stops, releaseBridge (the UI players leave the
// decks, the effect units leave the mixer and go), the nodes go, then the
// session, then the engine facade (whose hooks own the units' BPM managers).
class EngineSession : public IAudioRecordListener, public djplay::DJSystemFunctionDelegate
{
public:
    explicit EngineSession (djengine::DjEngineIF& engine);
    // With the screens' facade (not owned): the session drives the decks
    // through it, and hears the engine's events and cautions only when the
    // screens pass them on (as the deck screen does).
    EngineSession (djengine::DjEngineIF& engine, djplay::DJSystemFunction& sharedBridge);
    ~EngineSession() override;

    // The reply as far as it is known; settle() gives the final one.
    std::string execute (const std::string& line);

    // Message thread: true when the last executed command is in force;
    // `reply` (execute's reply) then holds the final reply. The caller
    // polls; nothing here waits.
    bool settle (std::string& reply);

    // The clock settle() measures a command's time against (milliseconds;
    // the system's high-resolution counter unless a test moves its own).
    void setSettleClock (std::function<double()> nowMs) { settleClock = std::move (nowMs); }

    // Stops a running recording and waits for its file: the reply line of
    // `record stop`, or empty when nothing was recording.
    std::string finishRecording();
    bool isRecording() const;

    // Frames rendered by the graph so far (any thread).
    std::int64_t getRenderedFrames() const noexcept { return counter != nullptr ? counter->getFrames() : 0; }

    // The words and their arguments, one per line.
    static std::string help();

    // Where lines nobody asked for go, on the message thread as they happen:
    // a recording that the recorder stopped itself (free space fell below
    // what is kept free, a write failed or the file went) is told at once,
    // not only at `record stop`.
    void setNoticeSink (std::function<void (const std::string&)> sink) { notice = std::move (sink); }

    // With a window, `ui load` and `load` go through the deck screen as the
    // browser's loads do (so the screen's record of the deck, its title and
    // the stored track for the next start follow): the loader gets the deck
    // (0 or 1), the track's identity, location and title, and answers
    // whether the load started.
    using ScreenLoader = std::function<bool (int deck, const AudioID& id, const juce::String& location, const juce::String& title)>;
    void setScreenLoader (ScreenLoader loader) { screenLoader = std::move (loader); }

    void onRecordingResult (const RecResult& result) override;

    // The UI side leaves the decks (while they still exist).
    void releaseBridge();
    djplay::DJSystemFunction* getBridge() const noexcept { return bridge.get(); }

    // A caution the screens raised, as an event line when `events on`.
    void cautionRaised (int code);

    // The facade's messages, as event lines when `events on`.
    void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) override;
    void updateSliderPos (int slider, float pos) override;
    void notifyEndAutoCrossFaderControl() override;
    void updateDeckButtonState (int deck, int buttonId, int state) override;
    void updateDeckButtonPressed (int deck, int buttonId, bool pressed) override;
    void updatePadButtonPressed (int deck, int padEventId) override;
    void updateJogZoomWaveView (int deck, bool show) override;
    void notifySyncWaveRange (int deck) override;
    // With the UI player's beats as the screens read them: their count and
    // the first one's time.
    void notifyUpdateBeatGrid (int deck) override;
    void updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator) override;
    void updateCurrentCuePoint (int deck, int in, int out, int total) override;
    void updateHotCue (int deck, int hotCue, int in, int out, int colour) override;
    void updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos) override;
    void notifyChangeConnectedDevice (const juce::String& name, bool connected) override;
    void notifyMidiNote (int elementCode, bool on, int player) override;
    void notifyPlayPositionEdgeReached (int deck) override;
    // The zoomed-waveform frames `frames on` pulls (counted for `status`).
    void onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1) override;
    void onZoom (int deck, int shift, const int* const* arrays, int count) override;

private:
    class DeckWatcher;
    class FrameTimer;

    // The engine calls; the facade is the callers' (null: made later).
    EngineSession (djengine::DjEngineIF& engine, djplay::DJSystemFunction* sharedBridge);

    // What makes the last command's reply final, besides the tracks it
    // loads: its own condition and reply (when set), and, unless it only
    // wrote a value that the audio thread reads as it is (a mixer control, an
    // effect knob), the block that carries out what it queued.
    struct Pending
    {
        std::function<bool()> inForce;
        std::function<std::string()> reply;
        bool atOnce = false;
        // How long the reply may take (ms); 0: the session's limit. A flow
        // that times out its own steps (the firmware update) sets its own.
        double longestMs = 0.0;
    };

    std::string carryOut (const std::vector<std::string>& words, const std::string& line);
    std::string load (const std::vector<std::string>& words, const std::string& line);
    std::string fx (const std::vector<std::string>& words);
    std::string preview (const std::vector<std::string>& words, const std::string& line);
    std::string record (const std::vector<std::string>& words, const std::string& line);
    // The record button's file when no name is given: Rec-DATE[(n)] in the
    // documents' Recording folder; none when no name is free.
    static juce::File recordingFolder();
    static juce::File nextRecordingFile (bool aac);
    // The recorder's result that ended the recording (null: none yet), and
    // the reply line for it.
    const RecResult* endResult() const;
    std::string recordingEndReply (unsigned int ms) const;
    std::string status();
    // The recorder's control as the UI recorder holds it (null without the
    // UI side).
    IAudioRecorderControl* recorderControl() const;
    std::string library (const std::vector<std::string>& words);
    std::string loadFromLibrary (int deck, const std::string& track);
    // Asks for the track on the deck: through the screen loader when there
    // is one, else the bridge's load; true when the load started.
    bool startLoad (int deck, const AudioID& id, const juce::String& location);
    // `ui load DECK FILE|library:TYPE:ID`: through the screen loader.
    std::string uiLoad (const std::vector<std::string>& words, const std::string& line);
    // The library's analysis words on the process's library (its database
    // thread started on first use).
    djlibrary::LibraryAnalysis& libraryAnalysis();
    std::string script (const std::string& line);
    // A parsed deck word other than load, play, pause and eject, through the
    // deck's UI player (the bridge's deck and client); empty when the deck
    // took it, else why not. The words the command screen leaves to djmix
    // are refused.
    std::string deckWord (const MixCommand& command, djplay::UiPlayer& player);
    // A parsed `mixer` or `sampler` command, named by its word, through the
    // UI side: the facade, the UI mixer's and sampler's components, the
    // engine facade.
    std::string mixerWord (const MixCommand& command, const std::string& name);
    std::string samplerWord (const MixCommand& command, const std::string& name);
    // The crossfader at 0..1 (the screens' -1..1), the transition following.
    void moveCrossFader (double value);
    std::string bridgeWord (const std::vector<std::string>& words);
    std::string virtualControllerWord (const std::vector<std::string>& words);
    // `firmware check|update`: the manual firmware update flow for the
    // connected controller through the UI manager's updater, its alerts
    // answered as djmidi's console answers them; the reply once it ends.
    class FirmwareRun;
    std::string firmwareWord (const std::vector<std::string>& words);
    void event (const std::string& text);

    djengine::DjEngineIF& engine;
    // Deletes the facade only when the session made it.
    struct BridgeDeleter
    {
        bool owned = true;
        void operator() (djplay::DJSystemFunction* facade) const;
    };
    std::unique_ptr<djplay::DJSystemFunction, BridgeDeleter> bridge;
    std::unique_ptr<djplay::MappedController> controller;
    std::unique_ptr<platform::VirtualMidiDevice> virtualController; // "vctl"
    std::shared_ptr<FirmwareRun> firmwareRun; // the last "firmware" flow; goes before the bridge
    bool eventsOn = false;
    std::vector<std::string> events;
    juce::String loadedUrls[2]; // the last track each deck reported
    RenderedFrameCounter* counter = nullptr; // owned by the post-render caller
    PreviewPlayerUnit* previewPlayer = nullptr; // owned by the graph
    std::unique_ptr<DeckWatcher> deckWatchers[2];
    Pending pending;
    std::function<double()> settleClock { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    double pendingSinceMs = 0.0;
    int pendingLooks = 0; // settle() calls since the command
    std::vector<RecResult> results;
    bool recordingStarted = false;
    platform::LateBlockCounts lateBlocksAtRecordStart; // the output device's, when the recording started
    // The recording's length when it was last seen running (ms).
    unsigned int lastRecordingMs = 0;
    std::function<void (const std::string&)> notice;
    ScreenLoader screenLoader;
    std::unique_ptr<djlibrary::LibraryAnalysis> libraryWords;
    // `frames on`: the zoomed waveform's display-rate pull, as the deck
    // screen's view makes it; the frames it delivered (both decks, one deck).
    std::unique_ptr<FrameTimer> frameTimer;
    std::int64_t zoomFrames[2] = { 0, 0 };

    // `load DECK soundcloud:tracks:ID` and `load DECK /v4/catalog/tracks/ID/`:
    // a track of the logged-in SoundCloud or Beatport service (`serviceID`,
    // the streaming facade's). With the deck screen it goes through the
    // screen loader, as the browser's loads do; without, the streaming
    // facade fetches it for the deck and, once the deck may start it, hands
    // it to StreamedLoads (the facade's deck delegate while no screen is),
    // which loads it through the bridge.
    class StreamedLoads;
    std::string loadStreamed (int deck, int serviceID, const std::string& location);
    std::unique_ptr<StreamedLoads> streamedLoads;
};

} // namespace vqxfrm
