/*
 * Edits a track's .DAT and .EXT analysis files, one job at a time, on a worker thread. queue notes
 * the job's track in `pending` and pushes a message; run pops it and has carryOut check it and
 * choose storeCue, removeCue or storeGrid under the analysis lock. Afterwards run takes the track
 * off `pending`, wakes the callers of waitForTrack and reports the result code through `done`. The
 * three file functions open the .DAT by path, edit it through a key, save only if the edits
 * succeeded, and then close the key.
 */
#include "HotCueStore.h"

#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace djplay
{

namespace
{
// run tells a job from the stop message by its class; these kinds only fill the base constructor.
constexpr int kStopKind = 0;
constexpr int kJobKind = 1;
// Extended entry flag: the cue's out time is the loop's end as it was set.
constexpr std::uint8_t kOutTimeAsSet = 1;

class JobMessage : public common::CommonMessage
{
public:
    explicit JobMessage (HotCueStore::Job j) : common::CommonMessage (kJobKind), job (std::move (j)) {}
    HotCueStore::Job job;
};

// The cue as the analysis files number it.
analyzer_::AnalysisCueRecord fileCue (int number, int inMs, int outMs)
{
    analyzer_::AnalysisCueRecord cue;
    // No pad has number 4, so the higher numbers close up: 3 stays 3, 5 becomes 4, 9 becomes 8.
    cue.hotCueNumber = (std::int16_t) (number <= 3 ? number : number - 1);
    cue.cueType = outMs > 0 ? 2 : 1;
    cue.timeBase = 1000;
    // A removal may carry inMs -1; without the clamp the cast would turn it into 4294967295.
    cue.inTime = (std::uint32_t) std::max (0, inMs);
    cue.outTime = outMs > 0 ? (std::uint32_t) outMs : 0xFFFFFFFFu;
    return cue;
}

// The track's .EXT beside its .DAT, loaded into the store (made first when
// `create`); 0 when there is none.
std::uint32_t loadExt (const juce::String& location, const juce::String& datPath, bool create)
{
    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    if (! juce::File (extPath).existsAsFile()
        && (! create || analyzer::AnalysisFileHelpers::createExtFile (location, datPath) != 1))
        return 0;
    std::uint32_t key = 0;
    // A file that fails to load gives 0 just like a missing one, so callers test only for a key of
    // 0.
    return analyzer_::CMusicAnalyzeFile::getInstance()->loadExtFile (extPath, key) == analyzer_::kAnalysisOk ? key : 0;
}

int storeCue (const HotCueStore::Job& job, const juce::String& datPath)
{
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    const auto cue = fileCue (job.number, job.inMs, job.outMs);
    const bool inDat = job.number <= 3;
    std::uint32_t datKey = 0;
    if (const int opened = files->open (datPath, datKey, false); opened != analyzer_::kAnalysisOk)
        return opened;
    // For numbers 1 to 3 a key of 0 merely skips the extended entry; for 5 to 9 it fails the job.
    const auto extKey = loadExt (job.location, datPath, ! inDat || cue.cueType == 2);

    int result = analyzer_::kAnalysisOk;
    if (inDat)
    {
        files->removeCuePoint (datKey, cue); // a cue stored on the pad before makes way
        result = files->setCuePoint (datKey, cue);
    }
    else
        result = extKey != 0 ? files->setExtHotCue (extKey, cue) : analyzer_::kAnalysisFailed;

    if (result == analyzer_::kAnalysisOk && extKey != 0)
    {
        // The old entry goes first because the new one is appended, not merged. The result is not
        // checked, so finding nothing to remove does not stop the store.
        files->removeHotCueExtInfo (extKey, cue);
        result = files->editExtRecord (extKey, [&] (analyzer_::AnalysisExtRecord& record) {
            auto& list = record.hotCues2;
            if (! list)
            {
                list.emplace();
                list->listType = 1;
            }
            analyzer_::CUE_EXT_DATA entry;
            entry.hotCueNumber = (std::uint16_t) cue.hotCueNumber;
            entry.cueType = cue.cueType;
            entry.timeBase = cue.timeBase;
            entry.inTime = cue.inTime;
            entry.outTime = cue.outTime;
            // Shifted by one so that 0 can mean no colour: 0 is stored as 1, 7 as 8, and 255 as 0.
            entry.colourNumber = (std::uint8_t) (job.colour >= 0 && job.colour <= 7 ? job.colour + 1 : 0);
            entry.byte29 = cue.cueType == 2 ? kOutTimeAsSet : 0;
            list->entries.push_back (std::move (entry));
            return true;
        });
        // The entry of the cue the pad held before has nothing to describe now.
        if (result == analyzer_::kAnalysisOk)
            result = files->removeUnmatchedCueExtData (datKey, extKey);
    }
    // Both saves wait until every edit has succeeded; after an error neither is called and the
    // keys are only given back.
    if (result == analyzer_::kAnalysisOk)
        result = files->save (datKey, false);
    if (result == analyzer_::kAnalysisOk && extKey != 0)
        result = files->saveExtFile (extKey);
    files->close (datKey);
    if (extKey != 0)
        files->releaseExtFile (extKey);
    return result;
}

int storeGrid (const HotCueStore::Job& job, const juce::String& datPath)
{
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    if (const int opened = files->open (datPath, key, false); opened != analyzer_::kAnalysisOk)
        return opened;
    int result = files->setBeatGrid (key, job.grid.data(), (int) job.grid.size());
    if (result == analyzer_::kAnalysisOk)
        result = files->save (key, false);
    files->close (key);
    return result;
}

// Numbers 1 to 3 are removed from the .DAT using the cue built from the job's points, 5 to 9 from
// the .EXT by number alone. The .EXT is never created here, so removing 5 to 9 without one fails.
int removeCue (const HotCueStore::Job& job, const juce::String& datPath)
{
    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    const auto cue = fileCue (job.number, job.inMs, job.outMs);
    std::uint32_t datKey = 0;
    if (const int opened = files->open (datPath, datKey, false); opened != analyzer_::kAnalysisOk)
        return opened;
    const auto extKey = loadExt (job.location, datPath, false);

    int result = analyzer_::kAnalysisOk;
    if (job.number <= 3)
        result = files->removeCuePoint (datKey, cue);
    else
        result = extKey != 0 ? files->removeExtHotCue (extKey, cue.hotCueNumber) : analyzer_::kAnalysisFailed;
    if (result == analyzer_::kAnalysisOk && extKey != 0)
        result = files->removeHotCueExtInfo (extKey, cue);
    if (result == analyzer_::kAnalysisOk)
        result = files->save (datKey, false);
    if (result == analyzer_::kAnalysisOk && extKey != 0)
    {
        const int saved = files->saveExtFile (extKey);
        result = saved == analyzer_::kAnalysisNotOpen ? analyzer_::kAnalysisOk : saved; // nothing changed in it
    }
    files->close (datKey);
    if (extKey != 0)
        files->releaseExtFile (extKey);
    return result;
}
} // namespace

HotCueStore::HotCueStore() : juce::Thread ("HotCueStore")
{
    // Started in the body, when the lock and `pending` that run uses are already constructed.
    startThread();
}

HotCueStore::~HotCueStore()
{
    // The queued jobs go first: a cue set just before quitting is kept.
    push (new common::CommonMessage (kStopKind));
    // -1 waits without limit. run does not look at the thread's exit flag, so it ends at the stop
    // message and not in the middle of a file.
    stopThread (-1);
}

void HotCueStore::queue (Job job)
{
    {
        // Must come before the push: a worker that finished first would find no entry to erase,
        // and the late entry would keep waitForTrack waiting. The push also moves the job away.
        const std::lock_guard<std::mutex> hold (pendingLock);
        pending.push_back (job.track);
    }
    push (new JobMessage (std::move (job)));
}

bool HotCueStore::waitForTrack (const AudioID& track, int timeoutMs)
{
    std::unique_lock<std::mutex> hold (pendingLock);
    // Reads `pending`, so it needs pendingLock held; wait_for takes the lock again before each
    // check.
    const auto clear = [&] {
        return std::none_of (pending.begin(), pending.end(), [&] (const AudioID& queued) { return queued.sameTrack (track); });
    };
    if (clear())
        return true;
    ++waiters;
    // Returns the last check's answer, so a track that clears right at the deadline still gives
    // true. A negative timeout counts as 0.
    const bool done = pendingDone.wait_for (hold, std::chrono::milliseconds (std::max (0, timeoutMs)), clear);
    --waiters;
    return done;
}

int HotCueStore::countWaiting() const
{
    const std::lock_guard<std::mutex> hold (pendingLock);
    return waiters;
}

void HotCueStore::run()
{
    for (;;)
    {
        std::unique_ptr<common::Message> message (pop());
        auto* job = dynamic_cast<JobMessage*> (message.get());
        if (job == nullptr)
            return;
        const int result = carryOut (job->job);
        {
            // The job is in the files: a load waiting for its track reads on.
            const std::lock_guard<std::mutex> hold (pendingLock);
            // Erases one entry per job: with three jobs queued for a track, two entries remain and
            // its waiters sleep on.
            if (const auto at = std::find_if (pending.begin(), pending.end(),
                                              [&] (const AudioID& queued) { return queued.sameTrack (job->job.track); });
                at != pending.end())
                pending.erase (at);
        }
        // Wakes all waiters, since each may be waiting for a different track.
        pendingDone.notify_all();
        // Called without pendingLock held, so `done` may queue another job without deadlocking.
        if (job->job.done)
            job->job.done (result);
    }
}

int HotCueStore::carryOut (const Job& job)
{
    const bool validTrack = job.track.audioType != 0 && job.track.uniqueId != 0 && job.track.kind == 1;
    const bool grid = ! job.grid.empty();
    // A grid job skips the cue checks, and a removal needs no in point. Number 4 has no pad and is
    // refused.
    if (! validTrack || job.location.isEmpty() || (! grid && (padOfNumber (job.number) < 0 || (! job.remove && job.inMs < 0))))
        return analyzer_::kAnalysisBadValue;

    // Held through finding, creating and editing the files; the functions called below do not take
    // it themselves.
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
    juce::String datPath;
    if (! analyzer::AnalysisFileHelpers::findAnalyzeFile (job.location, datPath, false))
    {
        // A grid edit needs the track's analysis; a new hot cue makes its files.
        if (grid || job.remove || ! analyzer::AnalysisFileHelpers::createAnalyzeFiles (job.location, datPath))
            return analyzer_::kAnalysisFailed;
    }
    // The grid wins: with one present, `remove` and the cue fields are ignored.
    if (grid)
        return storeGrid (job, datPath);
    return job.remove ? removeCue (job, datPath) : storeCue (job, datPath);
}

int HotCueStore::padOfNumber (int number) noexcept
{
    if (number >= 1 && number <= 3)
        return number - 1;
    if (number >= 5 && number <= 9)
        return number - 2;
    return -1;
}

// Undoes padOfNumber: pad 2 gives 3, pad 3 gives 5, pad 7 gives 9. A pad out of range gives 0,
// which padOfNumber maps to -1.
int HotCueStore::numberOfPad (int pad) noexcept
{
    return pad >= 0 && pad <= 2 ? pad + 1 : pad >= 3 && pad <= 7 ? pad + 2 : 0;
}

} // namespace djplay
