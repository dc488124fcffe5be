// Genres, track registration with its analysis state, the playlist and
// history queries and the track record.
#include "LibraryTestSupport.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/ComLib/DB/main/GenreKeywordTable.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace librarytest;

namespace
{
// The shift is done in 64 bits because the categories go up to bit 33, beyond the width of an int.
std::uint64_t bits (std::initializer_list<int> set)
{
    std::uint64_t mask = 0;
    for (const int bit : set)
        mask |= std::uint64_t (1) << bit;
    return mask;
}

AudioID identity (std::int32_t type, std::int64_t id)
{
    AudioID track;
    track.audioType = type;
    track.uniqueId = id;
    track.kind = 1;
    return track;
}

// Returns -1 unless exactly one row matches, so a missing row and a duplicated one both fail the
// comparisons with a real status.
std::int64_t statusOf (db::LBDBManager& library, const AudioID& track)
{
    const auto rows = library.getDataListForTrack (db::kTableMain, juce::String (track.uniqueId), track.audioType);
    return rows.size() == 1 ? rows[0].analyzeStatus : -1;
}
} // namespace

TEST (LibraryGenres, GenreTextsFallIntoTheirCategories)
{
    struct Case
    {
        const char* genre;
        std::uint64_t category;
    };
    // A text can fall into several categories, whose bits are combined: "Dance" sets bits 4 to 7,
    // a mask of 240. Text that matches no keyword gets bit 33, while empty text or separators
    // alone give 0. Letter case makes no difference.
    const Case cases[] = { { "Progressive House", bits ({ 4, 5 }) }, { "Hip-Hop/Rap", bits ({ 10 }) },
                           { "Drum & Bass", bits ({ 4, 7, 10 }) },    { "Dance", bits ({ 4, 5, 6, 7 }) },
                           { "J-Pop", bits ({ 16, 18 }) },            { "Zzz", bits ({ 33 }) },
                           { "", 0 },                                 { "Rock", bits ({ 19, 23 }) },
                           { " / - ", 0 },
                           { "DEEP HOUSE", bits ({ 4 }) },            { "deep house", bits ({ 4 }) },
                           { "Unknown", bits ({ 33 }) },              { "\xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", bits ({ 2 }) },
                           { "\xEF\xBC\xA8\xEF\xBC\xAF\xEF\xBC\xB5\xEF\xBC\xB3\xEF\xBC\xA5", bits ({ 4 }) } }; // full-width HOUSE
    for (const auto& c : cases)
        EXPECT_EQ (db::GenreKeywordTable::genreCategory (juce::String::fromUTF8 (c.genre)), c.category) << c.genre;
    // The second argument replaces the result for unmatched text and comes back as it is: 6, not a
    // mask with bit 6 set, which would be 64.
    EXPECT_EQ (db::GenreKeywordTable::genreCategory ("Zzz", 6), 6u);

    // Letters that differ only in case or accent compare as equal.
    EXPECT_EQ (db::CollationRule::compare ("cafe", juce::String::fromUTF8 ("CAF\xC3\x89")), 0);
    EXPECT_EQ (db::CollationRule::compare ("abc", "abd"), -1);
    EXPECT_EQ (db::CollationRule::compare ("", ""), 0);
    // An empty search text is contained in nothing, unlike in an ordinary substring search.
    EXPECT_FALSE (db::CollationRule::contains ("house", ""));
}

