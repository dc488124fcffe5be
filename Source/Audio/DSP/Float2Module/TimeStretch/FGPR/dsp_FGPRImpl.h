#pragma once

#include "dsp_FftBuffer.h"
#include "dsp_Fft.h"
#include "Source/Common/SIMD/Float2.h"

#include <array>
#include <cstddef>
#include <memory>

namespace dsp
{

// The phase vocoder of the band-split stretchers, run on the low band at one
// eighth of the full rate: frame 256, synthesis hop 64, analysis hop 64 x r
// (with a fractional carry), Hann windows. Per frame it measures each bin's
// phase advance over exactly one synthesis hop (the second analysis frame
// starts one hop after the previous first frame), advances the synthesis
// phase by it, resets phases at transients and locks bins to nearby stable
// peaks. Both channels share one forward transform.
//
// Samples arrive scaled to the 16-bit range. Worker thread of the owning
// stretcher only; nothing here allocates after init.
class FGPRImpl
{
public:
    static constexpr int kFrameSize = 256;
    static constexpr int kBins = kFrameSize / 2;
    static constexpr int kSynthesisHop = 64;
    static constexpr int kMaxFramesPerCall = 128;

    FGPRImpl();
    ~FGPRImpl();

    void init (int analysisHop) noexcept;
    void initJump (int analysisHop) noexcept;
    void modifyParameter (float ratio) noexcept;
    void setMaximumRatio (float ratio) noexcept { maximumRatio = ratio; }

    // Feeds n low-band frames and runs every frame that becomes complete;
    // writes kSynthesisHop output frames per frame. `consumed` is the sum of
    // the analysis hops of the frames run, `produced` the output frames.
    void operate (int analysisHop, float* carry, int n, const vqxfrm::Float2* input, int& consumed,
                  int& produced, vqxfrm::Float2* output, float fraction) noexcept;

    FftBuffer& buffer() noexcept { return *fftBuffer; }
    float getRatio() const noexcept { return ratio; }

private:
    struct Channel
    {
        std::array<float, kFrameSize> firstRe {}, firstIm {}, secondRe {}, secondIm {};
        float dcRe = 0.0f, dcIm = 0.0f;
        std::array<float, kBins> phase {}, advance {}, synthesisPhase {}, magnitude {}, magnitudeChange {},
            previousMagnitude {};
        std::array<int, kBins> peakAge {}, previousAge {};
        std::array<float, kBins> prominence {}, onset {};
        std::array<int, kBins> resetMap {}, previousResetMap {}, resetRequest {};
        std::array<int, kBins / 2> peaks {}, valleys {};
        int peakCount = 0, valleyCount = 0;
        float onsetSum = 0.0f, lowSum = 0.0f, lowSumAtStrong = 0.0f;
        int holdCounter = 0;
        int flagA = 0, flagB = 0, flagC = 0, flagD = 0;
        int protectionDepth = 4, holdLength = 6;
    };

    void clearState() noexcept;
    void cutAndTransform (int firstDistance, int secondDistance, int secondLength) noexcept;
    void analyse (Channel& c, float previousOnsetSum) noexcept;
    void track (Channel& c) noexcept;
    void decideTransients() noexcept;
    bool isShielded (int k) const noexcept;
    void modifyPhaseToComplex (int channel, int hop, std::array<int, kBins>& rr, float* re, float* im) noexcept;
    void correctShortAdvance (Channel& c, int distance) noexcept;

    Fft inverseFft, forwardFft;
    std::unique_ptr<FftBuffer> fftBuffer;
    std::array<Channel, 2> channels;
    std::array<int, kBins> lockCount {};
    std::array<int, kBins> coherent {};
    int hop0 = 64, hop1 = 64, hop2 = 64;
    float coherenceA = 1.0f, coherenceB = 1.0f, coherenceC = 1.0f;
    float ratio = 1.0f, maximumRatio = 4.0f;
    long long framesWrittenSinceJump = 0;
    bool resynchronised = false;
    bool resynchroniseNow = false; // this frame: every bin restarts from its analysis phase

    // Work arrays of the transforms.
    std::array<float, kFrameSize> workRe {}, workIm {}, synthRe {}, synthIm {};
    std::array<float, kFrameSize> leftRe {}, leftIm {}, rightRe {}, rightIm {};
};

} // namespace dsp
