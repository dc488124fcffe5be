#pragma once

#include <cstdint>

namespace vqxfrm
{

// A liveness word that lets any thread test, without a lock, whether a pointer
// still designates a live engine object. Engine interfaces inherit it
// virtually, so an object with several such bases carries one word.
//
// The test is a plain read. It catches foreign and corrupted pointers and
// objects whose destructor has run while their storage is still the engine's;
// correct code never relies on it to read memory that was handed back:
// listeners, clients and slaves unregister in their destructors.
class ExistenceConfirmable
{
public:
    static constexpr std::uint32_t kAliveWord = 0x5E715E28u;

    ExistenceConfirmable() noexcept : existenceWord (kAliveWord) {}
    ExistenceConfirmable (const ExistenceConfirmable&) noexcept : existenceWord (kAliveWord) {}
    ExistenceConfirmable& operator= (const ExistenceConfirmable&) noexcept { return *this; }
    ~ExistenceConfirmable() { existenceWord = 0; }

    // True when `object` is not null, both the pointer and its liveness word
    // are 4-byte aligned and the word reads kAliveWord. Any thread.
    static bool confirmExistence (const ExistenceConfirmable* object) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (object);
        if (object == nullptr || (address & 3u) != 0)
            return false;
        return readWord (object) == kAliveWord;
    }

    // For derived types: the conversion to the virtual base happens at the
    // call site, through the object's own type information.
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
            && *word == kAliveWord;
    }

private:
    static std::uint32_t readWord (const ExistenceConfirmable* object) noexcept
    {
        return *static_cast<const volatile std::uint32_t*> (&object->existenceWord);
    }

    std::uint32_t existenceWord;
};

// A liveness word kept as a plain member by classes that do not derive from
// ExistenceConfirmable (pooled message queues and their registration system).
struct LivenessWord
{
    LivenessWord() noexcept : value (ExistenceConfirmable::kAliveWord) {}
    LivenessWord (const LivenessWord&) = delete;
    LivenessWord& operator= (const LivenessWord&) = delete;
    ~LivenessWord() { value = 0; }

    bool isAlive() const noexcept
    {
        return (reinterpret_cast<std::uintptr_t> (this) & 3u) == 0
            && value == ExistenceConfirmable::kAliveWord;
    }

    void kill() noexcept { value = 0; }

    volatile std::uint32_t value;
};

} // namespace vqxfrm
