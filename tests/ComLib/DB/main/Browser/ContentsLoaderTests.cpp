// The browser's content queries over the library and the music library:
// searches, playlists and history resolved to playable tracks, recordings,
// demo tracks, and a music folder that goes away without costing an entry.
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Files/AnalysisExtFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{
// Fixture that gives a test its own library, music folder and defaults file, with a loader over
// them. Tests put rows in through library.manager or files into music, then ask the loader. The
// member order matters: root comes from the base class, and each initialiser uses only what is
// declared above it.
struct Contents : TemporaryDocuments
{
    Library library;
    juce::File music = root.file ("Music");
    // The media library is a single shared instance, so the folder it had before is read here,
    // ahead of the constructor body that replaces it. The destructor puts it back; otherwise a
    // later test would still point at this test's folder.
    juce::File previousMusic = platform::MediaLibrary::getInstance().getMusicFolder();
    platform::UserDefaults defaults { root.file ("defaults.json") };
    db::ContentsLoader loader { library.manager, platform::MediaLibrary::getInstance(), defaults };

    // Nothing is scanned here. A test that writes files into music has to call scan() itself, or
    // go through musicTracks(), before the loader can be expected to list them.
    Contents()
    {
        music.createDirectory();
        platform::MediaLibrary::getInstance().setMusicFolder (music);
    }

    ~Contents() { platform::MediaLibrary::getInstance().setMusicFolder (previousMusic); }

    // Inserts one row into the main table. An empty path leaves filePath as mainRow() set it
    // instead of blanking it. ASSERT_TRUE returns from this helper only, so the calling test
    // carries on after a failed insert.
    void addRow (std::uint64_t id, std::int64_t type, const juce::String& title, const juce::String& artist = {},
                 const juce::String& album = {}, const juce::String& path = {})
    {
        auto row = mainRow (id, type, title);
        row.artist = artist;
        row.album = album;
        if (path.isNotEmpty())
            row.filePath = path;
        ASSERT_TRUE (library.manager.insert (db::kTableMain, row, false));
    }

    // Creates a playlist holding the given tracks and returns its id for the loader and
    // countTagTracks(). It uses EXPECT_TRUE because ASSERT_TRUE needs a function that returns
    // void.
    std::int64_t playlist (const juce::String& name, const std::vector<AudioID>& tracks)
    {
        const auto id = library.manager.createTagList (name);
        EXPECT_TRUE (library.manager.addTagTracks (tracks, id));
        return id;
    }

    // Writes count three-byte files, scans, and returns the ids the scan gave them. The ids can't
    // be chosen beforehand, and the result follows the order of getItems(), so tracks[3] need not
    // be track3.mp3.
    std::vector<AudioID> musicTracks (int count)
    {
        for (int i = 0; i < count; ++i)
            music.getChildFile ("track" + juce::String (i) + ".mp3").replaceWithData ("abc", 3);
        platform::MediaLibrary::getInstance().scan();
        std::vector<AudioID> tracks;
        // An AudioID is type, id and kind. The persistent id is cast to a signed number here and
        // has to be cast back to unsigned before findItem() or formatUniqueID() gets it.
        for (const auto& item : platform::MediaLibrary::getInstance().getItems())
            tracks.push_back ({ 1, (std::int64_t) item.persistentId, 1 });
        return tracks;
    }
};

// Reduces a result to its titles so that content and order can be compared at once. An item may
// hold a library record or a media item; one that holds neither is skipped, which shows up as a
// list that is too short.
juce::StringArray titles (const std::vector<db::BrowserItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
    {
        if (const auto* record = db::browserRecord<db::TrackInfoContainer> (item))
            names.add (record->title());
        else if (const auto* media = db::browserRecord<platform::MediaItem> (item))
            names.add (media->title);
    }
    return names;
}
} // namespace

