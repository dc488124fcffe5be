#pragma once

#include "AudioAnalyzedData.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

class IAudioAnalysisListener;
class IAudioAnalysisManager;

// A question to an analysis manager about one track: built by whoever wants
// the data, handed over with IAudioAnalysisManager::requestAnalysisData and
// from then on the manager's, which runs execute with itself.
//
// Threads: built on the asking side; execute and notify on whatever thread
// the manager uses.
class AnalysisRequest : public virtual ExistenceConfirmable
{
public:
    enum State : std::int32_t
    {
        kNew = 0,
        kAnalysisQueued = 1,
        kAnsweredFromStore = 2
    };

    virtual ~AnalysisRequest() = default;

    // Answers the request through `manager`; `argument` is the manager's own
    // and handed back to it unchanged.
    virtual void execute (IAudioAnalysisManager* manager, void* argument) = 0;

    // Hands `result` to the listener with the listener tag, when the listener
    // is alive.
    virtual void notify (const AudioAnalyzedData& result) = 0;

    std::int32_t state = kNew;
    // Not owned; kept with its liveness base (set it while the listener is
    // live), so a listener gone before the answer is found dead unread.
    ConfirmablePointer<IAudioAnalysisListener> listener;
    AudioID track;
    juce::String location;
    // Handed back with every result (the manager sets it to the number it
    // answers for the request).
    std::int32_t listenerTag = -1;
};

} // namespace vqxfrm
