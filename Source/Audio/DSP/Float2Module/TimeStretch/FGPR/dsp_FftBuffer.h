#pragma once

#include "dsp_HanningWindow.h"
#include "Source/Common/SIMD/Float2.h"

#include <array>
#include <cstddef>
#include <memory>

namespace dsp
{

// The phase vocoder's input ring (896 low-band frames per channel), from which
// analysis frames are cut, its overlap-add accumulators and the transient
// parameters. Owned by FGPRImpl; worker thread only.
class FftBuffer
{
public:
    static constexpr int kRingSize = 896;
    static constexpr int kAccumulatorSize = 640;

    FftBuffer();

    // Back to empty: write indices 0, `frameSize - hop` frames counted as
    // already present (zeros), ring and accumulators cleared.
    void init (int hop) noexcept;

    // Writes n frames at the write index (advancing it), or, while pre-set
    // frames are pending, first into the n slots just before the write index.
    // Returns the number of frames taken by the pre-set.
    int takePreSet (const vqxfrm::Float2* input, int n) noexcept;
    void writeInput (const vqxfrm::Float2* input, int n) noexcept;

    // The next n input frames go into the n slots before the write index
    // (history that a restart reads ahead), without moving the write index.
    void preSetNum (int n) noexcept;
    int pendingPreSet() const noexcept { return pendingPreSetFrames; }

    // Overlap-adds one synthesised frame of one channel and emits the first
    // hop frames of the accumulator into lane `channel` of output[frameIndex x hop ...].
    void setOutput (int channel, int frameSize, int hop, int frameIndex, const float* frame,
                    vqxfrm::Float2* output) noexcept;

    const float* inputChannel (int channel) const noexcept { return channel == 0 ? inputLeft.data() : inputRight.data(); }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getFill() const noexcept { return fill; }
    void setFill (int frames) noexcept { fill = frames; }
    int getFrameSize() const noexcept { return frameSize; }
    const HanningWindow& window() const noexcept { return *hanning; }

    // Transient parameters (set by FGPRImpl::modifyParameter).
    float onsetThreshold = 55.0f;
    float secondThreshold = 263.0f;
    float holdValue = 6.0f;
    float depthValue = 4.0f;
    int peakProtectionDepth = 4;
    std::array<float, 4> depthCopies { 4.0f, 1.0f, 1.0f, 1.0f };
    int speedUp = 0;

private:
    std::array<float, kRingSize> inputLeft {}, inputRight {};
    std::array<float, kAccumulatorSize> accumulatorLeft {}, accumulatorRight {};
    int writeIndex = 0;
    int preSetWriteIndex = 0;
    int pendingPreSetFrames = 0;
    int fill = 192;
    int frameSize = HanningWindow::kFrameSize;
    std::unique_ptr<HanningWindow> hanning;
};

} // namespace dsp
