#pragma once

#include "IClipTrackPlayer.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/MultiSlotAudioSource.h"

#include <atomic>
#include <memory>

namespace vqxfrm
{

// The numbered clip slots of one sampler track: per slot a counted clip
// description and a mute flag, and the track's multi-slot source that holds
// each slot's playable source. The source's selected slot is the track's
// active slot; a negative slot argument means it. As a beat-grid holder it
// hands out the grid of the clip in the active slot.
//
// Threads: queries on any thread (each hands out its own counted
// reference). loadClip, unloadClip and switchActiveSlot on the audio thread
// (or before rendering starts); mute on any thread. prepareToLoadClip on the
// loading thread, never the audio thread (it opens the file).
class ClipSlotManager : public IBeatGridHolder
{
public:
    // The multi-slot source always has this many source slots.
    static constexpr int kSourceSlots = 4;

    // Paged-source parameters of a clip.
    static constexpr int kPageFrames = 22050;
    static constexpr int kPageCount = 14;
    static constexpr int kTaskRingBytes = 4096;
    static constexpr int kBufferingPriority = 5;
    static constexpr double kWholeClipMs = 7000.0;
    static constexpr double kInitialBufferingSeconds = 1.5;
    static constexpr int kMaxSlots = 128;
    // Tempo of the grid of a clip without stored beats.
    static constexpr double kDefaultClipBpm = 130.0;

    // `slotCount` is held to 1..128.
    explicit ClipSlotManager (int slotCount);
    ~ClipSlotManager() override;

    int getSlotCount() const noexcept { return slotCount; }

    // The active slot (the multi-slot source's selected slot).
    int getActiveSlot() const noexcept { return activeSlot.load (std::memory_order_acquire); }

    // A negative slot as the active slot.
    int resolveSlot (int slot) const noexcept { return slot < 0 ? getActiveSlot() : slot; }

    // A counted reference to the slot's clip; empty for an empty slot or (with
    // a failed check) a slot beyond the count.
    ClipInfoPtr getClipInfo (int slot) const;

    bool isMuted (int slot) const;

    // 0 when muted or without a live clip, else the clip's gain.
    float getGain (int slot) const;

    FormattedBeatGridPtr getBeatGrid() const noexcept override;

    // Stores the clip (a reference of its own) and, for an audio clip, puts
    // `source` into the same slot of the multi-slot source.
    void loadClip (ClipInfo* clip, int slot, IStereoAudioSource* source);

    // Empties the slot and its source slot; a negative slot empties all.
    void unloadClip (int slot);

    // Stores the flag; true when it changed.
    bool mute (bool muted, int slot);

    // Makes `slot` active: at once when `switchPosition` is negative,
    // otherwise when the old slot reaches that source position, continuing
    // in the new slot at `startOffset`.
    void switchActiveSlot (int slot, int switchPosition, int startOffset);

    // Builds and opens the clip's paged source at `sampleRate` and gives the
    // clip a fresh beat grid from its stored beat information. Empty when the
    // clip is dead, not an audio clip or its file does not open.
    static StereoAudioSourcePtr<> prepareToLoadClip (ClipInfo* clip, int sampleRate);

    MultiSlotAudioSource* getMultiSlotSource() const noexcept { return multiSlot.get(); }

private:
    struct Entry
    {
        ClipInfoPtr clip;
        std::atomic<bool> muted { false };
    };

    bool slotIsValid (int slot, const char* method) const;
    void releaseSlot (int slot);

    const int slotCount;
    std::unique_ptr<Entry[]> slots;
    StereoAudioSourcePtr<MultiSlotAudioSource> multiSlot;
    // Mirrors the multi-slot source's selected slot for readers on other
    // threads; written on the audio thread with each switch (release).
    std::atomic<int> activeSlot { 0 };
};

using ClipSlotManagerPtr = RefCountedObjExPtr<ClipSlotManager, EngineObjectDeleter>;

} // namespace vqxfrm
