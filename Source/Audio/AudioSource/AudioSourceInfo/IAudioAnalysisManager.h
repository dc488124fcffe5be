#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class AnalysisRequest;
class IAudioAnalysisListener;

// Where a deck can ask for a track's analysed data. The screens' facade
// installs the library's on both decks (djplay::DeckLibraryAdapter).
//
// Threads: called from the message thread; replies reach the listeners from
// any thread.
class IAudioAnalysisManager : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioAnalysisManager() = default;

    // Takes `request` and answers its number (0 or more), or refuses it with
    // a negative number, leaving it to the caller.
    virtual std::int32_t requestAnalysisData (AnalysisRequest* request) = 0;

    // Has the stored data of the request's track sent to its listener.
    virtual void deliverAnalyzedData (AnalysisRequest* request, void* argument) = 0;

    // Analyses `track`; its results reach the requests waiting for it.
    virtual void queueAnalysis (const AudioID& track) = 0;

    // Non-zero when stored data of the request's track exists.
    virtual std::int32_t hasAnalyzedData (const AnalysisRequest& request) = 0;

    // Updates of `track`'s data go (or no longer go) to `listener`.
    virtual void follow (IAudioAnalysisListener* listener, const AudioID& track) = 0;
    virtual void stopFollowing (IAudioAnalysisListener* listener, const AudioID& track) = 0;
};

} // namespace vqxfrm
