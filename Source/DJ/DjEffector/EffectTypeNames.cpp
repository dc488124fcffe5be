/*
 * Translates between effect type numbers and effect names for the four layer families. Names and
 * counts are read from the layer classes' own tables, so nothing has to be kept in step here when
 * a table changes. The search by name and the printed list both walk the numbers from 0 up to the
 * family's count and pass over a type whose name is null.
 */
#include "EffectTypeNames.h"

#include "TessaloomDJMultiFxLayer.h"
#include "TessaloomDjColorFxLayer.h"
#include "TessaloomDjPadFxLayer.h"
#include "TessaloomDjReleaseFxLayer.h"

#include <cctype>

namespace vqxfrm::fxtypes
{

namespace
{
// Upper case, with '-' and '_' read as spaces.
std::string normalisedName (const std::string& name)
{
    std::string out (name);
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // can hold.
    for (auto& c : out)
        c = c == '-' || c == '_' ? ' ' : (char) std::toupper ((unsigned char) c);
    return out;
}
} // namespace

const char* nameOfType (Family family, int type) noexcept
{
    switch (family)
    {
        case Family::pad:
        {
            const auto* row = TessaloomDjPadFxLayer::rowOf (type);
            return row == nullptr ? nullptr : row->name;
        }
        case Family::multi:
        {
            const auto* row = TessaloomDJMultiFxLayer::rowOf (type);
            return row == nullptr ? nullptr : row->name;
        }
        case Family::colour:
        {
            const auto* row = TessaloomDjColorFxLayer::rowOf (type);
            return row == nullptr ? nullptr : row->name;
        }
        case Family::release: return TessaloomDjReleaseFxLayer::nameOf (type);
    }
    // Reached only when the value matches no enumerator, such as one cast from an integer.
    return nullptr;
}

int numTypesOf (Family family) noexcept
{
    switch (family)
    {
        case Family::pad: return TessaloomDjPadFxLayer::kNumEffectTypes;
        case Family::multi: return TessaloomDJMultiFxLayer::kNumEffectTypes;
        case Family::colour: return TessaloomDjColorFxLayer::kNumEffectTypes;
        case Family::release: return TessaloomDjReleaseFxLayer::kNumEffectTypes;
    }
    return 0;
}

int typeNamed (Family family, const std::string& name) noexcept
{
    const auto upper = normalisedName (name);
    // The alias is tested after normalising, so "Reverb" finds it too, and "effect-base" matches
    // the colour table directly.
    const std::string wanted = family == Family::colour && upper == "REVERB" ? "EFFECT BASE" : upper;
    for (int type = 0; type < numTypesOf (family); ++type)
        if (const char* n = nameOfType (family, type); n != nullptr && wanted == normalisedName (n))
            return type;
    return -1;
}

std::string typeList (Family family)
{
    std::string list;
    // The comma depends on the list being non-empty, not on the number, so an unnamed type 0
    // leaves no leading comma.
    for (int type = 0; type < numTypesOf (family); ++type)
        if (const char* n = nameOfType (family, type); n != nullptr)
            list += (list.empty() ? "" : ", ") + std::to_string (type) + " " + n;
    return list;
}

} // namespace vqxfrm::fxtypes
