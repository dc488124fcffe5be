/*
 * Copies a track's raw beat entries once, at construction, and turns ranges of them into the
 * engine's beat format on request. The lock is held while the copy is made; later calls only try
 * it and carry on if it is taken, relying on entries that no longer change.
 */
#include "djplay_BeatInfo.h"

#include <algorithm>
#include <mutex>

namespace djplay
{

BeatInfo::BeatInfo (const db::sBeatInfo* source, int count)
{
    if (source == nullptr || count < 1)
        return;

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (dataLock);
    entries = std::make_unique<db::sBeatInfo[]> (static_cast<std::size_t> (count));
    std::copy (source, source + count, entries.get());
    numBeats = count;
}

BeatInfo::~BeatInfo() = default;

int BeatInfo::getNumBeats (int* completePercent) const
{
    // When another thread holds the lock, the percentage is 0 although the full count is still
    // returned.
    const std::unique_lock<vqxfrm::PriorityInheritanceMutex> lock (dataLock, std::try_to_lock);
    if (completePercent != nullptr)
        *completePercent = lock.owns_lock() && numBeats > 0 ? 100 : 0;
    return numBeats;
}

int BeatInfo::getBeats (int firstIndex, vqxfrm::FormattedBeat* destination, int maximumCount) const
{
    if (entries == nullptr || destination == nullptr || firstIndex < 0 || firstIndex >= numBeats)
        return 0;

    // The entries never change, so the copy goes ahead without the lock.
    const std::unique_lock<vqxfrm::PriorityInheritanceMutex> lock (dataLock, std::try_to_lock);

    // The check above leaves at least one beat after firstIndex, so the clamp's bounds are in
    // order; a negative maximumCount gives 0.
    const int count = std::clamp (maximumCount, 0, numBeats - firstIndex);
    const int firstBeatInBar = entries[0].beatInBar;

    for (int i = 0; i < count; ++i)
    {
        const int index = firstIndex + i;
        const auto& entry = entries[static_cast<std::size_t> (index)];
        auto& beat = destination[i];
        beat.bpm = static_cast<float> (entry.bpmX100 * 0.01);
        // If beat 0 is the third of its bar, indices 0 and 1 give bar 0 and index 2 gives (2 + 3 -
        // 1) / 4 = 1.
        beat.bar = static_cast<std::uint16_t> ((index + firstBeatInBar - 1) / 4);
        beat.beatInBar = static_cast<std::uint8_t> ((entry.beatInBar & 0xFF) - 1);
        beat.timeMs = static_cast<double> (entry.timeMs);
    }

    return count;
}

} // namespace djplay
