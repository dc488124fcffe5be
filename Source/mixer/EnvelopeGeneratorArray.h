#pragma once

#include "AbstractMixerComponent.h"

#include "Source/Audio/DSP/FloatModule/SideChain/EnvelopeGenerator.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The envelope of a strip's signal for the screens: one envelope of the band
// below 284 Hz and one of the band above it, measured on channels 0 and 1.
class EnvelopeGeneratorArray : public AbstractMixerComponent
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

    int size() const noexcept { return (int) elements.size(); }
    const EnvelopeGenerator& element (int i) const { return *elements[(size_t) i]; }

private:
    std::vector<std::unique_ptr<EnvelopeGenerator>> elements;
};

} // namespace vqxfrm
