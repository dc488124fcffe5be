/*
 * Drives a transition between two decks from the cross-fader. Each move enters at crossFaderMoved
 * and goes to both effect components, then updateTransition works out how far the outgoing deck
 * has travelled and sets activity, mutes and lamp. For cut-in types it also starts a timer that
 * wiggles the incoming deck's jog and then swaps the playing deck. The shared state is 0 when off,
 * 1 at an edge, 2 inside the zone, 3 during the wiggles and 4 after the cut; outgoing names the
 * deck being left, and the incoming one is always 1 - outgoing.
 */
#include "djplay_UiTransitionFx.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/controller/BlinkManager.h"
#include "Source/controller/TransitionLedManager.h"
#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>
#include <cmath>

namespace djplay
{

namespace
{
constexpr int kTouch = 341, kRelease = 342, kMove = 343;
constexpr int kNoteTransition = 6;
constexpr int kFilterMix = 10;

// A blink period from a length in ms: short lengths become 100 ms and the
// 300 and 400 ranges snap to 300 and 500.
int blinkPeriod (int lengthMs) noexcept
{
    if (lengthMs <= 99)
        return 100;
    // So 299 stays 299, 350 becomes 300, 450 becomes 500 and 501 passes unchanged.
    if (lengthMs >= 300 && lengthMs <= 399)
        return 300;
    if (lengthMs >= 400 && lengthMs <= 500)
        return 500;
    return lengthMs;
}

// Fast blinks flash dimmer; a longer period keeps the pattern's own level.
std::uint8_t blinkLevel (int periodMs, std::uint8_t patternLevel) noexcept
{
    if (periodMs <= 149)
        return 20;
    if (periodMs <= 199)
        return 30;
    if (periodMs <= 249)
        return 50;
    if (periodMs <= 349)
        return 80;
    return patternLevel;
}

struct LedPattern
{
    std::uint8_t top, bottom, off, step;
};
constexpr LedPattern kSteadyBlink { 100, 10, 0, 0 };
constexpr LedPattern kFallingBlink { 100, 10, 10, 25 };
constexpr LedPattern kShortBlink { 100, 20, 20, 20 };

// The levels sit in the one shared TransitionLedManager, so each new blink replaces the pattern of
// the one before.
void startLedBlink (const DeviceComponent& element, int periodMs, LedPattern pattern, int repeats)
{
    auto& led = TransitionLedManager::getInstance();
    led.topLevel = led.level = pattern.top;
    led.bottomLevel = pattern.bottom;
    led.offLevel = pattern.off;
    led.step = pattern.step;
    led.periodMs = periodMs;
    BlinkManager::getInstance().setBlink (&element, periodMs, &led, repeats, 1, 0);
}
} // namespace

UiTransitionFx::UiTransitionFx (UiManager& ownerIn) : DeviceComponent (0, {}, false), owner (ownerIn)
{
    auto* system = owner.getEngine().getSystem();
    for (int channel = 0; channel < kNumChannels; ++channel)
        comps[channel] = std::make_unique<TransitionFxComp> (*system, channel);
    element = makeChild ("TransitionFx", 0);
    TransitionLedManager::getInstance().setTarget (element.get());
    DeviceManager::getInstance().addListener (this);
}

UiTransitionFx::~UiTransitionFx()
{
    // The timer goes first, since its callback uses the components. The blink and the LED target
    // refer to element by raw pointer and are cleared before it is destroyed; the target is left
    // alone if it has since been set to another element.
    stopTimer();
    DeviceManager::getInstance().removeListener (this);
    BlinkManager::getInstance().removeBlink (element.get());
    auto& led = TransitionLedManager::getInstance();
    if (led.getTarget() == element.get())
        led.setTarget (nullptr);
    element.reset();
    comps[1].reset();
    comps[0].reset();
}

TransitionFxComp* UiTransitionFx::getComp (int channel) const noexcept
{
    return channel >= 0 && channel < kNumChannels ? comps[channel].get() : nullptr;
}

int UiTransitionFx::takeOutgoingDeck() const noexcept
{
    // A preset deck wins. Otherwise the fader's side decides, and an exactly centred fader counts
    // as deck 0.
    if (presetOutgoing != -1)
        return presetOutgoing;
    return crossFader > 0.0f ? 1 : 0;
}

void UiTransitionFx::setOnOff (bool switchOn)
{
    if (switchOn == on)
        return;
    on = switchOn;
    if (! on)
    {
        stop();
        state = 0;
        return;
    }
    if (selectedType == -1)
    {
        // The state is still 0 during this call, so it only stores the type and resets; the
        // outgoing deck and the first update have to follow here.
        selectTransitionFx (kFilterMix);
        state = 1;
        outgoing = takeOutgoingDeck();
        updateTransition();
        return;
    }
    stop();
    state = 1;
    outgoing = takeOutgoingDeck();
    updateTransition();
    if (auto* mixer = owner.getMixer())
        mixer->setTransitionCurve (selectedType == 3 || selectedType == 4 || selectedType == 5 || selectedType > 7);
}

bool UiTransitionFx::selectTransitionFx (int type)
{
    selectedType = type;
    for (auto& comp : comps)
        comp->selectTransitionFx (type);
    // Must come before outgoing is chosen anew, because stopping a countdown releases the jog of
    // deck 1 - outgoing. With the state at 0 the choice is only stored, and setOnOff applies it
    // later.
    stop();
    if (state == 0)
        return true;
    outgoing = takeOutgoingDeck();
    updateTransition();
    if (auto* mixer = owner.getMixer())
        mixer->setTransitionCurve (! isCutIn (type));
    return true;
}

void UiTransitionFx::crossFaderMoved (float x)
{
    // Kept even while switched off, so that takeOutgoingDeck knows the fader's side when the
    // effect is switched on.
    crossFader = x;
    for (auto& comp : comps)
        comp->setCrossFaderPosition (x);
    updateTransition();
}

// Returns lamp, components, mutes, countdown and mixer curve to rest. It leaves state and outgoing
// to its callers.
void UiTransitionFx::stop()
{
    setSteadyLamp (10);
    ledOnce = false;
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        comps[channel]->setActive (false);
        setMute (channel, false);
    }
    if (isTimerRunning())
        stopCountdown();
    if (auto* mixer = owner.getMixer())
        mixer->setTransitionCurve (true);
    armed = false;
}

