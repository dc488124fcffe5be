/*
 * Keeps the running and waiting analysis workers and carries their reports into the track's
 * analysis files and on to one receiver. A beat grid, overview or song structure is stored under
 * the analysis lock, which is released before the receiver is called. The worker list and its
 * locations are guarded by interfaceLock; where a worker's own lock is needed as well, it is taken
 * second. Finished workers are removed by the queries that walk the list through visitWorkers,
 * while a stop for one track or for all takes workers off the list first and then waits for their
 * threads.
 */
#include "CAnalyzerIF.h"

#include "SongStructureResult.h"

#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <mutex>

namespace analyzer
{
namespace
{
using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;
using analyzer_::CMusicAnalyzeFile;

std::mutex& creationLock()
{
    static std::mutex lock;
    return lock;
}

// The .EXT path of the request, making the track's analysis files first
// when the .DAT path does not name an existing file. Empty when there is
// still no .EXT file.
juce::String extFileOf (AnalyzeRequestRecord& request)
{
    // An empty or extensionless .DAT path gives an empty result, which fails the absolute-path
    // test and so leads to creation.
    auto path = extPathFor (request.datPath);
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        AnalysisFileHelpers::createAnalyzeFiles (request.location, request.datPath);
        AnalysisFileHelpers::createExtFile (request.location, request.datPath);
        path = extPathFor (request.datPath);
    }
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile() ? path : juce::String();
}

// Opens the request's .DAT file, creating the track's analysis files when it
// does not open. The store's key, or 0.
std::uint32_t openDatFile (AnalyzeRequestRecord& request)
{
    if (request.datPath.isNotEmpty())
        if (const auto key = AnalysisFileHelpers::openAnalyzeFile (request.datPath, false))
            return key;
    if (! AnalysisFileHelpers::createAnalyzeFiles (request.location, request.datPath))
        return 0;
    return AnalysisFileHelpers::openAnalyzeFile (request.datPath, false);
}

bool fitsWord (std::int64_t value) noexcept { return value >= 0 && value < 65536; }
} // namespace

std::atomic<CAnalyzerIF*> CAnalyzerIF::instance { nullptr };

// Swaps what follows the last dot, so a.b.DAT gives a.b.EXT. A path without a dot gives an empty
// string, which callers take to mean that there is no .EXT file.
juce::String extPathFor (const juce::String& datPath)
{
    const auto dot = datPath.lastIndexOfChar ('.');
    if (dot < 0)
        return {};
    return datPath.substring (0, dot) + ".EXT";
}

CAnalyzerIF* CAnalyzerIF::getInstance()
{
    if (auto* existing = instance.load())
        return existing;
    const std::lock_guard<std::mutex> lock (creationLock());
    if (auto* existing = instance.load())
        return existing;
    platform::createAppDirectory (platform::appDirAnalyze);
    // The analysis file store is made first, so that it is deleted at shutdown
    // after this interface, whose workers stop in its destructor and may be
    // writing analysis files until then.
    analyzer_::CMusicAnalyzeFile::getInstance();
    auto* created = new CAnalyzerIF();
    // Published after construction, since the first look above takes no lock and would otherwise
    // hand out a half-built object.
    instance.store (created);
    return created;
}

CAnalyzerIF::~CAnalyzerIF()
{
    {
        const Lock hold (interfaceLock);
        // Cleared first, so that reports from workers still winding down find no receiver.
        receiver = nullptr;
        // Each worker stops and waits for its thread in its destructor.
        workers.clear();
        inProgressLocations.clear();
    }
    instance.store (nullptr);
}

// Does not wait for a report already under way on a worker thread, so the old receiver must
// outlive such a call.
void CAnalyzerIF::setReceiver (CAnalyzerCB* newReceiver)
{
    const Lock hold (interfaceLock);
    receiver = newReceiver;
}

// Must not take interfaceLock: the report methods call this on worker threads, and the destructor
// and stopRunningWorkers wait for those threads while holding that lock, so both sides would
// block.
CAnalyzerCB* CAnalyzerIF::getReceiver()
{
    return receiver.load();
}

