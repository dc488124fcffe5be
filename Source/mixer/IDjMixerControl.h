#pragma once

namespace vqxfrm
{

class AbstractFxUnit;
class ILevelMeter;
class EnvelopeGeneratorArray;

// The mixer's control operations. Positions are 0..1 floats; results are
// 0 done, 1 not ready (a component or channel is missing), 2 not supported,
// 3 bad argument (also a setMixerEnabled that changes nothing, and a channel
// index outside the decks).
//
// Threads: the control thread (message thread, controller input, automix);
// the effect-unit attachments while the engine graph's callback lock is held.
class IDjMixerControl
{
public:
    virtual ~IDjMixerControl() = default;

    virtual int setDigitalTrimEnabled (bool on) = 0;
    virtual int setDigitalTrim (int channel, float x) = 0;
    virtual int setDigitalTrimGain (float dB) = 0;
    virtual int setSamplerVolume (float x) = 0;
    virtual int setEqualizer (int channel, int band, float x) = 0;
    virtual int setEqualizerMode (int mode) = 0;
    virtual int setEffectUnit (AbstractFxUnit* unit, int channel, int row) = 0;
    virtual int setMasterEffectUnit (AbstractFxUnit* unit, int row) = 0;
    virtual int setSamplerEffectUnit (AbstractFxUnit* unit, int row) = 0;
    virtual int setChannelFader (int channel, float x) = 0;
    virtual int setChannelFaderCurve (int curve) = 0;
    virtual int setCrossFader (float x) = 0;
    virtual int setCrossFaderCurve (int type, int curve) = 0;
    virtual int setCrossFaderAssign (int channel, int assign) = 0;
    virtual int setHeadphoneCue (int channel, bool on) = 0;
    virtual int setHeadphoneMasterCue (bool on) = 0;
    virtual int setSamplerCue (bool on) = 0;
    virtual int setRateHeadphoneCueMix (float x) = 0;
    virtual int setHeadphoneCueLevel (float x) = 0;
    virtual int unsupportedControl() = 0;
    virtual int setMasterVolume (float x) = 0;
};

// The mixer's state queries; levels in dB.
class IDjMixerState
{
public:
    virtual ~IDjMixerState() = default;

    virtual float getDigitalTrim (int channel) = 0;
    virtual float getEqualizer (int channel, int band) = 0;
    virtual int getEqualizerMode() = 0;
    virtual float getChannelFader (int channel) = 0;
    virtual int getChannelFaderCurve() = 0;
    virtual float getCrossFader() = 0;
    virtual int getCrossFaderCurveType() = 0;
    virtual int getCrossFaderCurve() = 0;
    virtual int getCrossFaderAssign (int channel) = 0;
    virtual float getChannelLevel (int index, bool left) = 0;
    virtual float getMasterLevel (bool left) = 0;
    virtual ILevelMeter* getChannelLevelMeter (int channel) = 0;
    virtual ILevelMeter* getMasterLevelMeter() = 0;
    virtual bool isHeadphoneCue (int channel) = 0;
    virtual bool isHeadphoneMasterCue() = 0;
    virtual bool isSamplerCue() = 0;
    virtual float getRateHeadphoneCueMix() = 0;
    virtual float getHeadphoneCueLevel() = 0;
    virtual int unsupportedState() = 0;
    virtual float getMasterVolume() = 0;
    virtual EnvelopeGeneratorArray* getChannelEnvelope (int channel) = 0;
    virtual EnvelopeGeneratorArray* getMasterEnvelope() = 0;
    virtual EnvelopeGeneratorArray* getSamplerEnvelope() = 0;

    // Writes "THIS IS DEPRECATED FUNC" to standard error.
    int deprecatedQuery();
};

} // namespace vqxfrm
