#pragma once

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJ/DjEffector/EffectTypeNames.h"

#include <memory>
#include <string>

namespace vqxfrm::djfx
{

// The effect types' names, as the effector's tables give them.
using fxtypes::Family;
using fxtypes::nameOfType;
using fxtypes::numTypesOf;
using fxtypes::typeList;
using fxtypes::typeNamed;

// The layer djfx drives: a family's layer in a unit of its own (a colour
// unit without a side chain).
std::unique_ptr<AbstractFxUnit> makeUnit (Family family, AudioThreadCallbacker* callbacker,
                                          ClientProcessorCaller* caller);
// The index of the family's layer in its unit.
int layerIndexOf (Family family) noexcept;
// The insert position of a type in the family's table (0 outside it).
int positionOf (Family family, int type) noexcept;
// The logical parameters of the family's level, colour and parameter knobs
// (-1 where the family has no such knob).
int levelIndexOf (Family family) noexcept;
int colourIndexOf (Family family) noexcept;
int paramIndexOf (Family family) noexcept;

} // namespace vqxfrm::djfx
