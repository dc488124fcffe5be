// The UI player's loop events: loop in and out, reloop and exit, re-trigger,
// automatic loops of a length, halving and doubling, hot-cue codes, loop
// adjust by the jog, and the loop indicators.

#include "djplay_UiPlayer.h"

#include "Source/controller/DeviceEventKeys.h"

#include "DJSystemFunctionCallBack.h"

#include "Source/engine/DjEngineIF.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <cmath>
#include <mutex>

namespace djplay
{

namespace
{
// Turns numeric loop commands into deck calls and brings the deck's loop state back to the lamps,
// the screens and the stored loop length. Commands enter at eventLoopCommand, and
// onLoopStateChanged follows with what the deck reports. Two flags, loopInAdjust and
// loopOutAdjust, say which loop point the jog is adjusting; at most one is on, and loop in, loop
// out and reloop clear them first. The stored length follows a running automatic loop and is
// halved or doubled here only while nothing loops.
struct LengthCode
{
    int code;
    unsigned short numerator, denominator;
};

// Searched both ways, code to length and back. The parts are compared as they stand, with no
// reduction, so 1/2 gives 133 but 2/4 gives nothing. The codes do not form one range, so
// membership needs a search.
constexpr LengthCode kLengthCodes[] = {
    { 344, 1, 64 }, { 128, 1, 32 }, { 129, 1, 16 }, { 130, 1, 8 }, { 131, 1, 4 }, { 132, 1, 3 }, { 133, 1, 2 },
    { 134, 3, 4 },  { 31, 1, 1 },   { 32, 2, 1 },   { 33, 4, 1 },  { 34, 8, 1 },  { 135, 16, 1 }, { 136, 32, 1 },
    { 345, 64, 1 },
};

bool isLengthCode (int code)
{
    for (const auto& entry : kLengthCodes)
        if (entry.code == code)
            return true;
    return false;
}

bool isLooping (vqxfrm::IDjPlayerState* state)
{
    return state != nullptr && state->isLooping();
}
} // namespace

// Returns 0 for a zero numerator and for a length the table lacks, such as 3/1. No entry uses code
// 0, so it cannot be taken for a real code.
int UiPlayer::beatLengthToCode (int numerator, int denominator)
{
    if (numerator == 0)
        return 0;
    for (const auto& entry : kLengthCodes)
        if (entry.numerator == numerator && entry.denominator == denominator)
            return entry.code;
    return 0;
}

UiPlayer::Beats UiPlayer::codeToBeatLength (int code)
{
    for (const auto& entry : kLengthCodes)
        if (entry.code == code)
            return Beats (entry.numerator, entry.denominator);
    return Beats (0, 1);
}

void UiPlayer::appendLoopBeatTable (std::vector<Beats>& lengths)
{
    static const std::vector<Beats> table { { 1, 32 }, { 1, 16 }, { 1, 8 }, { 1, 4 }, { 1, 2 }, { 1, 1 },
                                            { 2, 1 },  { 4, 1 },  { 8, 1 }, { 16, 1 }, { 32, 1 } };
    lengths.insert (lengths.end(), table.begin(), table.end());
}

// Pads count from 0 here, while the component names in updateBeatLoopPadIndicators count from 1. A
// pad outside 0 to 7 is ignored.
void UiPlayer::setBeatLoopPadLength (int pad, Beats length)
{
    if (pad >= 0 && pad < 8)
        beatLoopPads[(size_t) pad] = length;
}

UiPlayer::Beats UiPlayer::getBeatLoopPadLength (int pad) const noexcept
{
    return pad >= 0 && pad < 8 ? beatLoopPads[(size_t) pad] : Beats (0, 1);
}

// Returns true when the press is used up, either by switching the adjustment or because the deck
// cannot take it now, and false when the caller should set a loop point. False also means that
// deck and state passed the check, so the callers use them without testing again.
bool UiPlayer::toggleLoopAdjust (bool inPoint)
{
    auto* state = getState();
    if (! vqxfrm::ExistenceConfirmable::confirm (getDeck()) || ! vqxfrm::ExistenceConfirmable::confirm (state))
        return true;
    const auto mode = state->getPlayMode();
    if ((mode & 0x10u) == 0 || state->getScanMode() != 0 || mode == 0x10110)
        return true;
    // Adjustment needs a running loop and both bits of 0x110. Mode 0x1110 passes; 0x1010 lacks
    // 0x100, so the press goes on to set a point.
    if (! state->isLooping() || (mode & 0x110u) != 0x110u)
        return false;
    // A press on a playing loop moves neither point: it enters (or leaves)
    // the jog's adjustment of that point.
    auto& flag = inPoint ? loopInAdjust : loopOutAdjust;
    flag = ! flag;
    (inPoint ? loopOutAdjust : loopInAdjust) = false;
    // Comes after both flags have their new values, since it reads them. Going straight from loop
    // in to loop out adjustment leaves one flag on, so no hot loop is stored yet.
    setLoopAdjustIndication (flag);
    return true;
}

void UiPlayer::eventLoopIn()
{
    if (toggleLoopAdjust (true))
        return;
    if (getState()->getElapsedTimeMs (false) >= 0)
    {
        deviceDisableLoopAdjust();
        getDeck()->setCurrentCue (this, false);
    }
}

void UiPlayer::eventLoopOut()
{
    if (toggleLoopAdjust (false))
        return;
    const auto mode = getState()->getPlayMode();
    deviceDisableLoopAdjust();
    // The mode is compared as a whole, not by bits: 0x110 passes false and false, 0x1110 passes
    // false and true, and other modes pass true for both.
    getDeck()->setLoopOutPoint (this, mode != 0x1110 && mode != 0x110, mode != 0x110, true);
}

void UiPlayer::eventReloop()
{
    deviceDisableLoopAdjust();
    auto* d = getDeck();
    auto* state = getState();
    if (! vqxfrm::ExistenceConfirmable::confirm (d) || ! vqxfrm::ExistenceConfirmable::confirm (state))
        return;
    if ((state->getPlayMode() & 0x10u) == 0 || state->getScanMode() != 0)
        return;
    if (state->isLooping())
        d->exitLoop (this, false);
    else
        d->reloop (this);
}

void UiPlayer::eventReTrigger (bool press)
{
    auto* element = findComponent ("ReTrigger");
    if (! press)
    {
        if (element != nullptr && element->getIndicatorState() != DeviceComponent::kUnlit)
            element->outputOnOff (false);
        return;
    }
    auto* d = getDeck();
    auto* state = getState();
    const bool alive = vqxfrm::ExistenceConfirmable::confirm (d) && vqxfrm::ExistenceConfirmable::confirm (state);
    if (alive && (state->getPlayMode() & 0x10u) != 0 && state->getScanMode() == 0 && state->isLooping())
        d->jumpToLoopInPoint (this);
    if (alive && (state->getPlayMode() & 0x10u) != 0 && state->isLooping() && element != nullptr
        && element->getIndicatorState() == DeviceComponent::kUnlit)
        element->outputOnOff (true);
}

// Splits the packed cue state: -1 in the low 32 bits means an empty slot, which is recorded. For a
// filled slot, the high 32 bits choose the last argument of the launch.
void UiPlayer::eventHotCueCode (int code)
{
    if (! isLoaded())
        return;
    auto* facade = engine();
    // Codes 18 to 25 become cue numbers 2 to 9; number 0 is the cue that eventCueOn records.
    const int number = code - 16;
    const auto cue = facade->getCuePointState (deckIndex, number);
    const bool empty = (std::int32_t) (cue & 0xffffffff) == -1;
    const bool buttonEntry = (std::int32_t) (cue >> 32) != -1;
    if (empty)
    {
        if (getState()->getElapsedTimeMs (false) >= 0)
            facade->recCuePoint (deckIndex, number);
    }
    else if (buttonEntry)
    {
        if (facade->launchCuePoint (deckIndex, number, true) == 0)
            deviceDisableLoopAdjust();
    }
    else
        facade->launchCuePoint (deckIndex, number, false);
}

// Halves an even numerator, otherwise doubles the denominator: 4/1, 2/1, 1/1, 1/2 and so on down
// to 1/32. There the denominator exceeds 16 and the length stays.
void UiPlayer::halveStoredLength()
{
    auto& length = storedAutoLoopLength;
    if (length.denominator != 0 && length.numerator < length.denominator && length.denominator > 16)
        return;
    if (length.numerator >= 2 && length.numerator % 2 == 0)
        length.numerator = (unsigned short) (length.numerator / 2);
    else
        length.denominator = (unsigned short) (length.denominator * 2);
}

// Halves an even denominator, otherwise doubles the numerator: 1/2, 1/1, 2/1 and so on up to 32/1,
// where the quotient exceeds 16 and the length stays. An odd denominator above 1 is kept, so 1/3
// becomes 2/3. A zero denominator is handled first, ahead of the division.
void UiPlayer::doubleStoredLength()
{
    auto& length = storedAutoLoopLength;
    if (length.denominator == 0)
        length.numerator = (unsigned short) (length.numerator * 2);
    else if (length.numerator / length.denominator > 16)
        return;
    else if (length.denominator >= 2 && length.denominator % 2 == 0)
        length.denominator = (unsigned short) (length.denominator / 2);
    else
    {
        length.numerator = (unsigned short) (length.numerator * 2);
        if (length.denominator < 3)
            length.denominator = 1;
    }
}

// Value 1 is a press; only the delete codes 137 to 144 wait for value 2.
void UiPlayer::eventLoopCommand (int code, int value)
{
    auto* d = getDeck();
    auto* state = getState();
    const bool press = value == 1;
    if (code == 7 && press)
        eventLoopIn();
    else if (code == 8 && press)
        eventLoopOut();
    else if (code == 9 && press)
        eventReloop();
    else if (code >= 18 && code <= 25 && press)
        eventHotCueCode (code);
    else if (code == 30 && press)
    {
        if (isLoaded() && ! state->isLooping() && ! state->isOnTrackEnd (false))
            d->autoBeatLoop (facadeClient(), 1, Beats (4, 1), false, true);
    }
    else if (isLengthCode (code) && press)
    {
        if (state == nullptr)
            return;
        const auto running = state->getAutoBeatLoopState().beats;
        // Pressing the length already set works as a reloop switch: with 4/1 set, code 33 goes to
        // eventReloop, while 32 starts a loop of 2 beats.
        if (code == beatLengthToCode (running.numerator, running.denominator))
            eventReloop();
        else if (isLoaded())
            d->autoBeatLoop (facadeClient(), 1, codeToBeatLength (code), false, false);
    }
    else if (code == 50 && press)
    {
        if (isLooping (state))
            d->loopDouble (this, false);
        else
            doubleStoredLength();
    }
    else if (code == 51 && press)
    {
        if (isLooping (state))
            d->loopCut (this, false);
        else
            halveStoredLength();
    }
    else if (code >= 137 && code <= 144 && value == 2)
    {
        // Codes 137 to 144 become cue numbers 2 to 9, the numbers eventHotCueCode uses.
        if (isLoaded())
            engine()->deleteHotCue (deckIndex, code - 135);
    }
}

void UiPlayer::syncAutoLoopLength (bool loopActive)
{
    auto* d = getDeck();
    auto* state = getState();
    if (d == nullptr || state == nullptr)
        return;
    if (! loopActive)
        d->autoBeatLoop (facadeClient(), 0, Beats (0, 1), true, false);
    const auto loop = state->getAutoBeatLoopState();
    // Only an active loop whose length has a code replaces the stored length, so the last usable
    // length survives the end of a loop.
    if (loop.active && beatLengthToCode (loop.beats.numerator, loop.beats.denominator) != 0)
        storedAutoLoopLength = loop.beats;
}

void UiPlayer::onLoopStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    if (state == nullptr)
        return;
    updateLoopIndicators (state);
    const auto loop = state->getAutoBeatLoopState();
    const bool looping = state->isLooping();
    syncAutoLoopLength (loop.active || looping);
    const int total = std::max (0, state->getAudioSourceLengthMs());
    vqxfrm::BasicCueInfo cue;
    bool reported = false;
    if (loop.active || looping)
    {
        const auto running = state->getRunningLoop (false);
        if (running.getOutPointMs() >= 0)
        {
            if (callback != nullptr)
                callback->updateLoopPoint (deckIndex, running.getInPointMs(), running.getOutPointMs(), total, looping,
                                           loop.beats.numerator, loop.beats.denominator);
            reported = true;
        }
    }
    // Without a loop that has an out point, the current cue's points are sent with the looping
    // flag false, or -1 and -1 if there is no cue.
    if (! reported)
    {
        if (state->getCurrentCueInfo (cue))
        {
            if (callback != nullptr)
                callback->updateLoopPoint (deckIndex, cue.getInPointMs(), cue.getOutPointMs(), total, false,
                                           loop.beats.numerator, loop.beats.denominator);
        }
        else
            reportLoopPoint (-1, -1);
    }
    updateBeatLoopPadIndicators();
}