TEST (ContentQueries, SearchesMatchTitleArtistOrAlbumIgnoringCase)
{
    Contents c;
    c.addRow (1, 7, "Heartbeat");
    c.addRow (2, 7, "Calm", "", "BEATS");
    c.addRow (3, 6, "Quiet", "Nobody");
    // Four entries go in, but the id 99 has no row. The first taglist() call below is what drops
    // it, so the count of 3 holds only after that query.
    const auto list = c.playlist ("set", { { 7, 1, 1 }, { 7, 2, 1 }, { 6, 3, 1 }, { 6, 99, 1 } });

    // Row 1 matches in its title, "Heartbeat", and row 2 in its album, "BEATS". Row 3 has "beat"
    // in none of its fields.
    EXPECT_EQ (titles (c.loader.taglist (list, "beat")), juce::StringArray ("Heartbeat", "Calm"));
    // The SoundCloud entry without a row is gone from the playlist.
    EXPECT_EQ (c.library.manager.countTagTracks (list), 3);
    EXPECT_EQ (titles (c.loader.taglist (list, "")), juce::StringArray ("Heartbeat", "Calm", "Quiet"));
    // An upper-case search finds the same two rows, both of type 7. The next query finds row 3
    // through its artist alone.
    EXPECT_EQ (c.loader.cloudCopyTracks ("BEAT").size(), 2u);
    EXPECT_EQ (c.loader.taglistBrowseSongInfo (list, "nobody").size(), 1u);
    EXPECT_EQ (c.loader.taglistSongInfo (list).size(), 3u);

    c.music.getChildFile ("Beat It.mp3").replaceWithData ("abc", 3);
    c.music.getChildFile ("Other.mp3").replaceWithData ("abc", 3);
    platform::MediaLibrary::getInstance().scan();
    // Matching the title only, then also the album: one track once per field.
    EXPECT_EQ (c.loader.tracks (0, 0, "beat").size(), 1u);
    EXPECT_EQ (c.loader.tracks (0, 0, "").size(), 2u);
    const auto item = platform::MediaLibrary::getInstance().getItems().front();
    // The item is looked up by the id in the URL's query, so the URL is built from an id the scan
    // has just given. A URL without an id, or with one that no item has, yields nothing.
    EXPECT_EQ (c.loader.getMediaItemForURL ("ipod-library://item/item.mp3?id=" + juce::String (item.persistentId))->title, item.title);
    EXPECT_FALSE (c.loader.getMediaItemForURL ("ipod-library://item/item.mp3"));
    EXPECT_FALSE (c.loader.getMediaItemForURL ("ipod-library://item/item.mp3?id=123"));
}

TEST (ContentQueries, ATrackMatchingInTwoFieldsIsListedTwice)
{
    Contents c;
    // One file whose title and artist both contain "echo", in the tags as well as in the two
    // halves of its name. A count of two below therefore comes from two fields, not from two
    // files.
    const auto file = c.music.getChildFile ("Echo - Echo.wav");
    {
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, "Echo Chamber");
        tags.set (juce::WavAudioFormat::riffInfoArtist, "Echoes");
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. It lives in this inner block so that its
        // destructor finishes the WAV and closes the file before the scan reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, tags, 0));
        juce::AudioBuffer<float> silence (2, 441);
        silence.clear();
        // 441 frames at 44100 Hz are 10 ms of silence, enough for a real WAV file that carries
        // tags.
        writer->writeFromAudioSampleBuffer (silence, 0, 441);
    }
    platform::MediaLibrary::getInstance().scan();
    const auto artists = c.loader.iPodArtist();
    ASSERT_EQ (artists.size(), 1u);
    EXPECT_EQ (c.loader.tracks (1, artists[0].persistentId, "echo").size(), 2u);
    // There is only one artist, so its id plus one names no collection and the artist tab lists
    // nothing. The same wrong id does no harm in the next call.
    EXPECT_EQ (c.loader.tracks (1, artists[0].persistentId + 1, "").size(), 0u);
    EXPECT_EQ (c.loader.tracks (3, artists[0].persistentId + 1, "").size(), 1u); // the genre tab takes no collection
}

