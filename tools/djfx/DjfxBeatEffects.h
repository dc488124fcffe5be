#pragma once

#include "DjfxLayer.h"

namespace vqxfrm::djfx
{

// The pitch echoes, beat delays, spiral, multi-tap delay, rolls, trans and
// pan of the pad and multi tables, and the release table's echo: their type
// numbers, names and insert positions.
struct BeatEffectEntry
{
    enum Kind
    {
        delay,
        reverseDelay,
        upEcho,
        downEcho,
        spiral,
        multiTapDelay,
        roll,
        slipRoll,
        reverseRoll,
        trans,
        pan,
        releaseEcho
    };

    Kind kind;
    const char* name;
    int position;
};

// The entry of `type` in the family's table; null when it is not one of these.
const BeatEffectEntry* beatEffectOf (DjfxLayer::Family family, int type) noexcept;
// The type number of an effect name ("UP ECHO") in the family's table, -1
// when it has none.
int beatEffectTypeOf (DjfxLayer::Family family, const std::string& name) noexcept;

} // namespace vqxfrm::djfx