// Follows the status through a start and an end of analysis. The start sets bits 1 and 2, so 1
// becomes 7. A normal end clears bit 1 and leaves 5; a voided end clears both and returns to 1.
// Bit 0, set beforehand, survives throughout.
TEST (LibraryRegistration, AnalysisStateChangesOnlyTheStatusBits)
{
    Library library;
    const auto track = identity (7, 3);
    auto row = mainRow (3, 7, "status");
    row.analyzeStatus = 1;
    ASSERT_TRUE (library.manager.insert (db::kTableMain, row, false));

    struct Case
    {
        bool voided;
        std::int64_t after;
    };
    for (const auto& c : { Case { false, 5 }, Case { true, 1 } })
    {
        db::markTrackAnalyzeState (library.manager, track, "/x", "/y", true, false);
        EXPECT_EQ (statusOf (library.manager, track), 7);
        // Another thread's write between the start and the end stays.
        library.manager.updateStringValue (db::kTableMain, row, c.voided ? "Voided" : "Ended", "title");
        // The title was changed after the start, so an end that wrote back a whole row read
        // earlier would lose it. The check below requires the new title to survive.
        db::markTrackAnalyzeState (library.manager, track, "/x", "/y", false, c.voided);
        EXPECT_EQ (statusOf (library.manager, track), c.after);
        EXPECT_EQ (library.manager.getDataListForTrack (db::kTableMain, "3", 7)[0].title, c.voided ? "Voided" : "Ended");
        library.manager.updateBoolValue (db::kTableMain, row, false, "analyzed");
        // Puts the status back to 1 by plain SQL on the database file, so the voided case starts
        // from the same state as the first one.
        RawDatabase (library.folder.file ("main.db")).exec ("UPDATE main SET analyzeStatus = 1");
    }

    // No row exists for this id, so the start must register the track itself. With no earlier bits
    // the status is 2 + 4 = 6.
    const auto fresh = identity (7, 44);
    db::markTrackAnalyzeState (library.manager, fresh, "/a", "/b", true, false);
    EXPECT_EQ (statusOf (library.manager, fresh), 6);
}

TEST (LibraryRegistration, TracksAndFilesRegisterOnceWithTheirStoredLocations)
{
    Library library;
    const auto documents = platform::DocumentsFolder::get();
    db::registerTrack (library.manager, identity (7, 12), documents + "/Files/a.wav", documents + "/.BrenmarDJ/Analyze/x", "Am", true);
    // The same identity with another path and no key: the row must keep the location and key of
    // the first call, and no second row may appear.
    db::registerTrack (library.manager, identity (7, 12), "/elsewhere.wav", "", "", true);
    auto rows = library.manager.getDataListForTrack (db::kTableMain, "12", 7);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].filePath, "/Documents/Files/a.wav");
    EXPECT_EQ (rows[0].key, "Am");
    EXPECT_EQ (rows[0].gain, -1.0f);

    // The caller gives no id here; the new row gets 13, one above the 12 already in the table. The
    // title comes from the file name without its extension, and the apostrophe checks that names
    // survive the SQL quoting.
    const auto id = db::registerFile (library.manager, documents + "/Recording/Mix O'Neil.m4a", "", db::kAudioTypeRecording, 61.5);
    EXPECT_EQ (id, 13u);
    rows = library.manager.getDataListForTrack (db::kTableMain, "13", db::kAudioTypeRecording);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].title, "Mix O'Neil");
    EXPECT_EQ (rows[0].filePath, "/Documents/Recording/Mix O'Neil.m4a");
    EXPECT_EQ (rows[0].duration, 61.5);
    EXPECT_EQ (db::getFilePathsByAudioType (library.manager, db::kAudioTypeRecording), juce::StringArray ("/Documents/Recording/Mix O'Neil.m4a"));

    // Takes absolute paths although the rows hold the "/Documents" form. The path without a row is
    // passed over, and track 12 stays.
    db::removeFileByPath (library.manager, { documents + "/Recording/Mix O'Neil.m4a", "/no/such/file" });
    EXPECT_EQ (library.manager.countTable (db::kTableMain), 1);
    // Two rows added and one removed make three; the repeated registration and the unknown path
    // must not add to the count.
    EXPECT_EQ (library.notifications.count (db::kNotificationMain), 3);
}

