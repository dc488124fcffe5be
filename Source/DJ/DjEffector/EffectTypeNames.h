#pragma once

#include <string>

namespace vqxfrm::fxtypes
{

// The effect tables of the layer kinds, by the names their effects bear: the
// pad layer (layer 0 of a pad unit), the release layer (layer 8 of a pad
// unit), the multi layer (of a multi unit) and the colour layer (of a colour
// unit).
enum class Family
{
    pad,
    multi,
    colour,
    release
};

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

} // namespace vqxfrm::fxtypes
