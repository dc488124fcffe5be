#pragma once

#include "LivenessRegistry.h"

#include <cstdint>

namespace vqxfrm
{

// A liveness word that lets any thread test, without a lock, whether a pointer
// still designates a live engine object. Engine interfaces inherit it
// virtually, so an object with several such bases carries one word.
//
// The constructor enters the word's address in the LivenessRegistry and the
// destructor removes it; the test asks the registry first and reads the word
// only of an object the registry holds live. So a destroyed object fails the
// test whether or not the destructor's clearing of its word survived the
// optimiser, and the memory of an object that is gone is never read. The
// word itself still catches stray writes into a live object.
//
// Pointers held across another object's lifetime (listeners, clients,
// slaves) are best kept as the ExistenceConfirmable* taken while the object
// was known live, and tested with confirmExistence: converting a derived
// pointer to this virtual base reads the object.
class ExistenceConfirmable
{
public:
    static constexpr std::uint32_t kAliveWord = 0x5E715E28u;

    ExistenceConfirmable() noexcept : existenceWord (kAliveWord) { LivenessRegistry::enter (this); }
    ExistenceConfirmable (const ExistenceConfirmable&) noexcept : existenceWord (kAliveWord) { LivenessRegistry::enter (this); }
    ExistenceConfirmable& operator= (const ExistenceConfirmable&) noexcept { return *this; }
    ~ExistenceConfirmable()
    {
        LivenessRegistry::remove (this);
        existenceWord = 0;
    }

    // True when `object` is not null, 4-byte aligned, entered in the registry
    // as a live object, and its word reads kAliveWord. Any thread.
    static bool confirmExistence (const ExistenceConfirmable* object) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (object);
        if (object == nullptr || (address & 3u) != 0 || ! isEntered (object))
            return false;
        return readWord (object) == kAliveWord;
    }

    // For derived types: the conversion to the virtual base happens at the
    // call site, through the object's own type information (so `object` must
    // not be memory that was handed back).
    template <typename T>
    static bool confirm (const T* object) noexcept
    {
        if (object == nullptr || (reinterpret_cast<std::uintptr_t> (object) & 3u) != 0)
            return false;
        return confirmExistence (static_cast<const ExistenceConfirmable*> (object));
    }

protected:
    // Lets a few classes that keep the word elsewhere share the test.
    static bool wordIsAlive (const volatile std::uint32_t* word) noexcept
    {
        return word != nullptr && (reinterpret_cast<std::uintptr_t> (word) & 3u) == 0
            && isEntered (const_cast<const std::uint32_t*> (word)) && *word == kAliveWord;
    }

private:
    friend struct LivenessWord;

    // Should the registry ever be full, words it could not enter are tested
    // by their value alone, as a plain liveness word would be.
    static bool isEntered (const void* word) noexcept
    {
        return LivenessRegistry::contains (word) || LivenessRegistry::hasOverflowed();
    }

    static std::uint32_t readWord (const ExistenceConfirmable* object) noexcept
    {
        return *static_cast<const volatile std::uint32_t*> (&object->existenceWord);
    }

    std::uint32_t existenceWord;
};

// A liveness word kept as a plain member by classes that do not derive from
// ExistenceConfirmable (pooled message queues and their registration system),
// entered in the registry the same way.
struct LivenessWord
{
    LivenessWord() noexcept : value (ExistenceConfirmable::kAliveWord) { LivenessRegistry::enter (this); }
    LivenessWord (const LivenessWord&) = delete;
    LivenessWord& operator= (const LivenessWord&) = delete;
    ~LivenessWord() { kill(); }

    bool isAlive() const noexcept
    {
        return (reinterpret_cast<std::uintptr_t> (this) & 3u) == 0 && ExistenceConfirmable::isEntered (this)
            && value == ExistenceConfirmable::kAliveWord;
    }

    // Ends the word's life early (a derived destructor starting).
    void kill() noexcept
    {
        LivenessRegistry::remove (this);
        value = 0;
    }

    volatile std::uint32_t value;
};

} // namespace vqxfrm
