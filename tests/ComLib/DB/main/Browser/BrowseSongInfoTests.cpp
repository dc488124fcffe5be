// The song record a list hands to a deck: built from a streamed track, a
// library row, a stored path or an identity, archived for the deck screen
// and turned into the now-playing information.
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace librarytest;

namespace
{
// Sends a record through the archive's text form and back, so the tests see what a reader of
// stored text would get. Decoding takes no folder as an argument, so tests that depend on the
// documents folder set up their temporary one before calling this.
db::BrowseSongInfo archivedAndBack (const db::BrowseSongInfo& song)
{
    platform::KeyedArchiver coder;
    song.encodeWithCoder (coder);
    return db::BrowseSongInfo::initWithCoder (platform::KeyedUnarchiver (coder.archivedText()));
}
} // namespace

// What follows the documents folder in an archived path is kept and put under the present folder,
// with the folder's name matched in either case: /OTHER/documents/Recording/r.m4a becomes
// Recording/r.m4a under it. Catalogue paths starting with /v4/ or /V4/ and paths with a scheme in
// front are no files on disk and stay as they are. A path with no documents folder in it whose
// file is missing becomes the folder itself, and its file name is lost.
TEST (BrowseSongInfo, ArchivedPathsAreMovedToTheCurrentDocumentsFolder)
{
    TemporaryDocuments docs;
    const auto here = docs.documents.getFullPathName();
    const struct
    {
        juce::String archived, decoded;
    } cases[] = {
        { "/var/mobile/Containers/Data/X/Documents/Files/a.mp3", here + "/Files/a.mp3" },
        { "/OTHER/documents/Recording/r.m4a", here + "/Recording/r.m4a" },
        { "/v4/catalog/tracks/123/", "/v4/catalog/tracks/123/" },
        { "/V4/catalog/tracks/9", "/V4/catalog/tracks/9" },
        { "soundcloud:tracks:3000000000", "soundcloud:tracks:3000000000" },
        { "ipod-library://item/item.mp3?id=5", "ipod-library://item/item.mp3?id=5" },
        { "/tmp/elsewhere/a.mp3", here },
    };
    for (const auto& c : cases)
    {
        db::BrowseSongInfo song;
        song.filePath = c.archived;
        EXPECT_EQ (archivedAndBack (song).filePath, c.decoded) << c.archived;
    }
}

// A track loaded from outside the documents folder whose file is still
// there keeps its path; once the file is gone the path is re-rooted.
TEST (BrowseSongInfo, AnArchivedPathOfAFileStillThereStays)
{
    TemporaryDocuments docs;
    // Placed beside the documents folder, not inside it, so the path can only survive because the
    // file exists. Its content is four letters and no real audio, so existence is all that is put
    // to the test.
    const auto outside = docs.documents.getParentDirectory().getChildFile ("Music/a track.wav");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory());
    ASSERT_TRUE (outside.replaceWithText ("RIFF"));
    db::BrowseSongInfo song;
    song.filePath = outside.getFullPathName();
    EXPECT_EQ (archivedAndBack (song).filePath, outside.getFullPathName());
    // The same record is archived again and only the disk has changed, which shows that the
    // decision does not come from anything stored in the record.
    ASSERT_TRUE (outside.deleteFile());
    EXPECT_EQ (archivedAndBack (song).filePath, docs.documents.getFullPathName());
}

