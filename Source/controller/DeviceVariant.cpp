#include "DeviceVariant.h"

#include <cstdlib>
#include <cstring>

namespace djplay
{

DeviceVariant::DeviceVariant (const DeviceVariant& other)
{
    *this = other;
}

DeviceVariant& DeviceVariant::operator= (const DeviceVariant& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    if (type != kBlock)
    {
        switch (type)
        {
            case kByte:
            case kBool: scalar.byte = other.scalar.byte; break;
            case kInt:
            case kUInt32: scalar.int32 = other.scalar.int32; break;
            case kInt64:
            case kUInt64: scalar.int64 = other.scalar.int64; break;
            case kDouble: scalar.real = other.scalar.real; break;
            default: break;
        }
        return *this;
    }
    if (size != other.size)
    {
        std::free (data);
        data = nullptr;
        size = 0;
        if (other.size > 0)
        {
            data = std::malloc (other.size);
            size = data != nullptr ? other.size : 0;
        }
    }
    if (size > 0)
        std::memcpy (data, other.data, size);
    return *this;
}

DeviceVariant::~DeviceVariant()
{
    std::free (data);
}

void DeviceVariant::reset() noexcept
{
    std::free (data);
    data = nullptr;
    size = 0;
    type = kEmpty;
    scalar.int64 = 0;
}

DeviceVariant DeviceVariant::ofInt (int value) noexcept
{
    DeviceVariant v;
    v.type = kInt;
    v.scalar.int32 = value;
    return v;
}

DeviceVariant DeviceVariant::ofBool (bool value) noexcept
{
    DeviceVariant v;
    v.type = kBool;
    v.scalar.byte = value ? 1 : 0;
    return v;
}

DeviceVariant DeviceVariant::ofDouble (double value) noexcept
{
    DeviceVariant v;
    v.type = kDouble;
    v.scalar.real = value;
    return v;
}

DeviceVariant DeviceVariant::ofInt64 (std::int64_t value) noexcept
{
    DeviceVariant v;
    v.type = kInt64;
    v.scalar.int64 = value;
    return v;
}

DeviceVariant DeviceVariant::ofBlock (const void* bytes, std::size_t byteCount)
{
    DeviceVariant v;
    v.type = kBlock;
    if (byteCount > 0 && (v.data = std::malloc (byteCount)) != nullptr)
    {
        v.size = byteCount;
        std::memcpy (v.data, bytes, byteCount);
    }
    return v;
}

DeviceVariant DeviceVariant::ofType (int type, std::int64_t value) noexcept
{
    switch (type)
    {
        case kByte:
        {
            DeviceVariant v;
            v.type = kByte;
            v.scalar.byte = (std::uint8_t) value;
            return v;
        }
        case kBool: return ofBool (value != 0);
        case kInt:
        case kUInt32:
        {
            auto v = ofInt ((int) value);
            v.type = type;
            return v;
        }
        case kInt64:
        case kUInt64:
        {
            auto v = ofInt64 (value);
            v.type = type;
            return v;
        }
        case kDouble: return ofDouble ((double) value);
        default: return {};
    }
}

std::int64_t DeviceVariant::asInt64() const noexcept
{
    switch (type)
    {
        case kByte:
        case kBool: return scalar.byte;
        case kInt: return scalar.int32;
        case kUInt32: return (std::uint32_t) scalar.int32;
        case kInt64:
        case kUInt64: return scalar.int64;
        case kDouble: return (std::int64_t) scalar.real;
        default: return 0;
    }
}

double DeviceVariant::asDouble() const noexcept
{
    return type == kDouble ? scalar.real : (double) asInt64();
}

} // namespace djplay
