#pragma once

#include "AudioRecorderUnit.h"
#include "IRecordingControl.h"

#include "Source/Audio/DSP/FloatModule/Adjuster/GainAdjusterUnit.h"
#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"

namespace vqxfrm
{

// The recorder node the DJ system adds to its graph: a gain adjuster, a
// level meter and the recorder, processed in that order on the same block,
// so gain and meter act on the audio before it is recorded. Built as the
// system builds it: gain 1.0 (faded in from 0 over the adjuster's ramp),
// a two-channel meter for the judge, two inputs and two outputs at the
// given rate and block size.
//
// Threads: prepareToPlay and processBlock on the audio thread (or with it
// stopped); the control faces as their classes say.
class GainAdjustableRecorderUnit : public IRecordingControl, public IAudioProcessUnit
{
public:
    GainAdjustableRecorderUnit (double sampleRate, int blockSize);
    ~GainAdjustableRecorderUnit() override;

    IGainAdjusterControl* getGainAdjusterControl() override { return gainAdjuster; }
    LevelMeterSourceUnit* getLevelMeterSource() override { return levelMeter; }
    IAudioRecorderControl* getRecorderControl() override { return recorder; }
    AudioRecorderUnit* getRecorder() noexcept { return recorder; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    GainAdjusterUnit* gainAdjuster;
    LevelMeterSourceUnit* levelMeter;
    AudioRecorderUnit* recorder;
};

} // namespace vqxfrm
