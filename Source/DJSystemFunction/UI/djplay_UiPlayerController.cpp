// The UI player's controller face: its named element components, their
// button and value events, the hardware tempo slider's pick-up, and the
// indicators it drives.

#include "djplay_UiPlayer.h"

#include "Source/controller/DeviceEventKeys.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace djplay
{

namespace
{
// Drives registerControllerComponents, which makes one component per name and the whole pad grid
// at the null entry. The same strings are compared in eventBool, eventInt, eventDouble and passed
// to findComponent, so a name changed here must change there too, or its events and indicator stop
// matching.
const char* const kComponentNames[] = {
    "PlayPause", "Cue", "JumpToTrackStart", "TempoSlider", "TempoRange", "MasterTempo",
    nullptr, // the pads' three rows, eight pads each
    "HotCue", "Sampler", "LoopIn", "ReTrigger", "LoopOut", "ReloopExit", "4BeatLoop", "LoopHalf", "LoopDouble",
    "AutoLoop", "ActiveLoop", "Sync", "Shift", "LoadedIndicator", "JogPlayPauseIndicator", "JogPlayPauseIndicatorShort",
    "PlayingState", "TriggerEndWarning", "GetLoopActive", "@JogScratch", "@JogSearch", "@JogDiffValue", "@JogValue",
    "@JogPause", "HotCueSamplerMode", "HOTCUE_mode", "BEATLOOP_mode", "SAMPLER_mode", "PADFX_mode", "MANUALLOOP_mode",
};

// The pad index (0..7) of a "PAD<n><suffix>" name, or -1.
int padOf (const juce::String& name, const char* suffix)
{
    // The suffix must end the name, so "PAD3_HotCue+Shift" does not match "_HotCue" and the plain
    // and shifted rows stay apart.
    if (! name.startsWith ("PAD") || ! name.endsWith (suffix))
        return -1;
    const auto number = name.substring (3, name.length() - (int) std::strlen (suffix));
    const int n = number.getIntValue();
    // Turning the number back into text rejects leading zeros and trailing characters:
    // "PAD3_HotCue" gives 2, while "PAD03_HotCue" and "PAD9_HotCue" give -1.
    return n >= 1 && n <= 8 && juce::String (n) == number ? n - 1 : -1;
}
} // namespace

// The components vector owns the object and the returned pointer only borrows it. Each element is
// held through its own unique_ptr, so pointers handed out earlier stay good when the vector grows.
DeviceComponent* UiPlayer::makeComponent (const juce::String& componentName, int number)
{
    components.push_back (std::make_unique<DeviceComponent> (number, componentName, true));
    auto* component = components.back().get();
    addChild (component);
    return component;
}

void UiPlayer::registerControllerComponents()
{
    const int number = getDeviceNumber();
    for (const char* componentName : kComponentNames)
    {
        if (componentName != nullptr && juce::String (componentName) == "Shift")
        {
            // One shift shared by the decks (device number 0), and the
            // deck's own for a controller with a shift on each deck.
            makeComponent (componentName, 0);
            // A player whose own number is 0 already has its shift from the call above, so a
            // second one under the same name and number is not made.
            if (number != 0)
                makeComponent (componentName, number);
            continue;
        }
        if (componentName != nullptr)
        {
            makeComponent (componentName, number);
            continue;
        }
        for (int n = 1; n <= 8; ++n)
        {
            makeComponent ("PAD" + juce::String (n) + "_HotCue", number);
            makeComponent ("PAD" + juce::String (n) + "_HotCue+Shift", number);
            auto* beatLoop = makeComponent ("PAD" + juce::String (n) + "_BeatLoop", number);
            beatLoop->setOutputLevel (true, 36);
            beatLoop->setOutputLevel (false, 100);
        }
    }
    pickupRecheck = false;
    // Pick-up state 0 means the hardware slider is below the deck's tempo and has to rise to it, 1
    // means it is above and has to come down, and 2 means it has taken over and its moves are
    // applied.
    pickupState = 2;
    tempoSlider.pickupPending = false;
    // Listening starts once the components exist, because deviceConnected looks them up by name to
    // refresh the indicators.
    DeviceManager::getInstance().addListener (this);
    componentsRegistered = true;
}

// Linear search by exact name that returns the first match, so "Shift" yields the shared component
// with number 0. The result is null for an unknown name or before registration, and callers have
// to test it.
DeviceComponent* UiPlayer::findComponent (const juce::String& componentName) const
{
    for (const auto& component : components)
        if (component->getName() == componentName)
            return component.get();
    return nullptr;
}

// Maps a centred slider value to a tempo percentage, with separate scales because the positive
// side has one step fewer. With a range of 10, -8192 gives -10, -4096 gives -5, and 8191 gives 10
// within rounding, since 8191 * 8193 is one short of 67108864.
float UiPlayer::hardwareSliderPercent (int value, int range)
{
    if (value >= 1)
        return (float) (value * range) * (8193.0f / 67108864.0f);
    if (value < 0)
        return (float) (value * range) / 8192.0f;
    return 0.0f;
}

// Dispatches by component name. Some buttons act on press only, while Cue, ReTrigger, 4BeatLoop
// and the hot cue pads also need the release, so an early return added ahead of the chain would
// leave those held. The cast is unchecked, which means this handler may be attached to
// DeviceComponent objects only.
void UiPlayer::eventBool (DeviceObject& source, bool value)
{
    // Events come from this player's own components.
    auto& sender = static_cast<DeviceComponent&> (source);
    const auto& componentName = sender.getName();
    const bool press = value == 1;
    auto* d = getDeck();
    auto* state = getState();

    if (componentName == "PlayPause")
    {
        if (press)
            eventPlay();
        if (callback != nullptr)
            callback->updateDeckButtonPressed (deckIndex, 0, press);
    }
    else if (componentName == "Cue")
    {
        if (press)
            eventCueOn();
        else
            eventCueOff();
    }
    else if (componentName == "JumpToTrackStart")
    {
        if (! press)
        {
            sender.outputOnOffIfChanged (false);
            return;
        }
        deviceDisableLoopAdjust();
        if (isLoaded())
        {
            // The loop is left before the position moves to 0, so the jump is not made with the
            // old loop still active.
            if (state->isLooping())
                d->exitLoop (facadeClient(), true);
            d->movePlayPositionMs (facadeClient(), 0, isPlaying());
        }
        sender.outputOnOffIfChanged (true);
    }
    else if (componentName == "TempoRange")
    {
        if (! press)
        {
            sender.outputOnOffIfChanged (false);
            return;
        }
        tempoRange = nextTempoRange (tempoRange);
        tempoSlider.value = juce::jlimit (tempoSlider.minimum, tempoSlider.maximum, tempoSlider.value);
        if (callback != nullptr)
            callback->updateSliderPos (sliderId(), tempoSlider.value);
        // The slider has not moved, but its position now stands for another percentage, so the
        // tempo is set again. At a hardware value of -4096, going from a range of 10 to 20 would
        // change the tempo from -5 to -10 percent.
        if (isLoaded())
            setTempoRatio (hardwareSliderPercent (hardwareSlider, tempoRange) * 0.01f);
        sender.outputOnOffIfChanged (true);
    }
    else if (componentName == "MasterTempo")
    {
        if (press && d != nullptr)
        {
            const bool on = ! state->doesMasterTempoEnabled();
            d->enableMasterTempo (on ? 1 : 0);
            sender.outputOnOffIfChanged (on);
        }
    }
    else if (const int pad = padOf (componentName, "_HotCue"); pad >= 0)
    {
        if (press)
        {
            hotCueOn (pad);
            if (callback != nullptr)
                callback->updatePadButtonPressed (deckIndex, 0);
        }
        else
            hotCueOff (pad);
    }
    else if (const int shifted = padOf (componentName, "_HotCue+Shift"); shifted >= 0)
    {
        if (press)
        {
            // Hot cue numbers passed to the engine start two above the pad index, so the first pad
            // deletes number 2 and the eighth number 9.
            if (isLoaded())
                engine()->deleteHotCue (deckIndex, shifted + 2);
            if (callback != nullptr)
                callback->updatePadButtonPressed (deckIndex, 1);
        }
    }
    else if (const int loopPad = padOf (componentName, "_BeatLoop"); loopPad >= 0)
    {
        const auto length = beatLoopPads[(size_t) loopPad];
        const int code = beatLengthToCode (length.numerator, length.denominator);
        if (press && code != 0 && state != nullptr)
        {
            // The length is read before the command runs, because the command may change it. The
            // callback then gets 3 when the pad repeats the length that was already set, and 2
            // when it picks a different one.
            const auto before = state->getAutoBeatLoopState().beats;
            eventLoopCommand (code, 1);
            if (callback != nullptr)
                callback->updatePadButtonPressed (deckIndex,
                                                  code == beatLengthToCode (before.numerator, before.denominator) ? 3 : 2);
        }
    }
    else if (componentName == "LoopIn")
    {
        if (press)
            eventLoopIn();
    }
    else if (componentName == "ReTrigger")
        eventReTrigger (press);
    else if (componentName == "LoopOut")
    {
        if (press)
            eventLoopOut();
    }
    else if (componentName == "ReloopExit")
    {
        if (press)
            eventReloop();
    }
    else if (componentName == "4BeatLoop")
        eventLoopCommand (30, press ? 1 : 2);
    else if (componentName == "LoopHalf" || componentName == "LoopDouble")
    {
        const bool half = componentName == "LoopHalf";
        if (press)
        {
            // A running loop is resized on the deck itself. Without one, the stored length changes
            // instead, and the next AutoLoop press uses it.
            if (state != nullptr && state->isLooping())
            {
                if (half)
                    d->loopCut (this, false);
                else
                    d->loopDouble (this, false);
            }
            else if (half)
                halveStoredLength();
            else
                doubleStoredLength();
        }
        sender.outputOnOffIfChanged (press);
    }
    else if (componentName == "AutoLoop")
    {
        if (! press)
            return;
        // The one button both leaves and starts a loop: while looping it goes through eventReloop,
        // otherwise it starts the stored length. A length with no code (0) sends nothing.
        if (state != nullptr && state->isLooping())
            eventReloop();
        else if (const int code = beatLengthToCode (storedAutoLoopLength.numerator, storedAutoLoopLength.denominator); code != 0)
            eventLoopCommand (code, 1);
    }
    else if (componentName == "ActiveLoop")
        return;
    else if (componentName == "Sync")
    {
        if (press)
            eventSync();
        if (callback != nullptr)
            callback->updateDeckButtonPressed (deckIndex, 2, press);
    }
    else if (componentName == "Shift")
    {
        // The shared shift reports deck -1, and a deck's own shift reports that deck's index.
        if (callback != nullptr)
            callback->notifyMidiNote (3, press, sender.getDeviceNumber() == 0 ? -1 : deckIndex);
    }
    else
        selectPadMode (sender, value);
}

// Handles what eventBool did not match, and also stands in for a HotCue press when a device
// connects or disconnects. Names other than the three below leave the mode at -1 and change
// nothing.
void UiPlayer::selectPadMode (DeviceComponent& sender, int value)
{
    if (value != 1)
        return;
    const auto& componentName = sender.getName();
    int mode = -1;
    if (componentName == "HotCue")
        mode = 0;
    else if (componentName == "Sampler")
        mode = 1;
    else if (componentName == "HotCueSamplerMode")
        mode = padMode == 1 ? 0 : 1;
    if (mode < 0)
        return;
    padMode = mode;
    if (callback != nullptr)
        callback->notifyMidiNote (mode == 0 ? 5 : 4, true, deckIndex);
}

// All five indicators go off before one goes on, so at most one is lit. A mode outside 0 to 4
// leaves them all dark and keeps the previous padMode. The array order must follow the mode
// numbers.
void UiPlayer::setPadMode (int mode)
{
    static const char* const indicators[] = { "HOTCUE_mode", "BEATLOOP_mode", "SAMPLER_mode", "PADFX_mode",
                                              "MANUALLOOP_mode" };
    for (const char* name : indicators)
        if (auto* indicator = findComponent (name))
            indicator->outputOnOffIfChanged (false);
    if (mode < 0 || mode > 4)
        return;
    if (auto* indicator = findComponent (indicators[mode]))
        indicator->outputOnOffIfChanged (true);
    padMode = mode;
}

void UiPlayer::setTempoFromScreen (float position)
{
    // A position that is not a number moves nothing.
    if (! std::isfinite (position))
        return;
    const bool locked = isTempoSyncSlave();
    tempoSlider.value = position < tempoSlider.minimum || ! (tempoSlider.maximum > tempoSlider.minimum)
                          ? tempoSlider.minimum
                          : std::min (position, tempoSlider.maximum);
    // Screen position and tempo run in opposite directions: with a range of 10, position 0.5 means
    // -5 percent, passed on as a ratio of -0.05. The markers below are negated for the same
    // reason.
    const float percent = -position * (float) tempoRange;
    // While the deck follows another deck's tempo, the screen slider still moves but the deck's
    // tempo is left alone.
    if (! locked && isLoaded())
        setTempoRatio (percent * 0.01f);
    tempoLocked = locked;
    juce::StringArray names;
    if (DeviceManager::getInstance().getConnectedDeviceNames (names) == 0)
        return;
    // The controller's slider stays where it was: it takes over once it
    // reaches the screen's tempo.
    const float hardware = hardwareSliderPercent (hardwareSlider, tempoRange);
    pickupState = std::abs (hardware - percent) < 0.1f ? 2 : hardware > percent ? 1 : 0;
    tempoSlider.pickupPending = pickupState != 2;
    tempoSlider.markers[0] = -hardware / (float) tempoRange;
    tempoSlider.markers[1] = hardware / (float) tempoRange;
}

// Decides whether the hardware slider has reached the deck's tempo. With the deck at 2 percent and
// the slider at -3, the state is 0 until the slider rises above 1.9. The test is one-sided, so a
// fast move that jumps from -3 straight to 5 still picks up.
void UiPlayer::pickupEvaluate (float deckPercent, float sliderPercent)
{
    if (pickupRecheck)
    {
        pickupRecheck = false;
        // Only a slider that had taken over is compared afresh; a pending one keeps the side it is
        // approaching from. If the two are already within 0.1, the tests below return the state to
        // 2 in the same call.
        if (pickupState == 2)
            pickupState = sliderPercent < deckPercent ? 0 : sliderPercent > deckPercent ? 1 : 2;
    }
    if (pickupState == 0 && sliderPercent > deckPercent - 0.1f)
        pickupState = 2;
    else if (pickupState == 1 && sliderPercent < deckPercent + 0.1f)
        pickupState = 2;
    tempoSlider.pickupPending = pickupState != 2;
    tempoSlider.markers[0] = -sliderPercent / (float) tempoRange;
    tempoSlider.markers[1] = sliderPercent / (float) tempoRange;
}

// Takes the raw slider value, whose centre is 8192. The position is stored even while pick-up is
// pending, because setTempoFromScreen, the TempoRange button and resetTempoPickup all compute from
// the last one received.
void UiPlayer::eventInt (DeviceObject& sender, int value)
{
    if (sender.getName() != "TempoSlider")
        return;
    // The request is made before isTempoSyncSlave is asked below, so that answer reflects the
    // state after the request.
    const bool nominated = requestSyncMaster() != 0;
    hardwareSlider = value - 8192;
    const float deckPercent = deckTempoPercent();
    const float sliderPercent = hardwareSliderPercent (hardwareSlider, tempoRange);
    pickupEvaluate (deckPercent, sliderPercent);
    if (pickupState != 2)
        return;
    bool reapply = false;
    if (isTempoSyncSlave())
    {
        // A following deck ignores the slider unless the request above succeeded. If it did, the
        // screen slider moves and pendingSliderReapply is set, but the tempo is not set here.
        if (! nominated)
            return;
        reapply = true;
    }
    else if (isLoaded())
        setTempoRatio (sliderPercent * 0.01f);
    setTempoSliderFromPercent (sliderPercent);
    pendingSliderReapply = reapply;
}

void UiPlayer::eventDelta (DeviceObject& sender, int value)
{
    if (sender.getName() == "@JogDiffValue" && value != 0 && callback != nullptr)
        callback->notifyMidiNote (8, true, deckIndex);
}

void UiPlayer::eventDouble (DeviceObject& sender, double value)
{
    if (sender.getName() == "@JogDiffValue")
    {
        if (value != 0.0 && callback != nullptr)
            callback->notifyMidiNote (8, true, deckIndex);
        return;
    }
    if (sender.getName() != "@JogValue")
        return;
    if (callback != nullptr)
        callback->notifyMidiNote (8, false, deckIndex);
    // The value counts platter turns, converted to milliseconds at the current speed: 0.1 of a
    // turn at 45 gives 133 ms. The result shifts whichever loop point is being adjusted, with the
    // in point taking precedence if both flags are set.
    const int ms = (int) (value * 60000.0 / turntableSpeed.load (std::memory_order_relaxed));
    if (auto* d = getDeck())
    {
        if (loopInAdjust)
            d->adjustLoopPoint (facadeClient(), true, ms);
        else if (loopOutAdjust)
            d->adjustLoopPoint (facadeClient(), false, ms);
    }
}

// An odd value arms a fresh comparison for the next pickupEvaluate and returns. Zero evaluates at
// once with the recheck cleared, which leaves the slider picked up and just refreshes the markers.
// Without force, repeating the value already in effect does not reset a pending pick-up.
void UiPlayer::resetTempoPickup (int value, bool force)
{
    if (value != (int) pickupRecheck || force)
    {
        pickupRecheck = value != 0;
        pickupState = 2;
    }
    if ((value & 1) != 0)
        return;
    pickupState = 2;
    pickupEvaluate (deckTempoPercent(), hardwareSliderPercent (hardwareSlider, tempoRange));
}

// True only when a sync master exists, it is not this deck, and this deck's sync flag is set. The
// flag is bit 0x1000 of the upper 32 bits, the same one updateSyncIndicator reads. A deck index
// outside 0 to 3 is compared as deck 0.
bool UiPlayer::isTempoSyncSlave()
{
    const int master = currentMasterDeck();
    auto* facade = engine();
    auto* sync = facade != nullptr && facade->getSystem() != nullptr ? facade->getSystem()->getSyncManager() : nullptr;
    if (sync == nullptr || sync->getCurrentSyncMaster() == nullptr)
        return false;
    if (master == (deckIndex >= 0 && deckIndex <= 3 ? deckIndex : 0))
        return false;
    auto* state = getState();
    return state != nullptr && ((state->getSyncState() >> 32) & 0x1000u) != 0;
}

void UiPlayer::updateTransportIndicators (vqxfrm::IDjPlayerState* state)
{
    auto* playPause = findComponent ("PlayPause");
    auto* cue = findComponent ("Cue");
    auto* jogPause = findComponent ("@JogPause");
    auto* playing = findComponent ("PlayingState");
    // These four are updated as a set: if one of them cannot be found, none is touched, and the
    // MasterTempo and end warning updates below are skipped as well.
    if (state == nullptr || playPause == nullptr || cue == nullptr || jogPause == nullptr || playing == nullptr)
        return;
    const auto mode = state->getPlayMode();
    const bool atEnd = state->isOnTrackEnd (false);
    // A component that is already blinking is left alone, so repeated updates do not issue the
    // blink again.
    const auto blinkOnce = [] (DeviceComponent* c) {
        if (c->getIndicatorState() != DeviceComponent::kBlinking)
            c->outputBlink (true, 0, -1);
    };
    if ((mode & 0x10u) == 0)
    {
        playPause->outputOnOffIfChanged (false);
        cue->outputOnOffIfChanged (false);
        jogPause->outputOnOffIfChanged (false);
        playing->outputOnOffIfChanged (false);
    }
    else if (mode == 0x10110 || mode == 0x1110)
    {
        blinkOnce (playPause);
        cue->outputOnOffIfChanged (true);
        jogPause->outputOnOffIfChanged (false);
        playing->outputOnOffIfChanged (! atEnd);
    }
    else if (mode == 0x1010)
    {
        blinkOnce (playPause);
        cue->outputOnOffIfChanged (true);
        jogPause->outputOnOffIfChanged (false);
        playing->outputOnOffIfChanged (false);
    }
    else if ((mode & 0x110u) != 0x110u)
    {
        blinkOnce (playPause);
        if (atEnd)
            cue->outputOnOffIfChanged (false);
        else
            blinkOnce (cue);
        jogPause->outputOnOffIfChanged (true);
        playing->outputOnOffIfChanged (false);
    }
    else
    {
        playPause->outputOnOffIfChanged (true);
        cue->outputOnOffIfChanged (true);
        jogPause->outputOnOffIfChanged (false);
        playing->outputOnOffIfChanged (! atEnd);
    }
    if (auto* masterTempo = findComponent ("MasterTempo"))
        masterTempo->outputOnOffIfChanged (state->doesMasterTempoEnabled());
    if (auto* endWarning = findComponent ("TriggerEndWarning"))
    {
        const int remaining = std::max (0, state->getAudioSourceLengthMs()) - state->getElapsedTimeMs (false);
        // Subtracting 1 and comparing unsigned checks both ends at once: the warning shows from
        // 29999 ms down to 1 ms remaining. At 0 or below the subtraction wraps to a huge number
        // and the warning stays off.
        endWarning->outputOnOffIfChanged ((mode & 0x10u) != 0 && (mode & 0x110u) == 0x110u
                                    && (std::uint32_t) (remaining - 1) <= 29998u);
    }
}

void UiPlayer::updateHotCuePadIndicators()
{
    auto* state = getState();
    if (state == nullptr)
        return;
    const auto list = state->getHotCueInfoList();
    for (int i = 0; i < 8; ++i)
    {
        auto* pad = findComponent ("PAD" + juce::String (i + 1) + "_HotCue");
        auto* shifted = findComponent ("PAD" + juce::String (i + 1) + "_HotCue+Shift");
        if (pad == nullptr || shifted == nullptr)
            continue;
        const auto* record = i < list.size() ? list.getRecord (i) : nullptr;
        int colour = 0;
        // A record with an in point and an out point shows 36, one with only an in point shows the
        // pad's own colour, and an empty slot stays 0.
        if (record != nullptr && record->getInPointMs() >= 0)
            colour = record->getOutPointMs() >= 0 ? 36 : hotCuePadColours[(size_t) i];
        // A colour above 64 is not sent, so the pad keeps what it last showed.
        if (colour > 64)
            continue;
        pad->outputValueIfChanged (colour);
        shifted->outputValueIfChanged (colour);
    }
}

void UiPlayer::updateSyncIndicator (vqxfrm::IDjPlayerState* state)
{
    auto* sync = findComponent ("Sync");
    if (sync == nullptr || state == nullptr)
        return;
    if (((state->getSyncState() >> 32) & 0x1000u) == 0)
    {
        sync->outputOnOffIfChanged (false);
        return;
    }
    if ((state->getPlayMode() & 0x10u) == 0 && sync->getIndicatorState() == DeviceComponent::kBlinking)
        sync->outputOnOff (false);
    sync->outputOnOffIfChanged (true);
}

void UiPlayer::sendVinylIndication()
{
    auto* state = getState();
    if (auto* jog = findComponent ("@JogScratch"); jog != nullptr && state != nullptr)
        jog->setProperty (DeviceEventKeys::Vinyl.toString(), DeviceVariant::ofBool (state->doesVinylEnabled()));
}

void UiPlayer::updateJogIndicator()
{
    auto* longRing = findComponent ("JogPlayPauseIndicator");
    auto* shortRing = findComponent ("JogPlayPauseIndicatorShort");
    if (longRing == nullptr || shortRing == nullptr)
        return;
    auto* d = getDeck();
    auto* state = d != nullptr ? d->refDjPlayerState() : nullptr;
    if (state == nullptr || (state->getPlayMode() & 0x10u) == 0)
    {
        longRing->outputValueIfChanged (-1);
        shortRing->outputValueIfChanged (-1);
        return;
    }
    // Milliseconds for one platter turn: 60000 / 33.3 is about 1801.8 and 60000 / 45 about 1333.3.
    const float period = turntableSpeed.load (std::memory_order_relaxed) == 33 ? 1801.8019f : 1333.3334f;
    float whole = 0.0f;
    const float fraction = std::modf ((float) state->getElapsedTimeMs (false) / period, &whole);
    // The fraction of the current turn becomes whole degrees with an offset of about 63, wrapped
    // into one turn. At elapsed time 0 the sum truncates to 59 and the angle is 62; a fraction
    // near 0.9 reaches about 387 and wraps to about 27.
    const int angle = ((int) std::fma (fraction, 360.0f, 59.999996f) + 3) % 360;
    longRing->outputValueIfChanged (angle);
    shortRing->outputValueIfChanged (angle);
}

// Brings a newly connected controller in line with the deck. Without a player state the indicators
// are skipped, but hot cue mode is still selected and the jog interval is still set.
void UiPlayer::deviceConnected (const juce::String&)
{
    DeviceManager::getInstance().getConnectedObjects (getDeviceNumber());
    if (auto* state = getState())
    {
        if (auto* loaded = findComponent ("LoadedIndicator"))
            loaded->outputOnOffIfChanged ((state->getPlayMode() & 0x10u) != 0);
        updateTransportIndicators (state);
        updateHotCuePadIndicators();
        if (auto* active = findComponent ("ActiveLoop"))
            active->outputOnOffIfChanged (false);
        updateSyncIndicator (state);
        updateLoopIndicators (state);
        if (auto* masterTempo = findComponent ("MasterTempo"))
            masterTempo->outputOnOffIfChanged (state->doesMasterTempoEnabled());
        sendVinylIndication();
    }
    if (auto* hotCue = findComponent ("HotCue"))
        selectPadMode (*hotCue, 1);
    int value = 0;
    // The low byte is capped at 128 and divided by 8, giving 0 to 16: 64 becomes 8 and 200 becomes
    // 16. A controller that reports no value gets 16.
    jogIndicatorInterval.store (DeviceManager::getInstance().getControllerValue ("JogIndicatorInterval", value)
                                    ? std::min (value & 0xff, 128) / 8
                                    : 16,
                                std::memory_order_relaxed);
}

void UiPlayer::deviceDisconnected (const juce::String&)
{
    if (auto* hotCue = findComponent ("HotCue"))
        selectPadMode (*hotCue, 1);
    // Repeats what selectPadMode sets, for the case where no HotCue component was found.
    padMode = 0;
    resetTempoPickup (0, false);
    hardwareSlider = 0;
    updateBeatLoopPadIndicators();
}

} // namespace djplay
