#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vqxfrm
{

class ISyncMaster;

// The node interface of every processing unit the engine adds to its audio
// graph or calls from a render hook. It answers every plug-in-style question
// of the framework's processor with "nothing": no name, parameters, programs,
// editor, MIDI or state; so a unit supplies exactly prepareToPlay and
// processBlock, and overrides the sync-master conversion only when it can be
// tempo master.
//
// Threads: prepareToPlay, releaseResources and processBlock on the audio
// thread or with the audio callback stopped; the defaults here touch no state
// and are safe from any thread. Pointers to units that cross threads are
// liveness-checked before use.
class IAudioProcessUnit : public juce::AudioProcessor, public virtual ExistenceConfirmable
{
public:
    // The framework's default buses: a stereo input and output that stay
    // inactive until whoever builds the graph sets the unit's channel counts.
    IAudioProcessUnit() = default;
    explicit IAudioProcessUnit (const BusesProperties& buses) : juce::AudioProcessor (buses) {}
    ~IAudioProcessUnit() override = default;

    const juce::String getName() const override { return {}; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override = 0;
    void releaseResources() override {}

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override = 0;

    const juce::String getInputChannelName (int) const override { return {}; }
    const juce::String getOutputChannelName (int) const override { return {}; }
    bool isInputChannelStereoPair (int) const override { return false; }
    bool isOutputChannelStereoPair (int) const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumParameters() override { return 0; }
    const juce::String getParameterName (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    const juce::String getParameterText (int) override { return {}; }
    void setParameter (int, float) override {}

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // The unit's tempo-master face; null for every unit that cannot lead
    // the tempo (all but the decks and the sampler's multi-track player).
    virtual operator ISyncMaster*() { return nullptr; }
};

} // namespace vqxfrm
