/*
 * Deletes released objects, on the audio thread through the installed disposer if there is one and
 * it accepts them.
 */
#include "EngineObjectDeleter.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"

namespace vqxfrm
{

std::atomic<EngineObjectDeleter::Disposer> EngineObjectDeleter::audioThreadDisposer { nullptr };

void EngineObjectDeleter::setAudioThreadDisposer (Disposer disposer) noexcept
{
    audioThreadDisposer.store (disposer, std::memory_order_release);
}

void EngineObjectDeleter::dispose (RefCountedObjEx* object) noexcept
{
    if (object == nullptr)
        return;

    // The pointer is loaded once, so removing the disposer between the test and the call cannot
    // cause a null call.
    if (SystemThreadIdentifier::isAudioThread())
        if (auto* disposer = audioThreadDisposer.load (std::memory_order_acquire))
            if (disposer (object))
                return;

    delete object;
}

} // namespace vqxfrm
