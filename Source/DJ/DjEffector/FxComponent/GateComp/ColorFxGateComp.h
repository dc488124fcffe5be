#pragma once

#include "CompCore.h"
#include "GateCore.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// "GATE COMP": the signal is split at 284 Hz into a low and a high band;
// Color left of centre gates both bands, right of centre compresses them,
// the centre leaves the signal untouched; Parameter shapes how hard. A
// switch between gate, untouched and compressor cross-fades the bands from
// the old way to the new one over kModeFadeMs. The
// gates and compressors follow the mixer's side-chain envelopes of the deck
// channel when given (low band, high band), otherwise envelopes of their own
// band.
//
// Threads: as EffectBase.
class ColorFxGateComp : public EffectBase
{
public:
    enum Mode : int
    {
        off = 0,
        gate = 1,
        compressor = 2
    };

    static constexpr float kStepMs = 0.666666f;
    static constexpr float kCrossoverHz = 284.0f;
    static constexpr float kModeFadeMs = 10.0f;

    // lowBand and highBand: the side chain's envelopes of the channel's low
    // and high band (both or neither).
    ColorFxGateComp (int samplingRate, int bufferSize, const EnvelopeGenerator* lowBandEnvelope = nullptr,
                     const EnvelopeGenerator* highBandEnvelope = nullptr);

    const char* getName() const override { return "GATE COMP"; }
    // Cut at the knob steps, so the levels follow each step in time.
    int process (float* left, float* right, int numFrames) override;

    int getMode() const noexcept { return mode; }
    EffectBase& core (bool highBand, bool compressorCore) noexcept;

    // Dry and wet levels of a colour step.
    static void levelsOf (int colorStep, float& dry, float& wet) noexcept;

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;

private:
    void updateSettings() noexcept;
    void processBands (int offset, int n) noexcept;
    void processMode (int bandMode, float* hL, float* hR, float* lL, float* lR, int n) noexcept;
    int modeFadeLength() const noexcept;

    int mode = off;
    // The mode the bands cross-fade from, and the samples of the fade left.
    int fadeFromMode = off;
    int fadeRemaining = 0;
    SmoothShiftInteger colorSteps;
    SmoothShiftInteger paramSteps;
    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    CompCore highComp, lowComp;
    GateCore highGate, lowGate;
    IirLpf2ndOrder lowPassA, lowPassB;
    IirHpf2ndOrder highPassA, highPassB;
    IirLpf2ndOrder lowBandExtraLowPass;
    std::vector<float> highLeft, highRight, lowLeft, lowRight;
    // The bands as the old mode processes them during a cross-fade.
    std::vector<float> fadeHighLeft, fadeHighRight, fadeLowLeft, fadeLowRight;
    int colorValue = 127;
    int paramValue = 127;
};

} // namespace vqxfrm
