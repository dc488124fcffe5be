#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

class AudioThreadCallbacker;
class LevelMeterSourceUnit;

// The sampler-wide quantise setting: launches and slot switches of clips
// that follow the master wait for the master's next multiple of `quantize`
// beats; a request up to `tolerance` milliseconds after a point still starts
// at once (late by what it missed). Always copied whole.
struct ClipQuantizePolicy
{
    bool enabled = true;
    Fraction<unsigned short> quantize { 1, 1 };
    std::int32_t tolerance = 10; // milliseconds
    bool flag = false;           // kept with the record; nothing reads it

    // The quantise step in beats: 0 when disabled, 1 for a zero denominator.
    double getQuantizeBeats() const noexcept { return enabled ? quantize.toDouble() : 0.0; }

    // Enabled with a step that is not zero.
    bool quantizes() const noexcept { return enabled && quantize.numerator != 0; }

    bool operator== (const ClipQuantizePolicy&) const = default;
};

// A ClipQuantizePolicy published as one 64-bit word, so that the audio
// thread always reads a policy that some caller set, never half of one.
// The tolerance keeps 30 bits (about +-6 days in milliseconds).
//
// Threads: store on any thread, load on any thread (the audio thread
// included); acquire/release so a loaded policy is the whole stored one.
class AtomicClipQuantizePolicy
{
public:
    AtomicClipQuantizePolicy() noexcept { store (ClipQuantizePolicy {}); }

    void store (const ClipQuantizePolicy& policy) noexcept { word.store (pack (policy), std::memory_order_release); }
    ClipQuantizePolicy load() const noexcept { return unpack (word.load (std::memory_order_acquire)); }

    static std::uint64_t pack (const ClipQuantizePolicy& policy) noexcept;
    static ClipQuantizePolicy unpack (std::uint64_t packed) noexcept;

private:
    std::atomic<std::uint64_t> word { 0 };
};

// The sampler's configuration: fixed when the sampler is built, read by the
// unit, its tracks and their clip players. The defaults are the values the
// DJ system gives its sampler.
//
// Threads: filled before the unit is built; read-only afterwards.
class MultiTrackPlayerConfig : public virtual ExistenceConfirmable
{
public:
    // Task buffers hold a burst of commands on every track: each track and
    // clip player command fits in 104 bytes, so a clip player's ring takes
    // more than a hundred queued commands before it refuses one.
    static constexpr int kClipPlayerTaskArenaBytes = 16384;
    static constexpr int kClipPlayerMaxTaskBytes = 104;
    static constexpr int kMaxSlots = 128;

    MultiTrackPlayerConfig() = default;
    virtual ~MultiTrackPlayerConfig() = default;

    // A new level meter that makes and owns its own peak detector.
    virtual LevelMeterSourceUnit* createLevelMeter();

    // The slot count a track gets: numSlots held to 1..128.
    int getClampedSlotCount() const noexcept;

    std::int32_t numTracks = 16;
    std::int32_t numSlots = 1;
    std::int32_t numMasterOutPairs = 2;
    bool masterOutGain = true;
    bool monitorCueGain = false;
    bool driveLocalSyncManager = false;
    bool keepSpeedWhenSyncOff = false;
    bool syncNonLoopClips = false;
    bool clockAutoStop = true;
    bool launchGain = true;
    bool emptySlotKeepsPlaying = true;
    bool immediateSyncedLoop = false;
    bool stretchCoreFlag = false;
    bool levelMeters = true;
    AudioThreadCallbacker* callbacker = nullptr;
    std::int32_t taskArenaBytes = kClipPlayerTaskArenaBytes;
    std::int32_t maxTaskBytes = kClipPlayerMaxTaskBytes;
};

} // namespace vqxfrm
