#include "LivenessRegistry.h"

#include <array>
#include <atomic>

namespace vqxfrm
{
namespace
{
// 8192 buckets of 8 addresses: 65,536 live words in 512 KB, fixed so that
// entering never allocates. The test programs fail should it ever fill.
constexpr int kSlotsPerBucket = 8;
constexpr int kBucketBits = 13;
constexpr std::uint32_t kNumBuckets = 1u << kBucketBits;

struct alignas (64) Bucket
{
    std::array<std::atomic<std::uintptr_t>, kSlotsPerBucket> slots {};
};

constinit std::array<Bucket, kNumBuckets> table {};

// The farthest any address has ever been entered from its home bucket: a
// test looks no farther. It only grows. An object's address is entered in its
// constructor, before any other thread can have its pointer, and that hand-over
// publishes this value along with the entry; relaxed loads suffice.
constinit std::atomic<std::uint32_t> farthestBucket { 0 };
constinit std::atomic<bool> overflowed { false };

// Removals so far, each counted once its slot is free (release), so a
// thread whose acquire load reads a count then finds free every slot freed
// by the removals it counts: an address it finds entered after reading a
// count is entered until the count moves.
constinit std::atomic<std::uint64_t> removals { 0 };

// Each thread's memo of the addresses it has found entered since it last
// read a new removal count: the memo holds while no removal has happened
// since, and a thread that finds the count moved empties its memo first. A
// thread that asks about the same objects every block (the audio thread's
// liveness tests, a few hundred words) reads this 8 KB table, hot in its own
// cache, instead of a bucket anywhere in the registry's 512 KB. Entering
// leaves every memo true, and a removal makes every memo stale at once, so a
// memo answers exactly what the table would.
constexpr int kMemoSetBits = 8;
constexpr std::uint32_t kMemoSets = 1u << kMemoSetBits;
constexpr int kMemoWays = 4;

struct Memo
{
    std::uint64_t removalsSeen = 0;
    std::array<std::array<std::uintptr_t, kMemoWays>, kMemoSets> sets {};
};

thread_local constinit Memo memo {};

std::uint32_t homeBucket (std::uintptr_t key) noexcept
{
    // Fibonacci hashing of the word index: neighbouring objects spread out.
    return std::uint32_t (((std::uint64_t (key) >> 2) * 0x9E3779B97F4A7C15ull) >> (64 - kBucketBits));
}

std::uint32_t memoSet (std::uintptr_t key) noexcept
{
    return std::uint32_t (((std::uint64_t (key) >> 2) * 0x9E3779B97F4A7C15ull) >> (64 - kMemoSetBits));
}

// The slot holding `key`, or null.
std::atomic<std::uintptr_t>* find (std::uintptr_t key) noexcept
{
    const auto home = homeBucket (key);
    const auto farthest = farthestBucket.load (std::memory_order_relaxed);
    for (std::uint32_t step = 0; step <= farthest && step < kNumBuckets; ++step)
        for (auto& slot : table[(home + step) & (kNumBuckets - 1)].slots)
            // Acquire: pairs with the entering release, so a word seen here
            // belongs to an object whose construction is visible.
            if (slot.load (std::memory_order_acquire) == key)
                return &slot;
    return nullptr;
}
} // namespace

bool LivenessRegistry::enter (const void* address) noexcept
{
    const auto key = reinterpret_cast<std::uintptr_t> (address);
    if (key == 0 || find (key) != nullptr)
        return key != 0;

    const auto home = homeBucket (key);
    for (std::uint32_t step = 0; step < kNumBuckets; ++step)
    {
        for (auto& slot : table[(home + step) & (kNumBuckets - 1)].slots)
        {
            std::uintptr_t expected = 0;
            if (slot.load (std::memory_order_relaxed) == 0
                && slot.compare_exchange_strong (expected, key, std::memory_order_release, std::memory_order_relaxed))
            {
                // Relaxed: see farthestBucket.
                auto farthest = farthestBucket.load (std::memory_order_relaxed);
                while (farthest < step
                       && ! farthestBucket.compare_exchange_weak (farthest, step, std::memory_order_relaxed))
                {
                }
                return true;
            }
        }
    }

    overflowed.store (true, std::memory_order_relaxed);
    return false;
}

void LivenessRegistry::remove (const void* address) noexcept
{
    const auto key = reinterpret_cast<std::uintptr_t> (address);
    if (key == 0)
        return;
    if (auto* slot = find (key))
    {
        // Only the owner of an address removes it; release orders the
        // object's last use before its slot is seen free.
        auto expected = key;
        slot->compare_exchange_strong (expected, 0, std::memory_order_release, std::memory_order_relaxed);
        // Counted once the slot is free: see removals.
        removals.fetch_add (1, std::memory_order_release);
    }
}

bool LivenessRegistry::contains (const void* address) noexcept
{
    const auto key = reinterpret_cast<std::uintptr_t> (address);
    if (key == 0)
        return false;

    // Acquire: pairs with a removal's count, so the slots freed by the
    // removals counted are seen free by the lookup below.
    const auto removed = removals.load (std::memory_order_acquire);
    if (memo.removalsSeen != removed)
    {
        memo.sets = {};
        memo.removalsSeen = removed;
    }
    auto& set = memo.sets[memoSet (key)];
    for (const auto way : set)
        if (way == key)
            return true;
    if (find (key) == nullptr)
        return false;
    // The newest in the first way; the oldest leaves.
    for (int way = kMemoWays - 1; way > 0; --way)
        set[std::size_t (way)] = set[std::size_t (way - 1)];
    set[0] = key;
    return true;
}

bool LivenessRegistry::hasOverflowed() noexcept
{
    return overflowed.load (std::memory_order_relaxed);
}

int LivenessRegistry::countEntered() noexcept
{
    int count = 0;
    for (auto& bucket : table)
        for (auto& slot : bucket.slots)
            count += slot.load (std::memory_order_relaxed) != 0 ? 1 : 0;
    return count;
}

} // namespace vqxfrm
