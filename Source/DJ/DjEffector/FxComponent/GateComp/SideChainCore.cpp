#include "SideChainCore.h"

#include <algorithm>

namespace vqxfrm
{

SideChainCore::SideChainCore (const EnvelopeGenerator* given, float scaleStart, float rampMs,
                              const char* const (&names)[5], const char* const (&maxLabels)[5])
    : EffectBase (44100, 512, cutTail), envelope (given), thresholdScale (rampMs, 44100.0), scaleRampMs (rampMs),
      knobs { { names[0], "0.0", maxLabels[0], 0, Parameter::realKind },
              { names[1], "0.0", maxLabels[1], 1, Parameter::realKind },
              { names[2], "0.0", maxLabels[2], 2, Parameter::realKind },
              { names[3], "0.0", maxLabels[3], 3, Parameter::realKind },
              { names[4], "0.0", maxLabels[4], 4, Parameter::realKind } }
{
    if (envelope == nullptr)
    {
        ownEnvelope = std::make_unique<EnvelopeGenerator> (bufferSize, 2, (double) samplingRate);
        envelope = ownEnvelope.get();
    }
    thresholdScale.setValue (scaleStart);
}

int SideChainCore::onSamplingRateChanged (int newRate, int)
{
    if (ownEnvelope != nullptr)
        ownEnvelope->setSampleRate ((double) newRate);
    thresholdScale.setSampleRate ((double) newRate);
    return 0;
}

int SideChainCore::onBufferSizeChanged (int maxFrames)
{
    if (ownEnvelope != nullptr)
        ownEnvelope->prepare (maxFrames);
    return 0;
}

float SideChainCore::readParameter (int index) const noexcept
{
    float v = 0.0f;
    knobs[index].getValue (&v);
    return v;
}

const float* SideChainCore::prepareEnvelope (const float* left, const float* right, int n, int& available) noexcept
{
    available = 0;
    if (envelope == nullptr)
        return nullptr;
    int offset = envelopeOffset;
    if (ownEnvelope != nullptr)
    {
        ownEnvelope->createEnvelope (left, right, n);
        offset = 0;
    }
    const auto& values = envelope->getRectified();
    offset = std::clamp (offset, 0, (int) values.size());
    available = (int) values.size() - offset;
    // A block the base processes in pieces reads on where the last piece
    // stopped.
    envelopeOffset += n;
    return values.data() + offset;
}

} // namespace vqxfrm
