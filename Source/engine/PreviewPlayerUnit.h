#pragma once

#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerUnit.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"

namespace vqxfrm
{

// Pre-listening to a track without a deck: the simple file player with its
// output lowered by a fixed 9 dB, steady from the first block (the fades
// at start, pause and jumps are the player core's own). Joins the DJ
// system's graph as a preview player, whose outputs go to the master
// channels.
//
// Threads: as AudioPlayerUnit.
class PreviewPlayerUnit : public AudioPlayerUnit
{
public:
    static constexpr int kOutputLevelDb = -9;
    static constexpr float kRampMs = 3.3f;

    explicit PreviewPlayerUnit (AudioThreadCallbacker* callbacker = nullptr);
    ~PreviewPlayerUnit() override;

    const juce::String getName() const override { return "PreviewPlayerUnit"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using AudioPlayerUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    float getOutputGain() const noexcept { return outputGain.getCurrent(); }
    int getRampLength() const noexcept { return outputGain.getLength(); }

private:
    GainRamp outputGain;
};

} // namespace vqxfrm
