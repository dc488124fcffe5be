#include "CheckMessage.h"

#include <array>
#include <atomic>
#include <cstring>

namespace vqxfrm
{
namespace
{
struct Record
{
    // Written by the reporter before the sequence number publishes it.
    std::atomic<const char*> file { nullptr };
    std::atomic<const char*> method { nullptr };
    // Sequence number of the report stored here, +1; 0 while empty.
    std::atomic<std::uint64_t> sequence { 0 };
};

constexpr std::size_t kRingSize = 1024; // power of two

std::array<Record, kRingSize> ring;
// Next sequence number to hand out (any number of reporting threads).
std::atomic<std::uint64_t> writeIndex { 0 };
// Next sequence number the drain expects; owned by the draining thread.
std::uint64_t readIndex = 0;
std::atomic<std::uint64_t> dropped { 0 };

std::string shortName (const char* path)
{
    std::string name (path != nullptr ? path : "");
    if (const auto slash = name.find_last_of ('/'); slash != std::string::npos)
        name.erase (0, slash + 1);
    if (const auto dot = name.find_last_of ('.'); dot != std::string::npos && dot > 0)
        name.erase (dot);
    return name;
}
} // namespace

void CheckMessage::report (const char* sourceFile, const char* method) noexcept
{
    const auto index = writeIndex.fetch_add (1, std::memory_order_relaxed);
    auto& slot = ring[index % kRingSize];

    // A slot still holding an undrained record keeps it: the newest reports
    // are the ones dropped, so a reader always sees a contiguous history.
    if (slot.sequence.load (std::memory_order_acquire) != 0)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    slot.file.store (sourceFile, std::memory_order_relaxed);
    slot.method.store (method, std::memory_order_relaxed);
    // Release: the reader that sees the sequence also sees both pointers.
    slot.sequence.store (index + 1, std::memory_order_release);
}

std::string CheckMessage::compose (const char* sourceFile, const char* method)
{
    return shortName (sourceFile) + " - " + (method != nullptr ? method : "");
}

std::vector<std::string> CheckMessage::drain()
{
    std::vector<std::string> texts;
    const auto end = writeIndex.load (std::memory_order_acquire);

    for (; readIndex < end; ++readIndex)
    {
        auto& slot = ring[readIndex % kRingSize];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);

        if (sequence == 0)
            continue; // dropped or not yet complete: nothing to show

        texts.push_back (compose (slot.file.load (std::memory_order_relaxed),
                                  slot.method.load (std::memory_order_relaxed)));
        slot.sequence.store (0, std::memory_order_release);
    }

    return texts;
}

std::uint64_t CheckMessage::droppedCount() noexcept
{
    return dropped.load (std::memory_order_relaxed);
}

} // namespace vqxfrm
