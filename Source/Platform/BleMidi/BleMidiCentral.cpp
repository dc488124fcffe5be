/*
 * Holds the one back-end in use: get() fills an empty slot, and set() destroys the previous
 * occupant, so references from an earlier get() end there.
 */
#include "BleMidiCentral.h"

#include "BlueZBleMidi.h"

namespace platform
{
namespace
{
std::unique_ptr<BleMidiCentral>& current()
{
    static std::unique_ptr<BleMidiCentral> central;
    return central;
}
} // namespace

BleMidiCentral& BleMidiCentral::get()
{
    auto& central = current();
    if (central == nullptr)
        central = std::make_unique<BlueZBleMidi>();
    return *central;
}

void BleMidiCentral::set (std::unique_ptr<BleMidiCentral> central)
{
    current() = std::move (central);
}

} // namespace platform
