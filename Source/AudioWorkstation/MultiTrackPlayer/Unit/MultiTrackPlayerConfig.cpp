/*
 * Packs a quantise policy into one 64-bit word and back, and supplies the configuration's level
 * meter and slot count. Bits 0 to 31 hold the step, 32 to 61 the tolerance, 62 and 63 the two
 * flags, so pack and unpack must change together.
 */
#include "MultiTrackPlayerConfig.h"

#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
constexpr std::uint64_t kToleranceMask = (std::uint64_t (1) << 30) - 1;
constexpr std::int32_t kToleranceLimit = std::int32_t (1) << 29;
} // namespace

std::uint64_t AtomicClipQuantizePolicy::pack (const ClipQuantizePolicy& policy) noexcept
{
    // Without this limit the mask would cut high bits, and a large value could come back with the
    // other sign.
    const std::int32_t tolerance = std::clamp (policy.tolerance, -kToleranceLimit, kToleranceLimit - 1);
    return std::uint64_t (policy.quantize.toPacked())
         | ((std::uint64_t (std::uint32_t (tolerance)) & kToleranceMask) << 32)
         | (std::uint64_t (policy.enabled ? 1 : 0) << 62) | (std::uint64_t (policy.flag ? 1 : 0) << 63);
}

ClipQuantizePolicy AtomicClipQuantizePolicy::unpack (std::uint64_t packed) noexcept
{
    ClipQuantizePolicy policy;
    policy.quantize = Fraction<unsigned short>::fromPacked (std::uint32_t (packed & 0xFFFFFFFFu));
    auto tolerance = std::uint32_t ((packed >> 32) & kToleranceMask);
    // A tolerance of -1 is stored as 0x3FFFFFFF; bit 29 is set, so the top two bits are filled and
    // 0xFFFFFFFF reads as -1 again.
    if ((tolerance & (std::uint32_t (1) << 29)) != 0)
        tolerance |= ~std::uint32_t (kToleranceMask); // sign extension of the 30-bit field
    policy.tolerance = std::int32_t (tolerance);
    policy.enabled = ((packed >> 62) & 1u) != 0;
    policy.flag = ((packed >> 63) & 1u) != 0;
    return policy;
}

LevelMeterSourceUnit* MultiTrackPlayerConfig::createLevelMeter()
{
    return new LevelMeterSourceUnit (nullptr, true);
}

int MultiTrackPlayerConfig::getClampedSlotCount() const noexcept
{
    return std::clamp (int (numSlots), 1, kMaxSlots);
}

} // namespace vqxfrm
