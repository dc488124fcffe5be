#pragma once

#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <array>
#include <cstdint>

namespace vqxfrm::f2dsp
{

// The gain envelope a player core passes every rendered block through, so
// that every discontinuity of its output (a loop or warp jump, a pause, a
// change of source, the end of the track, a restart after a buffer miss)
// becomes a raised-cosine fade to silence and back.
//
// It works in output samples of the block being rendered: a level indexes a
// fixed table of kFadeLength gains, and a fade moves one table step per
// sample. Before a block is multiplied the core can plan fade points inside
// it (letSmoothDiscontinuousPoints); apply then ramps between them.
//
// Threads: owned by one player core and used only on the audio thread (or
// under the renderer's lock while rendering is stopped). Allocates nothing
// after construction.
class Attenuator : public virtual ExistenceConfirmable
{
public:
    // One millisecond at the internal rate; fixed whatever the output rate.
    static constexpr int kFadeLength = 44;

    // The plan of one block holds at most this many points (a fade-out and a
    // jump per smoothed source jump).
    static constexpr int kMaxFadePoints = 512;

    enum State : std::int32_t
    {
        Steady = 0,        // the level is held
        FadeOut = 1,       // falling to 0, started by a command or the track end
        FadeIn = 2,        // rising to kFadeLength - 1
        FadeOutToJump = 3  // falling towards a planned jump; rises when nothing is planned
    };

    struct FadePoint
    {
        std::int32_t offset = 0;      // sample offset inside the block
        bool isJump = false;          // the source jumped here (a fade-in starts); else a fade-out starts
        std::int32_t startLevel = -1; // 0 .. kFadeLength - 1: the level jumps to it here; -1 keeps it
    };

    // Silent (Steady at level 0) until something starts a fade-in.
    Attenuator() noexcept;

    // Multiplies count frames in place and advances the envelope. Answers
    // true when a running FadeOut reached silence in this block (the moment
    // a core runs its fade-out completion task).
    bool apply (Float2* frames, int count) noexcept;

    // Plans fade points for a block of `count` frames whose source jumped at
    // the given offsets (strictly increasing). Jumps closer together than two
    // fade lengths make the whole block fade in from silence instead.
    void letSmoothDiscontinuousPoints (const int* jumpOffsets, int jumpCount, int count) noexcept;

    // The next block fades in from silence from its first sample.
    void restartFromSilence() noexcept;

    // Falls to silence from the present level, from the next block's start.
    void startFadeOut() noexcept;

    // Falls to silence so that the sample at `offset` of the next block is
    // the first silent one (the end of the track).
    void scheduleFadeOutEndingAt (int offset) noexcept;

    State getState() const noexcept { return state; }
    void setState (State newState) noexcept { state = newState; }

    // Index of the present gain: also the number of samples a fade-out from
    // here takes.
    int getLevel() const noexcept { return level; }

    // Samples at the start of the next non-steady block that keep the level.
    void setHoldSamples (int samples) noexcept { holdSamples = samples; }

private:
    void multiply (Float2* frames, int from, int to, int tableIndex) const noexcept;
    bool appendPoint (std::int32_t offset, bool isJump, std::int32_t startLevel) noexcept;

    State state = Steady;
    std::int32_t level = 0;
    std::int32_t holdSamples = 0;
    std::array<Float2, kFadeLength> gainTable;
    std::array<FadePoint, kMaxFadePoints> points;
    int pointCount = 0;
};

} // namespace vqxfrm::f2dsp
