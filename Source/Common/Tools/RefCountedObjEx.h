#pragma once

#include "CheckMessage.h"
#include "ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>
#include <memory>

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
template <typename T, typename Deleter = DeleteRefCounted>
class RefCountedObjExPtr
{
public:
    RefCountedObjExPtr() noexcept = default;
    RefCountedObjExPtr (T* object) noexcept { assign (object); }
    RefCountedObjExPtr (const RefCountedObjExPtr& other) noexcept { takeFrom (other.pointer); }
    RefCountedObjExPtr (RefCountedObjExPtr&& other) noexcept : pointer (other.pointer.exchange (nullptr)) {}
    ~RefCountedObjExPtr() { reset(); }

    RefCountedObjExPtr& operator= (T* object) noexcept
    {
        assign (object);
        return *this;
    }

    RefCountedObjExPtr& operator= (const RefCountedObjExPtr& other) noexcept
    {
        if (this != &other)
            takeFrom (other.pointer);
        return *this;
    }

    RefCountedObjExPtr& operator= (RefCountedObjExPtr&& other) noexcept
    {
        if (this != &other)
            release (pointer.exchange (other.pointer.exchange (nullptr)));
        return *this;
    }

    // Safe take from a slot holding a counted pointer without owning a count
    // of it (another holder's slot, or any atomic pointer). Ends either with a
    // held count on a live object or empty; never resurrects a dead count.
    void takeFrom (const std::atomic<T*>& slot) noexcept
    {
        T* candidate = slot.load();
        release (pointer.exchange (candidate));

        if (candidate == nullptr)
            return;

        if (! ExistenceConfirmable::confirm (candidate) || ! candidate->tryIncReferenceCountFromLive())
        {
            pointer.exchange (nullptr);
            return;
        }
    }

    void reset() noexcept { release (pointer.exchange (nullptr)); }

    T* get() const noexcept { return pointer.load(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    // The atomic slot itself, for safe takes by other holders.
    const std::atomic<T*>& slot() const noexcept { return pointer; }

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

        release (pointer.exchange (toStore));
    }

    static void release (T* old) noexcept
    {
        if (old != nullptr && old->decReferenceCountWithoutDeleting())
            Deleter() (old);
    }

    std::atomic<T*> pointer { nullptr };
};

} // namespace vqxfrm
