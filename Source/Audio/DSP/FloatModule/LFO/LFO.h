#pragma once

#include "WaveForm.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

namespace vqxfrm
{

// A low-frequency control signal for the sweeping effects: one wave form
// (not owned) with a cycle in milliseconds, scaled by `depth` and shifted by
// `offset` (output = wave x depth + offset, 0..1 by default). Every jump of
// the wave (a square edge, a period change, a restart) is replaced by a
// straight glide of `rampSamples` that ends exactly on the value the wave
// has when the glide ends.
//
// Threads: the owning effect's audio thread; setBufferSize (which allocates
// the scratch) belongs to its prepare step.
class LFO : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    LFO();

    // Sets the wave (may be null) and gives it the present cycle.
    void setWave (WaveForm* w) noexcept;
    WaveForm* getWave() const noexcept { return wave; }

    void setCycleTime (float ms, bool resync) noexcept;
    void setCycleTimeKeepingPhase (float remainingMs) noexcept;
    void setWaveParameter (float x) noexcept;
    void setRampTime (float ms) noexcept;
    void restart (bool smooth) noexcept;
    void process (float* dst, int n) noexcept;

    // Gives depth and offset the targets for an output running over
    // [low, high] (inverted: from high to low).
    void setOutputRange (float low, float high) noexcept;
    void setInverted (bool on) noexcept { inverted = on; }
    bool isInverted() const noexcept { return inverted; }
    // Where a restart puts the phase, as a fraction of the cycle.
    void setPhaseOffset (float fraction) noexcept { startOffset = fraction; }
    float getPhaseOffset() const noexcept { return startOffset; }
    float getRangeLow() const noexcept { return rangeLow; }
    float getRangeHigh() const noexcept { return rangeHigh; }

    SmoothFloat<float>& getDepth() noexcept { return depth; }
    SmoothFloat<float>& getOffset() noexcept { return offset; }
    float getCycleMs() const noexcept { return cycleMs; }
    int getPhase() const noexcept { return phase; }
    int getRampSamples() const noexcept { return rampSamples; }
    bool isGliding() const noexcept { return glideHold > 0 || glide.isRamping(); }
    float getBoundLow() const noexcept { return boundLow; }
    float getBoundHigh() const noexcept { return boundHigh; }

    bool onSampleRateChanged (int oldRate) override;

private:
    int periodSamples() const noexcept;
    float presentValue() const noexcept;
    void startGlide (float from) noexcept;
    void renderWave (float* dst, int n) noexcept;
    void applyDepthAndOffset (float* dst, int n) noexcept;

    WaveForm* wave = nullptr;
    float cycleMs = 1000.0f;
    int phase = 0;
    float startOffset = 0.0f;
    float rangeLow = 0.0f;
    float rangeHigh = 1.0f;
    bool inverted = false;
    SmoothFloat<float> depth;
    SmoothFloat<float> offset;
    SmoothFloat<float> glide;
    int glideHold = -1;
    float rampMs = 3.3333333f;
    int rampSamples = 0;
    float boundLow = 0.0f;
    float boundHigh = 1.0f;
};

} // namespace vqxfrm
