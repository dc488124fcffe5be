#pragma once

#include "CheckMessage.h"
#include "ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace vqxfrm
{

// An intrusive atomic reference count guarded by a tag word reading "XOCR" in
// memory order. A new object starts at count 0; its first holder takes it.
// Counts only ever change through sequentially consistent read-modify-write
// operations, so everything here is usable on the audio thread.
class RefCountedObjEx
{
public:
    static constexpr std::uint32_t kTagWord = 0x52434F58u; // bytes "XOCR"

    RefCountedObjEx() noexcept = default;
    RefCountedObjEx (const RefCountedObjEx&) noexcept {}
    RefCountedObjEx& operator= (const RefCountedObjEx&) noexcept { return *this; }
    virtual ~RefCountedObjEx();

    // Adds one count when the tag is intact; otherwise does nothing.
    void incReferenceCount() noexcept;

    // Removes one count; true when that was the last one and the caller must
    // now destroy the object. A damaged tag leaves the count alone.
    bool decReferenceCountWithoutDeleting() noexcept;

    // Raises the count only from a positive value: a count that has reached
    // zero is never raised again. True when a count was taken.
    bool tryIncReferenceCountFromLive() noexcept;

    int getReferenceCount() const noexcept { return referenceCount.load(); }
    bool hasValidTag() const noexcept { return tagWord.load() == kTagWord; }

private:
    std::atomic<std::int32_t> referenceCount { 0 };
    std::atomic<std::uint32_t> tagWord { kTagWord };
};

// Default way a holder destroys an object whose last count it released.
// Owners of audio sources supply a deleter that defers the destruction to the
// deleter thread instead.
struct DeleteRefCounted
{
    template <typename T>
    void operator() (T* object) const noexcept { delete object; }
};

// A holder of one counted object. Holding a non-null pointer means owning one
// count. The pointer is read and replaced only atomically.
//
// Another holder may take a count of this holder's object at any time
// (takeFrom). Between reading the pointer and raising the count that reader
// holds no count, so a holder that drops its object first waits for readers
// inside that short window to leave it: the object it releases can then no
// longer be reached by a reader that has not counted it.
template <typename T, typename Deleter = DeleteRefCounted>
class RefCountedObjExPtr
{
public:
    RefCountedObjExPtr() noexcept = default;
    RefCountedObjExPtr (T* object) noexcept { assign (object); }
    RefCountedObjExPtr (const RefCountedObjExPtr& other) noexcept { takeFrom (other); }
    RefCountedObjExPtr (RefCountedObjExPtr&& other) noexcept : pointer (other.pointer.exchange (nullptr)) {}
    ~RefCountedObjExPtr() { reset(); }

    RefCountedObjExPtr& operator= (T* object) noexcept
    {
        assign (object);
        return *this;
    }

    RefCountedObjExPtr& operator= (const RefCountedObjExPtr& other) noexcept
    {
        takeFrom (other);
        return *this;
    }

    RefCountedObjExPtr& operator= (RefCountedObjExPtr&& other) noexcept
    {
        if (this != &other)
            replace (other.pointer.exchange (nullptr));
        return *this;
    }

    // Safe take from another holder, which may be dropping or replacing its
    // object on another thread. Ends either with a held count on a live
    // object or empty; never resurrects a dead count.
    void takeFrom (const RefCountedObjExPtr& other) noexcept
    {
        if (this == &other)
            return;

        other.readers.fetch_add (1);
        T* taken = countIfLive (other.pointer.load());
        other.readers.fetch_sub (1);

        replace (taken);
    }

    // Take from a bare atomic pointer that no holder guards: the caller
    // keeps the object's storage valid while this runs.
    void takeFrom (const std::atomic<T*>& slot) noexcept { replace (countIfLive (slot.load())); }

    void reset() noexcept { replace (nullptr); }

    T* get() const noexcept { return pointer.load(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

private:
    void assign (T* object) noexcept
    {
        if (object == pointer.load())
            return;

        T* toStore = nullptr;
        if (object != nullptr && object->hasValidTag())
        {
            object->incReferenceCount();
            toStore = object;
        }

        replace (toStore);
    }

    // `candidate` with one more count, or null when it is not a live counted
    // object.
    static T* countIfLive (T* candidate) noexcept
    {
        if (candidate != nullptr && ExistenceConfirmable::confirm (candidate)
            && candidate->tryIncReferenceCountFromLive())
            return candidate;
        return nullptr;
    }

    // Publishes `counted` (a count the caller owns, or null) and releases
    // the previous object once no reader can still be about to count it.
    void replace (T* counted) noexcept
    {
        T* old = pointer.exchange (counted);
        if (old == nullptr)
            return;
        for (int spins = 0; readers.load() != 0; ++spins)
            if (spins >= 64)
                std::this_thread::yield();
        release (old);
    }

    static void release (T* old) noexcept
    {
        if (old != nullptr && old->decReferenceCountWithoutDeleting())
            Deleter() (old);
    }

    std::atomic<T*> pointer { nullptr };
    // Readers of `pointer` inside takeFrom that have not counted what they
    // read yet.
    mutable std::atomic<std::int32_t> readers { 0 };
};

} // namespace vqxfrm
