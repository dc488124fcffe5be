#pragma once

#include "DVSDecodeResult.h"
#include "PositionDetect.h"
#include "TimecodeFormat.h"

#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The decoder's interface, as the DVS behaviour sees it.
class IDVSSignalDecoder : public SamplingRateAndBufferSizeVariable<double, double>
{
public:
    IDVSSignalDecoder() : SamplingRateAndBufferSizeVariable<double, double> (44100.0, 1.0 / 44100.0) {}
    ~IDVSSignalDecoder() override = default;

    bool onBufferSizeChanged() override { return true; }
    virtual void reset() noexcept = 0;
    virtual void decode (const float* left, const float* right, int n, DVSDecodeResult* result) noexcept = 0;
    virtual void setFastResponse (bool fast) noexcept = 0;
    virtual TimecodeFormat* getCurrentFormat() noexcept = 0;
    virtual void setThreshold (float linear) noexcept = 0;
    virtual float getThreshold() const noexcept = 0;
};

// Decodes a quadrature timecode carrier, block by block: the sense of
// rotation of (left, right) gives the direction, the hysteresis zero
// crossings (four per cycle) the distance, which a second-order tracking
// filter turns into a per-sample speed; the amplitude at each left-channel
// crossing gives one bit per cycle to two groups of position detectors (one
// per peak polarity), and side detectors find which format and side plays
// when no positions come for a second.
//
// Threads: built on the message thread; everything else on the audio
// thread (the DVS behaviour's block), except setThreshold and getThreshold,
// which any thread may call (the DVS behaviour's noise threshold setter).
// decode allocates nothing.
class DVSSignalDecoder : public IDVSSignalDecoder
{
public:
    // The formats this system knows, as fresh candidates for one side detector.
    static std::vector<std::unique_ptr<TimecodeFormat>> makeTimecodeCandidates();

    DVSSignalDecoder();
    ~DVSSignalDecoder() override;

    bool onSampleRateChanged (int oldRate) override;
    void reset() noexcept override;
    void decode (const float* left, const float* right, int n, DVSDecodeResult* result) noexcept override;
    void setFastResponse (bool fast) noexcept override;
    TimecodeFormat* getCurrentFormat() noexcept override { return currentFormat; }
    void setThreshold (float linear) noexcept override { threshold.store (linear, std::memory_order_relaxed); }
    float getThreshold() const noexcept override { return threshold.load (std::memory_order_relaxed); }

    // The group whose positions are reported (0 or 1).
    int getPreferredGroup() const noexcept { return polarity.preferred; }
    double getTrackedSpeed() const noexcept { return filter.speed; }

    // Finds which candidate format and side plays, from the bits of one group.
    class DiscSideDetecting : public SamplingRateAndBufferSizeVariable<double, double>
    {
    public:
        explicit DiscSideDetecting (std::vector<std::unique_ptr<TimecodeFormat>> candidates);
        bool onSampleRateChanged (int oldRate) override;
        void restartReaders() noexcept;
        // One left-channel crossing of the group while detecting.
        void handle (DVSSignalDecoder& decoder, float amplitude, bool forward, DVSDecodeResult& result) noexcept;

        std::vector<std::unique_ptr<TimecodeFormat>> candidates;
        double intervalMs = 1000.0;
        int intervalSamples = 44100;
        int idleCounter = 0;
        bool detecting = false;
        float average = 0.0f;
        std::array<TimecodeReader, 20> readers {};
    };

    // Chooses, every two seconds, the group whose detectors read the most
    // positions; another group must beat the chosen one by half again.
    struct TimecodeCorrectPolarityDetect : public SamplingRateVariable<double>
    {
        double intervalMs = 2000.0;
        int samples = 0;
        std::array<int, 2> counts {};
        int preferred = 0;
    };

private:
    struct CrossingDetector
    {
        bool high = true;
        float centre = 0.0f;
        float threshold = 0.0f;
        int samplesSinceCrossing = 0;

        bool step (float x) noexcept;
    };

    struct TrackingFilter
    {
        double sampleRate = 44100.0;
        double speed = 0.0;
        double carriedError = 0.0;
        double dt1 = 0.0;
        double dt2 = 1.0 / 44100.0;
        double residual = 0.0;
        double gain1 = 1.0 / 512.0;
        double gain2 = 1.0 / 131072.0;
    };

    struct PreviousPoint
    {
        double left = 0.0, right = 0.0;
        int quadrant = -1;
        double slope = 0.0;
        bool slopeValid = false;
    };

    void giveDetectorsTheCurrentSide() noexcept;
    void resetPositionDetectors() noexcept;

    CrossingDetector leftDetector, rightDetector;
    TrackingFilter filter;
    TimecodeFormat* currentFormat = nullptr;
    bool forward = true;
    // Written from any thread, copied into the detectors at the start of
    // each decode. Relaxed: it is a lone value that guards no other data,
    // and a block that sees the old one for a while is harmless.
    std::atomic<float> threshold;
    std::array<std::array<std::unique_ptr<PositionDetect>, 6>, 2> groups;
    std::array<std::unique_ptr<DiscSideDetecting>, 2> sideDetectors;
    TimecodeCorrectPolarityDetect polarity;
    PreviousPoint previous;
    int forwardVotes = 0, backwardVotes = 0;
};

} // namespace vqxfrm
