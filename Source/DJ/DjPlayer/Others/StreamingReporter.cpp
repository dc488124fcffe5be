/*
 * Walks from the deck to its published state and on to the loaded track's record, then passes the
 * elapsed time to the Beatport service if the track is its own. A step that finds nothing ends the
 * block without a report.
 */
#include "StreamingReporter.h"

#include "Source/streaming/StreamingManager.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

namespace streaming
{

StreamingReporter::StreamingReporter (vqxfrm::IDjPlayerControl* deckIn, StreamingManager* managerIn)
    : vqxfrm::IAudioProcessUnit (BusesProperties()), deck (deckIn), manager (managerIn)
{
}

void StreamingReporter::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (deck == nullptr || manager == nullptr)
        return;
    auto* state = deck->refDjPlayerState();
    if (! vqxfrm::ExistenceConfirmable::confirm (state))
        return;
    auto info = state->refAudioSourceInfo();
    if (info.get() == nullptr)
    {
        askedTrack.reset();
        return;
    }
    auto* beatport = manager->getService (StreamingManager::beatportService);
    if (beatport == nullptr)
        return;
    // The kept answer belongs to this pair of record and service, so a change of either asks
    // again.
    if (info.get() != askedTrack.get() || beatport != askedService)
    {
        askedAnswer = beatport->isServiceTrack (info->location);
        askedService = beatport;
        // Moved last, because the lines above still read `info`.
        askedTrack = std::move (info);
    }
    if (askedAnswer)
        beatport->reportPlayPosition (askedTrack->location, state->getElapsedTimeMs (false));
}

} // namespace streaming