// Takes ownership. trackLocation has to equal the worker's own location, because removeWorkerAt
// drops the list entry by that text.
void CAnalyzerIF::addWorker (std::unique_ptr<CBeatAnalyzeThread> worker, const juce::String& trackLocation)
{
    const Lock hold (interfaceLock);
    workers.push_back (std::move (worker));
    inProgressLocations.add (trackLocation);
}

// The returned pointer is not owned and lasts until the worker is removed; collectFinishedThreads,
// isAnalyzing and isWaiting destroy finished workers.
CBeatAnalyzeThread* CAnalyzerIF::findIdleWorker (const AudioID& track)
{
    const Lock hold (interfaceLock);
    for (auto& worker : workers)
    {
        const Lock workerHold (worker->lock);
        if (worker->track.sameTrack (track) && ! worker->isThreadRunning())
            return worker.get();
    }
    return nullptr;
}

CBeatAnalyzeThread* CAnalyzerIF::findWorker (const AudioID& track)
{
    const Lock hold (interfaceLock);
    for (auto& worker : workers)
    {
        const Lock workerHold (worker->lock);
        if (worker->track.sameTrack (track))
            return worker.get();
    }
    return nullptr;
}

juce::StringArray CAnalyzerIF::getInProgressLocations()
{
    const Lock hold (interfaceLock);
    return inProgressLocations;
}

int CAnalyzerIF::getWorkerCount()
{
    const Lock hold (interfaceLock);
    return (int) workers.size();
}

int CAnalyzerIF::countRunning()
{
    const Lock hold (interfaceLock);
    int running = 0;
    for (auto& worker : workers)
        running += worker->isThreadRunning() ? 1 : 0;
    return running;
}

// A stopped thread is not enough: a worker with either first-pass flag set is still waiting, as
// isWaiting reports, and has to stay in the list.
bool CAnalyzerIF::isFinished (CBeatAnalyzeThread& worker)
{
    if (worker.isThreadRunning())
        return false;
    const Lock hold (worker.lock);
    return ! worker.firstPassDone && ! worker.firstPassActive;
}

// The caller holds interfaceLock. The worker is handed back, so dropping the result destroys it at
// once.
std::unique_ptr<CBeatAnalyzeThread> CAnalyzerIF::removeWorkerAt (std::size_t index)
{
    const auto trackLocation = [&] {
        const Lock hold (workers[index]->lock);
        return workers[index]->location;
    }();
    inProgressLocations.removeString (trackLocation);
    auto worker = std::move (workers[index]);
    workers.erase (workers.begin() + (std::ptrdiff_t) index);
    if (workers.size() < workers.capacity() / 2)
        workers.shrink_to_fit();
    return worker;
}

// Runs visit on each worker that stays and destroys the finished ones on the way. The caller holds
// interfaceLock; visit is called without the worker's lock, so a visitor that reads guarded fields
// takes it itself.
template <typename Visit>
void CAnalyzerIF::visitWorkers (Visit&& visit)
{
    // Walks from the end, so that erasing an entry does not shift those still to be visited.
    for (auto i = workers.size(); i-- > 0;)
    {
        auto& worker = *workers[i];
        if (! worker.isThreadRunning() && isFinished (worker))
        {
            removeWorkerAt (i);
            continue;
        }
        visit (worker);
    }
}

// True while another worker may start, that is, with fewer than kMaxRunning threads left running
// after the sweep.
bool CAnalyzerIF::collectFinishedThreads()
{
    const Lock hold (interfaceLock);
    int running = 0;
    visitWorkers ([&] (CBeatAnalyzeThread& worker) { running += worker.isThreadRunning() ? 1 : 0; });
    return running < kMaxRunning;
}

int CAnalyzerIF::isAnalyzing (const AudioID& track)
{
    const Lock hold (interfaceLock);
    int found = 0;
    visitWorkers ([&] (CBeatAnalyzeThread& worker) {
        const Lock workerHold (worker.lock);
        if (worker.isThreadRunning() && worker.track.sameTrack (track))
            found = 1;
    });
    return found;
}

// Waiting means that the thread has stopped but a first-pass flag is set, the same state that
// keeps a worker from being swept.
int CAnalyzerIF::isWaiting (const AudioID& track)
{
    const Lock hold (interfaceLock);
    int found = 0;
    visitWorkers ([&] (CBeatAnalyzeThread& worker) {
        const Lock workerHold (worker.lock);
        if (! worker.isThreadRunning() && (worker.firstPassDone || worker.firstPassActive)
            && worker.track.sameTrack (track))
            found = 1;
    });
    return found;
}

