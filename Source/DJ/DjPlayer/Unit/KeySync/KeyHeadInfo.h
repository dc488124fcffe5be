#pragma once

#include "KeyWheel.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

// The key state a deck publishes as a key sync master candidate, refreshed
// by its master behaviour's updateKeyHead and read by the slaves the key
// sync manager hands it to.
//
// Threads: written and read on the thread that runs the key sync manager
// (the audio thread in the engine).
struct KeyHeadInfo : public ExistenceConfirmable
{
    std::uintptr_t ownerToken = 0;
    bool master = true;          // the manager's current key sync master
    bool hasSource = false;      // the deck holds a source
    bool sourceLoaded = false;   // ... with a length above 0
    bool playing = false;
    bool firstFlag = false;      // raises the master's sub-priority
    bool secondFlag = false;
    std::uint16_t keyCode = KeyWheel::kNoKey;
    std::int32_t keyShift = 0;   // semitones
};

} // namespace vqxfrm
