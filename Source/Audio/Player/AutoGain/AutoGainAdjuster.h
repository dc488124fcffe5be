#pragma once

#include "IAutoGainControl.h"

#include "Source/Common/Tools/Smoother/SlewedGain.h"

#include <atomic>
#include <mutex>

namespace vqxfrm
{

// The deck's automatic gain: multiplies each rendered block in place by the
// loaded track's analysed gain (or a manual gain), times the parameters'
// scale, optionally limited so that the track's peak stays under full scale.
// Every change glides at 1.0 of gain per 3.3333 ms; switched off, the gain
// glides back to 1.0 and blocks are then left untouched.
//
// Threads: process on the deck's audio thread. prepare from the deck's
// prepare step, while the deck does not process. The setters (enable,
// disable, setGainInfo, setParameters, setManualGain, useManualGain) from the
// message thread or the deck's track loader; they are serialised among
// themselves and reach the audio thread only through one atomic target gain.
// Getters from any thread (getParameters from the setters' threads).
class AutoGainAdjuster : public IAutoGainControl
{
public:
    // The gain information of a track without analysis: gain 1.0, 0 dB,
    // peak 0.0.
    class SimpleGainInfo : public IAudioSourceGainInfo
    {
    public:
        float getGain (std::uint32_t) const override { return 1.0f; }
        float getGainDb() const override { return 0.0f; }
        float getPeak (std::uint32_t) const override { return 0.0f; }
    };

    // The float nearest to 3.3333 (not 10/3): milliseconds per 1.0 of gain.
    static constexpr float kRampTimeMs = 3.3333f;
    static constexpr float kMaximumGain = 10.0f; // +20 dB
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int kDefaultBlockSize = 128;

    // Starts disabled, at gain 1.0, with a SimpleGainInfo; the deck's factory
    // then calls enable().
    AutoGainAdjuster();
    ~AutoGainAdjuster() override;

    AutoGainAdjuster (const AutoGainAdjuster&) = delete;
    AutoGainAdjuster& operator= (const AutoGainAdjuster&) = delete;

    void enable() override;
    void disable() override;

    // Installs a track's gain information and leaves manual mode. Information
    // whose gain or peak is negative (or NaN) is refused with nothing changed.
    void setGainInfo (const GainInfoHolder& holder) override;

    // Refused silently when the scale is negative or NaN.
    void setParameters (const Parameters& parameters) override;

    // Refused silently when negative or NaN; heard only in manual mode.
    void setManualGain (float gain) override;
    void useManualGain() override;

    void prepare (double sampleRate, int blockSize) override;
    void process (Float2* frames, int numFrames) override;

    bool isEnabled() const override { return enabled.load (std::memory_order_relaxed); }
    GainInfoHolder getGainInfo() const override;
    const Parameters& getParameters() const override { return parameters; }
    int getSampleRate() const override { return sampleRate.load (std::memory_order_relaxed); }
    int getBlockSize() const override { return blockSize.load (std::memory_order_relaxed); }
    bool isManualGainUsed() const override { return manual.load (std::memory_order_relaxed); }
    float getManualGain() const override { return manualGain.load (std::memory_order_relaxed); }

    // The gain the ramp is heading for (any thread).
    float getTargetGain() const noexcept { return targetGain.load (std::memory_order_relaxed); }

private:
    // Sets the target from the present settings; control lock held.
    void recompute();
    void setRampRate (int rate) noexcept;

    // Relaxed: each value stands alone; readers accept the previous value.
    std::atomic<int> sampleRate { kDefaultSampleRate };
    std::atomic<int> blockSize { kDefaultBlockSize };

    GainInfoHolder gainInfo;
    Parameters parameters;
    f2dsp::SlewedGain ramp; // audio thread, except in prepare

    // Relaxed: the audio thread takes the newest target at its next block;
    // one 32-bit store is the only thing the setters hand it.
    std::atomic<float> targetGain { 1.0f };
    std::atomic<bool> enabled { false };
    std::atomic<bool> manual { false };
    std::atomic<float> manualGain { 1.0f };

    std::mutex controlLock; // setters only, never the audio thread
};

} // namespace vqxfrm
