// The database facade's library operations.
#include "MediatorTestSupport.h"

#include "Source/ComLib/DB/main/TagLists.h"

using namespace mediatortest;

TEST (DatabaseFacade, RegisterRecordingTakesItsLengthAndName)
{
    LibraryFixture f;
    db::DatabaseIF facade (*f.library);
    const auto file = f.documents.getChildFile ("Recording/Set 1.wav");
    file.getParentDirectory().createDirectory();
    // Three seconds of silence: 3 * 44100 = 132300 samples at 44100 Hz, which gives the duration
    // of 3.0 checked below.
    ASSERT_TRUE (workertest::writeMonoAsStereoWav (file, std::vector<float> (3 * 44100, 0.0f), 44100.0));

    const auto id = facade.registerRecording (file.getFullPathName());
    // The id is the key for the row lookup below, so the test stops here if the registration gave
    // none.
    ASSERT_NE (id, 0u);
    const auto row = f.row ({ (std::int32_t) db::kAudioTypeRecording, (std::int64_t) id, 1 });
    EXPECT_EQ (row.audioType, db::kAudioTypeRecording);
    EXPECT_NEAR (row.duration, 3.0, 1e-6);
    EXPECT_EQ (row.title, "Set 1");
    EXPECT_EQ (facade.getFilePath ({ (std::int32_t) db::kAudioTypeRecording, (std::int64_t) id, 1 }), "/Documents/Recording/Set 1.wav");
}

TEST (DatabaseFacade, PlaylistAdditionsAreOneUnitAndARolledBackEditLeavesNothing)
{
    LibraryFixture f;
    db::DatabaseIF facade (*f.library);
    const auto list = f.library->createTagList ("Set");
    ASSERT_NE (list, 0);

    // Tracks already listed and repeats are left out; a missing playlist
    // adds nothing and says so.
    ASSERT_TRUE (db::addTracksToTagList (*f.library, list, { imported (1), imported (2) }, { "a", "b" }));
    // Of the three entries only track 3 is new, and it comes twice, so the list grows from two
    // tracks to three.
    ASSERT_TRUE (db::addTracksToTagList (*f.library, list, { imported (2), imported (3), imported (3) }, { "b", "c", "c" }));
    EXPECT_EQ (facade.getTagListTracks (list).size(), 3u);
    EXPECT_TRUE (db::countTagEntries (*f.library, list, { imported (1), imported (3) }));
    // Repeats in the question count: track 1 is listed once, so asking for it twice fails although
    // the track is there.
    EXPECT_FALSE (db::countTagEntries (*f.library, list, { imported (1), imported (1) }));
    EXPECT_FALSE (db::addTracksToTagList (*f.library, list + 100, { imported (4) }, { "d" }));
    // One track with no location beside it is refused, although the list itself exists.
    EXPECT_FALSE (db::addTracksToTagList (*f.library, list, { imported (4) }, {}));

    ASSERT_TRUE (facade.startPlaylistEdit());
    EXPECT_TRUE (facade.addToTagList (list, imported (5), "e"));
    facade.removeFromTagList (list, imported (1));
    // The edit sees its own changes before it is committed or rolled back.
    EXPECT_TRUE (facade.isInTagList (list, imported (5)));
    ASSERT_TRUE (facade.rollbackPlaylistEdit());
    std::vector<std::int64_t> ids;
    for (const auto& track : facade.getTagListTracks (list))
        ids.push_back (track.uniqueId);
    // Both halves of the edit are undone: track 5 is gone again and track 1 is back in its old
    // place at the front.
    EXPECT_EQ (ids, (std::vector<std::int64_t> { 1, 2, 3 }));
}
