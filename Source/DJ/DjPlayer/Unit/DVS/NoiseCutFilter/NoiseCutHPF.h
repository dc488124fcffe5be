#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

namespace vqxfrm
{

// A smoother that rises and falls at different speeds (1 ms up, 100 ms
// down), restarting its linear ramp toward each block's target.
class AsymmetrySmoothFloat : public SamplingRateVariable<float>
{
public:
    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept { value = 0.0f; }
    // Moves toward `target` over a block of n samples; the new value.
    float process (float target, int n) noexcept;
    float getValue() const noexcept { return value; }

    bool absolute = true;
    bool proportional = false;
    float upMs = 1.0f, downMs = 100.0f;
    float upMsPerUnit = 1.0f, downMsPerUnit = 100.0f;

private:
    int rate = 44100;
    float value = 0.0f;
};

// Takes rumble and low noise off the turntable's signal before decoding: a
// first-order 500 Hz high-pass while the record turns slowly, a steeper
// second-order one at playing speed, cross-faded on the smoothed magnitude
// of the last decoded speed (0.45 to 0.55).
//
// Threads: the DVS behaviour's audio thread; sized in its prepare step.
class NoiseCutHPF : public SamplingRateAndBufferSizeVariable<double, float>
{
public:
    static constexpr float kCutoffHz = 500.0f;

    NoiseCutHPF();
    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept;
    // In place; `lastSpeed` is the last decoded speed of the previous block.
    void process (float* left, float* right, int n, double lastSpeed) noexcept;

    float getWeightA() const noexcept { return weightA; }
    float getWeightB() const noexcept { return weightB; }

private:
    void configureFilters (int rate) noexcept;

    IirHpf1stOrder filterA;
    IirHpf2ndOrder filterB;
    AsymmetrySmoothFloat magnitude;
    SmoothFloat<float> gainA { 10.0f / 3.0f }, gainB { 10.0f / 3.0f }, gainC { 10.0f / 3.0f };
    float weightA = 1.0f, weightB = 0.0f;
};

} // namespace vqxfrm
