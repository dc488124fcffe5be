#pragma once

#include "EnvelopeGeneratorArray.h"
#include "EqIso.h"
#include "IDjChannelControl.h"
#include "MixerGainStages.h"
#include "MixerStripGraph.h"

#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"

#include <array>
#include <memory>

namespace vqxfrm
{

// One deck's channel strip: trim, insert 1, equaliser or isolator, inserts
// 2 and 6, mute, then the cue feed (outputs 2/3), the meters, the channel
// fader, inserts 3 and 7 after the crossfader assignment and gain, to the
// master feed (outputs 0/1; 4/5 carry the same after insert 7).
// Two inputs, six outputs.
class InputChannelGraph : public MixerStripGraph, public IDjChannelControl, public IDjCrossFaderControl
{
public:
    explicit InputChannelGraph (int deckIndex);
    ~InputChannelGraph() override;

    const juce::String getName() const override { return "InputChannelGraph"; }

    int setDigitalTrim (float x) override;
    int setDigitalTrimGain (float dB) override;
    float getDigitalTrim() override;
    int setEqualizer (int band, float x) override;
    float getEqualizer (int band) override;
    int setEqualizerMode (int mode) override;
    int getEqualizerMode() override;
    int setChannelFader (float x) override;
    float getChannelFader() override;
    int setChannelFaderCurve (int curve) override;
    int getChannelFaderCurve() override;
    float getPeakLevel (int channel) override;
    int setCrossFaderAssign (int assign) override;
    int getCrossFaderAssign() override;
    int setChannelMute (bool mute) override;
    bool isChannelMuted() override;

    int setCrossFader (float x) override;
    float getCrossFader() override;
    int setCrossFaderCurve (int type, int curve) override;
    int getCrossFaderCurveType() override;
    int getCrossFaderCurve() override;

    FxUnitProcessor& insert (int index) { return *inserts[(size_t) index]; }
    LevelMeterSourceUnit& meterSource() { return *meters; }
    EnvelopeGeneratorArray& envelopes() { return *envelopeArray; }
    int getDeckIndex() const noexcept { return deckIndex; }

protected:
    // Every part rests: the trim, mute, fader and crossfader ramps steady
    // at their aims, no crossfader assignment or equaliser mode waiting,
    // the equaliser's sections and the envelopes at rest and every unit of
    // the five inserts resting at its position. takeSilence then tells the
    // envelopes, the inserts (in the graph's order, first to last), the
    // equaliser, the meter and the peak detector their silent block.
    bool restsOnSilence() const noexcept override;
    void takeSilence (float* const* zeros, int numSamples) noexcept override;

private:
    const int deckIndex;
    Trim* trim = nullptr;
    EqIso* eqIso = nullptr;
    LevelMeter* levelMeter = nullptr;
    ChannelFader* fader = nullptr;
    CrossFaderAssign* assign = nullptr;
    std::array<FxUnitProcessor*, 5> inserts {};   // positions 1, 2, 6, 3, 7
    std::unique_ptr<LevelMeterSourceUnit> meters;
    EnvelopeGeneratorArray* envelopeArray = nullptr;
    CrossFaderVolumeControl* crossFader = nullptr;
    MuteModule* mute = nullptr;
};

// The level of the largest block peak since the last read, in dB (at most
// 0 dB; the most negative float when nothing was heard); clears the peak.
float readPeakDb (LevelMeter& meter, int channel) noexcept;

constexpr float kSilenceDb = -3.4028235e38f;

} // namespace vqxfrm
