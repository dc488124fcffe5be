#pragma once

#include "CheckMessage.h"
#include "ExistenceConfirmable.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>

namespace vqxfrm
{

// The engine's queue between threads: a ring of variable-size task objects
// laid out in one arena allocated at construction. A writer constructs a task
// in place and publishes it with one atomic store; one reader takes the tasks
// in publication order, executes them and frees them. Nothing allocates after
// construction and the reader never locks, so either side may be the audio
// thread.
//
// T is the task base held in the ring (it derives virtually from
// ExistenceConfirmable and has a virtual destructor). LockType is
// WriterSpinLock for several writer threads (see MultiWriterMsgBuffer) and
// juce::DummyCriticalSection for one.
//
// Threads:
// - allocateBlock, publishBlock, post: one writer at a time. With a real
//   LockType writers hold getLock() from allocateBlock to publishBlock (post
//   does so); never the audio thread, which calls its own requests directly.
// - readMessageBlock, freeBlock, ScopedMessageBlock: the one reader thread.
// - Constructor and destructor: the owner, while no writer or reader runs.
//
// Layout: each block is a 16-byte header followed by its payload; blocks
// follow one another without gaps, start only below the write limit and so
// never run past the arena's end. The free, write and read positions are
// byte offsets into the arena tagged with a lap count that grows at every
// wrap: a position at or beyond the write limit means "lap + 1, offset 0".
// The lap tells an empty ring from a full one, and a writer that has wrapped
// from one that has not, without any ambiguity when blocks repeat their
// places lap after lap.
template <typename T, typename LockType>
class FastMessageBuffer : public virtual ExistenceConfirmable
{
public:
    struct BlockHeader
    {
        std::uint16_t length; // payload bytes (rounded up to 8) + 16
        std::uint8_t inUse;   // 1 from allocation until freed
        std::uint8_t reserved[5];
        FastMessageBuffer* owner;
    };

    static constexpr int kHeaderBytes = 16;
    static_assert (sizeof (BlockHeader) == kHeaderBytes);
    static_assert (std::has_virtual_destructor_v<T>, "tasks are destroyed through their base");

    // Arena of `arenaBytes` usable bytes for payloads of at most
    // `maxMessageBytes`; the maximum is raised to 16 and the arena to the
    // maximum + 32 when smaller.
    FastMessageBuffer (int arenaBytes, int maxMessageBytes)
        : maxMessageSize (std::clamp (maxMessageBytes, kSmallestMaximum, kLargestMaximum)),
          arenaSize (std::max (arenaBytes, maxMessageSize + 2 * kHeaderBytes))
    {
        const auto allocated = (std::size_t (arenaSize) + 15) / 16 * 16;
        arenaStart = static_cast<std::byte*> (::operator new (allocated, std::align_val_t { 16 }));
        std::memset (arenaStart, 0, allocated);
        writeLimit = arenaStart + arenaSize - roundUp (maxMessageSize) - kHeaderBytes;
        writeLimitOffset = std::uint32_t (writeLimit - arenaStart);
    }

    // Destroys every task still in the ring without executing it.
    ~FastMessageBuffer()
    {
        for (;;)
        {
            const auto oldest = normalised (freePosition.load (std::memory_order_relaxed));
            if (oldest == normalised (writePosition.load (std::memory_order_acquire)))
                break;

            auto* const header = headerAt (oldest);
            if (header->inUse == 0 || ! ExistenceConfirmable::confirm (payloadOf (header)))
                break; // a damaged block: nothing after it can be trusted

            freeBlock (payloadOf (header));
        }

        ::operator delete (arenaStart, std::align_val_t { 16 });
    }

    FastMessageBuffer (const FastMessageBuffer&) = delete;
    FastMessageBuffer& operator= (const FastMessageBuffer&) = delete;

