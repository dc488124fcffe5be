#pragma once

#include <atomic>
#include <thread>

namespace vqxfrm
{

// A fixed number of listener pointers that the message thread adds and
// removes while the audio thread walks them. Walks on the audio thread are
// bracketed by beginWalk / endWalk; remove waits (on the remover's thread,
// yielding) until no walk that might still hold the removed pointer is under
// way, so that the listener may be destroyed as soon as remove returns.
//
// Threads: add, remove and contains on the message thread (one at a time);
// the walk on the audio thread.
template <typename T, int Capacity>
class ListenerSlots
{
public:
    bool add (T* listener) noexcept
    {
        if (listener == nullptr)
            return false;
        for (auto& slot : slots)
        {
            T* expected = nullptr;
            if (slot.compare_exchange_strong (expected, listener))
                return true;
        }
        return false;
    }

    // Removes the first entry equal to `listener`; answers its slot or -1.
    int remove (T* listener) noexcept
    {
        int removed = -1;
        for (int i = 0; i < Capacity && removed < 0; ++i)
            if (slots[(size_t) i].load() == listener && listener != nullptr)
            {
                slots[(size_t) i].store (nullptr);
                removed = i;
            }
        if (removed >= 0)
            waitForWalks();
        return removed;
    }

    bool contains (const T* listener) const noexcept
    {
        for (auto& slot : slots)
            if (listener != nullptr && slot.load() == listener)
                return true;
        return false;
    }

    int indexOf (const T* listener) const noexcept
    {
        for (int i = 0; i < Capacity; ++i)
            if (listener != nullptr && slots[(size_t) i].load() == listener)
                return i;
        return -1;
    }

    T* get (int index) const noexcept { return slots[(size_t) index].load(); }

    // Sequentially consistent: the remover's null store and its read of the
    // walk counter, and the walker's counter increment and its pointer
    // loads, form one total order, so a remover that sees no walk under way
    // knows every later walk reads the null.
    void beginWalk() noexcept { walkCounter.fetch_add (1); }
    void endWalk() noexcept { walkCounter.fetch_add (1); }

    template <typename Function>
    void forEach (Function&& function) noexcept
    {
        beginWalk();
        for (auto& slot : slots)
            if (T* listener = slot.load())
                function (listener);
        endWalk();
    }

    static constexpr int capacity = Capacity;

private:
    void waitForWalks() const noexcept
    {
        const unsigned seen = walkCounter.load();
        if ((seen & 1u) == 0)
            return;
        while (walkCounter.load() == seen)
            std::this_thread::yield();
    }

    std::atomic<T*> slots[Capacity] {};
    std::atomic<unsigned> walkCounter { 0 };
};

} // namespace vqxfrm