// Asks the thread to exit without waiting and takes the worker off the list, so queries stop
// finding it. The caller holds interfaceLock and passes the result to finishStop.
std::unique_ptr<CBeatAnalyzeThread> CAnalyzerIF::detachWorkerAt (std::size_t index)
{
    auto& worker = *workers[index];
    {
        const Lock hold (worker.lock);
        worker.firstPassDone = false;
    }
    worker.signalThreadShouldExit();
    return removeWorkerAt (index);
}

// Called without interfaceLock, as the wait has no time limit and would hold up everyone who needs
// the list.
void CAnalyzerIF::finishStop (std::unique_ptr<CBeatAnalyzeThread> worker)
{
    worker->stopThread (-1);
    {
        // Cleared after the thread has ended, since its code may still use the callback and
        // request until then.
        const Lock hold (worker->lock);
        worker->callback = nullptr;
        worker->request.reset();
        worker->lastProgress = -1;
    }
    // The guard above has already let go of the lock, which is a member of the worker destroyed
    // here.
    worker.reset();
}

int CAnalyzerIF::stopAnalyze (const AudioID& track)
{
    std::unique_ptr<CBeatAnalyzeThread> stopping;
    {
        const Lock hold (interfaceLock);
        for (auto i = workers.size(); i-- > 0 && stopping == nullptr;)
        {
            bool holds;
            {
                const Lock workerHold (workers[i]->lock);
                holds = workers[i]->track.sameTrack (track);
            }
            if (holds)
                stopping = detachWorkerAt (i);
        }
    }
    if (stopping == nullptr)
        return -132;
    // Waited for without the interface lock: admission, queries and other
    // stops go on meanwhile.
    finishStop (std::move (stopping));
    return analyzer_::kAnalysisOk;
}

// Workers stay in the list here, and the wait happens under interfaceLock, so the list cannot
// change until the threads have ended.
void CAnalyzerIF::stopRunningWorkers()
{
    const Lock hold (interfaceLock);
    for (auto i = workers.size(); i-- > 0;)
    {
        auto& worker = *workers[i];
        if (! worker.isThreadRunning())
            continue;
        worker.stopThread (-1);
        const Lock workerHold (worker.lock);
        worker.callback = nullptr;
        worker.request.reset();
        worker.lastProgress = -1;
    }
}

void CAnalyzerIF::stopAllAnalyze()
{
    std::vector<std::unique_ptr<CBeatAnalyzeThread>> stopping;
    {
        const Lock hold (interfaceLock);
        // Every worker is told to exit before the first wait, so the threads wind down side by
        // side instead of one after another.
        for (auto i = workers.size(); i-- > 0;)
            stopping.push_back (detachWorkerAt (i));
    }
    for (auto& worker : stopping)
        finishStop (std::move (worker));
    const Lock hold (interfaceLock);
    // Dropped last, so a worker's final report can still reach the receiver during the waits
    // above.
    receiver = nullptr;
}

int CAnalyzerIF::removeUnmatchedCueExtData (std::uint32_t datKey, std::uint32_t extKey)
{
    return analyzer_::CMusicAnalyzeFile::getInstance()->removeUnmatchedCueExtData (datKey, extKey);
}

std::int32_t CAnalyzerIF::onAnalyzeProgress (AnalyzeRequestRecord* request, std::int32_t value)
{
    if (request == nullptr)
        return 0;
    if (auto* target = getReceiver())
        target->onAnalyzeProgress (request->audioId, request->location, value);
    return 0;
}

std::int32_t CAnalyzerIF::onAnalyzeResult (std::unique_ptr<AnalyzeRequestRecord> request, std::int32_t status,
                                           const AnalyzeResult& result, const char* keyText)
{
    // The record is ours from here on and goes with this call.
    if (request == nullptr)
        return 0;
    if (auto* target = getReceiver())
        target->onAnalyzeResult (request->audioId, request->location, request->datPath, status, result,
                                 juce::String::fromUTF8 (keyText != nullptr ? keyText : ""));
    return 0;
}

