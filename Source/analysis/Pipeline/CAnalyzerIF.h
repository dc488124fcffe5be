#pragma once

#include "CAnalyzerCB.h"
#include "CBeatAnalyzeCallback.h"
#include "CBeatAnalyzeThread.h"

#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace analyzer
{

// The process-wide analysis interface. It keeps the analysis workers that
// the library's database thread starts, admits at most two running at once,
// tells whether a track is being analysed or waits, stops workers, and is
// the callback of every worker: each report is written into the track's
// analysis files (under the process-wide analysis lock) and then forwarded
// to the registered receiver.
//
// Threads: the callback operations run on the worker threads; admission,
// queries and stops on the database thread (or any thread but the audio
// thread). `getLock()` guards the worker list and `inProgressLocations` and
// is held while the receiver is set; the reports read the receiver without
// it. A stop takes the worker out of the list under the interface lock and
// waits for its thread without it, so nothing waits behind a stop; the
// stopped worker still makes its last report. A worker's own lock is only
// taken briefly inside the interface lock.
class CAnalyzerIF : public juce::DeletedAtShutdown, public CBeatAnalyzeCallback
{
public:
    static constexpr int kMaxRunning = 2;

    // Created on first use; creating it also creates the analysis folder.
    static CAnalyzerIF* getInstance();

    vqxfrm::PriorityInheritanceMutex& getLock() noexcept { return interfaceLock; }

    // Under getLock(): the receiver of every report (not owned; null for
    // none), the workers (appended by the database thread with the track's
    // location) and the locations of the workers in the list.
    void setReceiver (CAnalyzerCB* receiver);
    CAnalyzerCB* getReceiver();
    void addWorker (std::unique_ptr<CBeatAnalyzeThread> worker, const juce::String& trackLocation);
    // A worker of the list that holds `track` and whose thread is not
    // running; null when there is none.
    CBeatAnalyzeThread* findIdleWorker (const AudioID& track);
    // The worker of the list that holds `track`, running or not; null when
    // there is none. Valid while the worker stays in the list.
    CBeatAnalyzeThread* findWorker (const AudioID& track);
    juce::StringArray getInProgressLocations();
    int getWorkerCount();
    int countRunning();

    // True when fewer than two workers run; finished workers are deleted on
    // the way.
    bool collectFinishedThreads();
    // 1 when a running worker holds the track, else 0.
    int isAnalyzing (const AudioID& track);
    // 1 when a worker that is not running but is in the middle of or after
    // its first pass holds the track, else 0.
    int isWaiting (const AudioID& track);
    // Stops and removes the track's worker: 0, or -132 when none holds it.
    // Returns once the worker has ended and made its last report.
    int stopAnalyze (const AudioID& track);
    // Stops every running worker and waits for each (its last report
    // included) under the interface lock, then drops its links; the workers
    // stay in the list, so one in the middle of its first pass continues
    // from there when started again.
    void stopRunningWorkers();
    // Stops and removes every worker and forgets the receiver.
    void stopAllAnalyze();
    // After the deck changed a track's hot cues, with both of its files open
    // in the analysis-file store: drops the extended cue entries that no cue
    // describes any more. The caller saves the .EXT file.
    int removeUnmatchedCueExtData (std::uint32_t datKey, std::uint32_t extKey);

    // CBeatAnalyzeCallback
    std::int32_t onAnalyzeProgress (AnalyzeRequestRecord* request, std::int32_t value) override;
    std::int32_t onAnalyzeResult (std::unique_ptr<AnalyzeRequestRecord> request, std::int32_t status,
                                  const AnalyzeResult& result, const char* keyText) override;
    std::int32_t writeBeatGrid (AnalyzeRequestRecord* request, const db::sBeatInfo* entries,
                                std::int32_t count) override;
    std::int32_t reserved (AnalyzeRequestRecord* request, std::int32_t value) override;
    std::int32_t writeWholeWave (AnalyzeRequestRecord* request, const db::sWholeWaveInfo* columns,
                                 std::int32_t count) override;
    std::int32_t writeSongStruct (AnalyzeRequestRecord* request, std::int32_t failed,
                                  const SongStructureResult* result) override;
    std::int32_t getBeatGrid (AnalyzeRequestRecord* request, std::unique_ptr<std::uint32_t[]>& entries,
                              std::int32_t& count) override;
    std::int32_t readWholeWave (AnalyzeRequestRecord* request, db::sWholeWaveInfo* columns) override;

    ~CAnalyzerIF() override;

private:
    CAnalyzerIF() = default;

    // Under interfaceLock: takes the worker out of the list with its
    // location.
    std::unique_ptr<CBeatAnalyzeThread> removeWorkerAt (std::size_t index);
    // Under interfaceLock: asks the worker to stop and removes it.
    std::unique_ptr<CBeatAnalyzeThread> detachWorkerAt (std::size_t index);
    // Without interfaceLock: waits for a detached worker, drops its links
    // and deletes it.
    static void finishStop (std::unique_ptr<CBeatAnalyzeThread> worker);
    bool isFinished (CBeatAnalyzeThread& worker);
    template <typename Visit>
    void visitWorkers (Visit&& visit);

    vqxfrm::PriorityInheritanceMutex interfaceLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    std::vector<std::unique_ptr<CBeatAnalyzeThread>> workers;
    juce::StringArray inProgressLocations;
    // Read by the reports without the interface lock: a worker being
    // stopped under that lock still delivers its last report.
    std::atomic<CAnalyzerCB*> receiver { nullptr };

    static std::atomic<CAnalyzerIF*> instance;
};

// The path of the .EXT file beside a .DAT file: the path up to its last "."
// followed by ".EXT".
juce::String extPathFor (const juce::String& datPath);

} // namespace analyzer
