#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>
#include <cstring>

namespace testkit
{

// Clears an object's liveness word while the object itself stays valid, the
// way a stray write would: tests use it for "dead" objects, because testing
// a destroyed polymorphic object through its virtual base is undefined (and
// trapped by UBSan).
template <typename T>
void damageLivenessWord (T* object)
{
    auto* word = static_cast<vqxfrm::ExistenceConfirmable*> (object);
    std::memset (static_cast<void*> (word), 0, sizeof (std::uint32_t));
}

} // namespace testkit
