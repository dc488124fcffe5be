#pragma once

#include "Source/DJ/DjEffector/AbstractFxUnit.h"

#include <memory>
#include <string>

namespace vqxfrm::djfx
{

// The layer djfx drives, in the unit the system builds it in: the pad layer
// (layer 0 of a pad unit), the release layer (layer 8 of a pad unit), the
// multi layer (of a multi unit) and the colour layer (of a colour unit
// without a side chain).
enum class Family
{
    pad,
    multi,
    colour,
    release
};

std::unique_ptr<AbstractFxUnit> makeUnit (Family family, AudioThreadCallbacker* callbacker,
                                          ClientProcessorCaller* caller);
// The index of the family's layer in its unit.
int layerIndexOf (Family family) noexcept;
// The number of effect types of the family's table.
int numTypesOf (Family family) noexcept;
// The name of a type in the family's table; null outside it.
const char* nameOfType (Family family, int type) noexcept;
// The type whose effect bears `name` in the family's table, compared without
// case and with '-' or '_' for a space (the first of two of the same name;
// "REVERB" also finds the colour reverb, which is named "EFFECT BASE"), -1
// for none.
int typeNamed (Family family, const std::string& name) noexcept;
// The family's table as "0 NAME, 1 NAME, ...".
std::string typeList (Family family);
// The insert position of a type in the family's table (0 outside it).
int positionOf (Family family, int type) noexcept;
// The logical parameters of the family's level, colour and parameter knobs
// (-1 where the family has no such knob).
int levelIndexOf (Family family) noexcept;
int colourIndexOf (Family family) noexcept;
int paramIndexOf (Family family) noexcept;

} // namespace vqxfrm::djfx
