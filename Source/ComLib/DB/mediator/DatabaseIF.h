#pragma once

#include "DatabaseMediator.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace db
{

// The screens' entry to the track library: owns the "Database" thread
// (DatabaseMediator) and offers small operations over the library: one
// track's tempo, location and links, a title change, the tracks whose
// analysis was attempted, playlist membership, the registration of a
// finished recording, the transaction around a playlist edit, and the
// analysis requests (analyse, cancel one, cancel all, replay a loaded
// track's stored analysis).
//
// Threads: every operation on the caller's thread (the screens' main
// thread; the library serialises its statements per file); getInstance
// from any thread.
class DatabaseIF : public juce::DeletedAtShutdown
{
public:
    // The process's facade over the shared library, created on first use.
    static DatabaseIF* getInstance();

    // A facade over `library` (tools and tests); the thread is not started.
    explicit DatabaseIF (LBDBManager& library);
    ~DatabaseIF() override;

    LBDBManager& getLibrary() noexcept { return library; }
    DatabaseMediator& getMediator() noexcept { return *mediator; }

    // Clears the running mark of every row (no analysis runs before the
    // thread does) and starts the thread, once.
    void start();
    bool isStarted() const noexcept { return started; }

    // ---- reads --------------------------------------------------------------
    // -1 or empty unless exactly one row holds the track.
    std::int32_t getBpm (const AudioID& track);
    juce::String getFilePath (const AudioID& track);
    juce::String getMixcloudURL (const AudioID& track);
    juce::String getSoundcloudURL (const AudioID& track);
    // Rows with analyzeStatus 1, then 4, then 9.
    std::vector<AudioID> getAnalyzedTracks();
    std::vector<AudioID> getTagListTracks (std::int64_t nameID);

    // ---- changes ------------------------------------------------------------
    bool updateTitle (const AudioID& track, const juce::String& title);
    bool addToTagList (std::int64_t nameID, const AudioID& track, const juce::String& location);
    bool isInTagList (std::int64_t nameID, const AudioID& track);
    void removeFromTagList (std::int64_t nameID, const AudioID& track);
    void removeFromAllTagLists (const std::vector<AudioID>& tracks);
    // Registers the file as a recording (audio type 5) with its length; its
    // title is its name. The new unique id, or 0.
    std::uint64_t registerRecording (const juce::String& location);
    // "DBNotificationPlaylistEdit" with "mode" 1, 2 or 0 around the tag
    // file's editing savepoint.
    bool startPlaylistEdit();
    bool commitPlaylistEdit();
    bool rollbackPlaylistEdit();

    // ---- analysis -------------------------------------------------------------
    void requestAnalyze (const AudioID& track, const juce::String& location, bool beat, bool songStructure);
    void cancelAllAnalyze();
    void cancelAnalyze (const AudioID& track);
    void requestStoredAnalysis (const AudioID& track, const juce::String& location);

private:
    LBDBManager& library;
    std::unique_ptr<DatabaseMediator> mediator;
    bool started = false;
};

// Adds the tracks that are not yet entries of the playlist, after its last
// entry, in one transaction (streaming tracks get a main row first). Posts
// "DBNotificationUpdatePlaylistItem" with the added ones. False when the
// playlist does not exist, the lists' lengths differ or the write failed.
bool addTracksToTagList (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks,
                         const juce::StringArray& locations);
// True when every track is an entry of the playlist (a repeat in `tracks`
// makes it false).
bool countTagEntries (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks);

} // namespace db
