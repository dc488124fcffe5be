#pragma once

#include "DjKeySyncSlaveBehavior.h"

namespace vqxfrm
{

// Key sync on and possible: the deck aims at the key that fits the
// master's sounding key (its key moved by its key shift) with the smallest
// shift: that key, one of its two wheel neighbours, or, when the modes
// differ, its relative key in the deck's own mode. A target list from the
// manager with two codes is chosen from first. The deck's key is shifted
// by the semitones between its own key and the target.
class KeySyncBehavior : public DjKeySyncSlaveBehavior
{
public:
    explicit KeySyncBehavior (DjPlayerCore& core) : DjKeySyncSlaveBehavior (core) {}

    std::uint16_t doKeySync (const KeyHeadInfo* masterHead, KeySyncTargetKeyList targets) override;

    // The target for a deck in key `own` following `masterSounding` (both on
    // the wheel or "no key"), without a target list.
    static std::uint16_t chooseTarget (std::uint16_t own, std::uint16_t masterSounding) noexcept;
    // Semitones from `own` to the target's number in the deck's own mode
    // (0 when either is not on the wheel).
    static int shiftTowards (std::uint16_t own, std::uint16_t target) noexcept;
};

} // namespace vqxfrm
