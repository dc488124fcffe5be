/*
 * Runs the library words and loads a deck from a library track. library() reads its arguments,
 * then queues, lists or looks up tracks through one LibraryAnalysis that libraryAnalysis() makes
 * on first use. loadFromLibrary() turns a TYPE:ID into a stored location, starts the load and
 * leaves a condition in pending that holds once the deck reports that location.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

djlibrary::LibraryAnalysis& EngineSession::libraryAnalysis()
{
    // The database facade is started before the analysis object is built on it, and both steps
    // happen once. Callers get a reference into libraryWords, so it must not be reset while one is
    // in use.
    if (libraryWords == nullptr)
    {
        auto* facade = db::DatabaseIF::getInstance();
        facade->start();
        libraryWords = std::make_unique<djlibrary::LibraryAnalysis> (*facade);
    }
    return *libraryWords;
}

std::string EngineSession::library (const std::vector<std::string>& words)
{
    const std::string usage = "usage: library add FILE...|import|analyze TYPE:ID...|cancel [TYPE:ID]|replay TYPE:ID|info TYPE:ID|list|wait";
    if (words.size() < 2)
        return error (usage);
    auto& analysis = libraryAnalysis();
    auto& facade = *db::DatabaseIF::getInstance();
    const auto& word = words[1];
    std::vector<AudioID> tracks;
    // For each word but add, the arguments must be track ids, and one bad id returns the error
    // before anything is queued or cancelled. add takes file names, which are left for its own
    // branch.
    for (std::size_t i = 2; i < words.size() && word != "add"; ++i)
    {
        const auto track = djlibrary::LibraryAnalysis::parseTrack (words[i]);
        if (! track)
            return error ("not a track TYPE:ID: " + words[i]);
        tracks.push_back (*track);
    }
    // Joins rows with "; " and turns tabs into spaces, so the rows "a\tb" and "c" become "a b; c".
    // The separator goes in front of a text only when joined already holds something.
    const auto lines = [] (const std::vector<std::string>& texts) {
        std::string joined;
        for (const auto& text : texts)
            joined += (joined.empty() ? "" : "; ") + text;
        std::replace (joined.begin(), joined.end(), '\t', ' ');
        return joined;
    };
    if (word == "wait" && words.size() == 2)
    {
        // A long queue takes as long as it takes: the wait ends in an error
        // only when a minute passes without the analysis reporting a step.
        pending.longestMs = kAnalysisStepMs;
        // The lambda is mutable because it keeps the last step count between calls. A new count
        // restarts the waiting time by moving pendingSinceMs, so steps 40 seconds apart can go on
        // for many minutes within a one-minute limit. The analysis is held by reference, which
        // libraryWords keeps alive.
        pending.inForce = [this, &analysis, seen = analysis.stepsReported()]() mutable {
            if (const auto now = analysis.stepsReported(); now != seen)
            {
                seen = now;
                pendingSinceMs = settleClock();
            }
            return analysis.isIdle();
        };
        pending.reply = [] { return ok ("the analysis queue is idle"); };
        return ok();
    }
    if (word == "import" && words.size() == 2)
        return ok (std::to_string (analysis.importMusic().size()) + " items");
    if (word == "list" && words.size() == 2)
    {
        std::vector<std::string> rows;
        for (const auto& row : facade.getLibrary().getDataList (db::kTableMain, "audioType", true))
            rows.push_back (djlibrary::LibraryAnalysis::trackText ({ (std::int32_t) row.audioType, (std::int64_t) row.uniqueIDValue(), 1 })
                            + " " + row.title.toStdString());
        return ok (lines (rows));
    }
    if (word == "add" && words.size() >= 3)
    {
        std::vector<AudioID> added;
        juce::StringArray locations;
        std::vector<std::string> rows;
        // Files are registered one by one in the order given. A missing or refused file ends the
        // word before analyze is called, so files ahead of it are registered but not queued.
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            const auto file = fileOf (words[i]);
            if (! file.existsAsFile())
                return error ("no such file: " + words[i]);
            const auto id = db::registerFile (facade.getLibrary(), file.getFullPathName(), {}, db::kAudioTypeImportedFile,
                                              db::getFileDurationSeconds (file.getFullPathName()));
            // An id of 0 is the failure answer of the registration.
            if (id == 0)
                return error ("cannot register " + words[i]);
            added.push_back ({ (std::int32_t) db::kAudioTypeImportedFile, (std::int64_t) id, 1 });
            rows.push_back (djlibrary::LibraryAnalysis::trackText (added.back()) + " " + file.getFileName().toStdString());
        }
        analysis.analyze (added);
        return ok (lines (rows));
    }
    if (word == "analyze" && ! tracks.empty())
    {
        // An empty text means that the tracks were accepted; otherwise it is the reason, passed on
        // as the error.
        const auto problem = analysis.analyze (tracks);
        return problem.empty() ? ok ("queued") : error (problem);
    }
    if (word == "cancel" && tracks.size() <= 1)
    {
        // Without a TYPE:ID an empty optional is passed in place of a track.
        analysis.cancel (tracks.empty() ? std::optional<AudioID>() : std::optional<AudioID> (tracks.front()));
        return ok ("cancelled");
    }
    if ((word == "replay" || word == "info") && tracks.size() == 1)
    {
        if (word == "info")
        {
            const auto info = analysis.infoLines (tracks.front());
            return info.empty() ? error ("no such track: " + words[2]) : ok (lines (info));
        }
        const auto problem = analysis.replay (tracks.front());
        return problem.empty() ? ok ("replay asked") : error (problem);
    }
    // Reached by unknown words and by known ones with the wrong number of arguments.
    return error (usage);
}

std::string EngineSession::loadFromLibrary (int deck, const std::string& text)
{
    const auto track = djlibrary::LibraryAnalysis::parseTrack (text);
    if (! track)
        return error ("not a library track TYPE:ID: " + text);
    auto& facade = *db::DatabaseIF::getInstance();
    // Called for its side effect: the facade must be started before getFilePath is asked.
    libraryAnalysis();
    const auto location = db::expandStoredLocation (facade.getFilePath (*track));
    if (location.isEmpty())
        return error ("no such track in the library: " + text);
    // Only a location that starts with a slash is a local path that can be opened and checked
    // here; others go to the deck unchecked.
    if (location.startsWithChar ('/'))
        if (const auto problem = tools::checkTrack (juce::File (location), nullptr); problem.isNotEmpty())
            return error (location.toStdString() + ": " + problem.toStdString());
    if (! startLoad (deck, *track, location))
        return error ("the deck refused the load of " + text);
    // As the deck screen does after every load (without it, here): the
    // stored analysis goes to the screens, or the track is queued for
    // analysis.
    if (! screenLoader)
        facade.requestStoredAnalysis (*track, location);
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    // The stored tempo is in hundredths of a BPM, so 12850 is told as 128.50. A value of 0 or less
    // is told as not analysed.
    const auto bpm = facade.getBpm (*track);
    return ok ("deck" + std::to_string (deck + 1) + " " + text + " " + locationName (location).toStdString()
               + (bpm > 0 ? " at " + fixed (bpm / 100.0, 2) + " BPM" : " (not analysed)"));
}

} // namespace vqxfrm
