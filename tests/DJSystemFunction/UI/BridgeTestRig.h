/*
 * Lets a test act on a deck or UI player and read the outcome as short text lines. After an
 * action, settle() renders blocks so that the engine takes the command, then pumps messages so
 * that notifications reach the delegate. The delegate guards its list because messages may arrive
 * on any thread; the probe's events and the rig's cautions are plain vectors without a lock. Tests
 * compare these texts or their beginnings, so changing a format changes what they match.
 */
#pragma once

// The engine on the offline device with the bridge on top: the UI manager
// with its two UI players, a callback object and a delegate that records
// every message it gets (and on which thread).

#include "app/EngineTestRig.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/settings/PreferenceManager.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace bridgetest
{

// Records the delegate messages as text, and whether each came on the
// message thread.
class RecordingDelegate : public djplay::DJSystemFunctionDelegate
{
public:
    // Keeps the file name without its folder, so expected texts do not depend on where the track
    // was written.
    void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) override
    {
        add ("loaded " + std::to_string (deck) + " type " + std::to_string (id.audioType) + " "
             + juce::File (url).getFileName().toStdString());
    }
    // std::to_string prints six decimals: slider 0 at 0.5 is recorded as "slider 0 0.500000".
    void updateSliderPos (int slider, float pos) override { add ("slider " + std::to_string (slider) + " " + std::to_string (pos)); }
    void updateCurrentCuePoint (int deck, int in, int out, int) override
    {
        add ("cue " + std::to_string (deck) + " " + std::to_string (in) + " " + std::to_string (out));
    }
    // The out point is dropped, so a loop and a cue point starting at the same place leave the
    // same text.
    void updateHotCue (int deck, int hotCue, int in, int, int) override
    {
        add ("hotcue " + std::to_string (deck) + " " + std::to_string (hotCue) + " " + std::to_string (in));
    }
    void updateDeckButtonState (int deck, int button, int state) override
    {
        add ("button " + std::to_string (deck) + " " + std::to_string (button) + " " + std::to_string (state));
    }
    void updateDeckButtonPressed (int deck, int button, bool pressed) override
    {
        add ("pressed " + std::to_string (deck) + " " + std::to_string (button) + " " + (pressed ? "1" : "0"));
    }
    void notifyChangeAudioRouting() override { add ("routing"); }
    // Both overloads record counts alone; the arrays are neither read nor kept.
    void onZoom (int count, int, const int* const*, int, const int* const*) override { add ("zoom both " + std::to_string (count)); }
    void onZoom (int deck, int, const int* const*, int count) override
    {
        add ("zoom deck " + std::to_string (deck) + " " + std::to_string (count));
    }
    void notifyEndAutoCrossFaderControl() override { add ("automix end"); }
    void notifyMidiNote (int code, bool on, int player) override
    {
        add ("note " + std::to_string (code) + " " + (on ? "on" : "off") + " " + std::to_string (player));
    }

    // Empties the list in the same locked step, so a message arriving meanwhile lands in this
    // batch or the next. Calling it before an action discards older messages.
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> held (lock);
        return std::exchange (messages, {});
    }
    // take() does not reset the counter, so the answer covers the delegate's whole life.
    bool allOnMessageThread() const { return offThread == 0; }
    // Matches the start of a message and leaves the list as it is: "loaded 0" finds "loaded 0 type
    // 7 track.wav". A prefix ending in a number also fits longer numbers, as "hotcue 0 1" fits
    // "hotcue 0 10".
    bool has (const std::string& prefix)
    {
        const std::lock_guard<std::mutex> held (lock);
        for (const auto& message : messages)
            if (message.rfind (prefix, 0) == 0)
                return true;
        return false;
    }

private:
    void add (const std::string& message)
    {
        if (! djplay::isMessageThread())
            ++offThread;
        const std::lock_guard<std::mutex> held (lock);
        messages.push_back (message);
    }
    std::mutex lock;
    std::vector<std::string> messages;
    // Atomic because add() counts before taking the lock and allOnMessageThread() reads without
    // it.
    std::atomic<int> offThread { 0 };
};

// Counts the notifications of a deck and the client each names.
class ProbeListener : public vqxfrm::IDjPlayerStatListener
{
public:
    void onPlayStateChanged (vqxfrm::IControlClient* client, vqxfrm::IDjPlayerState*) override { note ("play", client); }
    void onAudioSourceChanged (vqxfrm::IControlClient* client, vqxfrm::IDjPlayerState*) override { note ("load", client); }
    void onHotCueLaunched (vqxfrm::IControlClient* client, vqxfrm::IDjPlayerState*, int hotCue, int) override
    {
        note ("launch " + std::to_string (hotCue), client);
    }
    std::vector<std::string> events;

private:
    // A null client is written as "nobody": pad 2 launched without one gives "launch 2 by nobody".
    void note (const std::string& what, vqxfrm::IControlClient* client)
    {
        events.push_back (what + " by " + (client != nullptr ? client->getClientName() : "nobody"));
    }
};

class BridgeRig
{
public:
    BridgeRig() : rig (256, true, true), engine (*djengine::DjEngineIF::getInstance())
    {
        // The preferences are shared by the whole process, so values left by an earlier test are
        // cleared first. Auto Cue is then switched off so that a load does not place a cue by
        // itself.
        PreferenceManager::sharedManager().resetToDefaults();
        PreferenceManager::sharedManager().setValue ("Auto Cue", 0);
        manager = std::make_unique<djplay::UiManager> (engine);
        manager->initialise();
        callback.setDelegate (&delegate);
        // Attached after initialise(), so what the manager reports while starting up does not
        // reach the delegate through this callback.
        manager->setCallBack (&callback);
        manager->setCautionHandler ([this] (int code) { cautions.push_back (code); });
    }
    ~BridgeRig()
    {
        // Reset here and not left to member order: cautions is declared after manager and would be
        // destroyed before it, while the caution handler writes into it.
        manager.reset();
    }

    djplay::UiPlayer& player (int deck) { return *manager->getPlayer (deck); }
    vqxfrm::IDjPlayerControl& deck (int index) { return *engine.getSystem()->getDeckControl (index); }
    vqxfrm::IDjPlayerState& state (int index) { return *deck (index).refDjPlayerState(); }

    // Lets queued commands run and their notifications come back.
    void settle (int blocks = 4)
    {
        // Rendering comes first so that the pump can deliver what these blocks post; the other way
        // round it would wait for the next call.
        rig.render (blocks);
        testkit::pumpMessages (40);
    }

    // A click track of `seconds` at `bpm`, loaded with a steady grid.
    void load (int index, double bpm, double seconds = 20.0)
    {
        // The counter keeps file names apart: two loads on deck 0 give "track0-1.wav" and
        // "track0-2.wav", so no earlier track's file is overwritten. The default 20 s makes
        // 882,000 samples.
        const auto path = rig.writeTrack ("track" + std::to_string (index) + "-" + std::to_string (++tracks) + ".wav",
                                          std::vector<float> ((std::size_t) (seconds * 44100.0), 0.25f));
        rig.loadDeck (index, path, bpm);
        settle();
    }

    // Declared first because members are built in this order: the rig must stand before engine is
    // bound to the instance.
    enginetest::EngineRig rig;
    djengine::DjEngineIF& engine;
    RecordingDelegate delegate;
    djplay::DJSystemFunctionCallBack callback;
    std::unique_ptr<djplay::UiManager> manager;
    std::vector<int> cautions;
    int tracks = 0;
};

} // namespace bridgetest