    // Reserves a block for a payload of `size` bytes; the writer constructs
    // its task at the payload and then calls publishBlock. Null (with a check
    // message) when the size is not in 1..maximum or the ring has no room.
    // An earlier reservation that was never published is overwritten.
    BlockHeader* allocateBlock (int size) noexcept
    {
        if (size <= 0 || size > maxMessageSize)
        {
            VQX_CHECK_FAILED ("allocateBlock");
            return nullptr;
        }

        const auto need = std::uint32_t (roundUp (size) + kHeaderBytes);
        // Writers are serialised, so the last published end is ours to read.
        const auto position = normalised (writePosition.load (std::memory_order_relaxed));

        // The free position seen last can only be behind the real one, so a
        // block that fits by it fits; only when it does not is the real one
        // fetched. Acquire: the reader destroyed the payloads below the free
        // position before publishing it, so that memory may be written now.
        if (! fits (position, need, cachedFreePosition))
        {
            cachedFreePosition = freePosition.load (std::memory_order_acquire);
            if (! fits (position, need, cachedFreePosition))
            {
                VQX_CHECK_FAILED ("allocateBlock");
                return nullptr;
            }
        }

        auto* const header = new (addressOf (position)) BlockHeader { std::uint16_t (need), 1, {}, this };
        pendingEnd = position + need;
        hasPending = true;
        return header;
    }

    // Makes the block reserved last visible to the reader.
    void publishBlock() noexcept
    {
        if (! hasPending)
            return;

        // Release: the reader that sees the new end sees the whole task.
        writePosition.store (pendingEnd, std::memory_order_release);
        hasPending = false;
    }

    // True when a published block waits for the reader: the emptiness test
    // readMessageBlock makes first, with the same refetch of the write
    // position. Reader thread only.
    bool hasMessageBlock() noexcept
    {
        const auto position = normalised (readPosition);
        if (position != normalised (cachedWritePosition))
            return true;
        // Acquire: pairs with publishBlock, as in readMessageBlock.
        cachedWritePosition = writePosition.load (std::memory_order_acquire);
        return position != normalised (cachedWritePosition);
    }

    // The next published block, in publication order, or null when there is
    // none. A damaged block (misplaced, not in use, dead payload) gives null
    // with a check message and stays where it is. Reader thread only.
    BlockHeader* readMessageBlock() noexcept
    {
        const auto position = normalised (readPosition);

        // The write position seen last is refetched only when it says empty.
        // Acquire: pairs with publishBlock.
        if (position == normalised (cachedWritePosition))
        {
            cachedWritePosition = writePosition.load (std::memory_order_acquire);
            if (position == normalised (cachedWritePosition))
                return nullptr;
        }

        auto* const header = headerAt (position);
        if (header->inUse == 0 || ! ExistenceConfirmable::confirm (payloadOf (header)))
        {
            VQX_CHECK_FAILED ("readMessageBlock");
            return nullptr;
        }

        readPosition = position + header->length;
        return header;
    }

    // Destroys `payload` (without freeing its memory) and returns its block
    // to the arena. Only the oldest unfreed published block may be freed;
    // anything else is refused with a check message and changes nothing.
    // Reader thread only.
    void freeBlock (T* payload) noexcept
    {
        if (payload == nullptr || ! isAligned (payload))
        {
            VQX_CHECK_FAILED ("freeBlock");
            return;
        }

        // Only the reader writes the free position.
        const auto oldest = normalised (freePosition.load (std::memory_order_relaxed));
        auto* const header = headerAt (oldest);

        // The block's own flag is tested before the payload is touched, so a
        // payload freed already is never read again.
        if (! holdsPublishedBlockAt (oldest)
            || reinterpret_cast<std::byte*> (payload) != addressOf (oldest) + kHeaderBytes
            || header->inUse == 0 || ! ExistenceConfirmable::confirm (payload))
        {
            VQX_CHECK_FAILED ("freeBlock");
            return;
        }

        header->inUse = 0;
        const auto end = oldest + header->length;
        payload->~T();

        // A block freed before it was read takes the read position along.
        if (normalised (readPosition) == oldest)
            readPosition = end;

        // Release: the writer that sees the new free position may reuse the
        // memory of the destroyed payload.
        freePosition.store (end, std::memory_order_release);
    }