void UiTransitionFx::updateTransition()
{
    if (state == 0 || outgoing < 0)
        return;
    const int d = outgoing;
    const float t = TransitionFxComp::travel (d, crossFader);
    const int type = selectedType;
    if (isCutIn (type))
    {
        if (t >= 1.0f)
        {
            // The fader reached the far edge before the countdown was done, so the swap is made at
            // once. This must precede the change of outgoing further down, which cutOver still
            // reads.
            if (isTimerRunning())
            {
                stopCountdown();
                cutOver();
            }
            armed = false;
        }
        else if (t > -1.0f)
        {
            // armed stays set after the countdown has run out, so further moves inside the zone do
            // not start a second one; reaching either edge clears it.
            if (! isTimerRunning() && ! armed)
            {
                // Hundredths of a BPM; an unknown tempo of 0 becomes 12000, which is 120 BPM or
                // 500 ms per beat.
                const float v = outgoingBpm() * 100.0f;
                startCountdown (v == 0.0f ? 12000.0f : v);
                armed = true;
            }
        }
        else
        {
            if (isTimerRunning())
                stopCountdown();
            armed = false;
        }
    }
    // At either edge the effect rests. At the far edge the decks also swap roles, so moving the
    // fader back is a transition out of the other deck.
    if (t <= -1.0f || t >= 1.0f)
    {
        comps[0]->setActive (false);
        comps[1]->setActive (false);
        setMute (d, false);
        state = 1;
        if (t >= 1.0f)
            outgoing = 1 - d;
    }
    else
    {
        comps[d]->setActive (true);
        if (type == kFilterMix)
            comps[1 - d]->setActive (true);
        // Deck 0 is muted from -0.25 upwards and deck 1 anywhere below 0.25, so at the centre the
        // outgoing deck is silent whichever it is.
        if (type == 6 || type == 8)
            setMute (d, d == 0 ? crossFader >= -0.25f : crossFader < 0.25f);
        // States 3 and 4 belong to the countdown and must survive fader moves inside the zone;
        // only an edge takes them back to 1.
        if (state != 3 && state != 4)
        {
            comps[d]->resetBeatLevel();
            state = 2;
        }
    }
    // State 3 has no branch, which leaves the short blink from timerCallback running. For the
    // filter mix the lamp follows the distance from the centre: 0.5 on either side gives 50.
    if (state == 1)
    {
        // An edge ends the zone: the next run may flash its four again.
        ledOnce = false;
        setSteadyLamp (100);
    }
    else if (state == 4)
        setSteadyLamp (30);
    else if (state == 2 && type == kFilterMix)
        setLamp ((int) (std::abs (crossFader) * 100.0f));
    else if (state == 2)
        blinkWhileRunning (t);
}

