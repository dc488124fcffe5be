#pragma once

#include "AudioComponent.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// The test back-end of the output unit: no thread of its own; the test pulls
// blocks of any size, one call at a time, on the thread it lets play the
// audio thread, and receives the interleaved 16-bit frames the render
// callback wrote. Like a real unit it may be asked for more frames than its
// maximum frames per slice.
//
// Threads: pull() on one rendering thread at a time; everything else on a
// control thread. stop() waits for a pull in progress (by spinning, so a pull
// never waits for anything).
class OfflineAudioUnitBackend;

class OfflineAudioUnit : public OutputAudioUnit
{
public:
    explicit OfflineAudioUnit (std::weak_ptr<OfflineAudioUnitBackend> owner = {});
    ~OfflineAudioUnit() override;

    // Renders one block of `frames` frames into `destination`
    // (frames x getStreamChannels() samples). While the unit is not started
    // the block is not rendered: the destination is left alone and
    // kAudioUnitErr_Uninitialized returned. Real-time safe.
    AudioStatus pull (std::uint32_t frames, std::int16_t* destination) noexcept;

    // Convenience for tests that need no real-time guard: a block as a vector
    // (empty when the unit is not started).
    std::vector<std::int16_t> pull (std::uint32_t frames);

    // Makes the maximum frames per slice settle on `frames` whatever is asked
    // (0: accept what is asked).
    void setSettledMaximumFramesPerSlice (std::uint32_t frames) noexcept { settledFrames = frames; }

    // From now on the unit answers a new channel map with `status`
    // (kAudioNoError: takes it), as a platform that refuses the property.
    void setChannelMapRefusal (AudioStatus status) noexcept { channelMapRefusal = status; }

    int getStartCount() const noexcept { return starts.load(); }
    int getStopCount() const noexcept { return stops.load(); }

private:
    AudioStatus startRendering() override;
    void stopRendering() override;
    std::uint32_t settleMaximumFramesPerSlice (std::uint32_t requested) override;
    AudioStatus channelMapStatus() const override { return channelMapRefusal; }

    std::weak_ptr<OfflineAudioUnitBackend> owner;
    std::uint32_t settledFrames = 0;
    AudioStatus channelMapRefusal = kAudioNoError; // control thread only
    // Seq-cst pair with isStarted(): a pull announces itself, then checks that
    // the unit runs; stop clears the flag, then waits for the announcement to
    // end. One of the two always sees the other.
    std::atomic<bool> pulling { false };
    std::atomic<int> starts { 0 };
    std::atomic<int> stops { 0 };
};

// Back-end that makes offline units and lets the test reach the one the
// system is using.
//
// Threads: any.
class OfflineAudioUnitBackend : public AudioUnitBackend,
                                public std::enable_shared_from_this<OfflineAudioUnitBackend>
{
public:
    std::unique_ptr<OutputAudioUnit> createOutputUnit() override;

    // The most recently created unit that still exists, or null.
    OfflineAudioUnit* getCurrentUnit() const;
    int getCreatedCount() const;

    // While unavailable, createOutputUnit returns null (a missing component).
    void setUnavailable (bool unavailable);

    // Units made from now on settle their maximum frames per slice on
    // `frames` whatever they are asked (0: what they are asked).
    void setSettledMaximumFramesPerSlice (std::uint32_t frames);

private:
    friend class OfflineAudioUnit;
    void unitDestroyed (OfflineAudioUnit* unit);

    mutable std::mutex lock;
    std::vector<OfflineAudioUnit*> liveUnits;
    int created = 0;
    bool unavailable = false;
    std::uint32_t settledFrames = 0;
};

} // namespace platform
