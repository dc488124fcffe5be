/*
 * Feeds a block's first two channels to two envelope generators and passes rate, block size and
 * silent stretches on to both.
 */
#include "EnvelopeGeneratorArray.h"

namespace vqxfrm
{

EnvelopeGeneratorArray::EnvelopeGeneratorArray (double rate, int block, int id)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    blockSize = block == 0 ? 512 : block;
    identity = id;
    // Order matters: getBandEnvelope and element look the generators up by position, so the one
    // built with 2 must stay at index 0.
    elements.push_back (std::make_unique<EnvelopeGenerator> (blockSize, 2, sampleRate));
    elements.push_back (std::make_unique<EnvelopeGenerator> (blockSize, 3, sampleRate));
}

int EnvelopeGeneratorArray::process (const MixerBlock& block)
{
    // A mono block leaves the envelopes as they were and still returns kDone.
    if (block.numChannels < 2)
        return kDone;
    for (auto& e : elements)
        e->createEnvelope (block.channels[0], block.channels[1], block.numSamples);
    return kDone;
}

bool EnvelopeGeneratorArray::restsOnSilence() const noexcept
{
    for (const auto& e : elements)
        if (! e->restsOnSilence())
            return false;
    return true;
}

void EnvelopeGeneratorArray::takeSilence (int n) noexcept
{
    for (auto& e : elements)
        e->takeSilence (n);
}

int EnvelopeGeneratorArray::setSampleRate()
{
    for (auto& e : elements)
        e->setSampleRate (sampleRate);
    return kDone;
}

int EnvelopeGeneratorArray::setBlockSize()
{
    for (auto& e : elements)
        e->prepare (blockSize);
    return kDone;
}

} // namespace vqxfrm
