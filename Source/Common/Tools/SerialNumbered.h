#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace vqxfrm
{

// Builds a four-character tag, first character in the most significant byte:
// fourCharCode ("toat") == 0x746F6174.
constexpr std::uint32_t fourCharCode (const char (&text)[5]) noexcept
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16)
         | (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint32_t (std::uint8_t (text[3]));
}

// Gives each object of a type a serial number; the first object gets 1.
// Each tag owns one process-wide counter. With Counter = unsigned int the
// counter is a plain variable (tasks of one ring are built by one writer at a
// time); with an atomic counter the increment is atomic.
template <std::uint32_t Tag, typename Counter = unsigned int>
class SerialNumbered
{
public:
    static constexpr std::uint32_t tag = Tag;

    SerialNumbered() noexcept : serial (next()) {}
    SerialNumbered (const SerialNumbered&) noexcept : serial (next()) {}
    SerialNumbered& operator= (const SerialNumbered&) noexcept { return *this; }

    std::uint32_t getSerialNumber() const noexcept { return serial; }

private:
    static std::uint32_t next() noexcept
    {
        if constexpr (std::is_integral_v<Counter>)
            return ++counter;
        else
            return counter.fetch_add (1) + 1;
    }

    inline static Counter counter {};
    std::uint32_t serial;
};

using AtomicSerialCounter = std::atomic<unsigned int>;

} // namespace vqxfrm