std::int32_t CAnalyzerIF::writeBeatGrid (AnalyzeRequestRecord* request, const db::sBeatInfo* entries,
                                         std::int32_t count)
{
    if (request == nullptr)
        return -1;
    std::int32_t outcome = -1;
    {
        const Lock hold (analysisLock());
        const auto key = openDatFile (*request);
        auto* store = CMusicAnalyzeFile::getInstance();
        // Null entries mean that no grid was found: openDatFile may have created a missing file,
        // but no grid is written and the receiver is not told.
        if (entries == nullptr)
        {
            if (key != 0)
                store->close (key);
            return 0;
        }
        if (key != 0)
        {
            outcome = store->setBeatGrid (key, entries, count);
            if (outcome == analyzer_::kAnalysisOk)
                outcome = store->save (key, false);
            store->close (key);
        }
    }
    // Told whatever the outcome, so a grid that could not be saved still reaches the receiver.
    if (auto* target = getReceiver())
        target->onBeatGrid (request->audioId, request->location, entries, count);
    return outcome;
}

std::int32_t CAnalyzerIF::reserved (AnalyzeRequestRecord*, std::int32_t) { return 0; }

std::int32_t CAnalyzerIF::writeWholeWave (AnalyzeRequestRecord* request, const db::sWholeWaveInfo* columns,
                                          std::int32_t count)
{
    if (request == nullptr)
        return -1;
    std::int32_t outcome = 0;
    // A set of any other size is not stored; it leaves outcome at 0 and still goes to the
    // receiver.
    if (columns != nullptr && count == db::kWholeWaveColumns)
    {
        const Lock hold (analysisLock());
        if (request->datPath.isEmpty() || ! juce::File (request->datPath).existsAsFile())
            AnalysisFileHelpers::createAnalyzeFiles (request->location, request->datPath);
        const auto extPath = extPathFor (request->datPath);
        bool haveExt = false;
        if (extPath.isNotEmpty())
        {
            std::uint32_t key = 0;
            auto* store = CMusicAnalyzeFile::getInstance();
            // Opening only tests that the file is usable, so the key is closed at once;
            // replaceColourOverview works from the path.
            if (store->open (extPath, key, true) == analyzer_::kAnalysisOk)
            {
                store->close (key);
                haveExt = true;
            }
            else if (AnalysisFileHelpers::createExtFile (request->location, request->datPath) == 1
                     && store->open (extPath, key, true) == analyzer_::kAnalysisOk)
            {
                store->close (key);
                haveExt = true;
            }
        }
        outcome = haveExt ? CMusicAnalyzeFile::getInstance()->replaceColourOverview (extPath, columns) : -1;
    }
    if (auto* target = getReceiver())
        target->onWholeWave (request->audioId, request->location, columns, count);
    return outcome;
}

