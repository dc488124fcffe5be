#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Common/CommonMessage/CommonMessageQueue.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"
#include "Source/analysis/Pipeline/CAnalyzerCB.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace db
{

// Set while the application is in the background: the database thread then
// starts no further analysis after a final report (the application's return
// to the foreground posts the next analyse message).
std::atomic<bool>& applicationInactiveFlag();

// The track library's background worker, the thread "Database". It keeps
// the queue of analysis requests (the next one first; new requests go to the
// front) with a flag word per requested track, hands the next request to an
// analysis worker for each analyse message (two workers at most run), sends
// the stored analysis of a track a deck has loaded to the screens for each
// replay message (queuing the track when nothing usable is stored), and, as
// the analysis interface's receiver, writes every final result into the
// library's main table and passes the results on to the screens.
//
// Request flag word: analyzer::requestbits.
//
// Threads: the message loop, the dispatcher and the replay run on this
// thread; requests come from any thread (screens, the replay); the reports
// arrive on the analysis workers' threads. Locks: the delivery lock before
// the request lock; the analysis interface's lock is never taken while the
// request lock is held. Calls of requestAnalyze run one at a time; while one
// stops workers, the dispatcher starts nothing, and requests and final
// reports of other threads wait for it or act on the queue itself, so none
// is lost or revived. The played list is the main thread's alone.
class DatabaseMediator : public juce::Thread, public common::CommonMessageQueue, public analyzer::CAnalyzerCB
{
public:
    static constexpr int kMessageStop = 1;
    static constexpr int kMessageAnalyse = 2;
    static constexpr int kMessageReplay = 7;

    explicit DatabaseMediator (LBDBManager& library);
    // Stops the thread (a stop message, then waits for it) and every
    // analysis worker that still reports to this mediator.
    ~DatabaseMediator() override;

    // ---- request queue ----------------------------------------------------

    // Queues the tracks (identities with unique id 0 and repeats left out,
    // each location with the identity at its place): a queued track moves to
    // the front with its new flag word; a running analysis of one of them
    // goes on only when it already does what is asked; stopOthers stops
    // every running worker (they stay resumable and their requests queued).
    void requestAnalyze (const std::vector<AudioID>& ids, const juce::StringArray& locations, bool stopOthers,
                         bool beat, bool songStructure);
    // The track's flag word; without an entry, `word` keeps its bits and
    // gains "analysed" from the library row (when there is one).
    void getRequestFlags (const AudioID& track, std::uint32_t& word);
    void setRequestFlags (const AudioID& track, std::uint32_t word);
    // Empties the request list (flag words stay).
    void clearRequests();
    // Appends a replay of the track's stored analysis unless one waits.
    void requestStoredAnalysis (const AudioID& track, const juce::String& location);
    void postAnalyse();

    // The queue, the next request first.
    std::vector<AudioID> getRequests();
    // No request, no replay waiting and no worker running.
    bool isIdle();

    // Tracks played since start, each once (main thread only).
    std::vector<AudioID>& getPlayedList() noexcept { return played; }

    // ---- reports of the analysis workers ------------------------------------

    std::int32_t onAnalyzeProgress (AudioID track, juce::String location, std::int32_t value) override;
    std::int32_t onBeatGrid (AudioID track, juce::String location, const sBeatInfo* entries, std::int32_t count) override;
    std::int32_t onAnalyzeResult (AudioID track, juce::String location, juce::String datPath, std::int32_t status,
                                  const analyzer::AnalyzeResult& result, juce::String key) override;
    std::int32_t onWholeWave (AudioID track, juce::String location, const sWholeWaveInfo* columns,
                              std::int32_t count) override;
    std::int32_t onSongStruct (AudioID track, juce::String location, std::int32_t failed,
                               const SongStructInfo& info) override;

private:
    using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;

    void run() override;
    void dispatch();
    void replay();
    void post (int kind);
    // Under requestLock: removes the first request of the track with its
    // location.
    void removeRequest (const AudioID& track);

    LBDBManager& library;

    vqxfrm::PriorityInheritanceMutex requestLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    std::vector<AudioID> requests;
    juce::StringArray requestPaths;
    std::map<std::int64_t, std::pair<AudioID, std::uint32_t>> flagMap;
    // Under requestLock: non-zero while a requestAnalyze stops workers.
    int dispatchHeld = 0;
    // Makes calls of requestAnalyze run one at a time.
    std::mutex requestCalls;

    vqxfrm::PriorityInheritanceMutex deliveryLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    std::vector<AudioID> deliveries;
    juce::StringArray deliveryPaths;

    std::vector<AudioID> played;
};

} // namespace db
