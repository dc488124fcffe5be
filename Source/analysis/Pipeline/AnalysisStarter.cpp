/*
 * Finished threads are collected before a worker is chosen, and the chosen worker's thread starts
 * only once its request is complete. The interface's lock is held from the choice to the start, so
 * a second call cannot pick the same idle worker in between. The worker's lock is taken inside it,
 * an order that other code taking both must keep.
 */
#include "AnalysisStarter.h"

#include "CAnalyzerIF.h"

#include "Source/Common/Tools/ThreadPriority.h"

#include <mutex>

namespace analyzer
{

bool startAnalyzeWorker (const AnalysisStartRequest& start, CAnalyzerCB* receiver)
{
    auto* analysis = CAnalyzerIF::getInstance();
    if (! analysis->collectFinishedThreads())
    {
        juce::Thread::sleep (10);
        if (! analysis->collectFinishedThreads())
            return false;
    }

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analysis->getLock());
    analysis->setReceiver (receiver);
    auto* worker = analysis->findIdleWorker (start.track);
    if (worker == nullptr)
    {
        // The raw pointer is taken first because created no longer holds the worker after the
        // move.
        auto created = std::make_unique<CBeatAnalyzeThread>();
        worker = created.get();
        analysis->addWorker (std::move (created), start.location);
    }
    {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> workerHold (worker->lock);
        worker->track = start.track;
        worker->location = start.location;
        worker->requestQuick = start.fields.requestQuick;
        worker->requestBeatGrid = start.fields.requestBeatGrid;
        worker->requestLevels = start.fields.requestLevels;
        worker->requestKey = start.fields.requestKey;
        worker->requestSongStructure = start.fields.requestSongStructure;
        worker->requestRefresh = start.fields.requestRefresh;
        worker->refreshSkipsTempo = start.fields.refreshSkipsTempo;
        worker->refreshSkipsLevels = start.fields.refreshSkipsLevels;
        worker->tempoRangeIndex = start.tempoRangeIndex;
        worker->callback = analysis;
        // A new record has an empty datPath, so a reused worker does not carry over the path of
        // its previous run.
        worker->request = std::make_unique<AnalyzeRequestRecord>();
        worker->request->audioId = start.track;
        worker->request->location = start.location;
        worker->lastProgress = -1;
    }
    worker->startThread (vqxfrm::threadPriorityFromLevel (3));
    return true;
}

} // namespace analyzer
