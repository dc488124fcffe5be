#pragma once

#include "AbstractMixerComponent.h"

#include "Source/Audio/DSP/FloatModule/SideChain/EnvelopeGenerator.h"
#include "Source/Audio/DSP/FloatModule/SideChain/ISideChainEnvelopes.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The envelope of a strip's signal for the screens: one envelope of the band
// below 284 Hz and one of the band above it, measured on channels 0 and 1.
// The deck channels' arrays also key the colour gate/compressor (its side
// chain: element 0 the low band, element 1 the high band).
class EnvelopeGeneratorArray : public AbstractMixerComponent, public ISideChainEnvelopes
{
public:
    EnvelopeGeneratorArray (double sampleRate, int blockSize, int identity);

    int process (const MixerBlock& block) override;
    int setParameter (int, float) override { return kNotSupported; }
    int getNumParameters() override { return 0; }
    float getParameter (int) override { return 0.0f; }
    float getParameterMax (int) override { return 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;
    int setBlockSize() override;
    bool onlyReadsInputsPastOutputs() const noexcept override { return true; }
    // Every generator at rest (EnvelopeGenerator::restsOnSilence).
    bool restsOnSilence() const noexcept override;
    void takeSilence (int numSamples) noexcept override;

    int size() const noexcept { return (int) elements.size(); }
    const EnvelopeGenerator& element (int i) const { return *elements[(size_t) i]; }

    const EnvelopeGenerator* getBandEnvelope (int band) const override
    {
        return band >= 0 && band < size() ? elements[(size_t) band].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<EnvelopeGenerator>> elements;
};

} // namespace vqxfrm
