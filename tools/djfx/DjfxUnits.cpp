/*
 * Maps a family to the unit, layer index, insert position and knob indices needed to drive it. Pad
 * and release share one kind of unit, so makeUnit and layerIndexOf must be used together to reach
 * the right layer. Positions are read from the layers' own tables, which leaves no second copy to
 * maintain here.
 */
#include "DjfxUnits.h"

#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjEffector/TessaloomDJMultiFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjColorFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjPadFxLayer.h"
#include "Source/DJ/DjEffector/TessaloomDjReleaseFxLayer.h"

namespace vqxfrm::djfx
{

namespace
{
// The colour unit of a channel that has no envelope array to key on.
constexpr int kUnkeyedColourUnit = 2;
} // namespace

std::unique_ptr<AbstractFxUnit> makeUnit (Family family, AudioThreadCallbacker* callbacker,
                                          ClientProcessorCaller* caller)
{
    switch (family)
    {
        case Family::pad:
        // The release layer lives inside the pad unit; layerIndexOf tells the two apart.
        case Family::release: return std::make_unique<DjMobilePadFxUnit> (callbacker, caller, 0);
        case Family::multi: return std::make_unique<DjMobileMultiFxUnit> (callbacker, caller, 0);
        case Family::colour: return std::make_unique<DjMobileColorFxUnit> (callbacker, caller, kUnkeyedColourUnit);
    }
    return nullptr;
}

int layerIndexOf (Family family) noexcept
{
    return family == Family::release ? DjMobilePadFxUnit::kReleaseLayer : 0;
}

int positionOf (Family family, int type) noexcept
{
    switch (family)
    {
        case Family::pad:
        {
            const auto* row = TessaloomDjPadFxLayer::rowOf (type);
            // A type without a row gives 0, as in the multi and colour cases.
            return row == nullptr ? 0 : row->position;
        }
        case Family::multi:
        {
            const auto* row = TessaloomDJMultiFxLayer::rowOf (type);
            return row == nullptr ? 0 : row->position;
        }
        case Family::colour:
        {
            const auto* row = TessaloomDjColorFxLayer::rowOf (type);
            return row == nullptr ? 0 : row->position;
        }
        case Family::release:
            // Release types have no rows: a name proves that the type exists, and all of them
            // share one position.
            return TessaloomDjReleaseFxLayer::nameOf (type) == nullptr ? 0 : TessaloomDjReleaseFxLayer::kInsertPosition;
    }
    return 0;
}

// Test for -1 before using the result as a parameter index, here and in the two functions below.
int levelIndexOf (Family family) noexcept
{
    return family == Family::pad || family == Family::multi ? 0 : -1;
}

int colourIndexOf (Family family) noexcept
{
    // On a pad layer, colour is 2 and param 3, after the level at 0; a colour layer starts with
    // colour at 0.
    return family == Family::pad ? 2 : family == Family::colour ? 0 : -1;
}

int paramIndexOf (Family family) noexcept
{
    return family == Family::pad ? 3 : family == Family::colour ? 1 : -1;
}

} // namespace vqxfrm::djfx
