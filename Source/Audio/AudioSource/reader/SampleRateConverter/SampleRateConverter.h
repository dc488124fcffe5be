#pragma once

#include "ISampleRateConverter.h"

#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// Presents a reader at the rate its owner asks for (the engine's internal
// rate), converting with the stereo windowed-sinc converter. Output frame p
// is the converter's output p for the reader's frames fed from frame 0 after
// a reset (its delay of about 14.5 input frames left in). Sequential reads
// continue the conversion; a read elsewhere resets the converter and
// pre-rolls it from an input position aligned with the rate ratio, so that
// it delivers the same frames as a sequential read would.
//
// Threads: as ISampleRateConverter. The reader reference is taken and
// swapped with the safe-take protocol, so a reader released by another
// thread is never used after its count reached 0. fileRead allocates
// nothing and takes no lock besides the reader's.
class SampleRateConverter : public ISampleRateConverter, public FileReadCallback
{
public:
    static constexpr std::int32_t kBlock = 2048;       // output frames converted per step
    static constexpr std::int32_t kReaderPiece = 512;  // most frames asked of the reader at once
    static constexpr std::int32_t kPreRollFrames = 30; // input frames fed before the aligned start

    SampleRateConverter();
    ~SampleRateConverter() override;

    void Init (const AbstractReaderPtr& reader, std::int32_t outputRate) override;
    void fileRead (std::int32_t position, Float2* destination, std::int32_t frameCount) override;
    std::int32_t getLength() override { return outputLength; }
    std::int32_t getSamplingRate() override { return outputRate; }
    bool isReadable (std::int32_t position, std::int32_t frameCount) override;

    // Reads the reader's length again.
    void updateLength() override;

private:
    bool ratesDiffer() const noexcept { return inputRate != outputRate; }

    // Resets the converter and pre-rolls it for output position `position`;
    // writes the frames before the aligned position into `destination` and
    // advances it and `frameCount` past them.
    void prepareSRCProcessing (std::int32_t position, Float2*& destination, std::int32_t& frameCount);

    // Writes `count` input frames from `start` into `buffer`; frames outside
    // the reader's length are zero frames.
    void fetch (std::int64_t start, Float2* buffer, std::int32_t count);

    void processSRC (const Float2* input, std::int32_t inputCount, Float2* output, std::int32_t outputCount);

    AbstractReaderPtr reader;
    f2dsp::SamplingFunctionSRC<Float2> converter;
    f2dsp::SamplingFunctionSRC<Float2> referenceConverter; // never fed: maps positions from the reset state

    std::int32_t inputRate = -1;
    std::int32_t outputRate = -1;
    std::int32_t inputLength = -1;
    std::int32_t outputLength = -1;
    std::int32_t inputPosition = -1;
    std::int32_t outputPosition = -1;
    std::int32_t inputBlockCapacity = -1;
    std::int32_t periodOutput = 1; // P: output frames per alignment period
    std::int32_t periodInput = 1;  // Q: input frames per alignment period

    std::vector<Float2> inputBuffer;
    std::vector<Float2> outputBuffer;
};

} // namespace vqxfrm
