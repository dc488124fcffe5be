/*
 * Owns the roll writer and passes rate and block size changes on to it, with 128 in place of a
 * block size of 0. Both rings are borrowed and must outlive this object.
 */
#include "BackSpinRollBufferWriter.h"

namespace vqxfrm
{

// The roll writer takes the destination ring first, the opposite of the order here.
BackSpinRollBufferWriter::BackSpinRollBufferWriter (RingBuffer* input, RingBuffer* reverse, int rate, int block)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rate, 1.0f / (float) rate), inputRing (input),
      reverseRing (reverse), writer (std::make_unique<RollBufferWriter> (reverse, input, rate, block))
{
    requestedBlockSize = block;
    blockSize = block > 0 ? block : 128;
}

bool BackSpinRollBufferWriter::onSampleRateChanged (int)
{
    writer->setSampleRate (sampleRate, invSampleRate);
    return true;
}

bool BackSpinRollBufferWriter::onBufferSizeChanged()
{
    writer->setBufferSize (blockSize == 0 ? 128 : blockSize);
    return true;
}

} // namespace vqxfrm
