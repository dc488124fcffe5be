#pragma once

#include "Source/Common/SIMD/Float2.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace vqxfrm
{

// The recorder's look-ahead peak limiter. Frames are pushed into a frame ring
// and come out `look-ahead` frames later, so every peak is seen before its
// frame leaves: a peak x above the threshold brings the gain down to
// threshold / x in a linear attack that ends on that frame, then the gain
// rises linearly back to 1.0 over the release length (250 ms). At 44100 Hz
// the look-ahead and attack are 176 frames and the release 11025 frames.
//
// A peak that needs more reduction while an attack runs is reached over the
// frames left until the earlier peak leaves (never over a fresh attack, which
// would under-reduce the earlier peak), and the release waits until the last
// peak above the threshold seen during the attack has left. So no output
// frame exceeds the threshold.
//
// Threads: one thread at a time (the recorder's REC thread); prepare
// allocates, push, pushSilence, process and drain never do.
class Compressor
{
public:
    static constexpr std::int64_t kFrameRingLength = 1000000;
    static constexpr std::int64_t kMaxFramesPerProcess = 10000;

    explicit Compressor (const juce::String& name = "comp");
    ~Compressor();

    Compressor (const Compressor&) = delete;
    Compressor& operator= (const Compressor&) = delete;

    // The rate the next prepare() works at; the period is 1 / rate.
    void setSampleRate (std::uint64_t rate) noexcept;
    std::uint64_t getSampleRate() const noexcept { return sampleRate; }
    float getSamplePeriod() const noexcept { return samplePeriod; }

    // A parameter kept for the recorder (960 when built, 100 for each new
    // writer); no processing reads it.
    void setIntegerParameter (int value) noexcept { integerParameter = value; }
    int getIntegerParameter() const noexcept { return integerParameter; }

    // Sizes the look-ahead, attack and release for the rate, allocates and
    // zeroes the buffers, and starts from unity gain with nothing held.
    void prepare();

    // Starts afresh at unity gain with nothing held, keeping the buffers.
    void reset() noexcept;

    // Appends frames to be limited. False (nothing appended) when they do
    // not fit in the frame ring.
    bool push (const Float2* frames, std::int64_t count) noexcept;
    bool pushSilence (std::int64_t count) noexcept;

    // Limits and outputs up to min(held - look-ahead, 10000, maxFrames)
    // frames into `output`; answers the count (0 when nothing can leave yet).
    std::int64_t process (Float2* output, std::int64_t maxFrames) noexcept;

    // At the end of a recording: outputs the frames still held (their
    // look-ahead sees silence after them). Call until it answers 0; the
    // limiter is then reset for the next recording.
    std::int64_t drain (Float2* output, std::int64_t maxFrames) noexcept;

    std::int64_t getHeld() const noexcept { return held; }
    std::int64_t getFreeRoom() const noexcept { return kFrameRingLength - held; }
    std::int64_t getLookAhead() const noexcept { return lookAhead; }
    std::int64_t getAttackLength() const noexcept { return attackLength; }
    std::int64_t getReleaseLength() const noexcept { return releaseLength; }
    float getCurrentGain() const noexcept { return currentGain.left; }
    float getThreshold() const noexcept { return threshold; }
    const juce::String& getName() const noexcept { return name; }

private:
    enum State
    {
        attack = 0,
        release = 1,
        idle = 2
    };

    void resetGain() noexcept;
    void resetIndices() noexcept;
    void computePeaks (std::int64_t firstFrame, std::int64_t count) noexcept;
    void startRamp (Float2 target, std::int64_t length) noexcept;
    void updateEnvelope (float peak) noexcept;
    float gainFor (float peak) const noexcept;
    std::int64_t wrap (std::int64_t index) const noexcept;

    std::uint64_t sampleRate = 44100;
    float samplePeriod = 1.0f / 44100.0f;
    int integerParameter = 960;

    std::unique_ptr<Float2[]> peakBuffer;
    std::int64_t peakBufferLength = 0;
    std::unique_ptr<Float2[]> frameRing;
    std::int64_t readIndex = 0;
    std::int64_t writeIndex = 0;
    std::int64_t held = 0;

    float threshold = 1.0f;
    float peakHold = 1.0f;
    int state = idle;
    Float2 inputGain { 1.0f, 1.0f };
    Float2 gainStep { 0.0f, 0.0f };
    Float2 targetGain { 1.0f, 1.0f };
    Float2 currentGain { 1.0f, 1.0f };
    std::uint64_t rampCounter = 0;
    float step = 0.0f;
    std::uint64_t rampLength = 0;
    juce::String name;
    bool rampDone = true;
    bool firstRun = true;
    // Frames until the last frame above the threshold seen during the
    // current attack leaves; the release waits for it.
    std::int64_t framesUntilPeakLeaves = 0;
    bool drainPadded = false;

    std::int64_t lookAhead = 176;
    std::int64_t attackLength = 176;
    std::int64_t releaseLength = 11025;
};

} // namespace vqxfrm
