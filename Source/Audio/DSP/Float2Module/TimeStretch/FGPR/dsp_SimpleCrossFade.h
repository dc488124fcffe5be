#pragma once

#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_RingBuffer.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretch.h"

#include <climits>
#include <vector>

namespace dsp
{

// Time-domain stretcher with the pitch kept: plays the source in straight
// segments of S frames and, at the end of each, jumps so that over one cycle
// of P = S + J output frames the source advances by P x speed, cross-fading
// the old and the new stream over J frames with a smooth (cubic) curve. It
// needs no look-ahead, so the phase-vocoder stretchers use it as their
// lead-in after every restart and to cover a late worker; their owner can
// also arm a recovery fade between stored frames and this stretcher's output.
//
// Audio thread only; nothing allocates outside allocate.
class SimpleCrossFade : public vqxfrm::f2dsp::TimeStretch
{
public:
    static constexpr int kMinimumBufferLength = 1764;
    static constexpr int kRecoveryLength = 512;

    SimpleCrossFade();
    ~SimpleCrossFade() override;

    void reset (int position) override;
    int operate (int position, vqxfrm::Float2* out, int count, vqxfrm::ReadInfo* info, bool jump) override;
    void allocate (int maxBlockSize) override;
    void setSpeed (bool immediate, double speed) override;

    // The cycle length P in output frames (the owner's lead-in length).
    void setBasePeriod (int frames) noexcept { basePeriod = frames; }

    // Cross-fade length F of the current speed (INT_MAX when no splicing).
    int getFadeLength() const noexcept { return fadeLength; }

    // The next n output frames (n <= kRecoveryLength) blend the stored frames
    // with this stretcher's own output: from the stored frames into its
    // output when storedIsOld, from its output into the stored frames otherwise.
    void armRecoveryFade (const vqxfrm::Float2* frames, int n, bool storedIsOld) noexcept;
    bool isRecoveryFadeActive() const noexcept { return recoveryActive; }

    // Reads n frames (n <= kRecoveryLength) that continue this stretcher's
    // output straight from where it reads now, into `dest`; used as fade-out
    // material when the owner restarts it elsewhere.
    virtual void prepareSimpleToSimple (vqxfrm::Float2* dest, int n) noexcept;

    int getReadPosition() const noexcept { return readPosition; }

protected:
    enum SpeedMode
    {
        unity = 0,
        zero = 1,
        faster = 2,
        slower = 3
    };

    // The speed that sets the splice geometry and the cycle that it spans.
    virtual double geometrySpeed() const noexcept { return appliedSpeed32; }
    virtual int cycleLength() const noexcept { return basePeriod; }

    // Hands k stretched frames on (the pitch variant resamples them first).
    virtual void emit (const vqxfrm::Float2* frames, int k) noexcept;

    // Frames the ring must gain for the output still missing.
    virtual int framesToMake (int missing) const noexcept { return missing; }

    void computeSpliceParameters (double speed) noexcept;
    void readStraight (int& position, vqxfrm::Float2* dest, int k) noexcept;
    void produce (int k) noexcept;

    float appliedSpeed32 = 1.0f;
    bool backward = false;
    SpeedMode speedMode = unity;

    std::vector<vqxfrm::Float2> staging, fadeOut, fadeIn;
    std::unique_ptr<vqxfrm::f2dsp::Float2_RingBuffer> ring;

    int readPosition = 0;
    int fadeOutPosition = 0;
    double outputPosition = 0.0;
    double lastResult = 0.0;

    int jumpLength = 0;
    int fadeLength = INT_MAX;
    int framesSinceSplice = 0;
    int segmentLength = INT_MAX;

    bool endOfSource = false;
    int bufferLength = kMinimumBufferLength;
    int basePeriod = 0;
    int blockSize = 256;

    // The splice fade running now.
    int spliceLength = 0, spliceProgress = 0;
    bool spliceActive = false;

    // The recovery fade armed by the owner.
    std::vector<vqxfrm::Float2> recovery;
    int recoveryLength = 0, recoveryProgress = 0;
    bool recoveryActive = false, recoveryStoredIsOld = true;
};

} // namespace dsp
