/*
 * Keeps the track library's analysis queue moving and stores what the workers find.
 * requestAnalyze() puts tracks at the front of a list, and each analyse message makes dispatch()
 * start a worker for the first one that has none. The request stays listed while its worker runs;
 * onAnalyzeResult() writes the row, normally removes the request and posts the message that starts
 * the next. Deck loads wait in a second list, from which replay() sends stored results to the
 * screens or queues the track. Both lists have a parallel list of locations, matched by index.
 */
#include "DatabaseMediator.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Pipeline/AnalysisRequestBits.h"
#include "Source/analysis/Pipeline/AnalysisStarter.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"
#include "Source/settings/PreferenceManager.h"

#include <iostream>
#include <memory>

namespace db
{
namespace bits = analyzer::requestbits;

namespace
{
// Gives the first match, or -1, which is why the result is signed. For a shared list the caller
// holds its lock until the index is used.
std::ptrdiff_t indexOf (const std::vector<AudioID>& list, const AudioID& track)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].sameTrack (track))
            return (std::ptrdiff_t) i;
    return -1;
}
} // namespace

std::atomic<bool>& applicationInactiveFlag()
{
    static std::atomic<bool> inactive { false };
    return inactive;
}

DatabaseMediator::DatabaseMediator (LBDBManager& libraryToUse) : juce::Thread ("Database"), library (libraryToUse) {}

DatabaseMediator::~DatabaseMediator()
{
    // The thread ends first, as dispatch() could otherwise start another worker after
    // stopAllAnalyze(). The exit flag keeps messages ahead of the stop message from starting work,
    // and the stop message gives run() something to pop. The wait has no time limit because run()
    // uses members that are destroyed right after.
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        post (kMessageStop);
        waitForThreadToExit (-1);
    }
    // No worker may report to a mediator that is gone.
    if (auto* analysis = analyzer::CAnalyzerIF::getInstance(); analysis->getReceiver() == this)
        analysis->stopAllAnalyze();
}

void DatabaseMediator::post (int kind)
{
    // Ownership goes with the pointer: run() takes each popped message into a unique_ptr, which
    // deletes it.
    push (new common::CommonMessage (kind, 0, 0, 0));
}

void DatabaseMediator::postAnalyse() { post (kMessageAnalyse); }

void DatabaseMediator::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<common::Message> message (pop());
        const auto* command = dynamic_cast<const common::CommonMessage*> (message.get());
        if (command == nullptr)
        {
            std::cerr << "common message parameter error" << "\n" << std::flush;
            continue;
        }
        if (command->kind == kMessageStop)
            break;
        if (command->kind == kMessageAnalyse || command->kind == kMessageReplay)
        {
            if (! threadShouldExit())
                command->kind == kMessageAnalyse ? dispatch() : replay();
            juce::Thread::yield();
        }
    }
}

// ---- request queue --------------------------------------------------------

void DatabaseMediator::getRequestFlags (const AudioID& track, std::uint32_t& word)
{
    // The mutex is recursive, which requestAnalyze() and dispatch() rely on: they call this while
    // already holding it.
    const Lock hold (requestLock);
    if (const auto found = flagMap.find (track.uniqueId); found != flagMap.end())
    {
        word = found->second.second;
        return;
    }
    // Only the row's analysed state is needed: the row alone is read.
    if (auto info = readTrackInfoRow (library, track))
        word = info->analysed ? (word | bits::kAnalysed) : (word & ~bits::kAnalysed);
}

void DatabaseMediator::setRequestFlags (const AudioID& track, std::uint32_t word)
{
    const Lock hold (requestLock);
    // emplace() leaves an existing key untouched, so without the erase a new word for a known
    // track would be dropped.
    flagMap.erase (track.uniqueId);
    flagMap.emplace (track.uniqueId, std::make_pair (track, word));
}

void DatabaseMediator::removeRequest (const AudioID& track)
{
    if (const auto at = indexOf (requests, track); at >= 0)
    {
        requests.erase (requests.begin() + at);
        requestPaths.remove ((int) at);
    }
}

void DatabaseMediator::clearRequests()
{
    const Lock hold (requestLock);
    requests.clear();
    requestPaths.clear();
}

std::vector<AudioID> DatabaseMediator::getRequests()
{
    const Lock hold (requestLock);
    return requests;
}

bool DatabaseMediator::isIdle()
{
    {
        // Each lock is released before the next test, and the workers are counted with neither
        // held. The answer is therefore a snapshot that may be outdated when it returns.
        const Lock hold (deliveryLock);
        if (! deliveries.empty())
            return false;
    }
    {
        const Lock hold (requestLock);
        if (! requests.empty())
            return false;
    }
    return analyzer::CAnalyzerIF::getInstance()->countRunning() == 0;
}

