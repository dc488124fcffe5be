#pragma once

#include "BackSpinReverseRoll.h"

#include "Source/Audio/DSP/FloatModule/IIR/VariSpeedToneFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// The back spin's engine: from a turn-on it plays the audio before that
// moment backwards, looping the last ROLL TIME of it, at a speed that rises
// linearly to PEAK SPEED over SPEED UP TIME, falls linearly towards 0 over
// SLOW DOWN TIME until 0.28235295, then stops over 0.1861 s; then silence.
// The loudness follows the speed and a speed-dependent tone filter dulls the
// slow parts.
//
// Parameters (ms unless said): 0 "SPEED UP TIME" (1 .. 4000), 1 "SLOW DOWN
// TIME" (1 .. 60000), 2 "PEAK SPEED" (1 .. 8, times normal), 3 "ROLL TIME"
// (10 .. 4000).
//
// Threads: as EffectBase; run inside its owner on the release layer's audio
// thread.
class BackSpinCore : public FxCore
{
public:
    enum Phase : int
    {
        speedUp = 0,
        slowDown = 1,
        stopping = 2,
        idle = 3
    };

    static constexpr float kSlowDownEndSpeed = 0.28235295f;
    static constexpr float kStoppingSeconds = 0.18610002f;
    static constexpr float kLoudnessScale = 0.5598009824752808f;

    BackSpinCore (int samplingRate, int bufferSize, RingBuffer* inputRing);

    // How many frames of the layer's block follow the piece about to be
    // processed: the input ring's write position is at the end of the block,
    // and a spin starts its reverse copy at the frame before the piece.
    void setFramesAfterPiece (int frames) noexcept { framesAfterPiece = frames; }

    // The loudness factor H (before the 0.5598 scale) at a speed.
    static double loudnessOf (float speed, float peakSpeed) noexcept;

    int getPhase() const noexcept { return phase; }
    float getSpeed() const noexcept { return speed; }
    // The speeds of the frames of the last processed piece.
    const float* getSpeeds() const noexcept { return speeds.data(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    int onTurnOn (float offsetMs) override;

private:
    void fillSpeeds (int n) noexcept;
    void restartRoll (int n) noexcept;
    void readReverse (float* left, float* right, int n) noexcept;

    LinearParameter speedUpTime { "SPEED UP TIME", "Min", "Max", 0, Parameter::realKind };
    LinearParameter slowDownTime { "SLOW DOWN TIME", "Min", "Max", 1, Parameter::realKind };
    LinearParameter peakSpeedParameter { "PEAK SPEED", "Min", "Max", 2, Parameter::realKind };
    LinearParameter rollTime { "ROLL TIME", "Min", "Max", 3, Parameter::realKind };

    float speedUpMs = 1.0f, speedUpSamples = 1.0f;
    float slowDownMs = 1.0f, slowDownSamples = 1.0f;
    float peakSpeed = 1.0f;
    float speed = 0.0f, slope = 0.0f;
    int phase = idle;
    bool startPending = false;
    int framesAfterPiece = 0;
    BackSpinReverseRoll roll;
    VariSpeedToneFilter toneFilter;
    std::vector<float> speeds;
    std::vector<float> gateScratch;
};

} // namespace vqxfrm
