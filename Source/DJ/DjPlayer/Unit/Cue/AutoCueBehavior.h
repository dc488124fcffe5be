#pragma once

#include "CuePoint.h"

#include "Source/Common/SIMD/Float2.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <array>
#include <atomic>

namespace vqxfrm
{

class IStereoAudioSource;

// The deck's auto-cue setting (on or off, and the level in dB above which a
// frame counts as sound) and the search for the first sound of a newly
// loaded track that uses it. The search places the auto-cue point on the
// cue step (1/150 s) at or before the first frame whose louder channel
// reaches the threshold.
//
// Threads: the setting is written directly by the commanding thread and read
// by the loader; the search runs on the loader's thread (the message thread)
// before the source is handed to the core, and polls the source with 1 ms
// sleeps while its pages are decoded.
class AutoCueBehavior : public DjPlayerCore::Behavior
{
public:
    static constexpr int kDefaultLevelDb = -60;
    static constexpr int kSearchBlockFrames = 512;
    // Consecutive 1 ms waits for a block to become readable before giving up.
    static constexpr int kMaximumWaits = 5000;

    explicit AutoCueBehavior (DjPlayerCore& core);
    ~AutoCueBehavior() override;

    // Sets the cue step and the search limit for `sampleRate` (below 1:
    // 44100). While the deck is prepared.
    void prepare (int sampleRate) noexcept;

    // enabled = convert (e, enabled); then tells the deck's listeners
    // (onAutoCueEnabled), even when nothing changed.
    void doEnableAutoCue (IControlClient* client, EnableOrNot e);
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    // Stores the level and its threshold 10^(level / 20) when it changes.
    void setLevel (int levelDb) noexcept;
    int getLevel() const noexcept { return levelDb.load (std::memory_order_relaxed); }
    float getThreshold() const noexcept { return threshold.load (std::memory_order_relaxed); }

    int getCueStep() const noexcept { return cueStep; }
    int getSearchLimit() const noexcept { return searchLimit; }

    // The point the last search found (in -1 when none).
    CuePoint& getAutoCuePoint() noexcept { return autoCuePoint; }
    int getAutoCueIn() const noexcept { return foundIn.load (std::memory_order_relaxed); }
    void clearAutoCuePoint() noexcept;

    // Searches `source` from its start for the first frame at or above the
    // threshold and moves the auto-cue point's in point there (rounded down
    // to the cue step). Ends with no cue at the end of the track, at the
    // search limit, after kMaximumWaits consecutive waits for readable
    // audio, on a failed read, or on a read that brings no frames.
    void execSearchAutoCuePoint (IStereoAudioSource* source);

private:
    std::atomic<bool> enabled { false };
    std::atomic<int> levelDb { kDefaultLevelDb };
    std::atomic<float> threshold { 0.001f };
    int searchLimit = 2147483647;
    int cueStep = 294;
    CuePoint autoCuePoint;
    std::atomic<int> foundIn { -1 };
    std::array<Float2, kSearchBlockFrames> scratch {};
};

} // namespace vqxfrm
