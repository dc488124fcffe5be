#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <cstdint>

namespace vqxfrm
{

// What a loaded track knows about its level (from its analysis). Counted;
// handed to the deck's automatic gain adjuster.
class IAudioSourceGainInfo : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~IAudioSourceGainInfo() override = default;

    // Linear gain to apply.
    virtual float getGain (std::uint32_t selector) const = 0;

    // The same gain in dB.
    virtual float getGainDb() const = 0;

    // The track's sample peak, linear.
    virtual float getPeak (std::uint32_t selector) const = 0;
};

} // namespace vqxfrm
