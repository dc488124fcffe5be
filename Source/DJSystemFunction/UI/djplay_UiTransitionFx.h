#pragma once

#include "djplay_TransitionFxComp.h"

#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace djplay
{

class DJSystemFunctionCallBack;
class UiManager;

// The transition driver: switched on and off by the screens, it follows
// the crossfader from the outgoing deck to the incoming one. Between the
// edges the outgoing channel's transition effect runs (state 2); at an edge
// it stops (state 1) and, at the far edge, the incoming deck becomes the
// outgoing one. The cut-in types also park the incoming deck on its cue,
// count three beats of the outgoing deck, nudge it five times a quarter
// beat apart (state 3) and cut it in while the outgoing deck stops (state
// 4). Each deck's vinyl speeds are saved for the nudges and restored after.
// Element "TransitionFx" of deck 0: its button reports note 6; its lamp
// shows the state (100 waiting, 30 cut done, 10 off) and, while a
// transition runs, blinks in time with the outgoing deck through the
// process-wide TransitionLedManager and BlinkManager (FILTER MIX shows the
// crossfader's distance from the centre instead). A controller that
// disconnects ends every blink of the LED manager.
//
// Threads: message thread (its one-shot timer included).
class UiTransitionFx : private juce::Timer, public DeviceComponent, private DeviceManager::Listener
{
public:
    static constexpr int kNumChannels = 2;

    explicit UiTransitionFx (UiManager& owner);
    ~UiTransitionFx() override;

    void setCallBack (DJSystemFunctionCallBack* newCallback) noexcept { callback = newCallback; }
    TransitionFxComp* getComp (int channel) const noexcept;

    // The screens' switch.
    void setOnOff (bool on);
    bool isOn() const noexcept { return on; }
    bool selectTransitionFx (int type);
    int getSelectedType() const noexcept { return selectedType; }
    int getState() const noexcept { return state; }
    int getOutgoingDeck() const noexcept { return outgoing; }
    bool isCountingDown() const noexcept { return isTimerRunning(); }
    float getBeatLengthMs() const noexcept { return beatLength; }
    const DeviceComponent& getLedElement() const noexcept { return *element; }

    // Every crossfader position x (-1 deck 0 .. 1 deck 1), from the screen's
    // crossfader or the controller's: the components and the driver follow.
    void crossFaderMoved (float x);
    void updateTransition();
    void stop();

    void eventBool (DeviceObject& sender, bool state) override;

private:
    void timerCallback() override;
    void startCountdown (float bpmTimes100);
    void stopCountdown();
    void cutOver();
    void stepCutIn();
    void saveVinylSpeeds();
    void setVinylSpeeds (bool restore);
    void jumpToCue (int deck);
    bool isPlaying (int deck) const;
    void setMute (int channel, bool mute);
    void setLamp (int level);
    // A steady lamp: any blink of the element ends first.
    void setSteadyLamp (int level);
    // State 2's blinking for travel t of the outgoing deck.
    void blinkWhileRunning (float t);
    // Four flashes of `beats` of the outgoing deck's beat, once per zone.
    void startShortBlink (float beats);
    void deviceDisconnected (const juce::String& name) override;
    int takeOutgoingDeck() const noexcept;
    float outgoingBpm() const;
    static bool isCutIn (int type) noexcept { return type == 0 || type == 1 || type == 2 || type == 6 || type == 7; }

    UiManager& owner;
    DJSystemFunctionCallBack* callback = nullptr;
    std::unique_ptr<TransitionFxComp> comps[kNumChannels];
    std::unique_ptr<DeviceComponent> element;
    bool on = false;
    bool armed = false;
    int cutStep = 0, wiggles = 0;
    float beatLength = 500.0f;
    float wiggleSpeed = 2.0f;
    int presetOutgoing = -1;
    float crossFader = 0.0f;
    int selectedType = -1;
    int outgoing = -1;
    // Each deck's vinyl speeds (first and second setting) while nudged.
    float savedVinyl[kNumChannels][2] {};
    int state = 0;
    // Set while the four-flash pattern has been started in the current zone.
    bool ledOnce = false;
};

} // namespace djplay
