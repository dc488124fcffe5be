#pragma once

#include "SpaceCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <array>

namespace vqxfrm
{

// "SPACE": a reverberant space on one knob (0..1 read as a step 0..255):
// two voicings either side of the centre, the input fading in towards both
// ends with a longer tail the further it is turned; the second (unnamed)
// parameter sets how long that tail can get. The centre closes the input
// and lets the tail die away. The wet signal is added at twice its level.
//
// The knob tables (one per core parameter, indexed by the step) depend on
// the rate only through the comb damping cut-offs; each rate class has one
// immutable set built on first use, so no effect ever reads a table while
// another rewrites it.
//
// Threads: processing and hooks on the audio thread; the layer writes the
// knobs from the message thread (one word each, no lock).
class ColorFxSpace : public EffectBase
{
public:
    static constexpr float kStepMs = 0.6666666f;
    static constexpr float kBaseFeedbackLeft = 0.25504982f;
    static constexpr float kBaseFeedbackRight = 0.11365636f;

    using KnobTables = std::array<std::array<float, 256>, SpaceCore::numParameters>;
    // The shared tables for a rate (the same object for every rate of a
    // class: 48 kHz, 96 kHz, any other).
    static const KnobTables& tablesFor (int rate);

    ColorFxSpace (int samplingRate, int bufferSize);
    ~ColorFxSpace() override;

    const char* getName() const override { return "SPACE"; }

    const SpaceCore& getCore() const noexcept { return core; }
    int getKnobStep() const noexcept { return knob.getValue(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 1.0f;
        wetLevel = 2.0f;
    }
    int onActivate() override;

private:
    void buildCurves() noexcept;
    void applyStep (int a) noexcept;
    int step (const EightBitsParameter& p) const noexcept;

    std::array<std::array<float, 256>, 4> curves {};
    EightBitsParameter space { "SPACE", "MIN", "MAX", 0, Parameter::realKind };
    EightBitsParameter tail { "", "MIN", "MAX", 1, Parameter::realKind };
    SpaceCore core;
    SmoothShiftInteger knob;
    const KnobTables* tables;
};

} // namespace vqxfrm
