#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Audio/DSP/FloatModule/IIR/VariSpeedToneFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// "VINYLBRAKE" of the release layer: from a turn-on it records the input and
// plays the recording back at a speed that falls linearly from 1 (the slope
// would reach 0 at DECAY TIME) until 0.125, then stops over about 0.608 s,
// like a turntable whose motor is switched off; then silence. The loudness
// drops with the speed (held at 0.5 from 0.125 down to 0.05, silent at
// 0.01) and a speed-dependent tone filter dulls the slow playback.
//
// Parameter 0 "DECAY TIME" (10 .. 12000 ms); a change applies at once, even
// during the final stop. Playback never overtakes the recording (the speed
// stays at or below 1); the recording stops when its ring (6 s) is full.
//
// Threads: as EffectBase; run on the release layer's audio thread.
class VinylBrakeCore : public FxCore
{
public:
    enum Phase : int
    {
        braking = 0,
        finalStop = 1,
        stopped = 2
    };

    static constexpr float kFinalStopSpeed = 0.125f;
    static constexpr float kFinalStopRate = 0.2055921f; // speed per second

    VinylBrakeCore (int samplingRate, int bufferSize);

    const char* getName() const override { return "VINYLBRAKE"; }

    static float loudnessOf (float speed) noexcept;

    int getPhase() const noexcept { return phase; }
    float getSpeed() const noexcept { return speed; }
    bool isRecording() const noexcept { return recording; }
    // The speeds of the frames of the last processed piece.
    const float* getSpeeds() const noexcept { return speeds.data(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    int onTurnOn (float offsetMs) override;

private:
    void fillSpeeds (int n) noexcept;
    void fill (int at, int count) noexcept;
    float brakingSlope (float decayMs) const noexcept { return -1.0f / (decayMs * 0.001f * (float) samplingRate); }

    LinearParameter decayTime { "DECAY TIME", "Min", "Max", 0, Parameter::realKind };
    float latchedDecayMs = 10.0f;
    float speed = 0.0f;
    float slope = 0.0f;
    float finalSlope;
    std::unique_ptr<RingBufferForbiddenOverwriting> ring;
    bool recording = false;
    int phase = stopped;
    VariSpeedToneFilter toneFilter;
    std::vector<float> speeds;
};

} // namespace vqxfrm