// Goes through four states of the folder: missing, present but empty, restored, and present with
// one file deleted. Only the last may remove playlist entries.
TEST (ContentQueries, AMusicFolderThatIsAwayCostsNoPlaylistEntry)
{
    Contents c;
    const auto tracks = c.musicTracks (20);
    ASSERT_EQ (tracks.size(), 20u);
    // Both playlists hold tracks[3], so deleting that one file later has to show in each: 20
    // becomes 19 in the first and 2 becomes 1 in the second.
    const auto first = c.playlist ("first", tracks);
    const auto second = c.playlist ("second", { tracks[3], tracks[4] });
    // The history row names the same track, with the id in its text form, so the end of the test
    // can show that history keeps what the playlists lose.
    ASSERT_TRUE (c.library.manager.insert (db::kTableHistory, [&] { db::LBDBData row; row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) tracks[3].uniqueId); row.audioType = 1; return row; }(), false));

    const auto away = c.root.file ("Music-away");
    ASSERT_TRUE (c.music.moveFileTo (away));
    // No scan runs between the move and this query. The tracks are hidden from the result while
    // the count below shows that their 20 entries are still stored.
    EXPECT_TRUE (c.loader.taglist (first, "").empty());
    EXPECT_EQ (c.library.manager.countTagTracks (first), 20);

    ASSERT_TRUE (c.music.createDirectory()); // an unmounted mount point: empty
    platform::MediaLibrary::getInstance().scan();
    // All 20 files now look deleted although the folder exists. A folder without any items must
    // not be read as 20 deletions, or a drive that is not mounted would empty the playlists.
    EXPECT_TRUE (c.loader.taglist (first, "").empty());
    EXPECT_TRUE (c.loader.taglistBrowseSongInfo (second, "").empty());
    EXPECT_EQ (c.library.manager.countTagTracks (first), 20);
    EXPECT_EQ (c.library.manager.countTagTracks (second), 2);

    ASSERT_TRUE (c.music.deleteRecursively());
    ASSERT_TRUE (away.moveFileTo (c.music));
    platform::MediaLibrary::getInstance().scan();
    // The entries were stored with the ids of the first scan, so finding all 20 again also shows
    // that the ids outlast the move and the rescans.
    EXPECT_EQ (c.loader.taglist (first, "").size(), 20u);

    // A file deleted from a present folder is gone: its entries leave every
    // playlist, while its history row stays.
    const auto gone = platform::MediaLibrary::getInstance().findItem ((std::uint64_t) tracks[3].uniqueId);
    ASSERT_TRUE (gone);
    ASSERT_TRUE (gone->file.deleteFile());
    platform::MediaLibrary::getInstance().scan();
    // Only the first playlist is queried after the deletion, yet the second is expected to have
    // lost its entry too. The clean-up is by track, not by the playlist being read.
    EXPECT_EQ (c.loader.taglist (first, "").size(), 19u);
    EXPECT_EQ (c.library.manager.countTagTracks (first), 19);
    EXPECT_EQ (c.library.manager.countTagTracks (second), 1);
    EXPECT_EQ (c.library.manager.countTable (db::kTableHistory), 1);
}

TEST (ContentQueries, RecordingsWhoseFileIsGoneLeaveTheLibraryUnlessTheFolderIsAway)
{
    Contents c;
    platform::createAppDirectory (platform::appDirRecording);
    const juce::File folder (platform::DirectoryPath::directoryPath (platform::appDirRecording));
    for (const auto* name : { "mix1.m4a", "mix2.m4a" })
    {
        folder.getChildFile (name).replaceWithData ("abc", 3);
        // The character at index 3 is the digit, so "mix1.m4a" gives '1' - '0' = 1 and the rows
        // get the ids 1 and 2. The stored path starts at /Documents instead of naming the real
        // temporary folder.
        c.addRow (std::uint64_t (name[3] - '0'), 5, name, {}, {}, "/Documents/Recording/" + juce::String (name));
    }
    EXPECT_EQ (c.loader.recordingFiles(), juce::StringArray ("mix1.m4a", "mix2.m4a"));

    const auto away = folder.getSiblingFile ("Recording-away");
    ASSERT_TRUE (folder.moveFileTo (away));
    // With the whole folder away the list is empty, but both type 5 rows stay, so the recordings
    // can come back with the folder.
    EXPECT_TRUE (c.loader.recordingFiles().isEmpty());
    EXPECT_EQ (db::getFilePathsByAudioType (c.library.manager, 5).size(), 2);
    ASSERT_TRUE (away.moveFileTo (folder));

    ASSERT_TRUE (folder.getChildFile ("mix1.m4a").deleteFile());
    // The folder is present and one file is missing, so this call leaves the recording out and
    // also deletes its row. The check of the stored paths therefore has to come after it.
    EXPECT_EQ (c.loader.recordingFiles(), juce::StringArray ("mix2.m4a"));
    EXPECT_EQ (db::getFilePathsByAudioType (c.library.manager, 5), juce::StringArray ("/Documents/Recording/mix2.m4a"));
}

