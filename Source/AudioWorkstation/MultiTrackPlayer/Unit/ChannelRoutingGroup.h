#pragma once

#include "IAudioInputChannel.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Common/Tools/Smoother/SlewedGain.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// One output pair of the sampler: mixes, every block, the clip tracks that
// are routed to it (their stereo outputs arrive on this node's inputs 2t and
// 2t + 1), fading a track in or out over 2 ms when its routing changes, and
// applies the master volume through its own 2 ms ramp when it has one.
//
// Threads: addInputChannel while the graph is built; prepareToPlay and
// processBlock on the audio thread (or with rendering stopped);
// setMasterGainTarget and getMasterGainTarget on any thread.
class ChannelRoutingGroup : public IAudioProcessUnit, public GraphNodeRenderer::ChannelProcessor
{
public:
    static constexpr int kMaxInputChannels = 128;
    static constexpr float kRampMs = 2.0f;
    static constexpr int kInitialBlockSize = 256;

    // `pairIndex` is the master-out pair this group feeds (-1: cue monitor).
    ChannelRoutingGroup (int pairIndex, bool withMasterGain);
    ~ChannelRoutingGroup() override;

    // Registers one stereo input; indices of 128 or more are ignored. True
    // when both indices were taken.
    bool addInputChannel (IAudioInputChannel* input, int leftIndex, int rightIndex);

    // Whether `input` is mixed now: routed to this pair.
    virtual bool isValidInputChannel (const IAudioInputChannel* input) const;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // The block itself, on raw channels: input k in channels[k], the mixed
    // pair written over channels 0 and 1 (after every input was read).
    // processBlock calls it; the sampler's render calls it directly, since a
    // framework buffer over 32 or more channels allocates its channel list.
    void mixChannels (float* const* channels, int numChannels, int numSamples);
    void processChannels (float* const* channels, int numChannels, int numSamples) override
    {
        mixChannels (channels, numChannels, numSamples);
    }
    // Inputs past the pair are only read.
    bool writesOutputChannelsOnly() const noexcept override { return true; }

    // Takes the block's routing and master volume into the ramps, as
    // mixChannels does first, and tells whether every ramp then stands at
    // its target: silent inputs then mix to a silent pair (+0.0) and leave
    // the group as mixChannels would leave it. The block goes on with
    // mixChannels, which mixes with the targets taken here, or with
    // passSilentBlock, where it is not mixed (audio thread).
    bool settlesOnSilence() noexcept;
    void passSilentBlock() noexcept { targetsTaken = false; }

    bool hasMasterGain() const noexcept { return masterGain != nullptr; }
    void setMasterGainTarget (float gain) noexcept { masterTarget.store (gain, std::memory_order_relaxed); }
    float getMasterGainTarget() const noexcept { return masterTarget.load (std::memory_order_relaxed); }
    int getPairIndex() const noexcept { return pairIndex; }
    int getNumEntries() const noexcept { return int (entries.size()); }

private:
    struct Entry
    {
        IAudioInputChannel* input = nullptr;
        int mixChannel = 0;
        f2dsp::SlewedGain ramp;
    };

    // The routing and master volume of the block, into the ramps' targets.
    void takeTargets (int inputs) noexcept;
    void mixRange (float* const* channels, int numChannels, int offset, int count);

    const int pairIndex;
    juce::AudioBuffer<float> mix;
    bool mixIsClear = false;
    // settlesOnSilence took this block's targets (audio thread).
    bool targetsTaken = false;
    std::unique_ptr<f2dsp::SlewedGain> masterGain;
    // Written by setMasterVolume on a control thread, copied into the ramp
    // at the start of each block (relaxed: one value on its own).
    std::atomic<float> masterTarget { 1.0f };
    std::vector<Entry> entries;
};

// The cue-monitor pair: mixes the tracks whose cue monitor is on.
class MonitorCue : public ChannelRoutingGroup
{
public:
    explicit MonitorCue (bool withMasterGain) : ChannelRoutingGroup (-1, withMasterGain) {}
    ~MonitorCue() override = default;

    bool isValidInputChannel (const IAudioInputChannel* input) const override;
};

} // namespace vqxfrm
