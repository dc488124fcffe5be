/*
 * Keeps a track's clips in a fixed array of slots, with each audio clip's playable source at the
 * same index of a multi-slot source, and records which slot is active. A clip arrives in two
 * steps: prepareToLoadClip opens the source and gives the clip its beat grid, then loadClip puts
 * both into a slot. switchActiveSlot later makes that slot the one that plays. Queries take a
 * counted reference out of the slot, so a clip replaced meanwhile stays alive while they use it.
 */
#include "ClipSlotManager.h"

#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace vqxfrm
{

ClipSlotManager::ClipSlotManager (int count)
    : slotCount (std::clamp (count, 1, kMaxSlots)), slots (new Entry[std::size_t (slotCount)])
{
    auto* source = new MultiSlotAudioSource();
    for (int i = 0; i < kSourceSlots; ++i)
        source->addSlot();
    multiSlot = source;
}

ClipSlotManager::~ClipSlotManager()
{
    multiSlot.reset();
    for (int i = 0; i < slotCount; ++i)
        slots[std::size_t (i)].clip.reset();
}

// Expects a slot that has been through resolveSlot; a negative one fails here. The failure is
// reported under the calling method's name.
bool ClipSlotManager::slotIsValid (int slot, const char* method) const
{
    if (slot >= 0 && slot < slotCount)
        return true;
    VQX_CHECK_FAILED (method);
    return false;
}

// With slot 2 active, -1 reads slot 2. An empty slot gives an empty pointer without a report.
ClipInfoPtr ClipSlotManager::getClipInfo (int slot) const
{
    slot = resolveSlot (slot);
    if (! slotIsValid (slot, "getClipInfo"))
        return {};
    ClipInfoPtr clip;
    clip.takeFrom (slots[std::size_t (slot)].clip);
    return clip;
}

bool ClipSlotManager::isMuted (int slot) const
{
    slot = resolveSlot (slot);
    if (! slotIsValid (slot, "isMuted"))
        return false;
    return slots[std::size_t (slot)].muted.load (std::memory_order_relaxed);
}

float ClipSlotManager::getGain (int slot) const
{
    slot = resolveSlot (slot);
    if (! slotIsValid (slot, "getGain"))
        return 0.0f;
    if (slots[std::size_t (slot)].muted.load (std::memory_order_relaxed))
        return 0.0f;
    // The slot is already resolved to a fixed number here, so a switch on another thread cannot
    // pair one slot's mute flag with another slot's gain.
    const ClipInfoPtr clip = getClipInfo (slot);
    if (! ExistenceConfirmable::confirm (clip.get()))
        return 0.0f;
    return clip->gain.load (std::memory_order_relaxed);
}

// Reads the slot directly instead of through getClipInfo, so a slot out of range gives an empty
// grid without a report. A clip that is not audio has no grid either.
FormattedBeatGridPtr ClipSlotManager::getBeatGrid() const noexcept
{
    const int slot = getActiveSlot();
    if (slot < 0 || slot >= slotCount)
        return {};
    ClipInfoPtr clip;
    clip.takeFrom (slots[std::size_t (slot)].clip);
    auto* audio = clip.get() != nullptr ? clip->asAudioClipInfo() : nullptr;
    if (audio == nullptr)
        return {};
    return audio->beatGrid.getBeatGrid();
}

// A dead clip or a bad slot leaves the old contents in place. A negative slot is refused here, not
// taken as the active one.
void ClipSlotManager::loadClip (ClipInfo* clip, int slot, IStereoAudioSource* source)
{
    if (! ExistenceConfirmable::confirm (clip) || slot < 0 || slot >= slotCount)
    {
        VQX_CHECK_FAILED ("loadClip");
        return;
    }

    slots[std::size_t (slot)].clip = clip; // the previous clip is released (deleter thread on the audio thread)
    if (clip->asAudioClipInfo() != nullptr)
        multiSlot->setAudioSource (source, slot);
}

// Callers pass a slot already checked against slotCount. The track can have more slots than the
// source, which has 4: releasing slot 6 of 8 only drops the clip.
void ClipSlotManager::releaseSlot (int slot)
{
    slots[std::size_t (slot)].clip.reset();
    if (slot < multiSlot->getNumSlots())
        multiSlot->setAudioSource (nullptr, slot);
}

void ClipSlotManager::unloadClip (int slot)
{
    if (slot < 0)
    {
        for (int i = 0; i < slotCount; ++i)
            releaseSlot (i);
        return;
    }
    if (! slotIsValid (slot, "unloadClip"))
        return;
    releaseSlot (slot);
}

bool ClipSlotManager::mute (bool muted, int slot)
{
    slot = resolveSlot (slot);
    if (! slotIsValid (slot, "mute"))
        return false;
    // Reads the old flag and stores the new one in a single step, so when two threads mute the
    // same slot at once, only one is told that it changed.
    return slots[std::size_t (slot)].muted.exchange (muted, std::memory_order_relaxed) != muted;
}

void ClipSlotManager::switchActiveSlot (int slot, int switchPosition, int startOffset)
{
    if (slot < 0 || slot >= slotCount)
    {
        VQX_CHECK_FAILED ("switchActiveSlot");
        return;
    }
    // A slot can be valid for clips and still have no source slot: with 8 slots, slot 5 passes the
    // first check and is turned away here.
    if (slot >= multiSlot->getNumSlots())
    {
        CheckMessage::report ("Source/Audio/AudioSource/MultiSlotAudioSource", "switchSlot");
        return;
    }
    if (slot == getActiveSlot())
        return;

    // A negative position switches at once (cancelling a switch in progress);
    // otherwise the source cross-fades at the position.
    multiSlot->switchSlot (slot, switchPosition < 0 ? -1 : switchPosition, startOffset);
    // The new slot counts as active from the request on, even if the source changes over only
    // later at switchPosition. Queries with a negative slot therefore already answer for the new
    // clip.
    activeSlot.store (slot, std::memory_order_release);
}

StereoAudioSourcePtr<> ClipSlotManager::prepareToLoadClip (ClipInfo* clip, int sampleRate)
{
    if (! ExistenceConfirmable::confirm (clip))
    {
        VQX_CHECK_FAILED ("prepareToLoadClip");
        return {};
    }
    auto* audio = clip->asAudioClipInfo();
    if (audio == nullptr)
        return {};

    // 14 pages of 22050 frames hold 308700 frames, which is 7 seconds at 44100 Hz, the same length
    // as the preload limit set below.
    auto* paging = new PagingAudioSource (sampleRate, kPageFrames, kPageCount, nullptr, kTaskRingBytes,
                                          kBufferingPriority);
    StereoAudioSourcePtr<> source (paging);
    paging->setPreloadLimitMs (kWholeClipMs);
    if (! paging->load (audio->location, &AudioReaderFactory::getInstance(), nullptr))
        return {}; // the holder deletes the source through deleteAsync

    // A plain loop wraps inside the source itself, from its last sample
    // straight to sample 0.
    if (clip->playMode.load (std::memory_order_relaxed) == kClipPlayModeLoop)
        paging->setWarpPointAfterEnd (0, kSeamlessWarp, nullptr);

    // At 44100 Hz this is samples 0 to 66150. A negative rate gives an empty range.
    juce::Range<int> first (0, std::max (0, int (sampleRate * kInitialBufferingSeconds)));
    paging->ensureBufferedRange (first);

    // Starts as an even grid at 130 BPM, which stored beats replace if the clip has them. The clip
    // receives it only after the file has opened, so a failed load leaves its previous grid alone.
    auto* grid = new FormattedBeatGrid (kDefaultClipBpm);
    if (auto* stored = audio->beatGridData.get(); stored != nullptr)
        grid->setBeatGrid (stored);
    audio->beatGrid = BeatGridHolder (grid);
    return source;
}

} // namespace vqxfrm
