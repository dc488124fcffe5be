#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

namespace vqxfrm
{
class IDjPlayerControl;
}

namespace streaming
{

class StreamingManager;

// A post-render hook, one per deck: after every graph block it tells the
// Beatport service the elapsed time of the deck's track while that track is
// a Beatport track. It keeps the registry it was built with, so the audio
// thread never takes the registry's creation lock.
//
// Threads: constructed on the thread that builds the engine; processBlock on
// the audio thread (reads the deck's published state, copies the location's
// reference-counted text, calls the service; no allocation, no lock).
class StreamingReporter : public vqxfrm::IAudioProcessUnit
{
public:
    // Neither pointer is owned; both must outlive the reporter (null: it
    // reports nothing).
    StreamingReporter (vqxfrm::IDjPlayerControl* deck, StreamingManager* manager);

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using vqxfrm::IAudioProcessUnit::processBlock;

private:
    vqxfrm::IDjPlayerControl* const deck;
    StreamingManager* const manager;
};

} // namespace streaming
