/*
 * Looks up beat effects by layer family, from a type number to its entry or from a name to its
 * type number. Each family with a table picks its own constant rows, and a linear search returns
 * the first match. A family without a table here gets the same answer as an unknown effect: null
 * or -1.
 */
#include "DjfxBeatEffects.h"

#include <string>

namespace vqxfrm::djfx
{

namespace
{
struct Row
{
    // Stored in the row because the numbers have gaps, so a row's index is not its type: in the
    // pad table SPIRAL is type 2 at index 1.
    int type;
    BeatEffectEntry entry;
};

using K = BeatEffectEntry;

const Row kPad[] = { { 0, { K::delay, "DELAY", 6 } },
                     { 2, { K::spiral, "SPIRAL", 3 } },
                     { 4, { K::trans, "TRANS", 6 } },
                     { 9, { K::slipRoll, "SLIP ROLL", 2 } },
                     { 10, { K::roll, "ROLL", 2 } },
                     { 11, { K::reverseRoll, "REV ROLL", 2 } },
                     { 12, { K::multiTapDelay, "MULTI TAP DELAY", 3 } },
                     { 13, { K::upEcho, "UP ECHO", 3 } },
                     { 14, { K::downEcho, "DOWN ECHO", 3 } },
                     { 15, { K::reverseDelay, "REV DELAY", 3 } },
                     { 16, { K::pan, "PAN", 6 } } };

// Numbers don't carry over between layers: type 2 is REV DELAY here but SPIRAL in the pad table.
const Row kMulti[] = { { 0, { K::delay, "DELAY", 6 } },
                       { 2, { K::reverseDelay, "REV DELAY", 3 } },
                       { 3, { K::spiral, "SPIRAL", 3 } },
                       { 5, { K::trans, "TRANS", 6 } },
                       { 9, { K::slipRoll, "SLIP ROLL", 2 } },
                       { 10, { K::roll, "ROLL", 2 } },
                       { 12, { K::reverseRoll, "REV ROLL", 2 } },
                       { 13, { K::multiTapDelay, "MULTI TAP DELAY", 3 } },
                       { 14, { K::upEcho, "UP ECHO", 3 } },
                       { 15, { K::downEcho, "DOWN ECHO", 3 } },
                       { 16, { K::pan, "PAN", 6 } } };

const Row kRelease[] = { { 1, { K::releaseEcho, "RELEASEECHO", 7 } } };

template <size_t N>
const BeatEffectEntry* find (const Row (&rows)[N], int type) noexcept
{
    // The reference matters: the returned pointer must point into the constant table, not into a
    // copy that ends with the loop.
    for (const auto& row : rows)
        if (row.type == type)
            return &row.entry;
    return nullptr;
}

template <size_t N>
int typeOf (const Row (&rows)[N], const std::string& name) noexcept
{
    // The match is exact, including case and spaces.
    for (const auto& row : rows)
        if (name == row.entry.name)
            return row.type;
    // 0 can't mean "not found", as it is DELAY's type.
    return -1;
}
} // namespace

const BeatEffectEntry* beatEffectOf (DjfxLayer::Family family, int type) noexcept
{
    switch (family)
    {
        case DjfxLayer::pad: return find (kPad, type);
        case DjfxLayer::multi: return find (kMulti, type);
        case DjfxLayer::release: return find (kRelease, type);
        default: return nullptr;
    }
}

int beatEffectTypeOf (DjfxLayer::Family family, const std::string& name) noexcept
{
    switch (family)
    {
        case DjfxLayer::pad: return typeOf (kPad, name);
        case DjfxLayer::multi: return typeOf (kMulti, name);
        case DjfxLayer::release: return typeOf (kRelease, name);
        default: return -1;
    }
}

} // namespace vqxfrm::djfx