// Does nothing unless LoopIn, LoopOut and ReloopExit all exist; the AutoLoop and GetLoopActive
// lamps depend on that too.
void UiPlayer::updateLoopIndicators (vqxfrm::IDjPlayerState* state)
{
    if (state == nullptr)
        return;
    auto* loopIn = findComponent ("LoopIn");
    auto* loopOut = findComponent ("LoopOut");
    auto* reloopExit = findComponent ("ReloopExit");
    if (loopIn == nullptr || loopOut == nullptr || reloopExit == nullptr)
        return;
    const bool looping = state->isLooping();
    // The end of a loop also ends its adjustment. That leads back into this method, but the flag
    // is cleared beforehand, so the second pass finds nothing to disable.
    if (! looping)
        deviceDisableLoopAdjust();
    const auto running = state->getRunningLoop (false);
    vqxfrm::BasicCueInfo cue;
    const bool hasCue = state->getCurrentCueInfo (cue);
    // One missing point is enough to count as no running loop. ReloopExit is then lit only if the
    // current cue has an out point, that is, a loop to return to.
    if (running.getInPointMs() == -1 || running.getOutPointMs() == -1)
    {
        if (hasCue && cue.getOutPointMs() < 0)
        {
            if (loopInBlinkRequest)
            {
                loopIn->outputBlink (true, 500, 4);
                loopInBlinkRequest = false;
            }
            else
                loopIn->outputOnOffIfChanged (false);
            reloopExit->outputOnOffIfChanged (false);
        }
        else if (hasCue)
        {
            loopIn->outputOnOffIfChanged (false);
            reloopExit->outputOnOffIfChanged (true);
        }
        else
        {
            loopIn->outputOnOffIfChanged (false);
            reloopExit->outputOnOffIfChanged (false);
        }
        loopOut->outputOnOffIfChanged (false);
    }
    else
    {
        if (! looping)
        {
            loopIn->outputOnOffIfChanged (false);
            loopOut->outputOnOffIfChanged (false);
        }
        else if (loopInAdjust)
        {
            // The point under adjustment blinks while the other lamp stays dark, which tells the
            // two adjustments apart.
            loopIn->outputBlink (true, 250, -1);
            loopOut->outputOnOffIfChanged (false);
        }
        else if (loopOutAdjust)
        {
            loopIn->outputOnOffIfChanged (false);
            loopOut->outputBlink (true, 250, -1);
        }
        else
        {
            loopIn->outputOnOffIfChanged (true);
            loopOut->outputOnOffIfChanged (true);
        }
        reloopExit->outputOnOffIfChanged (true);
    }
    if (auto* autoLoop = findComponent ("AutoLoop"))
        autoLoop->outputOnOffIfChanged (looping);
    if (auto* active = findComponent ("GetLoopActive"))
        active->outputOnOffIfChanged (looping);
}