    // Reserves, constructs a Task from `args` and publishes it, holding the
    // writers' lock throughout. False when the ring has no room (the task is
    // then not constructed). Writer threads.
    template <typename Task, typename... Args>
    bool post (Args&&... args)
    {
        static_assert (std::is_base_of_v<T, Task>);
        static_assert (alignof (Task) <= 8, "payloads are 8-byte aligned");

        const typename LockType::ScopedLockType scopedLock (writerLock);

        auto* const block = allocateBlock (int (sizeof (Task)));
        if (block == nullptr)
            return false;

        void* const memory = reinterpret_cast<std::byte*> (block) + kHeaderBytes;
        auto* const task = new (memory) Task (std::forward<Args> (args)...);

        // The reader reaches the task as a T at the payload's address.
        if (static_cast<void*> (static_cast<T*> (task)) != memory)
        {
            task->~Task();
            VQX_CHECK_FAILED ("post");
            return false;
        }

        publishBlock();
        return true;
    }

    // The task held by a block.
    static T* payloadOf (BlockHeader* block) noexcept
    {
        return std::launder (reinterpret_cast<T*> (reinterpret_cast<std::byte*> (block) + kHeaderBytes));
    }

    // Writers of a multi-writer ring hold this from allocateBlock to
    // publishBlock.
    LockType& getLock() noexcept { return writerLock; }

    int getMaximumMessageSize() const noexcept { return maxMessageSize; }
    int getArenaSize() const noexcept { return arenaSize; }

    // The reader's holder of one block taken with readMessageBlock: clear()
    // (and the destructor) frees the block through the ring recorded in its
    // header. Reader thread only.
    class ScopedMessageBlock
    {
    public:
        ScopedMessageBlock() noexcept = default;
        explicit ScopedMessageBlock (BlockHeader* heldBlock) noexcept : block (heldBlock) {}
        ~ScopedMessageBlock() { clear(); }

        ScopedMessageBlock (const ScopedMessageBlock&) = delete;
        ScopedMessageBlock& operator= (const ScopedMessageBlock&) = delete;

        // Frees the block held so far and holds `heldBlock`.
        void reset (BlockHeader* heldBlock) noexcept
        {
            clear();
            block = heldBlock;
        }

        void clear() noexcept
        {
            auto* const held = std::exchange (block, nullptr);
            if (held == nullptr || ! isAligned (held))
                return;

            if (held->inUse != 0 && ExistenceConfirmable::confirm (held->owner))
                held->owner->freeBlock (payloadOf (held));
            else
                VQX_CHECK_FAILED ("clear");
        }

        T* get() const noexcept { return block != nullptr ? payloadOf (block) : nullptr; }
        T* operator->() const noexcept { return get(); }
        explicit operator bool() const noexcept { return block != nullptr; }

    private:
        BlockHeader* block = nullptr;
    };

private:
    static constexpr int kSmallestMaximum = 16;
    static constexpr std::size_t kCacheLine = 64;
    // The largest payload whose block length fits the 16-bit length field.
    static constexpr int kLargestMaximum = (0xFFFF - kHeaderBytes) / 8 * 8;

    // Blocks are padded to 8 bytes so that every header and payload stays
    // 8-byte aligned whatever sizes are asked for.
    static constexpr int roundUp (int size) noexcept { return (size + 7) / 8 * 8; }

    static bool isAligned (const void* pointer) noexcept
    {
        return (reinterpret_cast<std::uintptr_t> (pointer) & 3u) == 0;
    }

    // A position: the lap in the upper 32 bits, the byte offset into the
    // arena in the lower 32 bits.
    using Position = std::uint64_t;

    static std::uint32_t lapOf (Position position) noexcept { return std::uint32_t (position >> 32); }
    static std::uint32_t offsetOf (Position position) noexcept { return std::uint32_t (position); }

    // Where the block following `end` begins: nothing begins at or beyond
    // the write limit, so such a position is the start of the next lap.
    Position normalised (Position end) const noexcept
    {
        return offsetOf (end) >= writeLimitOffset ? Position (lapOf (end) + 1u) << 32 : end;
    }

