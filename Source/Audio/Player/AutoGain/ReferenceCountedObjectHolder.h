#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

// A small carrier of one counted reference, with its own liveness word: the
// form in which counted engine objects (a track's gain information) are
// handed in and out of a unit. Copying takes a count of its own.
//
// Threads: a holder is used by one thread at a time; the reference it carries
// is exchanged atomically (RefCountedObjExPtr).
template <typename T, typename Deleter = DeleteRefCounted>
class ReferenceCountedObjectHolder : public virtual ExistenceConfirmable
{
public:
    ReferenceCountedObjectHolder() noexcept = default;
    explicit ReferenceCountedObjectHolder (T* object) noexcept : reference (object) {}
    ReferenceCountedObjectHolder (const ReferenceCountedObjectHolder& other) noexcept
        : ExistenceConfirmable(), reference (other.reference)
    {
    }

    ReferenceCountedObjectHolder& operator= (const ReferenceCountedObjectHolder& other) noexcept
    {
        reference = other.reference;
        return *this;
    }

    ~ReferenceCountedObjectHolder() = default;

    T* get() const noexcept { return reference.get(); }
    explicit operator bool() const noexcept { return static_cast<bool> (reference); }

    // The counted reference itself, for safe takes by other holders.
    RefCountedObjExPtr<T, Deleter>& getReference() noexcept { return reference; }
    const RefCountedObjExPtr<T, Deleter>& getReference() const noexcept { return reference; }

private:
    RefCountedObjExPtr<T, Deleter> reference;
};

} // namespace vqxfrm
