/*
 * Runs one track through the asynchronous analysis pipeline as a blocking call, then formats what
 * came back as text. A single receiver collects the callbacks of all tracks by id under one mutex;
 * the caller reserves an id, starts the worker with it and sleeps until the final result for that
 * id arrives. The formatting functions work on the finished result alone and touch no shared
 * state.
 */
#include "TrackBeatAnalysis.h"

#include "Source/analysis/Pipeline/AnalysisStarter.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"
#include "Source/analysis/Pipeline/SongStructureDriver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace djanalyze
{

namespace
{
// The receiver of the tool's analyses: keeps each track's grid and final
// result until the caller that started it collects them.
class ToolReceiver : public analyzer::CAnalyzerCB
{
public:
    struct Outcome
    {
        bool done = false;
        // Stays -1 until a result arrives; 0 is the one value taken as success.
        std::int32_t status = -1;
        analyzer::AnalyzeResult result;
        std::vector<db::sBeatInfo> beats;
        juce::String key, datPath;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> phrases;
        std::uint16_t songEnd = 0;
        std::uint16_t mood = 0;
    };

    static ToolReceiver& get()
    {
        static ToolReceiver receiver;
        return receiver;
    }

    // Reserves the entry before the analysis starts, so callbacks have a place to write to. Ids
    // start at 1 and are not reused.
    std::int64_t newTrack()
    {
        const std::lock_guard<std::mutex> hold (lock);
        const auto id = ++lastId;
        outcomes[id] = {};
        return id;
    }

    // Blocks until the track's final result is in, then moves the entry out and erases it, so an
    // id can be collected only once. Beats and phrases have to be delivered before that result,
    // because `done` alone ends the wait.
    Outcome waitFor (std::int64_t id)
    {
        std::unique_lock<std::mutex> hold (lock);
        // The condition is tested before sleeping, so a result that came in before this call is
        // not missed.
        changed.wait (hold, [&] { return outcomes[id].done; });
        auto outcome = std::move (outcomes[id]);
        outcomes.erase (id);
        return outcome;
    }

    std::int32_t onAnalyzeProgress (AudioID, juce::String, std::int32_t) override { return 0; }
    std::int32_t onBeatGrid (AudioID track, juce::String, const db::sBeatInfo* entries, std::int32_t count) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        // A null pointer or a count of zero or less gives an empty range, which clears the grid
        // instead of reading from null.
        outcomes[track.uniqueId].beats.assign (entries, entries + (entries != nullptr && count > 0 ? count : 0));
        return 0;
    }
    std::int32_t onAnalyzeResult (AudioID track, juce::String, juce::String datPath, std::int32_t status,
                                  const analyzer::AnalyzeResult& result, juce::String key) override
    {
        {
            // The inner block releases the mutex before the notification, so a woken caller
            // doesn't run straight into a held lock.
            const std::lock_guard<std::mutex> hold (lock);
            auto& outcome = outcomes[track.uniqueId];
            outcome.done = true;
            outcome.status = status;
            outcome.result = result;
            outcome.key = key;
            outcome.datPath = datPath;
        }
        // All waiters share one condition variable whatever their id; waking just one could pick a
        // caller whose track is not finished.
        changed.notify_all();
        return 0;
    }
    std::int32_t onWholeWave (AudioID, juce::String, const db::sWholeWaveInfo*, std::int32_t) override { return 0; }
    std::int32_t onSongStruct (AudioID track, juce::String, std::int32_t, const db::SongStructInfo& info) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        auto& outcome = outcomes[track.uniqueId];
        // A second delivery replaces the phrases of the first instead of adding to them.
        outcome.phrases.clear();
        for (const auto& phrase : info.phrases)
            outcome.phrases.emplace_back (phrase.startPosition, phrase.kind);
        outcome.songEnd = info.songEndPosition;
        outcome.mood = info.genre;
        return 0;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::int64_t, Outcome> outcomes;
    std::int64_t lastId = 0;
};

// Starting is the database thread's job in the application: one starter at
// a time.
std::mutex& startLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

TrackBeatResult analyseTrackBeats (const std::string& path, const TrackBeatOptions& options)
{
    TrackBeatResult outcome;
    const auto location = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
    if (! location.existsAsFile())
    {
        outcome.error = "no such file";
        return outcome;
    }

    auto& receiver = ToolReceiver::get();
    analyzer::AnalysisStartRequest request;
    request.track.audioType = 0;
    request.track.uniqueId = receiver.newTrack();
    request.location = location.getFullPathName();
    request.fields = analyzer::requestFieldsFromFlagWord (
        analyzer::requestbits::kBeatAnalysis | (options.songStructure ? analyzer::requestbits::kSongStructure : 0u));
    request.fields.requestQuick = options.quick;
    request.tempoRangeIndex = options.tempoRangeIndex;
    // Tries until the start is accepted, with no limit on attempts. The lock covers only the
    // attempt and is free during the 20 ms pause, so other callers can start theirs.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> hold (startLock());
            if (analyzer::startAnalyzeWorker (request, &receiver))
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    auto done = receiver.waitFor (request.track.uniqueId);
    // Copied ahead of the status check, so a failed analysis still reports the sample rate it got.
    outcome.sampleRate = done.result.sampleRate;
    if (done.status != 0)
    {
        outcome.error = done.result.openFailed != 0 ? "no reader opens the file" : "the file cannot be analysed";
        return outcome;
    }
    outcome.ok = true;
    outcome.bpmTimes100 = done.result.bpmTimes100;
    outcome.beats = std::move (done.beats);
    outcome.key = done.key.toStdString();
    outcome.gain = done.result.gain;
    outcome.peak = done.result.peak;
    outcome.datPath = done.datPath.toStdString();
    outcome.phrases = std::move (done.phrases);
    outcome.songEnd = done.songEnd;
    outcome.mood = done.mood;
    return outcome;
}

std::string formatLine (const std::string& path, const TrackBeatResult& result, bool withBeats)
{
    char number[64];
    std::string line = path;
    // The tempo is in hundredths: 12805 prints as 128.05, where the two-digit padding keeps it
    // from reading 128.5.
    std::snprintf (number, sizeof number, "\t%" PRIu32 ".%02" PRIu32, result.bpmTimes100 / 100, result.bpmTimes100 % 100);
    line += number;

    auto field = [&line] (const std::string& text)
    {
        line += '\t';
        line += text;
    };
    // Without a grid both beat columns still get a "-", so the key, gain and peak keep their
    // positions.
    if (result.beats.empty())
    {
        field ("-");
        field ("-");
    }
    else
    {
        field (std::to_string (result.beats.front().timeMs));
        // The first beat numbered 1 need not be the first beat: a grid starting 3, 4, 1 gives the
        // third entry's time, and a grid with no 1 gives "-".
        const auto one = std::find_if (result.beats.begin(), result.beats.end(),
                                       [] (const db::sBeatInfo& b) { return b.beatInBar == 1; });
        field (one != result.beats.end() ? std::to_string (one->timeMs) : std::string ("-"));
    }
    field (result.key.empty() ? std::string ("-") : result.key);
    // A gain that was not measured (silence) is the lowest float.
    if (result.gain <= analyzer::CBeatAnalyzeThread::kNoGain)
        field ("-");
    else
    {
        std::snprintf (number, sizeof number, "%.4f", (double) result.gain);
        field (number);
    }
    std::snprintf (number, sizeof number, "%.4f", (double) result.peak);
    field (number);

    // Each beat becomes one more tab-separated field, such as 512:1 for beat 1 of a bar at 512 ms.
    if (withBeats)
        for (const auto& b : result.beats)
        {
            field (std::to_string (b.timeMs));
            line += ':';
            line += std::to_string (b.beatInBar);
        }
    return line;
}

std::string formatBeats (const TrackBeatResult& result)
{
    std::string text;
    for (const auto& b : result.beats)
    {
        text += std::to_string (b.timeMs);
        text += ',';
        text += std::to_string (b.beatInBar);
        text += '\n';
    }
    return text;
}

std::string describeNoPhrases (const TrackBeatResult& result)
{
    if (! result.phrases.empty())
        return {};
    // A count equal to the limit is already too many, hence >= here and "fewer than" in the
    // message.
    if ((std::int64_t) result.beats.size() >= analyzer::kSongStructureBeatLimit)
        return "no phrases: the track has " + std::to_string (result.beats.size())
             + " beats; the song structure is analysed for fewer than " + std::to_string (analyzer::kSongStructureBeatLimit);
    return "no phrases: no song structure was found";
}

} // namespace djanalyze

