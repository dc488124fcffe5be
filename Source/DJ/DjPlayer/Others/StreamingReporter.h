#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

namespace vqxfrm
{
class IDjPlayerControl;
}

namespace streaming
{

class StreamingManager;
class StreamingService;

// A post-render hook, one per deck: after every graph block it tells the
// Beatport service the elapsed time of the deck's track while that track is
// a Beatport track. It keeps the registry it was built with, so the audio
// thread never takes the registry's creation lock.
//
// Threads: constructed on the thread that builds the engine; processBlock on
// the audio thread (reads the deck's published state, calls the service; no
// allocation, no lock).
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

    // The track record last asked about and the service's answer for it: a
    // published record's location never changes, so the service searches a
    // track's location once instead of every block. The count held here
    // keeps another record from taking the same address meanwhile; it goes
    // with the next track (released through the engine's deferred deleter).
    vqxfrm::DjPlayerAudioSourceInfoPtr askedTrack;
    const StreamingService* askedService = nullptr;
    bool askedAnswer = false;
};

} // namespace streaming
