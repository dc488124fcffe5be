/*
 * Links the controller, the engine and the user settings to the screens of a two-deck player.
 * Construction makes the hot cue store and the deck-less controller elements and joins the device
 * and preference listeners; initialise() then builds the players, mixer, effects, sampler and
 * recorder and enters the players as engine clients. Controller events, connections and recorder
 * and sampler reports go out through one callback object, while a changed setting is read back
 * from the preference manager and handed down to the parts. Handlers can run before initialise()
 * or with no callback set, so they test those pointers first. Teardown takes the players out of
 * the engine before deleting them.
 */
#include "djplay_UiManager.h"

#include "DJSystemFunctionCallBack.h"
#include "HotCueStore.h"
#include "djplay_MixerControlComp.h"
#include "djplay_UiAutoMixingManager.h"
#include "djplay_UiEffecter.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"
#include "djplay_UiTransitionFx.h"
#include "djplay_UiTimer.h"
#include "djplay_UiZoomWaveUpdater.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/Player/AutoGain/IAutoGainControl.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

namespace djplay
{

namespace
{
constexpr int kLampRefreshTimer = 1;
} // namespace

UiManager::UiManager (djengine::DjEngineIF& engineIn)
    : DeviceComponent (0, {}, false), engine (engineIn), hotCueStore (std::make_unique<HotCueStore>())
{
    browse = makeChild ("Browse", 0);
    forward = makeChild ("Forward", 0);
    back = makeChild ("Back", 0);
    load1 = makeChild ("Load", 1);
    load2 = makeChild ("Load", 2);
    isolatorMode = makeChild ("IsolatorModeSetting", 0);
    dump = makeChild ("@Dump", 0);
    backSpin = makeChild ("BackSpinLength", 0);
    demoMode = makeChild ("DemoModeSetting", 0);
    // Joined only after the elements above exist, because backSpinLengthChanged() and
    // demoModeChanged() use theirs without a null test.
    DeviceManager::getInstance().addListener (this);
    PreferenceManager::sharedManager().addListener (this);
}

UiManager::~UiManager()
{
    alive.reset(); // a posted device selection finds no manager
    stopListeningToDevice();
    stopTimer (kLampRefreshTimer);
    autoMix.reset(); // before the players and the crossfader it moves
    zoomWaveUpdater.reset(); // before the players it reads
    DeviceManager::getInstance().removeListener (this);
    PreferenceManager::sharedManager().removeListener (this);
    UiTimer::getInstance().stop();
    // The engine's client list holds plain pointers to the players, so they must leave it before
    // the loop below deletes them.
    detachPlayers();
    for (auto& player : players)
        player.reset();
    mixer.reset();
    effecter.reset();
    transition.reset();
    // Null when initialise() never ran; the same holds for the recorder.
    if (sampler != nullptr)
        sampler->removeListener (this);
    sampler.reset();
    if (recorder != nullptr)
        recorder->removeListener (this);
    recorder.reset();
    UiTimer::deleteInstance();
    hotCueStore.reset(); // after the queued hot cues are in their files
}

// Works in passes: both players exist before either is initialised, and both are initialised
// before the engine gets its first client. The device is listened to last, when the mixer that an
// output selection adjusts is in place.
void UiManager::initialise()
{
    for (int deck = 0; deck < kNumPlayers; ++deck)
        players[deck] = std::make_unique<UiPlayer> (this, deck);
    mixer = std::make_unique<UiMixer> (*this);
    effecter = std::make_unique<UiEffecter> (*this);
    transition = std::make_unique<UiTransitionFx> (*this);
    sampler = std::make_unique<UiSampler> (*this);
    sampler->addListener (this);
    // The recorder records -9 .. +21 dB, at +6 dB to begin with.
    auto* unit = engine.getSystem() != nullptr ? engine.getSystem()->getRecorder() : nullptr;
    if (unit != nullptr)
        if (auto* gain = unit->getGainAdjusterControl())
        {
            // Linear factors, 10^(dB/20): 10^(-9/20) = 0.3548, 10^(21/20) = 11.22 and, for the
            // starting gain, 10^(6/20) = 1.995.
            gain->setGainRange (0.35481340f, 11.220184f);
            gain->setGain (1.9952623f);
        }
    // Made even without a recorder unit, then with a null control, so getRecorder() is not null
    // after initialise().
    recorder = std::make_unique<UiRecorder> (unit != nullptr ? unit->getRecorderControl() : nullptr);
    recorder->addListener (this);
    recorder->setRegistrar ([] (const juce::File& file) { db::DatabaseIF::getInstance()->registerRecording (file.getFullPathName()); });
    for (auto& player : players)
        player->initialise();
    for (auto& player : players)
        engine.addClient (player.get());
    zoomWaveUpdater = std::make_unique<UiZoomWaveUpdater> (*this);
    listenToDevice();
}

// Refuses a deck other than 0 or 1 and a second start while a mix runs. The driver is kept for
// later mixes; beats goes to it unchecked.
bool UiManager::startAutoMix (int deck, int beats)
{
    if ((deck != 0 && deck != 1) || isAutoMixRunning())
        return false;
    if (autoMix == nullptr)
        autoMix = std::make_unique<UiAutoMixingManager> (*this);
    return autoMix->start (deck, beats);
}

bool UiManager::isAutoMixRunning() const noexcept
{
    return autoMix != nullptr && autoMix->isRunning();
}

// Leaves the player objects alive. The destructor calls this again, so after an earlier call both
// steps run a second time on the same players.
void UiManager::detachPlayers()
{
    for (auto& player : players)
        if (player != nullptr)
        {
            engine.removeClient (player.get());
            player->detachFromEngine();
        }
}

void UiManager::recordingStateChanged (int recording, const juce::String& path, int result)
{
    if (callback != nullptr)
        callback->notifyChangeRecordingState (recording != 0, path, result);
}

void UiManager::recordingTimeChanged (int seconds)
{
    if (callback != nullptr)
        callback->notifyUpdateRecordingTime (seconds);
}

UiPlayer* UiManager::getPlayer (int deck) const noexcept
{
    return deck >= 0 && deck < kNumPlayers ? players[deck].get() : nullptr;
}

// Reaches just the parts that exist at the time of the call; before initialise() it does no more
// than store the pointer.
void UiManager::setCallBack (DJSystemFunctionCallBack* newCallback)
{
    callback = newCallback;
    if (mixer != nullptr)
        mixer->setCallBack (newCallback);
    if (effecter != nullptr)
        effecter->setCallBack (newCallback);
    if (transition != nullptr)
        transition->setCallBack (newCallback);
    for (auto& player : players)
        if (player != nullptr)
            player->setCallBack (newCallback);
}

void UiManager::showCaution (int code)
{
    if (cautionHandler)
        cautionHandler (code);
}

// Returns 1 even when the deck number has no player and nothing was posted.
int UiManager::engineCallback (int deck, int value)
{
    if (auto* player = getPlayer (deck))
        player->post (13, value, 0, 0);
    return 1;
}

void UiManager::deviceConnected (const juce::String& name)
{
    // Used as a one-shot: timerCallback() stops it after the first 500 ms and sends the headphone
    // cue lamps. A further connection within that time starts the wait again.
    startTimer (kLampRefreshTimer, 500);
    auto& timer = UiTimer::getInstance();
    if (! timer.isRunning())
        timer.start (8);
    if (callback != nullptr)
        callback->notifyChangeConnectedDevice (name, true);
    // This model alone is sent the stored back spin length on connecting.
    if (name.equalsIgnoreCase ("KZT-410"))
        backSpinLengthChanged();
}

void UiManager::deviceDisconnected (const juce::String& name)
{
    // Any controller going ends the updater's request or transfer (its
    // outcome still reaches the flow) and the updater with it.
    firmwareUpdater.release();
    UiTimer::getInstance().stop();
    stopTimer (kLampRefreshTimer);
    if (callback != nullptr)
    {
        callback->notifyChangeConnectedDevice (name, false);
        for (auto& player : players)
            if (player != nullptr)
                player->releaseCueIfSet();
        // Every pad of both decks that is still on.
        for (int deck = 0; effecter != nullptr && deck < kNumPlayers; ++deck)
            if (auto* pads = effecter->getPadComp (deck))
                for (unsigned pad = 0; pad < PadFxComp::kNumPads; ++pad)
                    if (pads->isPadFxOn (pad))
                        pads->setPadFxOnOff (pad, false);
    }
}

void UiManager::otherDeviceDetected (const juce::String& name)
{
    if (callback != nullptr)
        callback->notifyDetectOtherDevice (name);
}

// Load buttons report presses alone, as note 2 with the deck: load2 gives (2, true, 1). Forward
// and back report notes 0 and 1 with deck -1, and their lamps follow both press and release, with
// or without a callback.
void UiManager::eventBool (DeviceObject& sender, bool state)
{
    const bool press = state == 1;
    if (&sender == load1.get() || &sender == load2.get())
    {
        if (press && callback != nullptr)
            callback->notifyMidiNote (2, true, &sender == load1.get() ? 0 : 1);
    }
    else if (&sender == forward.get() || &sender == back.get())
    {
        if (press && callback != nullptr)
            callback->notifyMidiNote (&sender == forward.get() ? 0 : 1, true, -1);
        (&sender == forward.get() ? forward : back)->outputOnOffIfChanged (press);
    }
}

// The browse element's relative step goes out as control 0 with deck -1, for no deck; eventInt()
// uses control 1 for the demo mode value.
void UiManager::eventDelta (DeviceObject& sender, int value)
{
    if (&sender == browse.get() && callback != nullptr)
        callback->notifyMidiCC (0, value, -1);
}

void UiManager::eventInt (DeviceObject& sender, int value)
{
    if (&sender == demoMode.get() && callback != nullptr)
        callback->notifyMidiCC (1, value, -1);
}

void UiManager::samplerPadChanged (int deck, int pad, bool playing)
{
    // Sampler pads take the button codes from 23 up: pad 0 is 23, pad 3 is 26.
    if (callback != nullptr)
        callback->updateDeckButtonState (deck, 23 + pad, playing ? 1 : 0);
}

// The listener call carries no value, so the setting is read here. A player without a deck, or a
// deck without auto gain control, is passed over.
void UiManager::autoGainChanged()
{
    const bool on = PreferenceManager::sharedManager().isOnEQAutoGain();
    for (auto& player : players)
        if (player != nullptr && player->getDeck() != nullptr)
            if (auto* gain = player->getDeck()->getAutoGainControl())
            {
                if (on)
                    gain->enable();
                else
                    gain->disable();
            }
}

void UiManager::quantizeSizeChanged()
{
    for (auto& player : players)
        if (player != nullptr)
            player->applyQuantizeSetting();
}

void UiManager::crossFaderCurveChanged()
{
    if (mixer != nullptr)
        mixer->crossFaderCurveChanged();
}

void UiManager::autoCueChanged()
{
    const bool on = PreferenceManager::sharedManager().isAutoCue();
    for (auto& player : players)
        if (player != nullptr && player->getDeck() != nullptr)
            player->getDeck()->enableAutoCue (player.get(), on ? 1 : 0);
}

void UiManager::playStopTimeChanged()
{
    for (auto& player : players)
        if (player != nullptr)
            player->applyVinylSpeedSetting();
}

// Sends the setting in steps of 16: 0, 1 and 2 become 0, 16 and 32. A value outside that range
// sends nothing.
void UiManager::backSpinLengthChanged()
{
    const int setting = PreferenceManager::sharedManager().djKZTFennickBack();
    if (setting >= 0 && setting <= 2)
        backSpin->outputValue (setting * 16);
}

// Same steps of 16 with one more choice, so 3 becomes 48.
void UiManager::demoModeChanged()
{
    const int setting = PreferenceManager::sharedManager().djKZTFennickDemoMode();
    if (setting >= 0 && setting <= 3)
        demoMode->outputValue (setting * 16);
}

void UiManager::timerCallback (int timerId)
{
    if (timerId != kLampRefreshTimer)
        return;
    // A MultiTimer repeats until stopped, so this is what makes the lamp refresh happen once per
    // connection.
    stopTimer (kLampRefreshTimer);
    if (mixer != nullptr)
        for (int channel = 0; channel < UiMixer::kNumChannels; ++channel)
            if (auto* strip = mixer->getChannel (channel))
                strip->sendHeadphoneCueLamp();
}

// Finds the sync master's deck index by comparing pointers, then takes the other deck: master on 0
// gives deck 1, a master on another index gives deck 0.
vqxfrm::IDjPlayerState* UiManager::getStateOfDeckBesideSyncMaster() const
{
    auto* system = engine.getSystem();
    if (system == nullptr || system->getNumDecks() == 0)
        return nullptr;
    auto* sync = system->getSyncManager();
    auto* master = sync != nullptr ? sync->getCurrentSyncMaster() : nullptr;
    if (master == nullptr)
        return nullptr;
    int masterIndex = -1;
    // Each deck control is converted to its ISyncMaster pointer first, so that both sides of the
    // comparison have the same type. The loop ends at the first match; a master that is no deck
    // leaves -1.
    for (int i = 0; i < system->getNumDecks() && masterIndex < 0; ++i)
        if (auto* control = system->getDeckControl (i); control != nullptr && static_cast<vqxfrm::ISyncMaster*> (*control) == master)
            masterIndex = i;
    if (masterIndex < 0)
        return nullptr;
    auto* other = system->getDeckControl (masterIndex == 0 ? 1 : 0);
    return other != nullptr ? other->refDjPlayerState() : nullptr;
}

} // namespace djplay
