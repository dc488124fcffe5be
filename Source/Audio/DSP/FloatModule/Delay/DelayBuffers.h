#pragma once

#include "HistoryBuffer.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <array>
#include <memory>

namespace vqxfrm
{

// A delay line on a HistoryBuffer that reads the history back at a delay
// (in samples) and handles a change of delay in its own way (the variants
// below). A delay d starts reading d samples before the write position; the
// owner writes each block into the history before reading it, so a delay must
// be at least the block length.
//
// Per block the owner writes the input (history().write), calls
// prepareRead (n) and reads at most that many samples with read.
//
// Threads: the owning effect's audio thread; construction allocates.
class DelayBufferBase
{
public:
    DelayBufferBase (int capacity, double sampleRate);
    // A buffer on a history owned elsewhere.
    DelayBufferBase (HistoryBuffer& shared, double sampleRate);
    virtual ~DelayBufferBase();

    virtual int prepareRead (int n) = 0;
    virtual void applyFadeTime (bool /*now*/) {}
    virtual void applyDelay (bool /*jump*/) {}
    virtual void read (float* left, float* right, int n) = 0;
    virtual void onReset() {}
    virtual void onSampleRateChanged() {}

    // Ends any change, takes the target delay at once, forgets the history.
    void reset();
    void setSampleRate (double rate);
    // Sets the delay at once: no fade, no glide.
    void jumpToTarget();

    HistoryBuffer& history() noexcept { return *historyBuffer; }

    bool ownsHistory;
    int interpolation = HistoryBuffer::linear;
    double sampleRate;
    int capacity;
    float fadeTimeMs = 3.3f;
    float fadeTimeInForceMs = 3.3f;
    float targetDelay = 0.0f;
    float currentDelay = 0.0f;
    GainRamp fade;
    int changing = 0;
    double beatMs = 0.0;

protected:
    // Takes a new fade time over between changes.
    void checkFadeTime() noexcept;
    void retimeFade (bool now) noexcept;

    HistoryBuffer* historyBuffer;
};

// Fades out at the old delay, jumps, fades in at the new one.
class NormalDelayBuffer : public DelayBufferBase
{
public:
    using DelayBufferBase::DelayBufferBase;
    int prepareRead (int n) override;
    void read (float* left, float* right, int n) override;

private:
    void startChange() noexcept;
};

// Cross-fades sample by sample from the old delay to the new one.
class CrossFadeDelayBuffer : public DelayBufferBase
{
public:
    using DelayBufferBase::DelayBufferBase;
    int prepareRead (int n) override;
    void applyDelay (bool jump) override;
    void read (float* left, float* right, int n) override;
    void onReset() override { nextDelay = targetDelay; }

    float nextDelay = 0.0f;

private:
    void readAtDelay (float delay, int i, float& l, float& r) const noexcept;
};

// Glides the delay time to the new value over the fade time, like a tape
// machine changing speed.
class TapeDelayBuffer : public DelayBufferBase
{
public:
    TapeDelayBuffer (int capacity, double sampleRate);
    TapeDelayBuffer (HistoryBuffer& shared, double sampleRate);
    int prepareRead (int n) override;
    void applyDelay (bool jump) override;
    void read (float* left, float* right, int n) override;
    void onReset() override { glide.setValue (targetDelay); }
    void onSampleRateChanged() override { glide.setSampleRate (sampleRate); }

    GainRamp glide { 3.3f };
};

// Moves the read head at a speed that accelerates toward a target speed set
// by the remaining distance, with a slow triangular wobble on the delay.
class SpiralBuffer : public DelayBufferBase
{
public:
    SpiralBuffer (int capacity, double sampleRate, int mode = 0);
    SpiralBuffer (HistoryBuffer& shared, double sampleRate, int mode = 0);
    int prepareRead (int n) override;
    void applyDelay (bool jump) override;
    void read (float* left, float* right, int n) override;
    void onReset() override;
    void onSampleRateChanged() override { computeModeConstants(); }

    void setMode (int m) noexcept;

    int mode = 0;
    double targetSpeed = 0.0, speed = 0.0, acceleration = 0.0;
    bool wobbleRising = true;
    float wobbleOffset = 0.0f, wobbleStep = 0.0f, wobbleUpper = 0.0f, wobbleLower = 0.0f, wobbleHalfPeriod = 0.0f;
    int maxForward = 0, maxBackward = 0;
    float accelFactorForward = 0.0f, accelFactorBackward = 0.0f;

private:
    void computeModeConstants() noexcept;
    void runSpeedLaw() noexcept;
};

// One buffer of each kind on one shared history; switches between them with
// a fade out and in (`requestedMode`: 0 normal, 1 cross-fade, 2 tape,
// 3 spiral).
class MultiModeDelayBuffer : public DelayBufferBase
{
public:
    MultiModeDelayBuffer (int capacity, double sampleRate, int mode = 1);
    int prepareRead (int n) override;
    void applyFadeTime (bool now) override;
    void applyDelay (bool jump) override;
    void read (float* left, float* right, int n) override;
    void onReset() override;
    void onSampleRateChanged() override;

    DelayBufferBase& buffer (int mode) noexcept { return *buffers[(size_t) mode]; }

    GainRamp switchFade { 3.3f };
    int activeMode;
    int requestedMode;

private:
    void readFrom (DelayBufferBase& b, float* left, float* right, int n);
    std::array<std::unique_ptr<DelayBufferBase>, 4> buffers;
};

} // namespace vqxfrm
