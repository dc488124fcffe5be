#pragma once

#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceDefinition.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/FWUpdaterSlot.h"
#include "djplay_UiRecorder.h"
#include "djplay_UiSampler.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/settings/PreferenceManager.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vqxfrm
{
class IDjPlayerState;
}

namespace djengine
{
class DjEngineIF;
}

namespace djplay
{

class DJSystemFunctionCallBack;
class HotCueStore;
class UiAutoMixingManager;
class UiEffecter;
class UiMixer;
class UiTransitionFx;
class UiPlayer;
class UiZoomWaveUpdater;

// The UI-side owner of the engine bridge's deck objects: the two UI players,
// the controller elements that belong to no deck (browse, forward, back, the
// two load buttons and the compact controllers' setting elements), and the
// reactions to controller connections and setting changes. Reports go to the
// screens through the callback object (not owned), cautions through the
// caution handler.
//
// Threads: message thread throughout.
class UiManager : public DeviceComponent,
                  public DeviceManager::Listener,
                  public UiSampler::Listener,
                  public UiRecorder::Listener,
                  public PreferenceListener,
                  public vqxfrm::MultiRouteAudioDeviceExtListener,
                  public juce::AudioIODeviceType::Listener,
                  private juce::MultiTimer
{
public:
    // The first record of the controller definitions' device table
    // (deviceDefinitions) whose name is the same model as `portName`; null:
    // none. The output layout reads its flags 4 to 7.
    static const DeviceDefinition* findOutputDeviceRow (const juce::String& portName);
    // Whether two device or port names denote the same model, and the
    // canonical form they are compared in (maker's name and driver words
    // dropped, model suffixes rewritten so that no model's name contains
    // another's).
    static bool isSameDeviceName (const juce::String& a, const juce::String& b);
    static juce::String normaliseDeviceName (const juce::String& name);
    using OutputPortRecord = vqxfrm::MultiRouteAudioIODevice::OutputChannelInfo;

    static constexpr int kNumPlayers = 2;

    explicit UiManager (djengine::DjEngineIF& engine);
    ~UiManager() override;

    // Builds and initialises the UI players and puts their clients into the
    // engine facade's client list.
    void initialise();

    djengine::DjEngineIF& getEngine() const noexcept { return engine; }
    // The audio device manager of the engine's system, null before the system
    // exists.
    juce::AudioDeviceManager* getDeviceManager() const { return deviceManager(); }
    // The published state of the deck that is not the sync manager's current
    // master, null when there is no system, no master or the master is not a
    // deck.
    vqxfrm::IDjPlayerState* getStateOfDeckBesideSyncMaster() const;
    UiPlayer* getPlayer (int deck) const noexcept;
    UiMixer* getMixer() const noexcept { return mixer.get(); }
    UiEffecter* getEffecter() const noexcept { return effecter.get(); }
    UiSampler* getSampler() const noexcept { return sampler.get(); }
    UiTransitionFx* getTransition() const noexcept { return transition.get(); }
    UiRecorder* getRecorder() const noexcept { return recorder.get(); }
    // The zoomed-waveform frames' deliverer (made by initialise, its own
    // thread not started): the screens' view calls its notifyZoom.
    UiZoomWaveUpdater* getZoomWaveUpdater() const noexcept { return zoomWaveUpdater.get(); }
    // The automix driver, null until the first automatic crossfade.
    UiAutoMixingManager* getAutoMix() const noexcept { return autoMix.get(); }
    // Starts an automatic crossfade to `deck` over `beats` beats of the other
    // deck (the deck screen's automix); creates the driver on first use.
    // Returns whether it started.
    bool startAutoMix (int deck, int beats);
    bool isAutoMixRunning() const noexcept;
    // The one worker that keeps both decks' hot cues in the analysis files.
    HotCueStore& getHotCueStore() const noexcept { return *hotCueStore; }
    // The controller firmware updater the update flow uses; cancelled and
    // deleted whenever a controller is disconnected.
    FWUpdaterSlot& getFirmwareUpdaterSlot() noexcept { return firmwareUpdater; }

    // Hands the callback object to the UI players as well (null: none).
    void setCallBack (DJSystemFunctionCallBack* callback);
    DJSystemFunctionCallBack* getCallBack() const noexcept { return callback; }

    // The main screen's caution alert.
    void setCautionHandler (std::function<void (int)> handler) { cautionHandler = std::move (handler); }
    void showCaution (int code);

    // The deck the tempo master plays on, -1 for none (code 120 writes it).
    int getTempoMasterDeck() const noexcept { return tempoMasterDeck; }
    void setTempoMasterDeck (int deck) noexcept { tempoMasterDeck = deck; }

    // The engine's callback: posts a kind-13 message to a deck's UI player.
    int engineCallback (int deck, int value);

    // The UI players leave their decks (before the engine goes).
    void detachPlayers();

    void deviceConnected (const juce::String& name) override;
    void deviceDisconnected (const juce::String& name) override;
    void otherDeviceDetected (const juce::String& name) override;

    void eventBool (DeviceObject& sender, bool state) override;
    void eventDelta (DeviceObject& sender, int value) override;
    void eventInt (DeviceObject& sender, int value) override;

    void samplerPadChanged (int deck, int pad, bool playing) override;
    void recordingStateChanged (int recording, const juce::String& path, int result) override;
    void recordingTimeChanged (int seconds) override;

    // The output layout: rate, channels, master and headphone outputs and
    // the hardware-dependent mixer settings for the current device (a sound
    // card of a controller: 48 kHz, master 0/1, headphones 2/3 and its row's
    // flags; otherwise 44.1 kHz and, with "Audio Split", headphones 2/3).
    // Without force nothing happens while the device's output channel names
    // are those of the last selection. Ends with notifyChangeAudioRouting.
    void selectAudioDevice (bool force);
    // A changed route or device list: selectAudioDevice (false) on the
    // message thread (any thread may call these).
    void onAudioRouteChanged() override;
    void audioDeviceListChanged() override;
    // The external device's output ports as last selected (empty without
    // one), for the screens.
    const std::vector<OutputPortRecord>& getOutputRouting() const noexcept { return outputRouting; }
    // The screens' routing record of an output port: its name, channel
    // number, port kind and the engine output feeding it.
    struct AudioRoutingInfo
    {
        juce::String name;
        std::int32_t channelNumber = 0, portKind = 0, mapIndex = -1;
    };
    // Appends one record per entry of the output routing, in order.
    void getAudioRoutingInfo (std::vector<AudioRoutingInfo>& records) const;
    // Routes the engine's outputs as `records` say (the routing list with
    // other output indices): the live device's channel map, its routing list
    // and this manager's. False, changing nothing, without a multi-route
    // device, when a list no longer matches the records (count, port name,
    // channel number, port kind), when the device is closed or has no unit,
    // or when the unit refuses the map. Only the first 32 channels are
    // mapped. Nothing is stored: a new route starts from the device's
    // default. Message thread.
    bool applyAudioRouting (const std::vector<AudioRoutingInfo>& records);
    const juce::String& getExternalPortName() const noexcept { return externalPortName; }

    void audioSplitChanged() override;
    void autoGainChanged() override;
    void quantizeSizeChanged() override;
    void crossFaderCurveChanged() override;
    void autoCueChanged() override;
    void playStopTimeChanged() override;
    void backSpinLengthChanged() override;
    void demoModeChanged() override;

private:
    void timerCallback (int timerId) override;
    juce::AudioDeviceManager* deviceManager() const;
    void listenToDevice();
    void stopListeningToDevice();

    djengine::DjEngineIF& engine;
    std::unique_ptr<HotCueStore> hotCueStore;
    std::unique_ptr<UiPlayer> players[kNumPlayers];
    std::unique_ptr<UiMixer> mixer;
    std::unique_ptr<UiEffecter> effecter;
    std::unique_ptr<UiTransitionFx> transition;
    std::unique_ptr<UiSampler> sampler;
    std::unique_ptr<UiRecorder> recorder;
    std::unique_ptr<UiAutoMixingManager> autoMix;
    std::unique_ptr<UiZoomWaveUpdater> zoomWaveUpdater;
    // The output layout's memory of its last selection.
    juce::String externalPortName;
    juce::StringArray outputChannelNames;
    std::vector<OutputPortRecord> outputRouting;
    int bufferSize = 256;
    vqxfrm::MultiRouteAudioIODeviceExtension* routeDevice = nullptr; // listened to
    juce::AudioIODeviceType* deviceType = nullptr;                     // listened to
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);      // for posted selections
    DJSystemFunctionCallBack* callback = nullptr;
    std::function<void (int)> cautionHandler;
    int tempoMasterDeck = -1;
    std::unique_ptr<DeviceComponent> browse, forward, back, load1, load2, isolatorMode, dump, backSpin, demoMode;
    FWUpdaterSlot firmwareUpdater;
};

} // namespace djplay