void DatabaseMediator::requestAnalyze (const std::vector<AudioID>& ids, const juce::StringArray& locations,
                                       bool stopOthers, bool beat, bool songStructure)
{
    std::vector<AudioID> tracks;
    for (const auto& id : ids)
        if (id.uniqueId != 0 && indexOf (tracks, id) < 0)
            tracks.push_back (id);
    if (tracks.empty())
        return;
    juce::StringArray paths;
    for (const auto& location : locations)
        paths.addIfNotAlreadyThere (location);

    const std::lock_guard<std::mutex> oneCall (requestCalls);
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    {
        const Lock hold (requestLock);
        // While this is above 0, dispatch() sees an empty queue and returns, so its message is
        // used up; the post at the end makes up for it. The request lock is not held while workers
        // are stopped, because their final reports take it too.
        ++dispatchHeld;
    }
    for (const auto& track : tracks)
    {
        if (analysis->isAnalyzing (track) == 0 && analysis->isWaiting (track) == 0)
            continue;
        std::uint32_t word = 0;
        getRequestFlags (track, word);
        // A worker goes on only if its word covers each part asked for. When the word has the
        // requested and beat bits, a call for beat and song structure stops it, and a call for
        // beat alone leaves it running. A call for neither part stops it in any case.
        const bool keep = (! beat || (word & bits::kBeatAnalysis) != 0)
                       && (! songStructure || (word & bits::kSongStructure) != 0)
                       && (word & bits::kRequested) != 0 && (beat || songStructure);
        if (! keep)
            analysis->stopAnalyze (track);
    }
    if (stopOthers)
        analysis->stopRunningWorkers();

    const Lock hold (requestLock);
    --dispatchHeld;
    for (const auto& track : tracks)
        removeRequest (track);
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        std::uint32_t word = 0;
        // Bits add up: parts wanted by an earlier, unfinished request are kept, so a call for song
        // structure alone does not drop a pending beat analysis.
        getRequestFlags (tracks[i], word);
        if (beat)
            word |= bits::kBeatAnalysis;
        if (songStructure)
            word |= bits::kSongStructure;
        word |= bits::kRequested;
        // A track due for a beat analysis counts as not analysed until that is done, whatever its
        // row says.
        if ((word & bits::kBeatAnalysis) != 0)
            word &= ~bits::kAnalysed;
        word &= ~bits::kDispatched;
        setRequestFlags (tracks[i], word);
        // Inserting at the front reverses the order of the call: tracks A, B, C leave C as the
        // next request.
        requests.insert (requests.begin(), tracks[i]);
        requestPaths.insert (0, (int) i < paths.size() ? paths[(int) i] : juce::String());
    }
    if (! requests.empty())
        postAnalyse();
}

void DatabaseMediator::requestStoredAnalysis (const AudioID& track, const juce::String& location)
{
    if (track.audioType == 0 || track.uniqueId == 0 || track.kind != 1)
        return;
    const Lock hold (deliveryLock);
    if (indexOf (deliveries, track) >= 0)
        return;
    // replay() handles one entry per message, so each entry posts its own. Both lists grow under
    // the lock, so replay() finds them equally long.
    deliveries.push_back (track);
    deliveryPaths.add (location);
    post (kMessageReplay);
}

// ---- dispatcher -------------------------------------------------------------

