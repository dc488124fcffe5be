/*
 * Lets a test write its own audio file, run an analysis worker on it and inspect what the worker
 * reports. The fixture passes its receiver along with each start; the callbacks store their data
 * per track under one mutex, and a final result wakes the waiting test. A test therefore calls
 * start, then waitForResults, then takes a copy of the reports. Track ids must differ between
 * tracks whose reports are to stay apart.
 */
#pragma once

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Pipeline/AnalysisStarter.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace workertest
{

// Writes left and right (-1 .. 1) as a 24-bit stereo WAV file.
inline bool writeStereoWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right,
                            double rate)
{
    // The output stream opens an existing file at its end, so without the delete a second write
    // would append to the old data.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream from here on and deletes it. The release must wait until the
    // writer is known to exist, because a failed createWriterFor leaves the stream with the
    // caller.
    stream.release();
    const float* channels[2] = { left.data(), right.data() };
    // The length comes from the left channel, so right must hold at least as many samples. The
    // writer completes the WAV header when it is destroyed on return.
    return writer->writeFromFloatArrays (channels, 2, (int) left.size());
}

inline bool writeMonoAsStereoWav (const juce::File& file, const std::vector<float>& signal, double rate)
{
    return writeStereoWav (file, signal, signal, rate);
}

// Everything a receiver is told about one track, in order.
struct TrackReports
{
    std::vector<std::int32_t> progress;
    std::vector<std::string> order; // "progress", "grid", "wave", "result"
    std::vector<db::sBeatInfo> grid;
    int gridReports = 0;
    // Holds just the latest report, while waveCounts keeps the count of each one as it was passed,
    // even 0 or less.
    std::vector<db::sWholeWaveInfo> lastWave;
    std::vector<std::int32_t> waveCounts;
    std::vector<int> results; // statuses, in order
    // Overwritten by each final result, as are key and datPath; only the statuses pile up.
    analyzer::AnalyzeResult result;
    juce::String key;
    juce::String datPath;
    db::SongStructInfo songStruct;
    // Song structures leave no entry in order, so this count is what tells a received one from the
    // default value.
    int songStructReports = 0;
};

// A receiver that records every report per track (by unique id) and lets
// the test wait for final results. Optionally passes every report on.
class RecordingReceiver : public analyzer::CAnalyzerCB
{
public:
    // Read by the callbacks without the lock: set it before the first start and keep the target
    // alive until the workers have stopped.
    analyzer::CAnalyzerCB* forwardTo = nullptr;

    std::int32_t onAnalyzeProgress (AudioID track, juce::String location, std::int32_t value) override
    {
        {
            // The inner block ends the lock before the report is passed on, so the next receiver
            // may take its time or call back into this one without a deadlock.
            const std::lock_guard<std::mutex> hold (lock);
            auto& r = reports[track.uniqueId];
            r.progress.push_back (value);
            r.order.push_back ("progress");
        }
        return forwardTo != nullptr ? forwardTo->onAnalyzeProgress (track, location, value) : 0;
    }
    std::int32_t onBeatGrid (AudioID track, juce::String location, const db::sBeatInfo* entries,
                             std::int32_t count) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            auto& r = reports[track.uniqueId];
            // A null pointer or a count of 0 or less gives an empty range, which clears the grid
            // but still counts as a report.
            r.grid.assign (entries, entries + (entries != nullptr && count > 0 ? count : 0));
            ++r.gridReports;
            r.order.push_back ("grid");
        }
        return forwardTo != nullptr ? forwardTo->onBeatGrid (track, location, entries, count) : 0;
    }
    std::int32_t onAnalyzeResult (AudioID track, juce::String location, juce::String datPath, std::int32_t status,
                                  const analyzer::AnalyzeResult& result, juce::String key) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            auto& r = reports[track.uniqueId];
            r.results.push_back (status);
            r.result = result;
            r.key = key;
            r.datPath = datPath;
            r.order.push_back ("result");
            // Notified under the lock: a waiter that wakes and then
            // destroys this receiver cannot do so while the worker is
            // still inside notify_all.
            changed.notify_all();
        }
        // The waiting test may already have woken by now, so it cannot assume that forwardTo has
        // seen the result too.
        return forwardTo != nullptr ? forwardTo->onAnalyzeResult (track, location, datPath, status, result, key) : 0;
    }
    std::int32_t onWholeWave (AudioID track, juce::String location, const db::sWholeWaveInfo* columns,
                              std::int32_t count) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            auto& r = reports[track.uniqueId];
            r.lastWave.assign (columns, columns + (columns != nullptr && count > 0 ? count : 0));
            r.waveCounts.push_back (count);
            r.order.push_back ("wave");
        }
        return forwardTo != nullptr ? forwardTo->onWholeWave (track, location, columns, count) : 0;
    }
    std::int32_t onSongStruct (AudioID track, juce::String location, std::int32_t failed,
                               const db::SongStructInfo& info) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            auto& r = reports[track.uniqueId];
            r.songStruct = info;
            ++r.songStructReports;
        }
        return forwardTo != nullptr ? forwardTo->onSongStruct (track, location, failed, info) : 0;
    }

    // Waits until the track has `count` final results; false after the
    // timeout.
    bool waitForResults (std::int64_t uniqueId, std::size_t count, int timeoutMs = 300000)
    {
        std::unique_lock<std::mutex> hold (lock);
        // The condition is tested before the first wait, so results that came in earlier count.
        // They add up over repeated runs of a track: after a second analysis of the same id, wait
        // for 2.
        return changed.wait_for (hold, std::chrono::milliseconds (timeoutMs),
                                 [&] { return reports[uniqueId].results.size() >= count; });
    }

    TrackReports of (std::int64_t uniqueId)
    {
        const std::lock_guard<std::mutex> hold (lock);
        // Returns a copy made under the lock, which later reports do not change. An id without
        // reports gives an empty record.
        return reports[uniqueId];
    }

private:
    // Guards reports, and is the mutex that changed waits with.
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::int64_t, TrackReports> reports;
};

// A temporary documents folder for the analysis files, the interface's
// workers stopped and its receiver cleared when the test ends.
class AnalysisFixture
{
public:
    AnalysisFixture()
    {
        documents = folder.file ("Documents");
        documents.createDirectory();
        platform::DocumentsFolder::set (documents.getFullPathName());
    }
    ~AnalysisFixture()
    {
        // The destructor body runs before the members are destroyed, so the stop is requested
        // while the receiver and the folder still exist.
        analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
        platform::DocumentsFolder::set ({});
    }

    // Declared first and so destroyed last, after the receiver.
    testkit::TemporaryFolder folder;
    juce::File documents;
    RecordingReceiver receiver;

    // Starts the track as the database thread does, retrying while two
    // workers run.
    void start (std::int64_t uniqueId, const juce::File& file, std::uint32_t flagWord = 0x1000, int rangeIndex = 1)
    {
        analyzer::AnalysisStartRequest request;
        request.track.audioType = 1;
        request.track.uniqueId = uniqueId;
        request.location = file.getFullPathName();
        request.fields = analyzer::requestFieldsFromFlagWord (flagWord);
        request.tempoRangeIndex = rangeIndex;
        // Blocks until the start is accepted, with no limit on the tries; a refusal that never
        // clears would hang the test here.
        while (! analyzer::startAnalyzeWorker (request, &receiver))
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Builds the same id that start puts into its request; keep the audio type equal in both.
    static AudioID idOf (std::int64_t uniqueId)
    {
        AudioID id;
        id.audioType = 1;
        id.uniqueId = uniqueId;
        return id;
    }
};

} // namespace workertest
