#pragma once

#include <cstdint>

namespace render
{

// A drawing colour: r, g, b, a each 0 to 255.
struct DrawColor
{
    std::int32_t r = 0, g = 0, b = 0, a = 0;
};

} // namespace render