void UiTransitionFx::blinkWhileRunning (float t)
{
    const float bpm = outgoingBpm();
    // 120 BPM gives 500 ms, the same length used when the tempo is unknown.
    beatLength = bpm * 100.0f == 0.0f ? 500.0f : 60000.0f / bpm;
    const int type = selectedType;
    LedPattern pattern = kSteadyBlink;
    float beats = 1.0f;
    bool shortZone = false;
    switch (type)
    {
        case 0:
        case 3:
            // Twice the roll's length.
            beats = t < -0.5f ? 1.0f : t < 0.0f ? 0.5f : t < 0.5f ? 0.25f : 0.125f;
            break;
        case 1: case 2: case 4: case 6: case 7:
            break;
        case 5:
        case 9:
            shortZone = t >= 0.25f;
            break;
        case 8:
            shortZone = t >= -0.25f;
            beats = 0.5f;
            break;
        default:
            pattern = kFallingBlink;
            break;
    }
    // Moving back out of the short zone lets the next entry flash again.
    if ((type == 5 || type == 8 || type == 9) && ! shortZone)
        ledOnce = false;
    if (shortZone)
    {
        startShortBlink (type == 8 ? 0.5f : 0.25f);
        return;
    }
    if (ledOnce)
        return;
    // At 128 BPM a beat is 468.75 ms: a whole beat becomes 500 ms at full level, half a beat 234
    // ms at level 50, and a quarter 117 ms at level 20.
    const int period = blinkPeriod ((int) (beatLength * beats));
    pattern.top = blinkLevel (period, pattern.top);
    startLedBlink (*element, period, pattern, -1);
}

void UiTransitionFx::startShortBlink (float beats)
{
    // Fader moves call this repeatedly, and without the guard each one would restart the flashes.
    if (ledOnce)
        return;
    ledOnce = true;
    startLedBlink (*element, blinkPeriod ((int) (beatLength * beats)), kShortBlink, 4);
}

float UiTransitionFx::outgoingBpm() const
{
    auto* player = owner.getPlayer (outgoing);
    // Returns 0 when the player or its state is missing; the callers then fall back to a beat of
    // 500 ms.
    return player != nullptr && player->getState() != nullptr ? player->getState()->getOutputBpm (false) : 0.0f;
}

void UiTransitionFx::startCountdown (float bpmTimes100)
{
    beatLength = 6000000.0f / bpmTimes100;
    cutStep = 0;
    wiggles = 0;
    wiggleSpeed = 2.0f;
    // Saved before the override below, or the override itself would later be restored as the
    // deck's own speed.
    saveVinylSpeeds();
    setVinylSpeeds (false);
    if (isTimerRunning())
        return;
    const int incoming = 1 - outgoing;
    jumpToCue (incoming);
    if (auto* player = owner.getPlayer (incoming))
        player->eventJogTouch (kTouch, 0);
    // Three beats of waiting plus four quarter-beat gaps between the wiggles put the cut on the
    // fourth beat: at 120 BPM, 1500 + 4 x 125 = 2000 ms.
    startTimer (std::max (1, (int) (beatLength * 3.0f)));
}

void UiTransitionFx::timerCallback()
{
    // The timer would repeat by itself; each stage arms the next one with its own delay instead.
    stopTimer();
    auto* incoming = owner.getPlayer (1 - outgoing);
    if (wiggles <= 4)
    {
        if (state != 3)
        {
            state = 3;
            startShortBlink (0.25f);
        }
        if (wiggles == 0 && ! comps[outgoing]->isAnyLayerChanging())
        {
            auto& comp = *comps[outgoing];
            const int committed = comp.getCommittedType();
            if ((committed == 2 || committed == 7) && comp.isActive())
            {
                comp.getUnit().turnOn (2);
                if (committed == 7)
                    comp.getUnit().setParameterRatio (1, 0, 0.0f);
            }
        }
        if (incoming == nullptr)
            return;
        // Counts 0 to 4 send jog moves of 2000, -2000, 2000, -2000 and 2000. The fifth is followed
        // at once by a move of 0, the restored speeds and the first cut step.
        const int count = wiggles;
        incoming->eventJogTouch (kMove, (int) std::lround (wiggleSpeed * 1000.0f));
        wiggleSpeed = -wiggleSpeed;
        ++wiggles;
        if (count <= 3)
        {
            startTimer (std::max (1, (int) (beatLength * 0.25f)));
            return;
        }
        incoming->eventJogTouch (kMove, 0);
        setVinylSpeeds (true);
        stepCutIn();
        return;
    }
    if (cutStep < 4)
        stepCutIn();
}

