#pragma once

#include "EnvelopeGeneratorArray.h"
#include "MixerGainStages.h"
#include "MixerStripGraph.h"

#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"

#include <array>
#include <memory>

namespace vqxfrm
{

// The sampler's strip: inserts 1, 2 and 6 at its input, then a cue send
// (outputs 2/3, closed at first) and the volume fader with inserts 3 and 7
// and a fixed output fader (outputs 0/1). The envelope array hears left plus
// right of each sampler unit on its first input.
class SamplerInputChannelGraph : public MixerStripGraph
{
public:
    explicit SamplerInputChannelGraph (int numSamplerUnits);
    const juce::String getName() const override { return "SamplerInputChannelGraph"; }

    ChannelFader& volume() { return *volumeFader; }
    ChannelFader& cueSend() { return *cueSendFader; }
    FxUnitProcessor& insert (int index) { return *inserts[(size_t) index]; }
    EnvelopeGeneratorArray& envelopes() { return *envelopeArray; }

protected:
    // The faders steady at their aims, the envelopes at rest and every unit
    // of the five inserts resting at its position; only the sampler units'
    // two first channels are read.
    bool restsOnSilence() const noexcept override;
    void takeSilence (float* const* zeros, int numSamples) noexcept override;
    bool inputsAreSilent (const juce::AudioBuffer<float>& buffer) const noexcept override;

private:
    int numUnits;
    std::array<FxUnitProcessor*, 5> inserts {};   // positions 1, 2, 6, 3, 7
    ChannelFader* volumeFader = nullptr;
    ChannelFader* cueSendFader = nullptr;
    ChannelFader* outputFader = nullptr;
    EnvelopeGeneratorArray* envelopeArray = nullptr;
};

// The master strip: insert 5, master volume, meters and limiter to outputs
// 0/1; the master before its volume on outputs 2/3 (headphones, recorder).
class OutputChannelGraph : public MixerStripGraph
{
public:
    OutputChannelGraph();
    ~OutputChannelGraph() override;
    const juce::String getName() const override { return "OutputChannelGraph"; }

    MasterVolume& masterVolume() { return *master; }
    LevelMeter& levelMeter() { return *meter; }
    Limitter& limiter() { return *limitter; }
    FxUnitProcessor& insert() { return *masterInsert; }
    LevelMeterSourceUnit& meterSource() { return *meters; }
    EnvelopeGeneratorArray& envelopes() { return *envelopeArray; }

protected:
    // The master volume steady at its aim, the limiter, the envelopes and
    // the master insert's units at rest.
    bool restsOnSilence() const noexcept override;
    void takeSilence (float* const* zeros, int numSamples) noexcept override;

private:
    MasterVolume* master = nullptr;
    EnvelopeGeneratorArray* envelopeArray = nullptr;
    FxUnitProcessor* masterInsert = nullptr;
    Limitter* limitter = nullptr;
    LevelMeter* meter = nullptr;
    std::unique_ptr<LevelMeterSourceUnit> meters;
};

// The headphone bus: master feed on inputs 0/1, deck cue feeds on 2 + 2d /
// 3 + 2d through the headphone level and mix; the sampler cue and the spare
// cue input (2D + 2 / 2D + 3) straight to the output at fixed gain.
class HeadPhoneManger : public MixerStripGraph
{
public:
    explicit HeadPhoneManger (int numDecks);
    const juce::String getName() const override { return "HeadPhoneManger"; }

    HeadPhoneVolume* volume() { return headphoneVolume; }

protected:
    bool restsOnSilence() const noexcept override { return headphoneVolume->restsOnSilence(); }

private:
    HeadPhoneVolume* headphoneVolume = nullptr;
};

} // namespace vqxfrm
