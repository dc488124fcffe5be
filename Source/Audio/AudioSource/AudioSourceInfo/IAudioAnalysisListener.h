#pragma once

#include "AudioAnalyzedData.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

// Who receives an analysis manager's replies (a deck's track loader).
//
// Threads: the manager calls from any thread; the listener moves the data to
// where it uses it.
class IAudioAnalysisListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IAudioAnalysisListener() = default;

    // The reply to request `requestId` (the listener tag the request carried).
    virtual void notifyAnalyzedData (std::int32_t requestId, const AudioAnalyzedData& data) = 0;

    // New analysis of a followed track, made for another listener.
    virtual void notifyAnalyzedDataUpdated (const AudioAnalyzedData& data) = 0;
};

} // namespace vqxfrm