void UiPlayer::updateBeatLoopPadIndicators()
{
    auto* state = getState();
    if (state == nullptr)
        return;
    const auto running = state->getAutoBeatLoopState().beats;
    for (int n = 1; n <= 8; ++n)
        if (auto* pad = findComponent ("PAD" + juce::String (n) + "_BeatLoop"))
        {
            const auto& length = beatLoopPads[(size_t) n - 1];
            const bool same = length.numerator == running.numerator && length.denominator == running.denominator;
            pad->outputValueIfChanged (same ? 36 : 100);
        }
}

// Has no effect when no adjustment is on, so callers need not test first. Flags and lamps are
// changed through the message thread.
void UiPlayer::deviceDisableLoopAdjust()
{
    CallFunctionOnMessageThread ([this] {
        if (loopInAdjust)
        {
            loopInAdjust = false;
            setLoopAdjustIndication (false);
        }
        if (loopOutAdjust)
        {
            loopOutAdjust = false;
            setLoopAdjustIndication (false);
        }
    });
}

void UiPlayer::setLoopAdjustIndication (bool on)
{
    // Both flags off means an adjustment has ended, and only then is its result stored. Callers
    // must therefore change the flags before calling.
    if (! loopInAdjust && ! loopOutAdjust)
        storeAdjustedHotLoops();
    for (const char* name : { "@JogScratch", "@JogSearch" })
        if (auto* jog = findComponent (name))
            jog->setProperty (DeviceEventKeys::loopAdjust.toString(), DeviceVariant::ofBool (on));
    if (getDeck() != nullptr)
        updateLoopIndicators (getState());
}

} // namespace djplay
