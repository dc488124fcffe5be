/*
 * Chooses the key a following deck should aim at and asks for the shift that takes it there.
 * doKeySync works out the master's sounding key, takes a pick from the manager's list or falls
 * back on chooseTarget, then turns the target into semitones with shiftTowards and hands them to
 * reqShiftPlayKeySemitone. Nothing is kept between calls, and the two static helpers depend on
 * their arguments alone.
 */
#include "KeySyncBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cstdlib>

namespace vqxfrm
{

namespace
{
bool isWheelNeighbourOrSame (int number, int of) noexcept
{
    // The wheel closes on itself, so 12 and 1 are neighbours: their distance is 11.
    const int distance = std::abs (number - of);
    return distance == 0 || distance == 1 || distance == 11;
}
} // namespace

std::uint16_t KeySyncBehavior::chooseTarget (std::uint16_t own, std::uint16_t masterSounding) noexcept
{
    const int soundingNumber = KeyWheel::numberOf (masterSounding);
    const int masterMode = KeyWheel::modeOf (masterSounding);
    if (soundingNumber == 0)
        return KeyWheel::code (0, masterMode);

    const int ownMode = KeyWheel::modeOf (own);
    if (masterMode != ownMode)
        return KeyWheel::code (soundingNumber, ownMode); // the relative key

    // The neighbour on the deck's side when the master's key is three or
    // more semitones away, so the shift stays small.
    const int s = KeyWheel::semitonesBetween (KeyWheel::chromaticPosition (masterSounding),
                                              KeyWheel::chromaticPosition (own));
    // With the master at 12 and s = -4 the result wraps to 1; with the master at 1 and s = 4 it
    // wraps to 12.
    int number = soundingNumber;
    if (s >= -6 && s <= -3)
        number = soundingNumber == 12 ? 1 : soundingNumber + 1;
    else if (s >= 3 && s <= 5)
        number = soundingNumber == 1 ? 12 : soundingNumber - 1;
    return KeyWheel::code (number, masterMode);
}

int KeySyncBehavior::shiftTowards (std::uint16_t own, std::uint16_t target) noexcept
{
    const int from = KeyWheel::chromaticPosition (own);
    // The target's number is read in the deck's own mode, because a shift in semitones moves a key
    // without changing its mode.
    const int to = KeyWheel::chromaticPosition (KeyWheel::code (KeyWheel::numberOf (target), KeyWheel::modeOf (own)));
    if (from < 0 || to < 0)
        return 0;
    return KeyWheel::semitonesBetween (from, to);
}

std::uint16_t KeySyncBehavior::doKeySync (const KeyHeadInfo* masterHead, KeySyncTargetKeyList targets)
{
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (playerState.source.get()))
    {
        VQX_CHECK_FAILED ("doKeySync");
        return KeyWheel::kNoKey;
    }
    if (masterHead == nullptr)
        return KeyWheel::kNoKey;
    const std::uint16_t own = ownKeyCode();
    const int ownNumber = KeyWheel::numberOf (own);
    if (! KeyWheel::isKeyNumber (ownNumber))
        return KeyWheel::kNoKey;

    const int masterNumber = KeyWheel::numberOf (masterHead->keyCode);
    const std::uint16_t sounding = KeyWheel::code (KeyWheel::shiftedNumber (masterNumber, masterHead->keyShift),
                                                   KeyWheel::modeOf (masterHead->keyCode));

    std::uint16_t target = KeyWheel::kNoKey;
    bool chosen = false;
    if (targets.codes != nullptr && targets.count >= 2)
    {
        if (targets.count > 2)
            VQX_CHECK_FAILED ("doKeySync");
        const std::uint16_t first = targets.codes[0];
        const std::uint16_t second = targets.codes[1];
        std::uint16_t pick = second;
        if (KeyWheel::modeOf (first) != KeyWheel::modeOf (second))
        {
            pick = KeyWheel::modeOf (first) == KeyWheel::modeOf (own) ? first : second;
        }
        else
        {
            // With own number 5 and codes 6 and 8 the distances are 1 and 3, so the first is
            // picked.
            const int toFirst = std::abs (KeyWheel::numberOf (first) - ownNumber);
            const int toSecond = std::abs (KeyWheel::numberOf (second) - ownNumber);
            if (toFirst < toSecond)
                pick = first;
            else if (toFirst == toSecond)
                VQX_CHECK_FAILED ("doKeySync"); // a tie: the second
        }
        if (! isWheelNeighbourOrSame (KeyWheel::numberOf (pick), KeyWheel::numberOf (sounding)))
            VQX_CHECK_FAILED ("doKeySync"); // kept all the same
        // A pick whose number is not on the wheel leaves chosen false, and chooseTarget decides
        // instead.
        if (KeyWheel::isKeyNumber (KeyWheel::numberOf (pick)))
        {
            target = pick;
            chosen = true;
        }
    }
    if (! chosen)
    {
        target = chooseTarget (own, sounding);
        if (KeyWheel::numberOf (target) == 0)
            return target; // the master has no key: nothing to aim at
    }

    // The target is returned even if the request fails, which shows only as a failed check.
    reqShiftPlayKeySemitone (shiftTowards (own, target));
    return target;
}

} // namespace vqxfrm