std::int32_t CAnalyzerIF::writeSongStruct (AnalyzeRequestRecord* request, std::int32_t failed,
                                           const SongStructureResult* result)
{
    if (request == nullptr)
        return -1;
    db::SongStructInfo stored;
    std::int32_t outcome;
    {
        const Lock hold (analysisLock());
        const auto extPath = extFileOf (*request);
        // This return and the one after a failed load skip the receiver; later failures do not.
        if (extPath.isEmpty())
            return -1;
        auto* store = CMusicAnalyzeFile::getInstance();
        std::uint32_t key = 0;
        outcome = store->loadExtFile (extPath, key);
        if (outcome != analyzer_::kAnalysisOk)
            return outcome;

        // A failed analysis, or one without a result, removes any stored section, so that an
        // earlier run's phrases do not remain.
        if (failed != 0 || result == nullptr)
        {
            store->editExtRecord (key, [] (analyzer_::AnalysisExtRecord& record) {
                const bool had = record.songStructure.has_value();
                record.songStructure.reset();
                return had;
            });
        }
        else
        {
            const auto& r = *result;
            const auto phrases = (std::size_t) std::max (r.phraseCount, 0);
            bool fits = fitsWord (r.phraseCount) && fitsWord (r.songEndBeat) && fitsWord (r.mood);
            const std::vector<std::int32_t>* arrays[11] = { &r.phraseStartBeat, &r.phraseKind,   &r.unitOneFlag,
                                                            &r.subMarkFlag,     &r.subMarkTwo,   &r.subMarkBeatA,
                                                            &r.subMarkBeatB,    &r.subMarkBeatC, &r.endMarkFlag,
                                                            &r.extendedCodeFlag, &r.extraBeat };
            // Every array is read at each phrase index below, so a shorter one rejects the whole
            // result.
            for (const auto* values : arrays)
                fits = fits && values->size() >= phrases;
            analyzer_::SongStructureSection section;
            if (fits)
            {
                section.genre = (std::uint16_t) r.mood;
                section.songEndPosition = (std::uint16_t) r.songEndBeat;
                section.intonation = (std::uint8_t) (r.intonation & 0xFF);
                section.majorScale = (std::uint8_t) (r.majorScale & 0xFF);
                for (std::size_t i = 0; i < phrases && fits; ++i)
                {
                    std::array<std::uint16_t, 12> words {};
                    words[0] = (std::uint16_t) (i + 1);
                    for (int a = 0; a < 11; ++a)
                    {
                        const auto value = (*arrays[a])[i];
                        const int word = a + 1;
                        // These four words come from the flag arrays and are reduced to 0 or 1, so
                        // 7 becomes 1. In another word 70000 does not fit, and the whole section
                        // is then dropped.
                        if (word == 3 || word == 4 || word == 9 || word == 10)
                            words[(std::size_t) word] = value != 0 ? 1 : 0;
                        else if (fitsWord (value))
                            words[(std::size_t) word] = (std::uint16_t) value;
                        else
                            fits = false;
                    }
                    section.phrases.push_back (words);
                }
            }
            if (! fits)
                outcome = analyzer_::kAnalysisBadValue;
            else
                store->editExtRecord (key, [&section] (analyzer_::AnalysisExtRecord& record) {
                    record.songStructure = section;
                    return true;
                });
        }
        if (outcome == analyzer_::kAnalysisOk)
        {
            outcome = store->saveExtFile (key);
            // Read back after saving, so the receiver gets the stored form; otherwise it gets the
            // default-constructed info.
            if (outcome == analyzer_::kAnalysisOk)
                store->getSongStructInfo (key, stored);
        }
        store->releaseExtFile (key);
    }
    if (auto* target = getReceiver())
        target->onSongStruct (request->audioId, request->location, failed, stored);
    return outcome;
}

std::int32_t CAnalyzerIF::getBeatGrid (AnalyzeRequestRecord* request, std::unique_ptr<std::uint32_t[]>& entries,
                                       std::int32_t& count)
{
    entries.reset();
    count = 0;
    if (request == nullptr)
        return -1;
    const Lock hold (analysisLock());
    const auto key = openDatFile (*request);
    if (key == 0)
        return -1;
    std::vector<db::sBeatInfo> grid;
    auto* store = CMusicAnalyzeFile::getInstance();
    const auto outcome = store->getBeatGrid (key, grid);
    store->close (key);
    if (outcome != analyzer_::kAnalysisOk)
        return outcome;
    count = (std::int32_t) grid.size();
    if (count > 0)
    {
        // Two words a beat: number in the low half and tempo in the high half, then the time. Beat
        // 1 at 120 BPM is 12000 * 65536 + 1 = 786432001.
        entries = std::make_unique<std::uint32_t[]> ((std::size_t) count * 2);
        for (std::size_t i = 0; i < grid.size(); ++i)
        {
            entries[2 * i] = (std::uint32_t) grid[i].beatInBar | ((std::uint32_t) grid[i].bpmX100 << 16);
            entries[2 * i + 1] = grid[i].timeMs;
        }
    }
    return 0;
}

std::int32_t CAnalyzerIF::readWholeWave (AnalyzeRequestRecord* request, db::sWholeWaveInfo* columns)
{
    if (request == nullptr || columns == nullptr)
        return -1;
    const Lock hold (analysisLock());
    const auto extPath = extFileOf (*request);
    if (extPath.isEmpty())
        return -1;
    // Read into a local buffer first, so columns stays untouched on failure. On success
    // kWholeWaveColumns entries are copied whatever the count, so the caller's array must hold
    // that many.
    std::array<db::sWholeWaveInfo, db::kWholeWaveColumns> read {};
    int count = 0;
    if (db::readAnalyzeFileHeader (extPath, read.data(), count) != 0)
        return -1;
    std::copy (read.begin(), read.end(), columns);
    return 0;
}

} // namespace analyzer
