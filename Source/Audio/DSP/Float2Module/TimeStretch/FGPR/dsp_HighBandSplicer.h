#pragma once

#include "Source/Common/SIMD/Float2.h"

#include <array>
#include <cstddef>
#include <atomic>
#include <vector>

namespace dsp
{

// Time-stretches the high band of the FGPR stretchers in the time domain and
// adds the re-sampled low band. High-band frames wait in a ring; the splicer
// collects the drift of the stretch (stretch ratio - 1 frames per output
// frame) and, once enough has gathered, drops or repeats a stretch of the high
// band with a raised-cosine cross-fade at an offset chosen by
// cross-correlation, keeping splices off transients (a fast/slow envelope
// detector marks a hold period after every attack).
//
// Variant A (plain stretcher) splices whenever L frames of drift have gathered
// and defers splices that would cross a transient; variant B (pitch-shifting
// stretcher) follows the measured input advance and, when a transient hold
// begins just after the next fade, corrects the gathered drift there, so the
// splice lands in the quiet before the attack.
//
// Samples are in the worker's scaled domain (x 32767). Worker thread only,
// except setSpeedFactors (audio thread; read at the next search).
class HighBandSplicer
{
public:
    enum class Variant
    {
        A,
        B
    };

    static constexpr int kHighRingSize = 20480;
    static constexpr int kLowRingSize = 40960;
    static constexpr int kSegment = 512;
    static constexpr int kLowStartDelay = 2096;
    static constexpr int kHighBandLag = 8; // HSLQ_Hi output frame i is input frame i - 8

    explicit HighBandSplicer (Variant variant);

    // Restart for stretch ratio r. firstInputPosition is the source frame of
    // the first full-rate input frame fed after the restart; variant A takes
    // the expected input position and segment base that drive its rate
    // estimate, variant B the high-band input position.
    void restart (float r, double firstInputPosition, double expectedInputPosition, double segmentBase) noexcept;

    // Audio thread: the pattern and search lengths of variant A follow the speed.
    void setSpeedFactors (float g0, float g1) noexcept;

    Variant getVariant() const noexcept { return variant; }

    // Variant B: chooses the parameter row for stretch ratio s.
    void chooseParameters (float stretchRatio) noexcept;

    void feed (const vqxfrm::Float2* high, int n) noexcept;

    // Takes the re-sampled low band of one request (a multiple of 512 frames)
    // and the input frames the phase vocoder consumed for it (low-band
    // frames); writes the output frames to `out` and returns their number.
    // When given, positionsAfter[i] receives the source position that the
    // frame after output frame i stands for.
    int produce (const vqxfrm::Float2* low, int lowCount, int consumed, vqxfrm::Float2* out, int outCapacity,
                 double* positionsAfter = nullptr) noexcept;

    // The source frame that the next output frame stands for.
    double getPosition() const noexcept;

    int crossFadeLength() const noexcept { return fadeLength; }

private:
    bool spliceDecisionA (int segmentFramesLeft) noexcept;
    bool spliceDecisionB (int segmentFramesLeft) noexcept;
    int search (int c0, int direction) noexcept;
    int countMarked (int start, int count) const noexcept;
    void acceptRate (float u) noexcept;
    void onFadeCompletedA() noexcept;
    vqxfrm::Float2 outputHighFrame() noexcept;
    int patternLength() const noexcept;
    int searchRange() const noexcept;
    void jumpHighRead (int delta) noexcept;
    bool transientAlignedSplice (int a) noexcept;

    // Any index onto the high ring (the non-negative remainder); indices
    // already on it, the usual case, without a division.
    static int wrapHigh (int index) noexcept
    {
        if ((unsigned) index < (unsigned) kHighRingSize)
            return index;
        const int r = index % kHighRingSize;
        return r < 0 ? r + kHighRingSize : r;
    }

    const Variant variant;
    std::atomic<float> speedFactor0 { 1.0f }, speedFactor1 { 1.0f }; // audio thread -> worker, relaxed

    std::vector<vqxfrm::Float2> highRing;
    std::vector<int> markers;
    int highRead = 0, highWrite = 0;
    std::vector<vqxfrm::Float2> lowRing;
    std::vector<float> lowRates;
    int lowRead = 0, lowWrite = 0, lowCountHeld = 0;

    int fadeLength;
    std::array<float, 160> ramp {};
    std::array<vqxfrm::Float2, 320> pattern {};
    // For the search: the pattern and the searched stretch of the high ring
    // as channel sums, laid out in a line.
    std::array<float, 320> patternSums {};
    std::array<float, 1024 + 320> regionSums {};

    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    int holdCounter = 0;
    bool inTransient = false;
    float attackIn, attackKeep, releaseIn, releaseKeep, transientRatio;
    int holdLength;
    float rangeLow, rangeHigh;

    float rate = 0.0f;           // e: drift per output frame
    float lastPercent = 0.0f;
    int sign = 0;
    float accumulator = 0.0f;
    int progress = 0;
    int oldRead = 0;
    int bestOffset = 0;
    int lowStartDelay = kLowStartDelay;
    bool firstSegment = true;
    float lastSeenRate = 1.0e9f;

    // Variant A.
    double expectedInput = 0.0, segmentBase = 0.0;
    double previousAdvance = 0.0, rampStep = 0.0;
    int rampSegmentsLeft = 0;
    std::array<float, 5> deferredSums {}; // the pending total after each deferral
    int deferredCount = 0;
    float pendingTotal = 0.0f;
    int reapplications = 0;

    // Variant B.
    double highInputPosition = 0.0;
    int minimumSplice = 160;
    int rowSearchRange = 600;
    bool transientAligned = true;
    int transientCountdown = 0, countdownReset = 1112;
    std::array<int, 3> advanceHistory { kSegment, kSegment, kSegment };
    bool refillHistory = true;
};

} // namespace dsp