TEST (ContentQueries, TutorialTracksAreTheFirstAndFourthDemoTrack)
{
    Contents c;
    // Indices 3 to 6 of the bundle list are the four demo audio files, so 3 is the first and 6 the
    // fourth. The rows carry those names in their paths, while the ids and titles are free.
    c.addRow (1, 8, "one", {}, {}, "/Documents/Files/" + db::BundleFiles::fileName (3));
    c.addRow (2, 8, "four", {}, {}, "/Documents/Files/" + db::BundleFiles::fileName (6));
    c.addRow (3, 7, "mine", {}, {}, "/Documents/Files/mine.mp3");
    ASSERT_EQ (c.loader.tutorialTrack (1).size(), 1u);
    EXPECT_EQ (c.loader.tutorialTrack (1)[0].title(), "one");
    EXPECT_EQ (c.loader.tutorialTrack (2)[0].title(), "four");
    EXPECT_TRUE (c.loader.tutorialTrack (3).empty());
    // An empty search lists the two demo rows of type 8 along with the imported one of type 7, and
    // the imported one comes last.
    EXPECT_EQ (c.loader.cloudCopyTracks ("").size(), 3u);
    EXPECT_EQ (c.loader.cloudCopyTracks ("").back().title(), "mine");
    // Both 24 and -1 lie outside the name list and give an empty name. The path for such an index
    // is then the resources folder itself, not a file.
    EXPECT_EQ (db::BundleFiles::fileName (24), "");
    EXPECT_EQ (db::BundleFiles::fileName (-1), "");
    EXPECT_EQ (db::BundleFiles::bundleFilePath (24), db::BundleFiles::getResourcesFolder());
}