// Forks two processes that register the same path at the same moment, then checks that both got
// the id of one single row. Each trial uses a new path, since a path can be added for the first
// time only once.
TEST (LibraryRegistration, AFileAddedByTwoProcessesAtOnceHasOneRowAndOneId)
{
    // The database is created up front, so the children do not compete to set it up. That manager
    // is closed again before the first fork, because an open SQLite connection must not be carried
    // into a child process.
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    { db::LBDBManager made (folder.get(), db::LibraryNotifier::silentPoster()); }
    constexpr int kTrials = 10;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        const auto path = "/Documents/Files/same " + juce::String (trial) + ".wav";
        // The start pipe releases the children and the answers pipe brings their ids back to the
        // parent.
        int start[2], answers[2];
        ASSERT_EQ (::pipe (start), 0);
        ASSERT_EQ (::pipe (answers), 0);
        pid_t children[2] = {};
        for (auto& child : children)
        {
            child = ::fork();
            ASSERT_GE (child, 0);
            if (child == 0)
            {
                // Each child opens its own connection, and does so before waiting, so that the
                // opening time does not spread out the two registrations.
                db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
                char go = 0;
                ::close (start[1]);
                // Blocks until the parent writes. Each child consumes one of the two bytes; if the
                // pipe closes first, the read returns 0 and the child answers with id 0, which the
                // checks below reject.
                const bool started = ::read (start[0], &go, 1) == 1;
                bool existing = false;
                const std::uint64_t id = started ? db::registerFile (library, path, {}, db::kAudioTypeImportedFile, 1.0, &existing) : 0;
                // Eight bytes are far below the pipe's atomic limit, so the two answers cannot
                // mix. The child then leaves through _exit, which skips the exit handlers and
                // buffers inherited from the test process.
                const bool written = ::write (answers[1], &id, sizeof id) == (ssize_t) sizeof id;
                ::_exit (written ? 0 : 1);
            }
        }
        ::close (start[0]);
        ::close (answers[1]);
        // Both start at once.
        ASSERT_EQ (::write (start[1], "gg", 2), 2);
        ::close (start[1]);
        // The answers arrive in either order, which does not matter as the ids are only compared
        // for equality.
        std::uint64_t ids[2] = {};
        for (auto& id : ids)
            ASSERT_EQ (::read (answers[0], &id, sizeof id), (ssize_t) sizeof id);
        ::close (answers[0]);
        // Collects both children so that no zombies remain; the exit code is 0 only if the child
        // wrote its whole answer.
        for (const auto child : children)
        {
            int status = 0;
            ::waitpid (child, &status, 0);
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        }
        // Opened after both children have ended and closed at the end of the trial, so the next
        // fork again happens without an open library.
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        const auto rows = library.getDataListStringCondition (db::kTableMain, path, "filePath");
        ASSERT_EQ (rows.size(), 1u) << "trial " << trial;
        EXPECT_NE (ids[0], 0u);
        EXPECT_EQ (ids[0], ids[1]) << "trial " << trial;
        EXPECT_EQ (rows[0].uniqueIDValue(), ids[0]);
    }
}

TEST (LibraryRegistration, MusicLibraryTracksBringTheirTags)
{
    testkit::TemporaryFolder music;
    auto& media = platform::MediaLibrary::getInstance();
    const auto previous = media.getMusicFolder();
    media.setMusicFolder (music.get());
    {
        // The inner scope destroys the writer, which completes the WAV file before the media
        // library looks at the folder.
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, "Tagged");
        tags.set (juce::WavAudioFormat::riffInfoArtist, "Someone");
        tags.set (juce::WavAudioFormat::riffInfoGenre, "Progressive House");
        juce::WavAudioFormat wav;
        // The writer takes over the released stream and deletes it with itself.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (music.file ("song.wav").createOutputStream().release(), 44100.0, 2, 16, tags, 0));
        // 44100 samples at 44100 Hz are one second, the duration expected below.
        juce::AudioBuffer<float> silence (2, 44100);
        silence.clear();
        ASSERT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
    }
    const auto items = media.getItems();
    ASSERT_EQ (items.size(), 1u);

    Library library;
    const auto track = identity (1, (std::int64_t) items[0].persistentId);
    // The track has no row yet, so starting its analysis registers it, and the tags must come from
    // the media library item. The status is 6, as for any new track.
    db::markTrackAnalyzeState (library.manager, track, items[0].assetUrl, "", true, false);
    const auto rows = library.manager.getDataListForTrack (db::kTableMain, juce::String (items[0].persistentId), 1);
    // Put back before the check on the rows, as a failed ASSERT would leave the test at once.
    media.setMusicFolder (previous);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].title, "Tagged");
    EXPECT_EQ (rows[0].artist, "Someone");
    EXPECT_EQ (rows[0].genreCategory, (std::int64_t) bits ({ 4, 5 }));
    EXPECT_NEAR (rows[0].duration, 1.0, 1e-3);
    EXPECT_EQ (rows[0].analyzeStatus, 6);
    EXPECT_EQ (rows[0].filePath, items[0].assetUrl);
}