namespace djanalyze
{
// The same kind means different things under different moods: kind 3 is "DOWN" in mood 1 but
// "VERSE" in moods 2 and 3. A kind outside a mood's list gets the fallback label, and a mood other
// than 1 to 3 gets an empty one.
std::string phraseLabel (std::uint16_t mood, std::uint16_t kind)
{
    if (mood == 1)
    {
        switch (kind)
        {
            case 1: return "INTRO";
            case 2: return "UP";
            case 3: return "DOWN";
            case 5: return "CHORUS";
            case 6: return "OUTRO";
            default: return "BU-BU-BU";
        }
    }
    if (mood == 2 || mood == 3)
    {
        if (kind == 1)
            return "INTRO";
        if (kind >= 2 && kind <= 7)
            return "VERSE";
        if (kind == 8)
            return "BRIDGE";
        if (kind == 9)
            return "CHORUS";
        if (kind == 10)
            return "OUTRO";
        return "BU-BU-BU";
    }
    return "";
}

std::string formatPhrases (const TrackBeatResult& result)
{
    std::string text;
    if (result.phrases.empty())
        return text;
    // Beat n is entry n - 1 of the grid.
    auto timeOf = [&result] (std::uint16_t beat) -> std::uint32_t {
        // Beat 17 reads entry 16. Beat 0 or one past the end of the grid gives 0 ms instead of
        // reading outside the vector.
        return beat >= 1 && beat <= result.beats.size() ? result.beats[beat - 1u].timeMs : 0u;
    };
    // In mood 1, a phrase of kind 2 from beat 17 at 8000 ms becomes "17,8000,2,UP".
    for (const auto& [start, kind] : result.phrases)
        text += std::to_string (start) + ',' + std::to_string (timeOf (start)) + ',' + std::to_string (kind) + ','
                + phraseLabel (result.mood, kind) + '\n';
    // The closing line carries the mood where the others have the kind: a song ending at beat 65,
    // 32000 ms, in mood 1 gives "end,65,32000,1".
    text += "end," + std::to_string (result.songEnd) + ',' + std::to_string (timeOf (result.songEnd)) + ','
            + std::to_string (result.mood) + '\n';
    return text;
}
} // namespace djanalyze
