/*
 * Counts holders with atomic operations and checks a tag word first, so that an object whose tag
 * is gone gains no lasting count.
 */
#include "RefCountedObjEx.h"

namespace vqxfrm
{

RefCountedObjEx::~RefCountedObjEx()
{
    if (tagWord.load() != kTagWord)
        VQX_CHECK_FAILED ("~RefCountedObjEx");
    // From here on, the tag tests in the other methods refuse this object.
    tagWord.store (0);
}

void RefCountedObjEx::incReferenceCount() noexcept
{
    if (tagWord.load() == kTagWord)
        referenceCount.fetch_add (1);
}

bool RefCountedObjEx::decReferenceCountWithoutDeleting() noexcept
{
    if (tagWord.load() != kTagWord)
    {
        VQX_CHECK_FAILED ("decReferenceCountWithoutDeleting");
        return false;
    }
    // fetch_sub returns the count before the subtraction, so 1 means it has just reached zero.
    return referenceCount.fetch_sub (1) == 1;
}

bool RefCountedObjEx::tryIncReferenceCountFromLive() noexcept
{
    for (;;)
    {
        auto count = referenceCount.load();
        if (count <= 0 || tagWord.load() != kTagWord)
            return false;

        // Fails when another thread changed the count, or spuriously; the loop then reloads count
        // and tag.
        if (referenceCount.compare_exchange_weak (count, count + 1))
        {
            if (tagWord.load() == kTagWord)
                return true;

            // Torn down between the test and the increment.
            referenceCount.store (0);
            return false;
        }
    }
}

} // namespace vqxfrm