void DatabaseMediator::dispatch()
{
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    if (! analysis->collectFinishedThreads())
    {
        // A final report posts its message from the worker's own thread, which may still be ending
        // when the message is handled here. The short sleep gives it time to finish.
        juce::Thread::sleep (10);
        if (! analysis->collectFinishedThreads())
            return; // the next final report posts a new message
    }

    std::vector<AudioID> queued;
    juce::StringArray queuedPaths;
    {
        // The queue is copied because isAnalyzing() belongs to the analysis interface, which must
        // not be called with the request lock held.
        const Lock hold (requestLock);
        if (dispatchHeld == 0)
        {
            queued = requests;
            queuedPaths = requestPaths;
        }
    }
    std::ptrdiff_t chosen = -1;
    // Running requests are still in the list and have to be passed over. With A running and B
    // waiting behind it, index 1 is chosen.
    for (std::size_t i = 0; i < queued.size() && chosen < 0; ++i)
        if (analysis->isAnalyzing (queued[i]) == 0)
            chosen = (std::ptrdiff_t) i;
    if (chosen < 0 || queued[(std::size_t) chosen].uniqueId == 0)
        return;
    const auto track = queued[(std::size_t) chosen];
    const auto location = chosen < queuedPaths.size() ? queuedPaths[(int) chosen] : juce::String();

    std::uint32_t word = 0;
    {
        const Lock hold (requestLock);
        // The lock was free since the copy was made, so a final report or clearRequests() may have
        // removed the request meanwhile.
        if (indexOf (requests, track) < 0)
            return;
        getRequestFlags (track, word);
        // A track with neither a stored analysis nor a beat request gets a beat analysis, even if
        // only song structure was asked for.
        if ((word & (bits::kAnalysed | bits::kBeatAnalysis)) == 0)
            word |= bits::kBeatAnalysis;
        if ((word & bits::kAnalysed) != 0 && (word & (bits::kBeatAnalysis | bits::kSongStructure | bits::kRequested)) == 0)
        {
            removeRequest (track);
            return;
        }
        // Only the flag word changes here. The request stays in the list until its final report,
        // so a stopped run can be started again.
        setRequestFlags (track, word | bits::kDispatched);
    }

    // The row is marked running before the worker starts, so that its final
    // report (which clears the mark) always comes after.
    juce::String datPath;
    const bool marked = makeAnalyzePath (location, datPath, 0) == 0;
    if (marked)
        markTrackAnalyzeState (library, track, location, datPath, true, false);

    analyzer::AnalysisStartRequest start;
    start.track = track;
    start.location = location;
    start.fields = analyzer::requestFieldsFromFlagWord (word);
    start.tempoRangeIndex = PreferenceManager::sharedManager().tempoDetectionRange();
    if (analyzer::startAnalyzeWorker (start, this))
    {
        // One message starts one worker: while another request waits, the
        // next message fills the second slot.
        const Lock hold (requestLock);
        // The track just started is still in the list, so a size of 1 means that nothing else
        // waits.
        if (requests.size() > 1)
            postAnalyse();
        return;
    }

    setRequestFlags (track, word & ~bits::kDispatched);
    if (marked)
    {
        // Not started after all: only the running mark goes again.
        auto row = LBDBData();
        row.uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
        row.audioType = track.audioType;
        library.changeAnalyzeStatus (row, 0, kStatusRunning, row);
    }
}

// ---- replay -------------------------------------------------------------------

void DatabaseMediator::replay()
{
    // The entry is read under the delivery lock and handled without it: the
    // handling may wait for workers to stop, and deck loads append meanwhile.
    AudioID track;
    juce::String location;
    {
        const Lock hold (deliveryLock);
        if (deliveries.empty() || (int) deliveries.size() != deliveryPaths.size())
            return;
        track = deliveries.front();
        location = deliveryPaths[0];
    }

    if (auto info = readTrackInfo (library, track))
    {
        // A track marked as failed is neither sent nor queued, so loading it again does not repeat
        // the analysis; its entry is still dropped below.
        if (! info->failed)
        {
            auto& screens = analyzer::AnalyzerCallback::getInstance();
            if (info->analysed)
                screens.updateAnalyzeData (track, location, info->bpm, info->keyName.c_str(), info->gain, info->peak);
            if (! info->overview.empty())
                screens.updateWholewaveData (track, location, info->overview.data(), kWholeWaveColumns, kWholeWaveColumns);
            if (! info->beatGrid.empty())
                screens.updateAnalyzeData (track, location, info->beatGrid.data(), (std::uint64_t) info->beatGrid.size());
            if (info->songStructureAnalysed && info->songStructure != nullptr)
                screens.updateSongStructData (track, location, info->songStructure.get());

            if (! (info->analysed && info->songStructureAnalysed))
            {
                bool full = ! info->analysed;
                bool structure = ! info->songStructureAnalysed;
                std::uint32_t word = 0;
                getRequestFlags (track, word);
                // A dispatched request that covers the missing parts makes a full one needless.
                // For an unanalysed row this takes the dispatched, requested, beat and structure
                // bits together. The structure request falls away as well only if both calls below
                // give non-zero.
                if ((word & bits::kDispatched) != 0 && (info->analysed || (word & bits::kBeatAnalysis) != 0)
                    && (info->analysed || (word & bits::kSongStructure) != 0) && (word & bits::kRequested) != 0)
                {
                    full = false;
                    auto* analysis = analyzer::CAnalyzerIF::getInstance();
                    if (analysis->isAnalyzing (track) != 0 && analysis->isWaiting (track) != 0)
                        structure = false;
                }
                if (full)
                    requestAnalyze ({ track }, { location }, true, true, true);
                else if (structure)
                {
                    word = 0;
                    getRequestFlags (track, word);
                    const bool dispatched = (word & bits::kDispatched) != 0;
                    // Parts are named only for a dispatched request. Otherwise both arguments are
                    // false, and requestAnalyze() moves the track to the front with the parts
                    // already in its word.
                    requestAnalyze ({ track }, { location }, true, dispatched && (word & bits::kBeatAnalysis) != 0,
                                    dispatched && (word & bits::kSongStructure) != 0);
                }
            }
        }
    }
    else
        requestAnalyze ({ track }, { location }, true, true, true);

    // The entry is dropped only now, so a repeated deck load during the handling finds it and adds
    // no second replay. New entries go to the end, so the front is still the one handled.
    const Lock hold (deliveryLock);
    if (! deliveries.empty())
    {
        deliveries.erase (deliveries.begin());
        deliveryPaths.remove (0);
    }
}