TEST (LibraryQueries, HistoryDaysPlaylistsAndBulkRemoval)
{
    Library library;
    EXPECT_TRUE (db::getHistoryTracks (library.manager, 2024, 3, 7).empty());
    db::LibraryCalendar::setToday (db::LibraryDate { 2024, 3, 7 });
    // Track 9 is played twice and must be listed twice: history keeps every play in order and does
    // not merge repeats.
    for (const std::uint64_t id : { 9u, 3u, 9u })
        library.manager.insert (db::kTableHistory, mainRow (id, 7), false);
    db::LibraryCalendar::setToday (std::nullopt);
    juce::StringArray played;
    for (const auto& track : db::getHistoryTracks (library.manager, 2024, 3, 7))
        played.add (juce::String (track.uniqueId) + ":" + juce::String (track.audioType) + ":" + juce::String (track.kind));
    EXPECT_EQ (played.joinIntoString (","), "9:7:1,3:7:1,9:7:1");

    const auto a = library.manager.createTagList ("O'Neil");
    const auto b = library.manager.createTagList ("b");
    const auto lists = db::getTagLists (library.manager);
    ASSERT_EQ (lists.size(), 2u);
    EXPECT_EQ (lists[0].name, "O'Neil");
    EXPECT_EQ (lists[1].nameID, b);

    // A list may hold the same track more than once; track 1 gets the first and the third place.
    ASSERT_TRUE (library.manager.addTagTracks ({ identity (7, 1), identity (7, 2), identity (7, 1), identity (7, 3) }, a));
    const auto before = library.notifications.size();
    // Removing nothing must not post a notification.
    db::removeTagEntries (library.manager, a, {});
    EXPECT_EQ (library.notifications.size(), before);
    // Removal goes by identity, so both entries of track 1 disappear and the rest are renumbered
    // from 1: tracks 2 and 3 move from places 2 and 4 to 1 and 2. The notification still carries
    // one id, for the one track asked for.
    db::removeTagEntries (library.manager, a, { identity (7, 1) });
    EXPECT_EQ (library.notifications.count (db::kNotificationPlaylistItem), 1);
    const auto& info = library.notifications.posted.back().second;
    EXPECT_EQ ((int) info["playlistID"], (int) a);
    EXPECT_EQ (info["uniqueID"].getArray()->size(), 1);
    EXPECT_FALSE ((bool) info["add"]);
    const auto entries = library.manager.getTagTracks (a);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].uniqueID + "@" + juce::String (entries[0].itemOrder) + "," + entries[1].uniqueID + "@" + juce::String (entries[1].itemOrder),
               "2@1,3@2");
    EXPECT_EQ (db::replaceSingleQuotation ("a'b'c"), "a''b''c");
}

TEST (LibraryRecords, TrackRecordResetKeepsTheLocationAndDatesParse)
{
    db::TrackInfo info;
    info.title = "x";
    info.location = "/Documents/Files/x.wav";
    info.beatGrid.resize (4);
    info.cues.push_back (std::make_unique<db::CueInfo>());
    info.songStructure = std::make_unique<db::SongStructInfo>();
    info.reset();
    // The second call checks that resetting an already empty record is harmless and that the
    // location survives again.
    info.reset();
    EXPECT_EQ (info.title, "");
    EXPECT_EQ (info.location, "/Documents/Files/x.wav");
    EXPECT_TRUE (info.beatGrid.empty() && info.cues.empty() && info.songStructure == nullptr);
    EXPECT_EQ (info.identity.audioType, 1);
    EXPECT_EQ (info.identity.kind, 1);

    testkit::TemporaryFolder folder;
    // A file that cannot be read as audio has a duration of 0 rather than an error.
    folder.file ("noise.wav").replaceWithText ("not audio");
    EXPECT_EQ (db::getFileDurationSeconds (folder.file ("noise.wav").getFullPathName()), 0.0);

    EXPECT_EQ (db::LibraryCalendar::formatYMD ({ 2024, 3, 5 }), "2024-03-05");
    // The integer is year · 10000 + month · 100 + day, so dates compare correctly as numbers.
    EXPECT_EQ (db::LibraryCalendar::integerOf ({ 2024, 3, 5 }), 20240305);
    EXPECT_TRUE (db::LibraryCalendar::parseYMD ("2024-02-29").has_value());
    // Rejected in turn: a leap day in a common year, a month with one digit, month 13, missing
    // dashes and empty text.
    for (const char* bad : { "2023-02-29", "2024-3-05", "2024-13-01", "20240305", "" })
        EXPECT_FALSE (db::LibraryCalendar::parseYMD (bad).has_value()) << bad;
}
