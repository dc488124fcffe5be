#pragma once

#include <cstddef>
#include <cstdint>

namespace djplay
{

// A tagged value carried by controller events and properties: empty (0), a
// byte (1), 64-bit (2, 6), a 32-bit signed integer (3), 32-bit (4), a double
// (5), a bool (7), or a byte block (8) held on the heap and owned.
//
// Copying copies the type and the scalar of the type's width, or the block
// (the target's buffer is reused when the sizes are equal; a failed
// allocation leaves size 0). Not thread-safe: one owner at a time.
class DeviceVariant
{
public:
    static constexpr int kEmpty = 0, kByte = 1, kInt64 = 2, kInt = 3, kUInt32 = 4, kDouble = 5, kUInt64 = 6,
                         kBool = 7, kBlock = 8;

    DeviceVariant() noexcept = default;
    DeviceVariant (const DeviceVariant& other);
    DeviceVariant& operator= (const DeviceVariant& other);
    virtual ~DeviceVariant();

    static DeviceVariant ofInt (int value) noexcept;
    static DeviceVariant ofBool (bool value) noexcept;
    static DeviceVariant ofDouble (double value) noexcept;
    static DeviceVariant ofInt64 (std::int64_t value) noexcept;
    static DeviceVariant ofBlock (const void* bytes, std::size_t size);
    // A scalar of the type code (1 to 7) holding the integer; an empty one
    // for any other code.
    static DeviceVariant ofType (int type, std::int64_t value) noexcept;

    int getType() const noexcept { return type; }
    // The scalar as an integer (a double truncated); 0 when empty or a block.
    std::int64_t asInt64() const noexcept;
    int asInt() const noexcept { return (int) asInt64(); }
    bool asBool() const noexcept { return asInt64() != 0; }
    double asDouble() const noexcept;
    const void* getData() const noexcept { return data; }
    std::size_t getSize() const noexcept { return size; }
    // Makes it empty (frees a block).
    void reset() noexcept;

private:
    int type = kEmpty;
    union
    {
        std::uint8_t byte;
        std::int32_t int32;
        std::int64_t int64;
        double real;
    } scalar { 0 };
    void* data = nullptr;
    std::size_t size = 0;

};

} // namespace djplay
