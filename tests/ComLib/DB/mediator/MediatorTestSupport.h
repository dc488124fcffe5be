/*
 * Gives the mediator tests a library on disk, real audio files and a mediator whose final reports
 * can be counted. The fixture builds the library inside its documents folder and installs it for
 * the analysis; tests then construct their facade or mediator on that library. Rows are read and
 * changed directly in the main table, past the mediator, to set up or check a state.
 */
#pragma once

#include "analysis/Pipeline/AnalysisWorkerSupport.h"
#include "support/Signals.h"

#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"

#include <gtest/gtest.h>

namespace mediatortest
{

inline AudioID imported (std::int64_t id) { return { (std::int32_t) db::kAudioTypeImportedFile, id, 1 }; }

// A mediator that counts the final reports per track (and status) before
// handling them.
class CountingMediator : public db::DatabaseMediator
{
public:
    using db::DatabaseMediator::DatabaseMediator;

    std::int32_t onAnalyzeResult (AudioID track, juce::String location, juce::String datPath, std::int32_t status,
                                  const analyzer::AnalyzeResult& result, juce::String key) override
    {
        {
            // The inner block frees the lock before the base class handles the report, so a count
            // from another thread never waits for that work.
            const std::lock_guard<std::mutex> hold (lock);
            ++reports[{ track.uniqueId, status }];
        }
        return db::DatabaseMediator::onAnalyzeResult (track, location, datPath, status, result, key);
    }

    // A pair that was never reported gives 0; the lookup then inserts it, so reading needs the
    // lock too.
    int count (std::int64_t uniqueId, int status)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return reports[{ uniqueId, status }];
    }

private:
    std::mutex lock;
    std::map<std::pair<std::int64_t, int>, int> reports;
};

// A documents folder with the library's files, the library installed for
// the analysis, and tracks made of generated click tracks.
class LibraryFixture : public workertest::AnalysisFixture
{
public:
    LibraryFixture()
    {
        const auto database = documents.getChildFile (".BrenmarDJ/DB");
        database.createDirectory();
        library = std::make_unique<db::LBDBManager> (database, db::LibraryNotifier::silentPoster());
        db::setTrackInfoLibrary (library.get());
    }
    ~LibraryFixture()
    {
        // Workers are stopped while the library is still installed and alive; the member is
        // destroyed only after this body.
        analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
        db::setTrackInfoLibrary (nullptr);
    }

    // A click track at `bpm` in the documents folder's "Files".
    juce::File clickTrack (const juce::String& name, double bpm, double seconds, double rate = 44100.0)
    {
        const auto file = documents.getChildFile ("Files/" + name + ".wav");
        file.getParentDirectory().createDirectory();
        // The sample count is cut to a whole number: 12.0 s at 44100 Hz gives 529200.
        const auto clicks = testkit::drumClickTrack (bpm, rate, (std::size_t) (seconds * rate));
        EXPECT_TRUE (workertest::writeMonoAsStereoWav (file, clicks, rate));
        return file;
    }

    db::LBDBData row (const AudioID& track)
    {
        const auto rows = library->getDataListForTrack (db::kTableMain, juce::String (track.uniqueId), track.audioType);
        // No match, or more than one, gives a default row, so a missing track shows up as default
        // values and not as an error.
        return rows.size() == 1 ? rows.front() : db::LBDBData();
    }

    // Writes the whole row back, so the other columns keep what was read. It returns void because
    // ASSERT_TRUE needs that.
    void setStatus (const AudioID& track, std::int64_t status)
    {
        auto r = row (track);
        r.analyzeStatus = status;
        r.analyzed = false;
        ASSERT_TRUE (library->update (db::kTableMain, r));
    }

    std::unique_ptr<db::LBDBManager> library;
};

} // namespace mediatortest
