/*
 * Stores two floats side by side and does arithmetic on them component by component. The
 * constructors write through one checked helper, while assignment and the compound operators write
 * the members directly. The compiler's eight-byte vector type is used only to convert in and out.
 */
#pragma once

#include "../Tools/CheckMessage.h"

#include <cstdint>

namespace vqxfrm
{

// One stereo frame at the engine's internal rate: left, right.
struct alignas (8) Float2
{
    using Vector = float __attribute__ ((vector_size (8)));

    float left;
    float right;

    Float2() noexcept { assign (0.0f, 0.0f); }
    explicit Float2 (float both) noexcept { assign (both, both); }
    Float2 (float l, float r) noexcept { assign (l, r); }
    Float2 (const Float2& other) noexcept { assign (other.left, other.right); }
    // Left implicit so that a vector result can be used where a frame is expected.
    Float2 (Vector v) noexcept { assign (v[0], v[1]); }
    Float2& operator= (const Float2&) noexcept = default;

    Vector vector() const noexcept { return Vector { left, right }; }

    Float2 operator+ (Float2 o) const noexcept { return { left + o.left, right + o.right }; }
    Float2 operator- (Float2 o) const noexcept { return { left - o.left, right - o.right }; }
    Float2 operator* (Float2 o) const noexcept { return { left * o.left, right * o.right }; }
    Float2 operator* (float g) const noexcept { return { left * g, right * g }; }
    Float2& operator+= (Float2 o) noexcept { left += o.left; right += o.right; return *this; }
    Float2& operator*= (float g) noexcept { left *= g; right *= g; return *this; }
    // Exact comparison: 0.0 equals -0.0, and a frame holding NaN is unequal even to itself.
    bool operator== (const Float2& o) const noexcept { return left == o.left && right == o.right; }

private:
    // A frame placed at a misaligned address is left unwritten.
    void assign (float l, float r) noexcept
    {
        // The low three bits are zero only at multiples of 8: 0x1004 & 7 is 4, so that address is
        // refused.
        if ((reinterpret_cast<std::uintptr_t> (this) & 7u) != 0)
        {
            VQX_CHECK_FAILED ("Float2");
            return;
        }
        left = l;
        right = r;
    }
};

static_assert (sizeof (Float2) == 8 && alignof (Float2) == 8);

} // namespace vqxfrm
