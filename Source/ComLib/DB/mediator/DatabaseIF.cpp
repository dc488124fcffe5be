/*
 * Gives the screens one object over the track library and the analyser. Reads and title changes go
 * straight to the library, playlist work goes through the tag list functions, and analysis
 * requests pass to the mediator, whose thread runs only after start. getInstance builds the shared
 * facade once and installs its library for getTrackInfo before publishing the pointer. Playlist
 * edits are bracketed by a start and then either a commit or a rollback.
 */
#include "DatabaseIF.h"

#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"

#include <mutex>

namespace db
{
namespace
{
std::atomic<DatabaseIF*> instance { nullptr };
std::mutex creation;
bool creating = false; // under creation

std::vector<LBDBData> rowsOf (LBDBManager& library, const AudioID& track)
{
    return library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                        track.audioType);
}

AudioID identityOf (const LBDBData& row)
{
    AudioID id;
    id.audioType = (std::int32_t) row.audioType;
    id.uniqueId = (std::int64_t) row.uniqueIDValue();
    id.kind = 1;
    return id;
}

// Called twice over one list, it gives two arrays in the same order, so a listener can pair audio
// type and unique id by index.
juce::var numberList (const std::vector<AudioID>& tracks, bool uniqueIds)
{
    juce::Array<juce::var> values;
    for (const auto& track : tracks)
        values.add (uniqueIds ? juce::var ((juce::int64) track.uniqueId) : juce::var (track.audioType));
    return values;
}
} // namespace

DatabaseIF* DatabaseIF::getInstance()
{
    // Acquire: pairs with the release below, so the facade is seen whole.
    if (auto* facade = instance.load (std::memory_order_acquire))
        return facade;
    // The pointer is loaded again under the lock, because another thread may have finished the
    // facade while this one waited.
    const std::lock_guard<std::mutex> hold (creation);
    if (auto* facade = instance.load (std::memory_order_acquire))
        return facade;
    if (creating)
        return nullptr;
    creating = true;
    // The analysis interface is made first, so that it is shut down after
    // the facade, whose thread and workers use it to the end.
    analyzer::CAnalyzerIF::getInstance();
    auto* facade = new DatabaseIF (LBDBManager::sharedManager());
    // Done before the pointer is published, so a thread that obtains the facade also finds the
    // library installed for getTrackInfo.
    setTrackInfoLibrary (&facade->getLibrary());
    instance.store (facade, std::memory_order_release);
    creating = false;
    return facade;
}

DatabaseIF::DatabaseIF (LBDBManager& libraryToUse)
    : library (libraryToUse), mediator (std::make_unique<DatabaseMediator> (libraryToUse))
{
}

DatabaseIF::~DatabaseIF()
{
    // The mediator goes first, while the library reference and the shared pointer still stand for
    // its thread to use.
    mediator.reset();
    auto* self = this;
    // Clears the shared pointer only if it points to this object; destroying a facade made for a
    // tool or test leaves the process's own in place.
    instance.compare_exchange_strong (self, nullptr);
}

void DatabaseIF::start()
{
    if (started)
        return;
    // Must come before the thread starts: afterwards it would wipe the running mark of an analysis
    // already under way.
    library.clearRunningFlags();
    mediator->startThread();
    started = true;
}

std::int32_t DatabaseIF::getBpm (const AudioID& track)
{
    const auto rows = rowsOf (library, track);
    // Two rows for one identity are treated like none, so a caller cannot be given the value of an
    // arbitrary one.
    return rows.size() == 1 ? rows.front().bpm : -1;
}

juce::String DatabaseIF::getFilePath (const AudioID& track)
{
    const auto rows = rowsOf (library, track);
    return rows.size() == 1 ? rows.front().filePath : juce::String();
}

juce::String DatabaseIF::getMixcloudURL (const AudioID& track)
{
    const auto rows = rowsOf (library, track);
    return rows.size() == 1 ? rows.front().mixcloudURL : juce::String();
}

juce::String DatabaseIF::getSoundcloudURL (const AudioID& track)
{
    const auto rows = rowsOf (library, track);
    return rows.size() == 1 ? rows.front().soundcloudURL : juce::String();
}

std::vector<AudioID> DatabaseIF::getAnalyzedTracks()
{
    std::vector<AudioID> tracks;
    // Each pass compares the whole status, not single bits, so a row at 6, still running, is not
    // listed. The result is grouped by status in this order.
    for (const auto status : { 1, 4, 9 })
        for (const auto& row : library.getDataListNumberConditions (kTableMain, { status }, { "analyzeStatus" }))
            tracks.push_back (identityOf (row));
    return tracks;
}

std::vector<AudioID> DatabaseIF::getTagListTracks (std::int64_t nameID)
{
    std::vector<AudioID> tracks;
    for (const auto& row : library.getTagTracks (nameID))
        tracks.push_back (identityOf (row));
    return tracks;
}

