#pragma once

#include "ReverbAllPassFilter.h"
#include "ReverbCombFilter.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The signal network of the beat and colour reverbs (a stereo Schroeder
// reverberator): first-order input low-pass and high-pass, five parallel
// cross-coupled combs with a damping low-pass in each loop, two all-passes
// in series and an output gain. The cores around it own the input gain and
// how the voicing moves.
//
// Threads: the owning effect's audio thread for processing; the rate and
// block-size setters belong to the owner's prepare step.
class ReverbNetwork
{
public:
    static constexpr int kNumCombs = 5;

    struct FixedParameters
    {
        float inputLowPassHz;
        float inputHighPassHz;
        float dampingHz;
        float allPass1DelayMs[2];
        float allPass2DelayMs[2];
        float allPass1Gain[2];
        float allPass2Gain[2];
        float outputGain;
        bool interpolate;
    };

    struct CombParameters
    {
        float inputGain;
        float delayMs[10]; // comb 1 left, comb 1 right, comb 2 left, ...
        float gain[10];
    };

    // `clearTimeMs` > 0 gives the combs and all-passes a clearing phase of
    // that length after each reset.
    ReverbNetwork (int rate, int blockSize, float clearTimeMs);
    ~ReverbNetwork();

    void setSampleRate (float rate, float inverseRate);
    // Sizes the work buffers: process runs take at most `capacity()` frames.
    void setBufferSize (int frames);
    int capacity() const noexcept { return (int) accumulator[0].size(); }

    void setFixedParameters (const FixedParameters& fixed) noexcept;
    // The comb delays and feedback gains (the input gain is the owner's).
    void setCombParameters (const CombParameters& comb) noexcept;
    void setSmoothingTime (float ms) noexcept;
    void clearState() noexcept;

    // In place: the two input filters.
    void filterInput (float* left, float* right, int n) noexcept;
    // In place: the combs summed, then the all-passes.
    void runCombsAndAllPasses (float* left, float* right, int n) noexcept;
    // In place: the output gain.
    void applyOutputGain (float* left, float* right, int n) const noexcept;

    const ReverbCombFilter& getComb (int i) const noexcept { return *combs[i]; }

private:
    IirLpf1stOrder inputLowPass;
    IirHpf1stOrder inputHighPass;
    IirLpf1stOrder dampingFilters[kNumCombs];
    std::unique_ptr<ReverbCombFilter> combs[kNumCombs];
    std::unique_ptr<ReverbAllPassFilter> allPasses[2];
    std::vector<float> accumulator[2], combOut[2];
    float outputGain = 0.0f;
};

} // namespace vqxfrm
