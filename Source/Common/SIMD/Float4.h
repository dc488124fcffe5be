/*
 * Stores four floats and computes on them through the compiler's sixteen-byte vector type.
 * Addition and scaling load both operands' lanes with vector(), compute once, and return through
 * the vector constructor. The constructors share one checked write, whereas assignment copies the
 * lanes directly.
 */
#pragma once

#include "../Tools/CheckMessage.h"

#include <cstdint>

namespace vqxfrm
{

// One frame of a group of four channels, lane 0 first.
struct alignas (16) Float4
{
    using Vector = float __attribute__ ((vector_size (16)));

    float lane[4];

    Float4() noexcept { assign (0.0f, 0.0f, 0.0f, 0.0f); }
    explicit Float4 (float all) noexcept { assign (all, all, all, all); }
    Float4 (float a, float b, float c, float d) noexcept { assign (a, b, c, d); }
    Float4 (const Float4& o) noexcept { assign (o.lane[0], o.lane[1], o.lane[2], o.lane[3]); }
    Float4 (Vector v) noexcept { assign (v[0], v[1], v[2], v[3]); }
    Float4& operator= (const Float4&) noexcept = default;

    Vector vector() const noexcept { return Vector { lane[0], lane[1], lane[2], lane[3] }; }

    // The index is not checked, so it must lie between 0 and 3.
    float& operator[] (int i) noexcept { return lane[i]; }
    float operator[] (int i) const noexcept { return lane[i]; }

    // Lanes never mix: (1, 2, 3, 4) + (10, 20, 30, 40) gives (11, 22, 33, 44).
    Float4 operator+ (const Float4& o) const noexcept { return Float4 (vector() + o.vector()); }
    Float4 operator* (float g) const noexcept { return Float4 (vector() * g); }
    // The sum is complete before the lanes are overwritten, so adding a value to itself works.
    Float4& operator+= (const Float4& o) noexcept { return *this = *this + o; }
    bool operator== (const Float4& o) const noexcept
    {
        return lane[0] == o.lane[0] && lane[1] == o.lane[1] && lane[2] == o.lane[2] && lane[3] == o.lane[3];
    }

private:
    void assign (float a, float b, float c, float d) noexcept
    {
        // Sixteen-byte alignment needs four zero low bits: 0x1008 & 15 is 8, so nothing is written
        // there.
        if ((reinterpret_cast<std::uintptr_t> (this) & 15u) != 0)
        {
            VQX_CHECK_FAILED ("Float4");
            return;
        }
        lane[0] = a;
        lane[1] = b;
        lane[2] = c;
        lane[3] = d;
    }
};

static_assert (sizeof (Float4) == 16 && alignof (Float4) == 16);

} // namespace vqxfrm