void UiTransitionFx::stepCutIn()
{
    auto* incoming = owner.getPlayer (1 - outgoing);
    // The steps release the jog, return to the cue and swap the playing decks, each in its own
    // timer callback 1 ms apart. The fourth does nothing but lead to state 4.
    switch (cutStep)
    {
        case 0:
            if (incoming != nullptr)
                incoming->eventJogTouch (kRelease, 0);
            break;
        case 1:
            jumpToCue (1 - outgoing);
            break;
        case 2:
        {
            auto& comp = *comps[outgoing];
            if (comp.getCommittedType() == 0 && ! comp.isAnyLayerChanging())
                comp.getUnit().setParameterRatio (1, 0, 0.0f);
            if (incoming != nullptr)
            {
                // eventPlay both starts and stops a deck, so each call is made only after checking
                // that the deck is in the opposite condition.
                if (! isPlaying (1 - outgoing))
                    incoming->eventPlay();
                if (auto* out = owner.getPlayer (outgoing); out != nullptr && isPlaying (outgoing))
                    out->eventPlay();
            }
            break;
        }
        default:
            break;
    }
    ++cutStep;
    if (cutStep <= 3)
        startTimer (1);
    else
    {
        state = 4;
        setSteadyLamp (30);
    }
}

// Called only while the timer runs, which means startCountdown has already filled the saved speeds
// that are restored here.
void UiTransitionFx::stopCountdown()
{
    cutStep = 0;
    wiggles = 0;
    setVinylSpeeds (true);
    stopTimer();
    if (auto* incoming = owner.getPlayer (1 - outgoing))
    {
        incoming->eventJogTouch (kMove, 0);
        incoming->eventJogTouch (kRelease, 0);
    }
}

void UiTransitionFx::cutOver()
{
    auto* incoming = owner.getPlayer (1 - outgoing);
    // With no incoming player the outgoing deck is left playing.
    if (incoming == nullptr)
        return;
    incoming->eventJogTouch (kMove, 0);
    incoming->eventJogTouch (kRelease, 0);
    jumpToCue (1 - outgoing);
    if (! isPlaying (1 - outgoing))
        incoming->eventPlay();
    if (auto* out = owner.getPlayer (outgoing); out != nullptr && isPlaying (outgoing))
        out->eventPlay();
}

void UiTransitionFx::saveVinylSpeeds()
{
    for (int deck = 0; deck < kNumChannels; ++deck)
        if (auto* player = owner.getPlayer (deck); player != nullptr && player->getState() != nullptr)
        {
            savedVinyl[deck][0] = player->getState()->getVinylSpeedPerMs (true);
            savedVinyl[deck][1] = player->getState()->getVinylSpeedPerMs (false);
        }
}

// The second speed is passed on as saved in both cases; only the first is replaced by 1.0 during
// the countdown. saveVinylSpeeds must therefore have run before.
void UiTransitionFx::setVinylSpeeds (bool restore)
{
    for (int deck = 0; deck < kNumChannels; ++deck)
        if (auto* player = owner.getPlayer (deck); player != nullptr && player->getDeck() != nullptr)
            player->getDeck()->adjustVinylSpeed (restore ? savedVinyl[deck][0] : 1.0f, savedVinyl[deck][1]);
}

void UiTransitionFx::jumpToCue (int deck)
{
    auto* player = owner.getPlayer (deck);
    if (player == nullptr)
        return;
    // Stays at the track's start when there is no current cue, and a negative in point is raised
    // to 0.
    int at = 0;
    vqxfrm::BasicCueInfo cue;
    if (player->getState() != nullptr && player->getState()->getCurrentCueInfo (cue))
        at = std::max (0, (int) cue.getInPointMs());
    player->jumpToPositionMs (at, 0, true);
}

bool UiTransitionFx::isPlaying (int deck) const
{
    auto* player = owner.getPlayer (deck);
    // Bit 0x10000 is ignored, so 0x110 and 0x10110 both count as playing, while 0x10 alone does
    // not.
    return player != nullptr && player->getState() != nullptr
        && (player->getState()->getPlayMode() & ~0x10000u) == 0x110u;
}

void UiTransitionFx::setMute (int channel, bool mute)
{
    if (owner.getMixer() == nullptr)
        return;
    if (auto* mixer = owner.getMixer()->getMixerUnit())
        mixer->setChannelMute (channel, mute);
}

void UiTransitionFx::setLamp (int level)
{
    element->outputValueIfChanged (level);
}

void UiTransitionFx::setSteadyLamp (int level)
{
    // The blink is removed first so that it does not go on changing the lamp after the steady
    // level is set.
    BlinkManager::getInstance().removeBlink (element.get());
    setLamp (level);
}

void UiTransitionFx::deviceDisconnected (const juce::String&)
{
    BlinkManager::getInstance().removeCallback (&TransitionLedManager::getInstance());
}

void UiTransitionFx::eventBool (DeviceObject& sender, bool buttonState)
{
    // The button does not switch anything here: press and release are both passed to the callback,
    // and the switching itself happens in setOnOff.
    if (&sender == element.get() && callback != nullptr)
        callback->notifyMidiNote (kNoteTransition, buttonState != 0, -1);
}

} // namespace djplay
