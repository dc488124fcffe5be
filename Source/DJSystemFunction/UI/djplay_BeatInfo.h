#pragma once

#include "Source/analysis/Files/sBeatInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <memory>

namespace djplay
{

// The UI side's holder of a track's beat grid, from which the engine's
// formatted grid is filled. The entries are fixed at construction; a new
// grid always means a new holder, shared by counted reference.
//
// Threads: built on the message thread. Readers on any thread only try the
// data lock, so a reader on the audio or drawing side never waits; since the
// entries never change, reading them without the lock is safe.
class BeatInfo : public vqxfrm::IBeatGrid
{
public:
    // Copies `count` entries (none for a null pointer or a count below 1).
    BeatInfo (const db::sBeatInfo* entries, int count);
    ~BeatInfo() override;

    // The number of beats. *completePercent: 100 when the data lock could be
    // had without waiting and there is a beat, else 0.
    int getNumBeats (int* completePercent) const override;

    int getCompletePercent() const override { return 100; }

    // Formatted beats from firstIndex on, at most maximumCount of them (never
    // more than there are); bar numbers count from the bar of beat 0.
    int getBeats (int firstIndex, vqxfrm::FormattedBeat* destination, int maximumCount) const override;

    // The data lock, for readers of the raw entries (the waveform hand-over).
    vqxfrm::PriorityInheritanceMutex& getDataLock() const noexcept { return dataLock; }

    // The raw entries, getNumBeats of them; null when there are none.
    const db::sBeatInfo* getEntries() const noexcept { return entries.get(); }

private:
    int numBeats = 0;
    std::unique_ptr<db::sBeatInfo[]> entries;

    // Readers only try it.
    mutable vqxfrm::PriorityInheritanceMutex dataLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
};

} // namespace djplay
