#pragma once

#include "AbstractMixerComponent.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "Source/DJ/DjEffector/AbstractFxUnit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace vqxfrm
{

// A plain framework processor inside the mixer's graphs, answering every
// plug-in question with nothing: no parameters of its own, no programs, no
// MIDI, no tail; channels named by number.
class IZqmAudioProcessor : public juce::AudioProcessor
{
public:
    IZqmAudioProcessor (int numInputs, int numOutputs);

    void releaseResources() override {}
    const juce::String getInputChannelName (int index) const override { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    static BusesProperties busesFor (int ins, int outs);
};

// Puts one mixer component into a graph and owns it. The node prepares the
// component (rate truncated to whole hertz, then block size) and hands it
// each block in place; the strip graph's render hands it the channels
// directly.
class MixerComponentProcessor : public IZqmAudioProcessor, public GraphNodeRenderer::ChannelProcessor
{
public:
    MixerComponentProcessor (std::unique_ptr<AbstractMixerComponent> component, int numInputs, int numOutputs,
                             int identity);

    const juce::String getName() const override { return "MixerConponentProcessor"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processChannels (float* const* channels, int numChannels, int numSamples) override;
    bool writesOutputChannelsOnly() const noexcept override { return component->onlyReadsInputsPastOutputs(); }

    int getNumParameters() override { return component->getNumParameters(); }
    float getParameter (int index) override { return component->getParameter (index); }
    void setParameter (int index, float value) override { component->setParameter (index, value); }
    const juce::String getParameterName (int index) override { return juce::String (index); }
    const juce::String getParameterText (int index) override { return juce::String (getParameter (index)); }

    AbstractMixerComponent& getComponent() noexcept { return *component; }
    int getIdentity() const noexcept { return identity; }

private:
    std::unique_ptr<AbstractMixerComponent> component;
    int identity;
};

// An effect insert point: seven rows of effect units (not owned) run in row
// order at one insert position. Rows change only while the engine graph's
// callback lock is held; an unprepared insert passes audio through.
class FxUnitProcessor : public IZqmAudioProcessor
{
public:
    static constexpr int kRows = 7;

    FxUnitProcessor (int position, int identity);

    const juce::String getName() const override { return "FxUnitProcessor"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    // True when processBlock on a block of +0.0 would leave it +0.0: every
    // unit of every row rests at this position (AbstractFxUnit::
    // restsOnSilence), or the insert is unprepared. processSilence does what
    // processBlock would do besides, in row order, with `zeros` (two
    // channels of numSamples +0.0) as the block (audio thread).
    bool restsOnSilence() const noexcept;
    void processSilence (float* const* zeros, int numSamples) noexcept;

    // Tells the unit the insert's rate, block size and strip identity and,
    // for rows 0..6, appends it to that row (a unit attached twice runs
    // twice).
    void attachEffectUnit (AbstractFxUnit* unit, int row);
    // Takes the unit out of every row (before its owner deletes it).
    void detachEffectUnit (AbstractFxUnit* unit);

    int getPosition() const noexcept { return position; }
    int getIdentity() const noexcept { return identity; }

private:
    void configure (AbstractFxUnit& unit) const;

    std::array<std::vector<AbstractFxUnit*>, kRows> rows;
    int position;
    int identity;
    double storedRate = 0.0;
    int storedBlockSize = 0;
};

} // namespace vqxfrm
