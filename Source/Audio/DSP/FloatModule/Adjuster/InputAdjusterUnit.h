#pragma once

#include "StereoSampleFifo.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/DSP/FloatModule/Delay/HistoryBuffer.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Conditions a deck's timecode input: a gain per channel and a cross-feed
// between the channels, and an automatic calibration of both from the
// timecode signal. The calibration raises the weaker channel by 0.01 dB
// every 20 ms until the channels' RMS levels (over a one-second window)
// meet, and turns the cross-feed by 0.001 every 20 ms until the right
// channel's rising zero crossings lag the left's by three quarters of the
// left's period. Both halves start 1 s after startAutoCalibration; when
// both are done within 10 s the listeners hear onCalibrationFinished,
// otherwise onCalibrationFailed and the gains and cross-feed go back to
// neutral. The adjusted signal can also be passed on through a tap.
//
// Threads: processBlock on the audio thread. startAutoCalibration, the
// timer callbacks, the listeners, setTap and the read-backs on the message
// thread; prepareToPlay and reset there too, while no block renders. The
// calibration's targets (channel gains, cross-feed) and what it reads back
// from the audio thread (gains in force, mean squares, phase ratio) cross as
// single atomic words, each independent of the others (relaxed order: a
// block may see one step's gain and the previous step's cross-feed, which
// the next block mends).
class InputAdjusterUnit : public IAudioProcessUnit, public juce::MultiTimer
{
public:
    class AutoCalibrationListener
    {
    public:
        virtual ~AutoCalibrationListener() = default;
        virtual void onStartCalibration() = 0;
        virtual void onCalibrationFinished() = 0;
        virtual void onCalibrationFailed() = 0;
    };

    // Timer ids.
    static constexpr int kLevelTimer = 0;
    static constexpr int kPhaseTimer = 1;
    static constexpr int kTimeoutTimer = 2;
    static constexpr int kFirstStepMs = 1000;
    static constexpr int kStepMs = 20;
    static constexpr int kTimeoutMs = 10000;

    // The largest channel gain, +9 dB.
    static const float kMaxGain;
    // One level step multiplies a gain by this (+0.01 dB).
    static const double kLevelStep;
    static constexpr double kPhaseStep = 0.001;
    // The right channel's rising edges trail the left's by this share of a period.
    static constexpr double kTargetPhaseRatio = 0.75;
    static constexpr int kEdgeHistory = 256;
    static constexpr float kEdgeThreshold = 0.0001f;

    InputAdjusterUnit();
    ~InputAdjusterUnit() override;

    const juce::String getName() const override { return "InputAdjusterUnit"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void startAutoCalibration();
    void timerCallback (int timerId) override;

    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (AutoCalibrationListener* listener);
    void removeListener (AutoCalibrationListener* listener);

    // Takes the queue that receives the adjusted signal (null: none); call
    // while no block renders.
    void setTap (std::unique_ptr<StereoSampleFifo> fifo) noexcept { tap = std::move (fifo); }
    StereoSampleFifo* getTap() const noexcept { return tap.get(); }

    // Manual targets (any thread): the channel gains (0 to kMaxGain) and the
    // cross-feed; the next block ramps to them.
    void setGainTargets (float left, float right) noexcept
    {
        gainLeft.store (std::clamp (left, 0.0f, kMaxGain), std::memory_order_relaxed);
        gainRight.store (std::clamp (right, 0.0f, kMaxGain), std::memory_order_relaxed);
    }
    void setCrossFeedTarget (float amount) noexcept { crossFeedTarget.store (amount, std::memory_order_relaxed); }
    float getGainTargetLeft() const noexcept { return gainLeft.load (std::memory_order_relaxed); }
    float getGainTargetRight() const noexcept { return gainRight.load (std::memory_order_relaxed); }

    // Read-backs, as of the last block.
    float getGainLeft() const noexcept { return gainInForceLeft.load (std::memory_order_relaxed); }
    float getGainRight() const noexcept { return gainInForceRight.load (std::memory_order_relaxed); }
    float getCrossFeed() const noexcept { return crossFeed.load (std::memory_order_relaxed); }
    float getMeanSquare (bool left) const noexcept
    {
        return (left ? meanSquareLeft : meanSquareRight).load (std::memory_order_relaxed);
    }
    // Mean right-edge offset over mean left period; negative while
    // undefined (fewer than two edges of either kind).
    float getPhaseRatio() const noexcept { return phaseRatio.load (std::memory_order_relaxed); }
    bool isCalibrating() const noexcept { return calibrating; }

private:
    void trackEdges (const float* l, const float* r, int n) noexcept;
    void publishPhaseRatio() noexcept;
    void levelStep();
    void phaseStep();
    void timeOut();
    void backToNeutral();
    static float meanOfAllButLast (const HistoryBuffer& history) noexcept;

    // Written by the audio thread, read by the timers.
    std::atomic<float> meanSquareLeft { 0.0f }, meanSquareRight { 0.0f };
    std::atomic<float> gainInForceLeft { 1.0f }, gainInForceRight { 1.0f };
    std::atomic<float> phaseRatio { -1.0f };
    std::atomic<float> crossFeed { 0.0f };
    // Written by the timers, read by the audio thread at each block.
    std::atomic<float> gainLeft { 1.0f }, gainRight { 1.0f };
    std::atomic<float> crossFeedTarget { 0.0f };

    // Audio thread.
    GainRamp gainRampLeft { 3.3f }, gainRampRight { 3.3f };
    std::unique_ptr<StereoSampleFifo> tap;
    std::unique_ptr<HistoryBuffer> rmsWindow;
    HistoryBuffer periodHistory { 1, kEdgeHistory, true };
    HistoryBuffer phaseHistory { 1, kEdgeHistory, true };
    int sinceLeftEdge = 0;
    float previousLeft[2] = { 0.0f, 0.0f };  // [0] the last sample, [1] the one before
    float previousRight[2] = { 0.0f, 0.0f };

    // Message thread.
    bool levelStart = true, phaseStart = true;
    double levelFactorLeft = 1.0, levelFactorRight = 1.0;
    double phaseStepSize = 0.0;
    bool levelDone = false, phaseDone = false;
    bool calibrating = false;
    std::vector<AutoCalibrationListener*> listeners;
};

} // namespace vqxfrm
