/*
 * Answers a request from the manager's stored data when there is some; otherwise it sends a bare
 * result at once if a group asks for that, and queues an analysis of the track.
 */
#include "AnalyzedDataRequest.h"

#include "IAudioAnalysisListener.h"
#include "IAudioAnalysisManager.h"

#include <algorithm>
#include <iterator>

namespace vqxfrm
{

void AnalyzedDataRequest::execute (IAudioAnalysisManager* manager, void* argument)
{
    if (! ExistenceConfirmable::confirm (manager))
        return;

    if (manager->hasAnalyzedData (*this) != 0)
    {
        manager->deliverAnalyzedData (this, argument);
        state = kAnsweredFromStore;
        return;
    }

    if (std::any_of (std::begin (groups), std::end (groups), [] (const ItemGroup& g) { return g.immediate; }))
    {
        AudioAnalyzedData atOnce;
        atOnce.track = track;
        atOnce.progress = 100.0f;
        atOnce.gainPresent = groups[kGainGroup].immediate;
        notify (atOnce);
    }

    // The kind lives in the low half of the identity's last word.
    if (state == kNew && (track.kind & 0xFFFF) != kKindWithoutAnalysis)
    {
        // Reached after an immediate answer too. Moving state off kNew keeps a second execute from
        // queueing the track again.
        manager->queueAnalysis (track);
        state = kAnalysisQueued;
    }
}

void AnalyzedDataRequest::notify (const AudioAnalyzedData& result)
{
    if (listener.isLive())
        listener->notifyAnalyzedData (listenerTag, result);
}

} // namespace vqxfrm
