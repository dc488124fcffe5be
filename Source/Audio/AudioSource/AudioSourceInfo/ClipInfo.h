#pragma once

#include "AudioSourceInfo.h"
#include "BeatGridHolder.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

class AudioClipInfo;

// The counted description of one sampler clip. Threads as AudioSourceInfo:
// built on the message thread, read by the sampler.
class ClipInfo : public virtual ExistenceConfirmable, public virtual RefCountedObjEx
{
public:
    ClipInfo() = default;
    ClipInfo (const ClipInfo&) = delete;
    ClipInfo& operator= (const ClipInfo&) = delete;
    ~ClipInfo() override;

    // The clip as an audio clip, or null for other kinds.
    virtual AudioClipInfo* asAudioClipInfo() { return nullptr; }

    // The clip as another kind of clip; no such kind exists yet.
    virtual ClipInfo* asOtherClipInfo() { return nullptr; }

    const AudioClipInfo* asAudioClipInfo() const { return const_cast<ClipInfo*> (this)->asAudioClipInfo(); }
    const ClipInfo* asOtherClipInfo() const { return const_cast<ClipInfo*> (this)->asOtherClipInfo(); }

    // 1 for an audio clip.
    virtual int getClipType() const = 0;

    // Set before the clip is shared; read on any thread afterwards.
    juce::String name;

    // The settings below change while the clip plays: the sampler's setters
    // write them from control threads and the audio thread reads them. Each
    // is a single value read on its own, so relaxed order suffices.
    std::atomic<std::int32_t> playMode { 0 };            // bit 0: loop; bit 1: a stop without force stops the clip
    std::atomic<float> gain { 1.0f };
    std::atomic<bool> syncEnabled { true };              // the clip follows the sync master
    std::atomic<std::uint32_t> colourArgb { 0xFFF0F8FFu }; // a very light blue
};

// A clip played from an audio file: the file's description (source kind 2,
// the file path as location) and the clip's beat grid.
class AudioClipInfo : public ClipInfo, public AudioSourceInfo
{
public:
    AudioClipInfo();
    ~AudioClipInfo() override;

    AudioClipInfo* asAudioClipInfo() override { return this; }
    int getClipType() const override { return 1; }

    // None in a fresh record.
    BeatGridHolder beatGrid;

    // Written on the audio thread by the clip player, read anywhere (relaxed,
    // as above).
    std::atomic<double> startPositionMs { 0.0 };
    std::atomic<bool> masterTempoEnabled { false };
    std::atomic<std::int32_t> masterTempoType { 0 };
};

} // namespace vqxfrm
