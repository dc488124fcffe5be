#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <array>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The eight-tap delay engine: taps at 1/8 .. 8/8 of a delay in whole
// milliseconds read one delay line per channel, each through its own gain
// ramp; no feedback, no interpolation. A change of delay fades the output
// out (3.3 ms), switches both delays in silence and fades back in; the
// lines keep recording throughout. The block is replaced by the taps.
//
// Threads: as EffectBase; used as an inner core (gain stage off).
class MultiTapDelayCore : public OffsetSettableEffectBase
{
public:
    static constexpr int kNumTaps = 8;
    static constexpr float kRampMs = 3.3f;

    enum Index : int
    {
        baseDelayTime = 0,
        inputGain = 1,
        outputGain = 2,
        firstTapGain = 3,
        leftSwing = 11,
        rightSwing = 12
    };

    MultiTapDelayCore (int samplingRate, int bufferSize);
    ~MultiTapDelayCore() override;

    const char* getName() const override { return "MULTI TAP DELAY"; }

    int getDelayLeftMs() const noexcept { return delayLeftMs; }
    int getDelayRightMs() const noexcept { return delayRightMs; }
    bool isChanging() const noexcept { return changing; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int processCoreWithOffset (float* left, float* right, int numFrames, int offset) override;
    void refreshCore() override;

private:
    // One channel of history: reads `d` frames behind the write position.
    // The first `fadeInFrames` frames recorded after it was emptied rise
    // from silence, so that a tap reaching the start of the recording (it
    // reads silence before) does not step onto the audio mid-wave.
    struct Line
    {
        std::vector<float> samples;
        int read = 0;
        int write = 0;
        bool full = false;
        int recorded = 0; // frames appended since emptied, up to fadeInFrames

        void resize (int frames);
        void empty() noexcept;
        void readInto (float* dst, int delay, int n) const noexcept;
        void append (const float* src, int n, int fadeInFrames) noexcept;
    };

    float value (int index) const noexcept;
    void computeDelays (int& left, int& right) const noexcept;
    int tapFrames (int tap, int delayMs) const noexcept;
    void resetCore() noexcept;
    void resizeLines();

    std::vector<std::unique_ptr<LinearParameter>> ownedParameters;
    Line lineLeft, lineRight;
    GainRamp inputRamp { kRampMs }, outputRamp { kRampMs };
    std::array<GainRamp, kNumTaps> tapRamps;
    std::vector<float> scratchLeft, scratchRight, copyLeft, copyRight;
    int delayLeftMs = 500;
    int delayRightMs = 500;
    bool changing = false;
};

} // namespace vqxfrm
