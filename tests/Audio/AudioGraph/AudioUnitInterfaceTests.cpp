#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/Player/AudioPlayer/Unit/IAudioPlayerControl.h"
#include "Source/Audio/Player/AudioPlayer/Unit/IAudioPlayerCoreListener.h"
#include "Source/Audio/Player/AudioPlayer/Unit/IAudioPlayerState.h"
#include "Source/Audio/Player/AudioPlayer/Unit/IAudioPlayerStatListener.h"

#include <gtest/gtest.h>

#include <new>

using namespace vqxfrm;

namespace
{
// A unit that supplies only what every unit must: it halves its input.
class HalvingUnit : public IAudioProcessUnit
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (0.5f); }
};

// The framework's deprecated parameter and channel questions are still part
// of the node interface; the unit answers them with nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void expectNoParametersOrChannelNames (juce::AudioProcessor& unit)
{
    EXPECT_EQ (unit.getNumParameters(), 0);
    EXPECT_EQ (unit.getParameterName (0), juce::String());
    EXPECT_EQ (unit.getParameter (3), 0.0f);
    EXPECT_EQ (unit.getParameterText (1), juce::String());
    unit.setParameter (0, 0.7f);
    EXPECT_EQ (unit.getParameter (0), 0.0f);
    EXPECT_EQ (unit.getInputChannelName (0), juce::String());
    EXPECT_EQ (unit.getOutputChannelName (1), juce::String());
    EXPECT_FALSE (unit.isInputChannelStereoPair (0));
    EXPECT_FALSE (unit.isOutputChannelStereoPair (0));
}
#pragma GCC diagnostic pop
} // namespace

TEST (AudioProcessUnit, UnitOverridingOnlyTheRequiredOperationsAnswersNothing)
{
    HalvingUnit unit;
    juce::AudioProcessor& asProcessor = unit;

    EXPECT_EQ (asProcessor.getName(), juce::String());
    EXPECT_EQ (asProcessor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (asProcessor.acceptsMidi());
    EXPECT_FALSE (asProcessor.producesMidi());
    EXPECT_FALSE (asProcessor.hasEditor());
    EXPECT_EQ (asProcessor.createEditor(), nullptr);
    EXPECT_EQ (asProcessor.getNumPrograms(), 0);
    EXPECT_EQ (asProcessor.getCurrentProgram(), 0);
    asProcessor.setCurrentProgram (2);
    EXPECT_EQ (asProcessor.getCurrentProgram(), 0);
    EXPECT_EQ (asProcessor.getProgramName (0), juce::String());
    asProcessor.changeProgramName (0, "renamed");
    EXPECT_EQ (asProcessor.getProgramName (0), juce::String());
    expectNoParametersOrChannelNames (asProcessor);

    // No state: saving leaves the block as it was, restoring changes nothing.
    juce::MemoryBlock state ("abc", 3);
    asProcessor.getStateInformation (state);
    EXPECT_EQ (state, juce::MemoryBlock ("abc", 3));
    asProcessor.setStateInformation ("xyz", 3);
    asProcessor.releaseResources();
    EXPECT_TRUE (ExistenceConfirmable::confirm (&unit));
}

TEST (AudioProcessUnit, UnitRendersThroughTheFrameworkProcessorInterface)
{
    HalvingUnit unit;
    juce::AudioProcessor& asProcessor = unit;
    asProcessor.setPlayConfigDetails (2, 2, 44100.0, 64); // as the graph builder does
    asProcessor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.8f, 64);
    juce::MidiBuffer midi;
    asProcessor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 64), 0.4f);
    EXPECT_EQ (asProcessor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (asProcessor.getTotalNumOutputChannels(), 2);
}

TEST (AudioProcessUnit, OnlyAUnitThatCanLeadTheTempoHasASyncMasterFace)
{
    HalvingUnit plain;
    EXPECT_EQ (static_cast<ISyncMaster*> (plain), nullptr);

    struct LeadingUnit : public HalvingUnit
    {
        operator ISyncMaster*() override { return reinterpret_cast<ISyncMaster*> (this); }
    } leading;
    IAudioProcessUnit& asUnit = leading;
    EXPECT_NE (static_cast<ISyncMaster*> (asUnit), nullptr);
}

TEST (AudioPlayerInterfaces, CoreListenerDefaultsDoNothingAndADestroyedListenerFailsTheCheck)
{
    struct PlayStateListener : public IAudioPlayerCoreListener
    {
        void onPlayStateChanged (IControlClient*) override { ++playStateChanges; }
        int playStateChanges = 0;
    };

    alignas (PlayStateListener) unsigned char storage[sizeof (PlayStateListener)];
    auto* listener = new (storage) PlayStateListener();
    IAudioPlayerCoreListener* asCoreListener = listener;
    const ExistenceConfirmable* word = listener;

    asCoreListener->onAudioSourceChanged (nullptr, true);
    asCoreListener->onBeatGridChanged (nullptr);
    asCoreListener->onPlayStateChanged (nullptr);
    asCoreListener->onMasterTempoEnabled (nullptr);
    EXPECT_EQ (listener->playStateChanges, 1);
    EXPECT_TRUE (ExistenceConfirmable::confirmExistence (word));

    // The word was reached before the destructor; the storage stays ours.
    listener->~PlayStateListener();
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (word));
}

TEST (AudioPlayerInterfaces, StateFaceHasNoLoadedFileUnlessItSaysSo)
{
    struct StoppedPlayer : public IAudioPlayerState
    {
        bool isPlaying() override { return false; }
        int getPlayingTimeMs() override { return 0; }
        int getTotalTimeMs() override { return 0; }
        bool isLoaded() override { return false; }
    } player;

    EXPECT_EQ (player.getLoadedFile(), juce::String());
}
