#pragma once

#include <cstdint>
#include <type_traits>

namespace vqxfrm
{

// A beat length as numerator over denominator (Fraction<unsigned short> on
// every interface). It travels packed in one 32-bit word with the numerator
// in the low half and the denominator in the high half.
template <typename T>
struct Fraction
{
    static_assert (std::is_unsigned_v<T> && sizeof (T) == 2, "a fraction packs into 32 bits");

    T numerator = 0;
    T denominator = 1;

    constexpr Fraction() noexcept = default;
    constexpr Fraction (T num, T den) noexcept : numerator (num), denominator (den) {}

    // numerator / denominator; a zero denominator reads as 1.0.
    constexpr double toDouble() const noexcept
    {
        return denominator == 0 ? 1.0 : static_cast<double> (numerator) / static_cast<double> (denominator);
    }

    // numerator / denominator in integer division; 0 for a zero denominator.
    constexpr int wholePart() const noexcept
    {
        return denominator == 0 ? 0 : static_cast<int> (numerator) / static_cast<int> (denominator);
    }

    constexpr std::uint32_t toPacked() const noexcept
    {
        return static_cast<std::uint32_t> (numerator) | (static_cast<std::uint32_t> (denominator) << 16);
    }

    static constexpr Fraction fromPacked (std::uint32_t word) noexcept
    {
        return { static_cast<T> (word & 0xFFFFu), static_cast<T> (word >> 16) };
    }

    constexpr bool operator== (const Fraction& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
};

} // namespace vqxfrm
