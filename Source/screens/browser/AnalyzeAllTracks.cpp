/*
 * Runs the analysis of a track list as a small pipeline: analyzeAllTracks sends up to two tracks,
 * and each report reaching updateAnalyzingMessageIfNeed sends one more. A track moves from
 * analyzingList (waiting) to outstanding (sent) and leaves that set when it reports.
 * alertController doubles as the flag of a run: while it is null, reports are ignored. The
 * database and its queue are reached through the functions in library, so replacing those
 * redirects the whole run.
 */
#include "AnalyzeAllTracks.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/LocalizedString.h"

namespace browser
{

AnalyzeAllTracks::AnalyzeAllTracks()
{
    library.analyzedTracks = [] { return db::DatabaseIF::getInstance()->getAnalyzedTracks(); };
    library.queueFirst = [] (const std::vector<AudioID>& ids, const juce::StringArray& paths) {
        db::DatabaseIF::getInstance()->getMediator().requestAnalyze (ids, paths, false, true, true);
    };
    library.queueNext = [] (const AudioID& id, const juce::String& path) { db::DatabaseIF::getInstance()->requestAnalyze (id, path, true, true); };
    library.cancelAll = [] { db::DatabaseIF::getInstance()->cancelAllAnalyze(); };
}

void AnalyzeAllTracks::show (bool animated, std::function<void()> completion)
{
    // The count is shown by a fresh alert in place of the last one.
    if (alertController != nullptr)
        alertController->dismiss (false);
    auto alert = ui::AlertController::alert (platform::LocalizedString::get ("BrowseAnalyzing"), messageOf (done, total));
    // The action holds a bare this, so this object has to outlive the alert.
    alert->addAction ({ platform::LocalizedString::get ("CommonButtunCancel"), ui::AlertController::ActionStyle::cancel, [this] { cancel(); } });
    // Set before the alert is presented, because the completion given by analyzeAllTracks tests
    // it.
    alertController = alert;
    vqxfrm::LogSink::write ("Browser: analysing all tracks " + messageOf (done, total).toStdString());
    if (presenter != nullptr)
        presenter->present (alert, animated, std::move (completion));
}

void AnalyzeAllTracks::close()
{
    // The member is already null when dismiss runs, so whatever looks at it from there on sees no
    // run.
    if (auto alert = std::exchange (alertController, nullptr))
    {
        alert->dismiss (true);
        vqxfrm::LogSink::write ("Browser: the analysis of all tracks ended");
    }
    analyzingList.clear();
    outstanding.clear();
}

void AnalyzeAllTracks::analyzeAllTracks (const std::vector<MusicData>& list, ui::ViewController& root)
{
    presenter = &root;
    if (list.empty())
        return;
    close();
    for (const auto& track : list)
        if (track.filePath.isNotEmpty())
            analyzingList.emplace ((std::uint64_t) track.audioID.uniqueId, track);
    // Can be smaller than the list: tracks without a path are skipped, and entries with the same
    // unique id share one place in the map.
    total = (int) analyzingList.size();
    for (const auto& analysed : library.analyzedTracks())
        analyzingList.erase ((std::uint64_t) analysed.uniqueId);
    const int waiting = (int) analyzingList.size();
    if (waiting == 0)
        return;
    std::vector<AudioID> ids;
    juce::StringArray paths;
    while (ids.size() < 2 && ! analyzingList.empty())
    {
        const auto first = analyzingList.begin();
        ids.push_back (first->second.audioID);
        paths.add (first->second.filePath);
        outstanding.insert (first->first);
        analyzingList.erase (first);
    }
    // Tracks analysed earlier count as done, and so do those about to be sent. With 10 tracks of
    // which 4 are analysed, 6 wait and 2 are sent, so the alert opens at 10 - 6 + 2 = 8, reading
    // "8/10" minus nothing further until a report comes.
    done = total - waiting + (int) ids.size();
    // The request goes out from the completion of the presentation. If the run was closed by then,
    // the null alertController keeps the tracks from being queued.
    show (true, [this, ids, paths] {
        if (alertController != nullptr)
            library.queueFirst (ids, paths);
    });
}

void AnalyzeAllTracks::updateAnalyzingMessageIfNeed (const AudioID& track)
{
    if (alertController == nullptr)
        return;
    outstanding.erase ((std::uint64_t) track.uniqueId);
    if (! analyzingList.empty())
    {
        ++done;
        const auto next = analyzingList.begin();
        const auto queued = next->second;
        outstanding.insert (next->first);
        analyzingList.erase (next);
        // Swaps the alert without going through close, which would empty both collections and end
        // the run.
        show (false);
        library.queueNext (queued.audioID, queued.filePath);
        return;
    }
    // Nothing waits: the run ends with the last of its tracks.
    if (outstanding.empty())
        close();
}

void AnalyzeAllTracks::cancel()
{
    // Read before close clears the alert. Without a run the queue is left alone, so analyses
    // requested elsewhere go on.
    const bool running = alertController != nullptr;
    close();
    if (running)
        library.cancelAll();
}

} // namespace browser
