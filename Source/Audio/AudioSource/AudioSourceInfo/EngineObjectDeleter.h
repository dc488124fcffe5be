#pragma once

#include "Source/Common/Tools/RefCountedObjEx.h"

#include <atomic>

namespace vqxfrm
{

// How a holder destroys a counted engine object (a beat grid, its holder, a
// source or clip record and what they carry) whose last reference it has just
// released.
//
// Off the audio thread the object is deleted at once. On the audio thread it
// is handed to the audio-thread disposer, which the deferred-deletion thread
// ("AudioSourceDeleter", started with the first paged source) installs so
// that the destruction runs there instead. Until a disposer is installed, or
// when it refuses the object (its ring is full), the object is deleted where
// it is: a late free is preferred to a leak.
//
// Used as the Deleter argument of RefCountedObjExPtr.
struct EngineObjectDeleter
{
    // Takes ownership of `object` and answers true, or answers false and
    // leaves it to the caller. Called on the audio thread only; must not
    // block or allocate.
    using Disposer = bool (*) (RefCountedObjEx* object) noexcept;

    // Any thread; normally once, when the deferred-deletion thread starts.
    // Null removes the disposer.
    static void setAudioThreadDisposer (Disposer disposer) noexcept;

    // Any thread; null does nothing.
    static void dispose (RefCountedObjEx* object) noexcept;

    template <typename T>
    void operator() (T* object) const noexcept
    {
        dispose (object);
    }

private:
    // Acquire/release: a disposer installed by the deleter thread is seen
    // together with the state that thread prepared before installing it.
    static std::atomic<Disposer> audioThreadDisposer;
};

} // namespace vqxfrm
