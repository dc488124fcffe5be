#pragma once

#include "BackSpinCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// "BACKSPIN" of the release layer: once turned on, the output is the audio
// heard before, played backwards like a record spun back by hand. The spin
// rises to eight times speed in 16 % of TWO BEATS TIME, slows down over the
// rest of STOP TIME, loops the last two beats and then stops. Turning off
// fades the effect out; a spin that has started runs on inside the core.
//
// Parameters: 0 "STOP TIME" (10 .. 100000 ms), 1 "TWO BEATS TIME" (10 ..
// 4000 ms). The input ring is the release layer's (never freed here).
//
// Threads: as EffectBase; parameters are written from the message thread.
class ReleaseFxBackSpin : public EffectBase
{
public:
    enum Index : int
    {
        stopTime = 0,
        twoBeatsTime = 1
    };

    ReleaseFxBackSpin (int samplingRate, int bufferSize, RingBuffer* inputRing);

    const char* getName() const override { return "BACKSPIN"; }
    // Processes the block in pieces of at most the buffer size, telling the
    // core where each piece lies in the block.
    int process (float* left, float* right, int numFrames) override;

    const BackSpinCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    void setCoreParameters() noexcept;

    LinearParameter stop { "STOP TIME", "Min", "Max", 0, Parameter::realKind };
    LinearParameter twoBeats { "TWO BEATS TIME", "Min", "Max", 1, Parameter::realKind };
    BackSpinCore core;
};

} // namespace vqxfrm