    // Whether a block of `need` bytes may begin at `position` (normalised)
    // while `freed` is the free position. A writer one lap ahead of the
    // oldest unfreed block has wrapped behind it: at least one byte must stay
    // free between the new block and it, so that the write position never
    // catches up with the free position. In the same lap everything from the
    // write position to the arena end is free, and the block fits there,
    // beginning below the write limit.
    bool fits (Position position, std::uint32_t need, Position freed) const noexcept
    {
        const auto oldest = normalised (freed);
        return lapOf (position) == lapOf (oldest) || offsetOf (position) + need < offsetOf (oldest);
    }

    // Whether a published block begins at `oldest` (reader thread).
    bool holdsPublishedBlockAt (Position oldest) noexcept
    {
        if (oldest != normalised (cachedWritePosition))
            return true;
        cachedWritePosition = writePosition.load (std::memory_order_acquire);
        return oldest != normalised (cachedWritePosition);
    }

    std::byte* addressOf (Position position) const noexcept { return arenaStart + offsetOf (position); }
    BlockHeader* headerAt (Position position) const noexcept
    {
        return std::launder (reinterpret_cast<BlockHeader*> (addressOf (position)));
    }

    std::byte* arenaStart = nullptr;
    std::byte* writeLimit = nullptr; // a block may begin only below this
    const int maxMessageSize;
    const int arenaSize;
    std::uint32_t writeLimitOffset = 0;

    // The reader's fields, on a cache line of their own so that the writer's
    // stores do not keep taking it away.
    // Written by the reader (release), read by writers (acquire).
    alignas (kCacheLine) std::atomic<Position> freePosition { 0 };
    Position readPosition = 0;        // reader only
    Position cachedWritePosition = 0; // reader only: the write position seen last

    // The writers' fields.
    // Written by the writer holding the lock (release), read by the reader
    // (acquire).
    alignas (kCacheLine) std::atomic<Position> writePosition { 0 };
    Position pendingEnd = 0;         // writer only: end of the unpublished block
    bool hasPending = false;         // writer only
    Position cachedFreePosition = 0; // writer only: the free position seen last
    LockType writerLock;
};

// The lock writers of a multi-writer ring serialise on. Its critical section
// is a few dozen instructions (reserve, construct, publish), so a waiting
// writer spins on a plain load, which keeps the lock's cache line shared
// until it is released, and backs off with the processor's pause hint,
// doubling the pause up to a limit; only a writer that has waited long (the
// holder was preempted) yields its time slice.
//
// Threads: any writer thread; never the audio thread.
class WriterSpinLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<WriterSpinLock>;

    void enter() const noexcept
    {
        int pauses = 1;
        for (int round = 0;; ++round)
        {
            // Acquire: the holder's writes to the ring are visible to us.
            if (! locked.load (std::memory_order_relaxed) && ! locked.exchange (true, std::memory_order_acquire))
                return;
            if (round < kSpinRounds)
            {
                for (int i = 0; i < pauses; ++i)
                    pause();
                pauses = std::min (pauses * 2, kMaxPauses);
            }
            else
            {
                std::this_thread::yield();
            }
        }
    }

    bool tryEnter() const noexcept
    {
        return ! locked.load (std::memory_order_relaxed) && ! locked.exchange (true, std::memory_order_acquire);
    }

    // Release: our writes to the ring are visible to the next holder.
    void exit() const noexcept { locked.store (false, std::memory_order_release); }

private:
    static constexpr int kSpinRounds = 16;
    static constexpr int kMaxPauses = 64;

    static void pause() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile ("yield");
#endif
    }

    mutable std::atomic<bool> locked { false };
};

// The form for several writer threads and one reader: writers serialise on
// the ring's spin lock; the reader takes no lock.
template <typename T>
class MultiWriterMsgBuffer : public FastMessageBuffer<T, WriterSpinLock>
{
public:
    using FastMessageBuffer<T, WriterSpinLock>::FastMessageBuffer;
};

} // namespace vqxfrm
