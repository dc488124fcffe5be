#pragma once

#include "AnalysisRequestBits.h"
#include "CAnalyzerCB.h"

#include <juce_core/juce_core.h>

namespace analyzer
{

// One analysis request as the library's database thread hands it over.
struct AnalysisStartRequest
{
    AudioID track;
    juce::String location;
    AnalysisRequestFields fields;
    std::int32_t tempoRangeIndex = 1; // the "Tempo Detection Range" preference: 0, 1 or 2
};

// Starts a worker for the request the way the database thread does: asks
// the interface whether a worker may start (asking once more after a short
// sleep), then, under the interface's lock, registers `receiver`, reuses the
// track's idle worker or creates one (added to the list with its location),
// fills in the request under the worker's lock and starts its thread. False
// when two workers are running (the caller tries again later).
//
// Threads: the caller's (the database thread; tests and tools call it from
// their own thread).
bool startAnalyzeWorker (const AnalysisStartRequest& request, CAnalyzerCB* receiver);

} // namespace analyzer
