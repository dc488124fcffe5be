#pragma once

namespace vqxfrm
{

// A deck channel strip's controls. Setters take 0..1 positions and quantise
// them to whole steps (trim and EQ 0..255, fader 0..1023, nearest with ties
// to even); getters answer step / 255 or step / 1023.
//
// Threads: the control thread (message thread); single-word stores the
// audio thread picks up at its next block.
class IDjChannelControl
{
public:
    virtual ~IDjChannelControl() = default;

    virtual int setDigitalTrim (float x) = 0;
    virtual int setDigitalTrimGain (float dB) = 0;
    virtual float getDigitalTrim() = 0;
    virtual int setEqualizer (int band, float x) = 0;
    virtual float getEqualizer (int band) = 0;
    virtual int setEqualizerMode (int mode) = 0;
    virtual int getEqualizerMode() = 0;
    virtual int setChannelFader (float x) = 0;
    virtual float getChannelFader() = 0;
    virtual int setChannelFaderCurve (int curve) = 0;
    virtual int getChannelFaderCurve() = 0;
    // Level of channel 0 or 1 in dB since the last read (the read clears
    // it); the most negative float for silence.
    virtual float getPeakLevel (int channel) = 0;
    virtual int setCrossFaderAssign (int assign) = 0;
    virtual int getCrossFaderAssign() = 0;
    virtual int setChannelMute (bool mute) = 0;
    virtual bool isChannelMuted() = 0;
};

class IDjCrossFaderControl
{
public:
    virtual ~IDjCrossFaderControl() = default;

    virtual int setCrossFader (float x) = 0;
    virtual float getCrossFader() = 0;
    virtual int setCrossFaderCurve (int type, int curve) = 0;
    virtual int getCrossFaderCurveType() = 0;
    virtual int getCrossFaderCurve() = 0;
};

} // namespace vqxfrm
