#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{

class CueState;

// A copy of the deck's cue points for readers on other threads: the memory
// cue, the running loop, the loop as it was started and every hot cue with
// whether the audio at its in point is resident. The audio thread writes it
// (the only writer) after the cue state changed; readers always get one
// whole copy, never a mix of two writes.
//
// The copy also carries the number of the last reset of the cues (a track
// change), so that a reader can tell a copy made before a track's cues were
// installed from one made after.
//
// Threads: publish on the audio thread (no allocation, no lock); read on any
// other thread (retries while a write is in progress).
class PublishedCueState
{
public:
    struct Point
    {
        std::int32_t id = -1;
        std::int32_t in = -1;
        std::int32_t out = -1;
    };

    struct HotCue
    {
        std::int32_t in = -1;
        std::int32_t out = -1;
        bool bufferReady = false;
    };

    struct Snapshot
    {
        std::uint32_t resets = 0;
        Point currentCue;
        Point runningLoop;
        Point loopOrigin;
        std::vector<HotCue> hotCues;
        // Loop bookkeeping: the hot cue whose loop runs (-1 none), the auto
        // beat loop switch and the beat lengths of the running loop, of a
        // loop change waiting, of the hot loop and of the memory cue's
        // stored loop (0/1: none); whether the deck stands in the back-cue
        // state.
        std::int32_t hotLoopingNo = -1;
        bool autoBeatLoop = false;
        Fraction<unsigned short> loopBeatsOfLoop { 0, 1 };
        Fraction<unsigned short> pendingLoopBeats { 0, 1 };
        Fraction<unsigned short> hotLoopBeats { 0, 1 };
        Fraction<unsigned short> loopBeatsOfCue { 0, 1 };
        bool backCueState = false;
    };

    explicit PublishedCueState (int hotCueCount);

    // Writes the state when it differs from the copy.
    void publish (const CueState& state, std::uint32_t resets) noexcept;
    // Fills `out` (sizing its hot-cue list to the deck's hot-cue count).
    void read (Snapshot& out) const;

private:
    // Three points of three words, then the seven loop words of Snapshot.
    static constexpr int kPointWords = 16;
    static constexpr int kWordsPerHotCue = 3;

    const int hotCueCount;
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<std::uint32_t> resetCount { 0 };
    std::array<std::atomic<std::int32_t>, kPointWords> points;
    std::unique_ptr<std::atomic<std::int32_t>[]> hotCueWords;
};

} // namespace vqxfrm