// ---- reports --------------------------------------------------------------------

std::int32_t DatabaseMediator::onAnalyzeProgress (AudioID, juce::String, std::int32_t) { return 0; }

std::int32_t DatabaseMediator::onBeatGrid (AudioID track, juce::String location, const sBeatInfo* entries,
                                           std::int32_t count)
{
    // A negative count becomes 0; cast directly, -1 would turn into a huge unsigned length.
    analyzer::AnalyzerCallback::getInstance().updateAnalyzeData (track, location, entries, (std::uint64_t) std::max (0, count));
    return 0;
}

std::int32_t DatabaseMediator::onWholeWave (AudioID track, juce::String location, const sWholeWaveInfo* columns,
                                            std::int32_t count)
{
    analyzer::AnalyzerCallback::getInstance().updateWholewaveData (track, location, columns, count, kWholeWaveColumns);
    return 0;
}

std::int32_t DatabaseMediator::onSongStruct (AudioID track, juce::String location, std::int32_t, const SongStructInfo& info)
{
    analyzer::AnalyzerCallback::getInstance().updateSongStructData (track, location, &info);
    return 0;
}

std::int32_t DatabaseMediator::onAnalyzeResult (AudioID track, juce::String location, juce::String datPath,
                                                std::int32_t status, const analyzer::AnalyzeResult& result,
                                                juce::String key)
{
    auto bpm = (std::int32_t) result.bpmTimes100;
    auto gain = result.gain;
    auto peak = result.peak;
    const bool songStructure = result.songStructureRequested != 0;
    if (auto info = readTrackInfoRow (library, track))
    {
        std::uint32_t word = 0;
        getRequestFlags (track, word);
        // Without a beat request, an analysed track keeps its stored tempo, gain and peak: with
        // 12800 (128.00 BPM) in the row, the run's own bpm is ignored. The word must be read
        // before its entry is erased below.
        if (info->analysed && (word & bits::kBeatAnalysis) == 0)
        {
            bpm = info->bpm;
            gain = info->gain;
            peak = info->peak;
        }
        // A run that analysed no key leaves the stored one.
        if (key.isEmpty())
            key = juce::String (info->keyName);
    }

    // With -129 the request and its word stay, so a later analyse message can start the track
    // again. Any other status ends the request, and this has to come before the post at the end,
    // or dispatch() could pick the same track once more.
    if (status != -129)
    {
        const Lock hold (requestLock);
        removeRequest (track);
        flagMap.erase (track.uniqueId);
    }

    auto& screens = analyzer::AnalyzerCallback::getInstance();
    if (status == 0 && datPath.isNotEmpty())
    {
        LBDBData row;
        row.uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
        row.audioType = track.audioType;
        row.filePath = vqxfrm::normaliseTrackLocation (location);
        row.analyzePath = vqxfrm::normaliseTrackLocation (datPath);
        row.bpm = bpm;
        row.key = key;
        row.gain = gain;
        row.peak = peak;
        row.analyzed = true;
        row.analyzeStatus = songStructure ? (kStatusAnalysed | kStatusSongStructure) : kStatusAnalysed;
        row.extensionID = {};
        registerIPodTrack (track, row);
        if (! library.find (kTableMain, row))
            library.insert (kTableMain, row, true);
        else if (track.audioType == kAudioTypeMusicLibrary || track.audioType == kAudioTypeBeatport
                 || track.audioType == kAudioTypeSoundCloud)
            library.update (kTableMain, row);
        else if (track.audioType == kAudioTypeRecording || track.audioType == kAudioTypeImportedFile
                 || track.audioType == kAudioTypeDemoTrack)
            library.updateRecData (row);
        // The screens are told after the row is written, so one that reads the library in response
        // finds the new values.
        screens.completeAnalyze (track, location);
        screens.updateAnalyzeData (track, location, bpm, key.toRawUTF8(), gain, peak);
    }
    else if (status == 0)
    {
        // Nothing was analysed (a run asking for neither part): the row
        // only loses the running mark its start gave it.
        LBDBData row;
        row.uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
        row.audioType = track.audioType;
        if (library.find (kTableMain, row))
            library.changeAnalyzeStatus (row, 0, kStatusRunning, row);
    }
    else
    {
        markTrackAnalyzeState (library, track, location, datPath, false, status == -129);
        screens.failAnalyze (track, location);
    }

    // Acquire: the flag is set by the application's main thread.
    if (! applicationInactiveFlag().load (std::memory_order_acquire))
        postAnalyse();
    return 0;
}

} // namespace db