// Each value is picked so that a loss would show: the id 3000000000 is above 2147483647 and would
// not fit a signed 32-bit integer, the duration has a fraction, and the artwork is 4 by 3 so that
// swapped sides are noticed. The streaming path is of a kind that decoding leaves alone, so it can
// be compared unchanged.
TEST (BrowseSongInfo, ArchiveKeepsTheRecordButNotItsSupportFlag)
{
    TemporaryDocuments docs;
    db::BrowseSongInfo song;
    song.audioID = { 6, 3000000000LL, 1 };
    song.title = "Title";
    song.artist = "Artist";
    song.album = "Album";
    song.filePath = "soundcloud:tracks:3000000000";
    song.duration = 215.5;
    song.artworkPath = "https://img/a.jpg";
    song.artworkImage = juce::Image (juce::Image::RGB, 4, 3, true);
    song.iCloudItem = true;
    // Confirms that the flag starts out set; only then does finding it cleared after decoding show
    // that the archive does not carry it over.
    ASSERT_TRUE (song.isSupportedItem);

    const auto back = archivedAndBack (song);
    EXPECT_EQ (back.audioID.audioType, 6);
    EXPECT_EQ (back.audioID.uniqueId, 3000000000LL);
    EXPECT_EQ (back.audioID.kind, 1);
    EXPECT_EQ (back.title, "Title");
    EXPECT_EQ (back.artist, "Artist");
    EXPECT_EQ (back.album, "Album");
    EXPECT_EQ (back.filePath, song.filePath);
    EXPECT_DOUBLE_EQ (back.duration, 215.5);
    EXPECT_EQ (back.artworkPath, song.artworkPath);
    EXPECT_EQ (back.artworkImage.getWidth(), 4);
    EXPECT_EQ (back.artworkImage.getHeight(), 3);
    EXPECT_TRUE (back.iCloudItem);
    EXPECT_FALSE (back.isSupportedItem);
}

// An empty record still gives a title, an artist and a duration, so a reader finds all three keys.
// Artwork is added only when the record has an image, which is why the size is 3 here and the
// fourth key appears in the second half.
TEST (BrowseSongInfo, PlayingInfoOfAnEmptyRecordIsTwoEmptyTextsAndZero)
{
    const auto info = db::BrowseSongInfo::createPlayingInfoWithSongInfo (db::BrowseSongInfo {});
    EXPECT_EQ (info.size(), 3);
    EXPECT_EQ (info[db::BrowseSongInfo::kPlayingInfoTitle].toString(), "");
    EXPECT_EQ (info[db::BrowseSongInfo::kPlayingInfoArtist].toString(), "");
    EXPECT_EQ ((double) info[db::BrowseSongInfo::kPlayingInfoDuration], 0.0);

    db::BrowseSongInfo withArt;
    withArt.artworkImage = juce::Image (juce::Image::ARGB, 2, 2, true);
    EXPECT_TRUE (db::BrowseSongInfo::createPlayingInfoWithSongInfo (withArt).contains (db::BrowseSongInfo::kPlayingInfoArtwork));
}

// The service number picks the audio type: 0 gives type 6 and 1 gives type 2, both with the
// track's own id. Service 5 matches neither and gives type 1 with id 0, so the native id is
// dropped while title, artist, path and artwork still come through.
TEST (BrowseSongInfo, StreamTrackGivesTheServicesIdentity)
{
    streaming::Track native;
    native.id = 3000000000LL;
    native.title = "abc";
    native.artist = "who";
    native.url = "soundcloud:tracks:3000000000";
    native.artworkUrl = "https://img/x.jpg";
    native.durationMs = 215000;
    native.genreCategory = 2;

    const struct
    {
        int service, audioType;
        std::int64_t uniqueId;
    } cases[] = { { 0, 6, 3000000000LL }, { 1, 2, 3000000000LL }, { 5, 1, 0 } };
    for (const auto& c : cases)
    {
        const auto track = db::StreamTrack::fromNative (native, c.service);
        // The name comes back with a trailing space, and the record's title takes it over
        // unchanged, so code that compares titles has to allow for it. The length turns from
        // 215000 ms into 215 seconds, and the native genre category of 2 is not carried over.
        EXPECT_EQ (track.name, "abc ");
        EXPECT_DOUBLE_EQ (track.duration, 215.0);
        EXPECT_EQ (track.genre.category, 0);
        const auto song = db::BrowseSongInfo::fromStreamTrack (track);
        EXPECT_EQ (song.audioID.audioType, c.audioType) << c.service;
        EXPECT_EQ (song.audioID.uniqueId, c.uniqueId) << c.service;
        EXPECT_EQ (song.title, "abc ");
        EXPECT_EQ (song.artist, "who");
        EXPECT_EQ (song.filePath, native.url);
        EXPECT_EQ (song.artworkPath, native.artworkUrl);
        EXPECT_TRUE (song.album.isEmpty());
    }
}