TEST (ContentRecords, ARecordAnswersItsRowAndARecordWithoutOneTheDefaults)
{
    Contents c;
    auto row = mainRow (5, 7, "Song");
    row.album = "Record";
    row.artist = "Band";
    row.genreCategory = 3;
    row.analyzeStatus = db::kStatusAttempted; // tried and failed
    ASSERT_TRUE (c.library.manager.insert (db::kTableMain, row, false));
    const auto record = db::TrackInfoContainer::withAudioID (c.library.manager, { 7, 5, 1 });
    ASSERT_TRUE (record.isValid());
    EXPECT_EQ (record.genreCategory(), 3);
    // Only the attempted bit is set, so the track counts as unsupported. The second row below has
    // the analysed bit as well and doesn't.
    EXPECT_TRUE (record.unsupported());
    EXPECT_FALSE (record.analyzedSongStruct());
    EXPECT_EQ (record.key(), "");
    // nullopt marks a key path the record doesn't answer, which is different from an empty string.
    // The album text is expected under "albumTrackNumber", so changing that mapping fails here.
    const std::pair<const char*, std::optional<juce::String>> keys[] = {
        { "title", juce::String ("Song") }, { "artist", juce::String ("Band") }, { "albumTrackNumber", juce::String ("Record") },
        { "albumTitle", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& [key, value] : keys)
        EXPECT_EQ (record.valueForKeyPath (key), value) << key;

    // The row is used again with only its id and status changed, so the different answers can only
    // come from the status bits.
    row.uniqueID = "6";
    row.analyzeStatus = db::kStatusAnalysed | db::kStatusAttempted | db::kStatusSongStructure;
    ASSERT_TRUE (c.library.manager.insert (db::kTableMain, row, false));
    const auto done = db::TrackInfoContainer::withAudioID (c.library.manager, { 7, 6, 1 });
    EXPECT_FALSE (done.unsupported());
    EXPECT_TRUE (done.analyzedSongStruct());

    const auto none = db::TrackInfoContainer::withAudioID (c.library.manager, { 7, 99, 1 });
    EXPECT_FALSE (none.isValid());
    EXPECT_TRUE (none.unsupported());
    EXPECT_EQ (none.bpm(), 0u);
    EXPECT_EQ (none.title(), "");
    // A record without a row doesn't keep the id it was asked for: { 7, 99, 1 } comes back as type
    // 1, id 0, kind 1. Callers have to check isValid() instead of comparing ids.
    EXPECT_EQ (none.audioID().audioType, 1);
    EXPECT_EQ (none.audioID().kind, 1);
    EXPECT_EQ (none.audioID().uniqueId, 0);
}

// A record read with its analysis holds the track's whole-track waveform and
// song structure from its .EXT; the plain record and a track without
// analysis files hold neither.
TEST (ContentRecords, ARecordWithItsAnalysisHoldsTheWaveformAndTheSongStructure)
{
    Contents c;
    // Only the .EXT file is written. The row names the .DAT path, and the .EXT is expected to be
    // found beside it under the same base name.
    const auto dat = c.documents.getChildFile ("Analyze/ANLZ0000.DAT");
    ASSERT_TRUE (dat.getParentDirectory().createDirectory());
    auto ext = analyzer_::AnalysisExtRecord::makeNew (dat.withFileExtension (".EXT").getFullPathName());
    std::vector<db::sWholeWaveInfo> columns ((std::size_t) db::kWholeWaveColumns);
    // The remainder keeps the values within 0 to 99, which fits a signed byte. Column 57 holds 57,
    // so the check further down would notice a shifted or rescaled waveform.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].maximum = (std::int8_t) (i % 100);
    ext.qwv4 = analyzer_::makeColourOverview (columns.data());
    analyzer_::SongStructureSection song;
    song.genre = 2;
    song.songEndPosition = 64;
    song.phrases.push_back ({ { 1, 1, 1 } });
    song.phrases.push_back ({ { 2, 33, 2 } });
    ext.songStructure = song;
    std::vector<std::uint8_t> image;
    // The image is built in memory first, and 0 means success. Only then does it go to disk, so a
    // failed build stops the test before a bad file is read back.
    ASSERT_EQ (analyzer_::writeExtImage (ext, image), 0);
    ASSERT_TRUE (dat.withFileExtension (".EXT").replaceWithData (image.data(), image.size()));

    auto row = mainRow (8, 7, "Analysed");
    row.filePath = c.documents.getChildFile ("Files/Analysed.wav").getFullPathName();
    row.analyzePath = dat.getFullPathName();
    row.analyzeStatus = db::kStatusAnalysed | db::kStatusAttempted | db::kStatusSongStructure;
    ASSERT_TRUE (c.library.manager.insert (db::kTableMain, row, false));
    const auto record = db::TrackInfoContainer::withAnalysis (c.library.manager, { 7, 8, 1 });
    ASSERT_TRUE (record.isValid());
    // The null checks are assertions because the lines after them dereference the result.
    ASSERT_NE (record.wholeWaveInfo(), nullptr);
    ASSERT_EQ (record.wholeWaveInfo()->size(), (std::size_t) db::kWholeWaveColumns);
    EXPECT_EQ ((*record.wholeWaveInfo())[57].maximum, 57);
    ASSERT_NE (record.songStructInfo(), nullptr);
    EXPECT_EQ (record.songStructInfo()->genre, 2);
    EXPECT_EQ (record.songStructInfo()->phrases.size(), 2u);
    // A copy shares what was read.
    const auto copy = record;
    // This compares the pointers, not the contents: the copy must refer to the same song
    // structure, not to a second one read from the file.
    EXPECT_EQ (copy.songStructInfo(), record.songStructInfo());

    // The same row read without its analysis, so the null results come from the way of reading and
    // not from missing files.
    const auto plain = db::TrackInfoContainer::withAudioID (c.library.manager, { 7, 8, 1 });
    EXPECT_EQ (plain.wholeWaveInfo(), nullptr);
    EXPECT_EQ (plain.songStructInfo(), nullptr);
    c.addRow (9, 7, "Bare");
    // A row without analysis files still gives a valid record, just with null waveform and
    // structure. Only a missing row, as with id 99 below, makes the record invalid.
    const auto bare = db::TrackInfoContainer::withAnalysis (c.library.manager, { 7, 9, 1 });
    ASSERT_TRUE (bare.isValid());
    EXPECT_EQ (bare.wholeWaveInfo(), nullptr);
    EXPECT_EQ (bare.songStructInfo(), nullptr);
    EXPECT_FALSE (db::TrackInfoContainer::withAnalysis (c.library.manager, { 7, 99, 1 }).isValid());
}
