/*
 * Delivers a reader's frames at another rate from any output position. fileRead compares the
 * wanted position with the one the converter has reached: if they match it carries on, otherwise
 * prepareSRCProcessing rebuilds the filter history first. Input passes from fetch, which pads with
 * zero frames, through processSRC to the destination. inputPosition and outputPosition describe
 * the converter's state and have to move together with what it is fed. Init must run before frames
 * can be delivered, as it sets the rates, periods and buffer sizes.
 */
#include "SampleRateConverter.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vqxfrm
{

namespace
{
std::int32_t clampToInt32 (std::int64_t value) noexcept
{
    return (std::int32_t) std::clamp<std::int64_t> (value, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max());
}

void silence (Float2* destination, std::int64_t count) noexcept
{
    for (std::int64_t i = 0; i < count; ++i)
        destination[i] = Float2();
}
} // namespace

SampleRateConverter::SampleRateConverter() = default;

SampleRateConverter::~SampleRateConverter()
{
    // Init registered this object with the reader, which must not call back into a destroyed
    // converter.
    if (auto* held = reader.get(); ExistenceConfirmable::confirm (held))
        held->setFileReadCallback (nullptr);
}

void SampleRateConverter::Init (const AbstractReaderPtr& newReader, std::int32_t rate)
{
    if (newReader.get() != reader.get())
        reader.takeFrom (newReader);

    AbstractReaderPtr live;
    live.takeFrom (reader);
    if (live)
        live->setFileReadCallback (this);

    // Without a live reader the input rate and both lengths stay -1, and fileRead then writes
    // silence.
    inputRate = live ? live->getSamplingRate() : -1;
    outputRate = rate;
    if (live)
    {
        converter.init (inputRate, outputRate);
        referenceConverter.init (inputRate, outputRate);
    }
    converter.reset();
    referenceConverter.reset();

    // For 44100 to 48000 Hz the divisor is 300, so 160 output frames span exactly 147 input
    // frames.
    const auto divisor = inputRate > 0 && outputRate > 0 ? std::gcd (inputRate, outputRate) : 1;
    periodOutput = std::max (outputRate / divisor, 1);
    periodInput = std::max (inputRate / divisor, 1);

    // Needs the rates and the freshly reset reference converter, so it cannot move further up.
    updateLength();
    inputPosition = 0;
    outputPosition = 0;

    // Sized for the largest input that one block of output can need, so that fileRead never has to
    // allocate.
    inputBlockCapacity = converter.getMaxInputNum (kBlock);
    inputBuffer.assign ((size_t) std::max (inputBlockCapacity, 0), Float2());
    outputBuffer.assign ((size_t) kBlock, Float2());
}

void SampleRateConverter::updateLength()
{
    inputLength = -1;
    outputLength = -1;

    AbstractReaderPtr live;
    live.takeFrom (reader);
    if (! live)
        return;

    inputLength = (std::int32_t) std::min<std::uint32_t> (live->getLength(), (std::uint32_t) std::numeric_limits<std::int32_t>::max());
    outputLength = ratesDiffer() ? referenceConverter.calcOutputNum (inputLength) : inputLength;
}

bool SampleRateConverter::isReadable (std::int32_t position, std::int32_t frameCount)
{
    AbstractReaderPtr live;
    live.takeFrom (reader);
    if (! live)
        return false;

    if (! ratesDiffer())
        return live->isReadable (position, frameCount);

    // Both ends are counted from the reset state and subtracted, since the input needed for a run
    // of outputs depends on where the run starts.
    const auto start = referenceConverter.calcInputNum (position);
    const auto end = referenceConverter.calcInputNum (clampToInt32 ((std::int64_t) position + frameCount));
    return live->isReadable (start, end - start);
}

void SampleRateConverter::fetch (std::int64_t start, Float2* buffer, std::int32_t count)
{
    AbstractReaderPtr live;
    live.takeFrom (reader);

    // Zero frames before 0, from the length on, and everywhere without a
    // live reader.
    const std::int64_t end = start + count;
    const std::int64_t readable = live ? (std::int64_t) std::max (inputLength, 0) : 0;
    const std::int64_t readStart = std::max<std::int64_t> (start, 0);
    const std::int64_t readEnd = std::min (end, readable);
    // This exit also protects the padding below: with start 1200, count 30 and length 1000,
    // readEnd - start would be -200 and the last silence would begin before the buffer.
    if (readEnd <= readStart)
    {
        silence (buffer, count);
        return;
    }

    silence (buffer, readStart - start);
    // 1200 frames are read as 512, 512 and 176.
    for (std::int64_t at = readStart; at < readEnd; at += kReaderPiece)
        live->read (at, buffer + (at - start), (std::int32_t) std::min<std::int64_t> (kReaderPiece, readEnd - at));
    silence (buffer + (readEnd - start), end - readEnd);
}

void SampleRateConverter::processSRC (const Float2* input, std::int32_t inputCount, Float2* output, std::int32_t outputCount)
{
    const auto consumed = converter.convertSpecifyingOutputNum (input, output, outputCount);
    // A different count would mean that inputPosition no longer matches the converter's state.
    if (consumed != inputCount)
        VQX_CHECK_FAILED ("processSRC");
}

void SampleRateConverter::prepareSRCProcessing (std::int32_t position, Float2*& destination, std::int32_t& frameCount)
{
    std::int32_t requested = position;
    // A position outside 0 to outputLength is reported and output is taken from position 0
    // instead.
    if (position < 0 || position > outputLength)
    {
        VQX_CHECK_FAILED ("prepareSRCProcessing");
        requested = 0;
    }

    // The counts below are meant from the reset state, so they must be taken after this reset and
    // before the pre-roll is fed.
    converter.reset();
    outputPosition = requested;

    // When upsampling, start from the next output that coincides with an
    // input frame; when downsampling every output position is such a start.
    std::int64_t aligned = requested;
    // With periodOutput 160, position 1000 rounds up to 1120, which falls on input frame 1029.
    if (outputRate > inputRate)
        aligned = ((aligned + periodOutput - 1) / periodOutput) * periodOutput;
    const auto start = clampToInt32 (aligned);

    // The pre-roll starts at an input frame aligned with an output frame, at
    // least 30 input frames before the first input that the requested
    // position (not only the aligned one) reads, so that the outputs between
    // the two are computed on their full history, as a sequential read does.
    const std::int32_t inputStart = converter.calcInputNum (start);
    const std::int32_t firstInputUsed = converter.calcInputNum (requested);
    // With periodInput 147 and firstInputUsed 920, 890 / 147 is 6 and the pre-roll starts at 882.
    // With firstInputUsed 20 it starts at 0. A short period can give a negative start, such as -10
    // for periodInput 1, where fetch supplies zero frames.
    std::int32_t preRollStart = periodInput * ((firstInputUsed - kPreRollFrames) / periodInput); // rounds toward zero
    std::int32_t preRollCount = inputStart - preRollStart;
    std::int32_t preRollOutputs = converter.calcOutputNum (preRollCount);

    // outputBuffer holds kBlock frames, so a longer pre-roll is cut to one that still ends at
    // inputStart.
    if (preRollOutputs > kBlock)
    {
        VQX_CHECK_FAILED ("prepareSRCProcessing");
        preRollOutputs = kBlock;
        preRollCount = converter.calcInputNum (kBlock);
        preRollStart = inputStart - preRollCount;
    }

    if (preRollCount > inputBlockCapacity || preRollOutputs < 0)
    {
        // Cannot happen for the kernel's bounds; keep every copy inside the buffers.
        VQX_CHECK_FAILED ("prepareSRCProcessing");
        preRollCount = 0;
        preRollOutputs = 0;
    }

    fetch (preRollStart, inputBuffer.data(), preRollCount);
    processSRC (inputBuffer.data(), preRollCount, outputBuffer.data(), preRollOutputs);

    // The frames between the requested and the aligned position are the last
    // ones of the pre-roll's output.
    const std::int32_t between = std::min (start - requested, preRollOutputs);
    // For position 1000 and start 1120, between is 120; a caller asking for 50 frames gets the
    // first 50 of them.
    const std::int32_t copied = std::min (between, frameCount);
    std::copy (outputBuffer.begin() + (preRollOutputs - between),
               outputBuffer.begin() + (preRollOutputs - between + copied), destination);
    destination += copied;
    frameCount -= copied;

    if (between + position != start)
        VQX_CHECK_FAILED ("fileRead");

    // These follow the converter, not the caller: after that 50-frame read outputPosition is 1120,
    // so a read at 1050 pre-rolls again.
    inputPosition = inputStart;
    outputPosition = start;
}

void SampleRateConverter::fileRead (std::int32_t position, Float2* destination, std::int32_t frameCount)
{
    if (destination == nullptr || frameCount <= 0)
        return;

    // Equal rates need no converter. Before Init both rates are -1 and so count as equal, which is
    // why outputRate is tested as well.
    const bool convertible = ! ratesDiffer() || (inputBlockCapacity > 0 && outputLength >= 0);
    if (! convertible || outputRate <= 0)
    {
        silence (destination, frameCount);
        return;
    }

    if (position != outputPosition)
    {
        // Only a conversion has history to rebuild; at equal rates moving the positions is enough.
        if (ratesDiffer())
            prepareSRCProcessing (position, destination, frameCount);
        else
            inputPosition = outputPosition = position;
    }

    while (frameCount > 0)
    {
        const std::int32_t outputs = std::min (frameCount, kBlock);
        std::int32_t inputs = outputs;

        if (! ratesDiffer())
        {
            fetch (inputPosition, destination, outputs);
        }
        else
        {
            // Asked of the fed converter at every step, because the input needed for the same
            // number of outputs can vary with its state.
            inputs = converter.calcInputNum (outputs);
            if (inputs > inputBlockCapacity)
            {
                VQX_CHECK_FAILED ("processSRC");
                // The remaining frames become silence and the positions stay at the last finished
                // step, so a read that follows on pre-rolls afresh.
                silence (destination, frameCount);
                return;
            }
            fetch (inputPosition, inputBuffer.data(), inputs);
            processSRC (inputBuffer.data(), inputs, destination, outputs);
        }

        inputPosition = clampToInt32 ((std::int64_t) inputPosition + inputs);
        outputPosition = clampToInt32 ((std::int64_t) outputPosition + outputs);
        destination += outputs;
        frameCount -= outputs;
    }
}

} // namespace vqxfrm