// A length that is missing, zero or negative reads as 0 seconds, down to the smallest int, which
// could not be negated without overflow. The last case, 75500 ms, must give 75.5, so the division
// has to keep its fraction.
TEST (BrowseSongInfo, AStreamTracksNegativeOrAbsentLengthReadsZero)
{
    const struct
    {
        std::optional<int> durationMs;
        double seconds;
    } cases[] = { { std::nullopt, 0.0 }, { 0, 0.0 }, { -1, 0.0 }, { std::numeric_limits<int>::min(), 0.0 }, { 75500, 75.5 } };
    for (const auto& c : cases)
    {
        streaming::Track native;
        if (c.durationMs)
            native.durationMs = *c.durationMs;
        const auto track = db::StreamTrack::fromNative (native, 1);
        EXPECT_DOUBLE_EQ (track.duration, c.seconds) << c.durationMs.value_or (0);
        EXPECT_DOUBLE_EQ (db::BrowseSongInfo::fromStreamTrack (track).duration, c.seconds);
    }
}

// Compares two ways to a record for the same library row. Looking up by path gives only the
// identity and the duration, with title and path left empty, while looking up by identity also
// fills in the title and the full path.
TEST (BrowseSongInfo, RecordsFromTheLibrary)
{
    TemporaryDocuments docs;
    Library library;
    platform::UserDefaults defaults { docs.root.file ("defaults.json") };
    // The loader is handed the library's manager and the defaults, so it is declared after both
    // and destroyed before them.
    db::ContentsLoader loader { library.manager, platform::MediaLibrary::getInstance(), defaults };

    auto gone = mainRow (41, 7, "gone");
    gone.duration = 12.5;
    ASSERT_TRUE (library.manager.insert (db::kTableMain, gone, false));
    const auto path = docs.documents.getChildFile ("Files/gone.wav").getFullPathName();

    const auto fromPath = db::BrowseSongInfo::fromFilePath (path, library.manager);
    EXPECT_EQ (fromPath.audioID.audioType, 7);
    EXPECT_EQ (fromPath.audioID.uniqueId, 41);
    EXPECT_DOUBLE_EQ (fromPath.duration, 12.5);
    EXPECT_TRUE (fromPath.title.isEmpty());
    EXPECT_TRUE (fromPath.filePath.isEmpty());

    // A path the library does not know gives audio type 0 with kind 1, so a caller can tell it
    // from a found row by the type.
    const auto unknown = db::BrowseSongInfo::fromFilePath ("/nowhere/x.wav", library.manager);
    EXPECT_EQ (unknown.audioID.audioType, 0);
    EXPECT_EQ (unknown.audioID.kind, 1);

    const auto byId = db::BrowseSongInfo::fromAudioID ({ 7, 41, 1 }, loader, library.manager);
    EXPECT_EQ (byId.title, "gone");
    EXPECT_EQ (byId.filePath, docs.documents.getChildFile ("Files/gone.wav").getFullPathName());

    // The same id 41 under type 5 does not find the row stored with type 7: type and id identify a
    // track together. The result is an empty record with type 1 and id 0, still marked as
    // supported, so that flag does not tell whether the lookup succeeded.
    const auto recording = db::BrowseSongInfo::fromAudioID ({ 5, 41, 1 }, loader, library.manager);
    EXPECT_EQ (recording.audioID.audioType, 1);
    EXPECT_EQ (recording.audioID.uniqueId, 0);
    EXPECT_TRUE (recording.title.isEmpty());
    EXPECT_TRUE (recording.isSupportedItem);
}
