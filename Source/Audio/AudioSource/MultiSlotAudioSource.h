#pragma once

#include "IStereoAudioSource.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// A source that holds other sources in numbered slots and presents the
// chosen one as if it were a single source. A slot switch is immediate, or
// deferred to a sample while playing: the outgoing slot is then read up to
// that sample and reading continues in the incoming slot at its start
// sample, through this source's own one-shot warp point. Almost every
// operation is forwarded to the current slot's source.
//
// Threads: slots are added while setting up. setAudioSource on any thread
// (the slot pointer is exchanged atomically). switchSlot, read and the warp
// operations on the audio thread (or under the owner's renderer lock while
// rendering is stopped). On the audio thread slot sources are used without a
// reference (they are released only through deleteAsync, never deleted
// there); other threads hold a counted reference for each call.
class MultiSlotAudioSource : public IStereoAudioSource, public IStereoAudioSource::IWarpListener
{
public:
    MultiSlotAudioSource();
    ~MultiSlotAudioSource() override;

    // Appends an empty slot (set-up only; the count does not change later).
    void addSlot();
    int getNumSlots() const noexcept { return static_cast<int> (slots.size()); }

    // Installs `source` (null empties the slot) into an existing slot; the
    // previous source is released.
    void setAudioSource (IStereoAudioSource* source, int slot);

    // Makes `incoming` the selected slot. A negative switchSample switches at
    // once (and tells the listeners); otherwise reading leaves the selected
    // slot at switchSample and goes on in `incoming` at startSample.
    void switchSlot (int incoming, int switchSample, int startSample);

    int getSelectedSlot() const noexcept { return selectedSlot; }
    int getOutgoingSlot() const noexcept { return outgoingSlot; }

    int read (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume) override;
    int readSimply (Float2* dest, int start, int count, bool backward) override;
    SamplePosition getNextSamplePosition (int position, bool reverse) override;
    int getNmSamplesToDiscontinuousPoint (int position, bool reverse) override;
    juce::Range<int> getBufferedRange() override;
    void getBufferedRanges (juce::SparseSet<int>& ranges) override;
    int getLength() override;
    int getSamplingRate() override;
    bool setSamplingRate (int rate) override;
    bool isReady (int position, bool flag) override;
    bool isReadyToRead (int position, bool flag) override;
    bool awaitsRedecode (int position, bool flag) override;
    void prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow) override;
    void continueToPrepare (bool reverse) override;
    void lockBufferedRange (juce::Range<int>& range, bool lock) override;
    void ensureBufferedRange (juce::Range<int>& range) override;
    bool didFailedToRead() override;
    RefCountedObjExPtr<AbstractReader> getReader() override;
    bool load (const juce::String& location, AudioReaderFactory* factory, IAudioSourceListener* listener) override;
    void setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot,
                       const void* owner) override;
    // Forwarded to the selected slot's source, as setWarpPoint.
    void setWarpPointAfterEnd (int exit, int userValue, const void* owner) override;
    const WarpPoint* getWarpPoint() override;
    void clearWarpPoint() override;
    int getDistanceToEntrance (int position, bool reverse) override;
    SamplePosition getExitPosition (bool reverse) override;

    // Completes a deferred switch when consume holds, then tells the
    // listeners that this source warped.
    void onWarped (bool consume) override;

    // Tells this source's listeners that `warpedSource` warped.
    void onWarped (IStereoAudioSource* warpedSource) override;

private:
    // The slot an operation uses: outgoing first, or selected first.
    int outgoingFirst() const noexcept
    {
        const int outgoing = outgoingSlot.load (std::memory_order_relaxed);
        return outgoing >= 0 ? outgoing : selectedSlot.load (std::memory_order_relaxed);
    }
    int selectedFirst() const noexcept
    {
        const int selected = selectedSlot.load (std::memory_order_relaxed);
        return selected >= 0 ? selected : outgoingSlot.load (std::memory_order_relaxed);
    }

    // The source of `slot`, or null. Held through `holder` when a counted
    // reference is taken (always when `counted`, else only off the audio
    // thread).
    IStereoAudioSource* slotSource (int slot, StereoAudioSourcePtr<>& holder, bool counted) const;

    // The source of `slot` used directly on every thread.
    IStereoAudioSource* directSource (int slot) const noexcept;

    std::vector<StereoAudioSourcePtr<>> slots;
    // Switched on the audio thread, read also by threads that read this
    // source ahead of it (a time stretcher's worker).
    std::atomic<int> selectedSlot { 0 };
    std::atomic<int> outgoingSlot { -1 };
};

} // namespace vqxfrm