bool DatabaseIF::updateTitle (const AudioID& track, const juce::String& title)
{
    LBDBData row;
    row.uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
    row.audioType = track.audioType;
    row.title = title;
    // The row serves as the search key, and a track that is not in the library ends here without a
    // write.
    if (! library.find (kTableMain, row))
        return false;
    library.updateStringValue (kTableMain, row, title, "title");
    return true;
}

bool DatabaseIF::addToTagList (std::int64_t nameID, const AudioID& track, const juce::String& location)
{
    return addTracksToTagList (library, nameID, { track }, { location });
}

bool DatabaseIF::isInTagList (std::int64_t nameID, const AudioID& track)
{
    return countTagEntries (library, nameID, { track });
}

void DatabaseIF::removeFromTagList (std::int64_t nameID, const AudioID& track)
{
    removeTagEntries (library, nameID, { track });
}

void DatabaseIF::removeFromAllTagLists (const std::vector<AudioID>& tracks)
{
    // Each playlist is handled by a removal of its own, covering all the given tracks at once.
    for (const auto& list : getTagLists (library))
        removeTagEntries (library, list.nameID, tracks);
}

std::uint64_t DatabaseIF::registerRecording (const juce::String& location)
{
    const auto seconds = getFileDurationSeconds (location);
    juce::String datPath;
    // Without an analysis path nothing is registered. An unknown length does not stop it: the
    // duration is then stored as 0.
    if (makeAnalyzePath (location, datPath, 0) != 0)
        return 0;
    // A location already registered as a recording gives its existing id, and since `existing` is
    // not passed the caller cannot tell it from a new one.
    return registerFile (library, location, datPath, kAudioTypeRecording, seconds);
}

bool DatabaseIF::startPlaylistEdit()
{
    // The notification goes out before the savepoint is tried, so listeners hear of the edit even
    // if this returns false. Commit and rollback keep the same order.
    library.postNotification ("DBNotificationPlaylistEdit", { { "mode", 1 } });
    return library.startSavepoint (kTableTag);
}

bool DatabaseIF::commitPlaylistEdit()
{
    library.postNotification ("DBNotificationPlaylistEdit", { { "mode", 2 } });
    return library.releaseSavepoint (kTableTag);
}

bool DatabaseIF::rollbackPlaylistEdit()
{
    library.postNotification ("DBNotificationPlaylistEdit", { { "mode", 0 } });
    return library.rollbackSavepoint (kTableTag);
}

void DatabaseIF::requestAnalyze (const AudioID& track, const juce::String& location, bool beat, bool songStructure)
{
    mediator->requestAnalyze ({ track }, { location }, false, beat, songStructure);
}

void DatabaseIF::cancelAllAnalyze()
{
    // Pending requests are dropped before the analyser is stopped; in the other order one of them
    // could still reach it after the stop.
    mediator->clearRequests();
    analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
}

void DatabaseIF::cancelAnalyze (const AudioID& track)
{
    auto* analysis = analyzer::CAnalyzerIF::getInstance();
    // A track that is neither running nor waiting in the analyser is left alone. Requests still
    // held by the mediator are not touched here.
    if (analysis->isAnalyzing (track) != 0 || analysis->isWaiting (track) != 0)
        analysis->stopAnalyze (track);
}

void DatabaseIF::requestStoredAnalysis (const AudioID& track, const juce::String& location)
{
    mediator->requestStoredAnalysis (track, location);
}

bool addTracksToTagList (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks,
                         const juce::StringArray& locations)
{
    // Tracks and locations are paired by index, so lists of different lengths are refused before
    // anything is written.
    if (tracks.empty() || (int) tracks.size() != locations.size())
        return false;
    // Streaming tracks need a main row of their own before a playlist can
    // list them.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].audioType == kAudioTypeBeatport || tracks[i].audioType == kAudioTypeSoundCloud)
            registerTrack (library, tracks[i], locations[(int) i], {}, {}, false);
    std::vector<AudioID> appended;
    if (! library.addNewTagTracks (tracks, nameID, appended))
        return false;
    // Reports what was appended, not what was asked for: with A already in the list, adding A and
    // B announces B alone.
    library.postNotification ("DBNotificationUpdatePlaylistItem",
                              { { "playlistID", (juce::int64) nameID }, { "audiotype", numberList (appended, false) },
                                { "uniqueID", numberList (appended, true) }, { "add", true } });
    return true;
}

bool countTagEntries (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks)
{
    if (tracks.empty())
        return false;
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        // Compares with the earlier tracks only, which is enough to find a repeat: the second of
        // two equal ones meets the first.
        for (std::size_t j = 0; j < i; ++j)
            if (tracks[j].sameTrack (tracks[i]))
                return false;
        // The count must be exactly 1, so a track listed twice in the playlist gives false just as
        // a missing one does.
        if (library.countTagTrack (nameID, tracks[i]) != 1)
            return false;
    }
    return true;
}

} // namespace db
