#include "djplay_UiTransitionFx.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"

#include "app/DjEngineIF.h"
#include "app/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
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
} // namespace

UiTransitionFx::UiTransitionFx (UiManager& ownerIn) : DeviceComponent (0, {}, false), owner (ownerIn)
{
    auto* system = owner.getEngine().getSystem();
    for (int channel = 0; channel < kNumChannels; ++channel)
        comps[channel] = std::make_unique<TransitionFxComp> (*system, channel);
    element = makeChild ("TransitionFx", 0);
}

UiTransitionFx::~UiTransitionFx()
{
    stopTimer();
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
    crossFader = x;
    for (auto& comp : comps)
        comp->setCrossFaderPosition (x);
    updateTransition();
}

void UiTransitionFx::stop()
{
    setLamp (10);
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
            if (isTimerRunning())
            {
                stopCountdown();
                cutOver();
            }
            armed = false;
        }
        else if (t > -1.0f)
        {
            if (! isTimerRunning() && ! armed)
            {
                auto* player = owner.getPlayer (d);
                const float bpm = player != nullptr && player->getState() != nullptr ? player->getState()->getOutputBpm (false) : 0.0f;
                const float v = bpm * 100.0f;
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
        if (type == 6 || type == 8)
            setMute (d, d == 0 ? crossFader >= -0.25f : crossFader < 0.25f);
        if (state != 3 && state != 4)
        {
            comps[d]->resetBeatLevel();
            state = 2;
        }
    }
    if (state == 1)
        setLamp (100);
    else if (state == 4)
        setLamp (30);
    else if (state == 2 && type == kFilterMix)
        setLamp ((int) (std::abs (crossFader) * 100.0f));
}

void UiTransitionFx::startCountdown (float bpmTimes100)
{
    beatLength = 6000000.0f / bpmTimes100;
    cutStep = 0;
    wiggles = 0;
    wiggleSpeed = 2.0f;
    saveVinylSpeeds();
    setVinylSpeeds (false);
    if (isTimerRunning())
        return;
    const int incoming = 1 - outgoing;
    jumpToCue (incoming);
    if (auto* player = owner.getPlayer (incoming))
        player->eventJogTouch (kTouch, 0);
    startTimer (std::max (1, (int) (beatLength * 3.0f)));
}

void UiTransitionFx::timerCallback()
{
    stopTimer();
    auto* incoming = owner.getPlayer (1 - outgoing);
    if (wiggles <= 4)
    {
        if (state != 3)
            state = 3;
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
        setLamp (30);
    }
}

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
    int at = 0;
    vqxfrm::BasicCueInfo cue;
    if (player->getState() != nullptr && player->getState()->getCurrentCueInfo (cue))
        at = std::max (0, (int) cue.getInPointMs());
    player->jumpToPositionMs (at, 0, true);
}

bool UiTransitionFx::isPlaying (int deck) const
{
    auto* player = owner.getPlayer (deck);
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
    element->sendValueIfChanged (level);
}

void UiTransitionFx::buttonEvent (DeviceComponent& sender, int buttonState)
{
    if (&sender == element.get() && callback != nullptr)
        callback->notifyMidiNote (kNoteTransition, buttonState != 0, -1);
}

} // namespace djplay
