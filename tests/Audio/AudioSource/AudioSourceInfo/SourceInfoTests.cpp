/*
 * Checks how track locations are cut down for storage, how beat grids are shared by reference
 * count, how source records are copied and how cue point lists look up and sort their records. The
 * location tests run in a fixture that points the process-wide documents folder at a temporary
 * directory and clears it again, since a leftover value would change later results. The lifetime
 * tests use grids that bump a counter when destroyed, so deletion can be seen from outside. Two
 * tests drop counts by hand to imitate a dying grid, and put them back so that the real owners'
 * releases still balance.
 */
#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ClipInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using namespace vqxfrm;

namespace
{
// A documents folder of the test's own, ending in "/Documents".
class DocumentsFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("SourceInfoTests-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        // The container name holds a space and multi-byte UTF-8 characters, so a prefix comparison
        // that mixes up byte and character counts would cut the path in the wrong place.
        documents = root.getChildFile (juce::CharPointer_UTF8 ("Container \xc3\x9c\xe2\x99\xab")).getChildFile ("Documents");
        // A fatal failure here keeps the test body from running, so no location is checked against
        // a folder that doesn't exist.
        ASSERT_TRUE (documents.createDirectory());
        platform::DocumentsFolder::set (documents.getFullPathName());
    }

    void TearDown() override
    {
        // The override is static and outlives the fixture; the DocumentsFolder test below expects
        // get() to equal the default at its start.
        platform::DocumentsFolder::set ({});
        root.deleteRecursively();
    }

    juce::File root, documents;
};

// A stored grid with a destruction counter, to watch counted references.
struct WatchedGrid : public FormattedBeatGrid
{
    // The counter is held by reference and written in the destructor, so it must be declared
    // before whatever owns the grid and outlive it.
    explicit WatchedGrid (std::atomic<int>& counter) : FormattedBeatGrid (120.0), destroyed (counter) {}
    ~WatchedGrid() override { ++destroyed; }
    std::atomic<int>& destroyed;
};

// The smallest grid that can be stored in a source record: it reports no beats and exists for its
// reference count and its destruction counter.
struct WatchedStoredGrid : public IBeatGrid
{
    explicit WatchedStoredGrid (std::atomic<int>& counter) : destroyed (counter) {}
    ~WatchedStoredGrid() override { ++destroyed; }
    int getNumBeats (int* percent) const override { *percent = 0; return 0; }
    int getCompletePercent() const override { return 100; }
    int getBeats (int, FormattedBeat*, int) const override { return 0; }
    std::atomic<int>& destroyed;
};
} // namespace

using TrackLocationTest = DocumentsFolderFixture;

// A location at or below the documents folder loses what comes before its last component:
// "<root>/Container .../Documents/Files/a.mp3" becomes "/Documents/Files/a.mp3". The match must
// end at a path separator, or "DocumentsOld" would be cut as well.
TEST_F (TrackLocationTest, LocationsInsideTheDocumentsFolderKeepOnlyDocumentsAndBelow)
{
    const auto docs = documents.getFullPathName();
    struct Case { juce::String location; juce::String stored; };
    const Case cases[] = {
        { docs + "/Files/a.mp3", "/Documents/Files/a.mp3" },
        { docs + juce::String (juce::CharPointer_UTF8 ("/Recording/Rec-\xc3\xa9t\xc3\xa9.wav")), juce::CharPointer_UTF8 ("/Documents/Recording/Rec-\xc3\xa9t\xc3\xa9.wav") },
        { docs, "/Documents" },
        // Kept whole: another app's or the user's own Documents, a sibling
        // folder sharing the prefix, a different case on a case-sensitive
        // system, and paths already stored.
        { "/home/someone/Music/b.flac", "/home/someone/Music/b.flac" },
        { "/home/someone/Documents/c.wav", "/home/someone/Documents/c.wav" },
        { docs + "Old/d.mp3", docs + "Old/d.mp3" },
        { docs.toUpperCase() + "/Files/e.mp3", docs.toUpperCase() + "/Files/e.mp3" },
        { "/Documents/Files/a.mp3", "/Documents/Files/a.mp3" },
        // Not file paths.
        { "ipod-library://item/item.m4a?id=4242", "ipod-library://item/item.m4a?id=4242" },
        { "IPOD-LIBRARY://item/item.mp3?id=1", "IPOD-LIBRARY://item/item.mp3?id=1" },
        { "soundcloud:tracks:123456", "soundcloud:tracks:123456" },
        { "/v4/catalog/tracks/987", "/v4/catalog/tracks/987" },
        { "/V4/catalog/tracks/987", "/V4/catalog/tracks/987" },
        { "Files/relative.mp3", "Files/relative.mp3" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (normaliseTrackLocation (c.location), c.stored) << c.location;
}

TEST_F (TrackLocationTest, StoredLocationsAreStable)
{
    const auto location = documents.getChildFile ("Files/x.mp3").getFullPathName();
    const auto stored = normaliseTrackLocation (location);
    // Normalising twice must equal normalising once, because a stored location may pass through
    // the function again.
    EXPECT_EQ (normaliseTrackLocation (stored), stored);
    // Putting the folder's parent in front of the stored form gives back the full path, so the
    // shortening loses nothing while the folder is known.
    EXPECT_EQ (documents.getParentDirectory().getFullPathName() + stored, location);
}

TEST (DocumentsFolder, DefaultFollowsXdgDataHome)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The lookup above gives an empty string both for an unset variable and for one set to
    // nothing. The raw getenv tells them apart, so the environment can be put back exactly as it
    // was.
    const bool wasSet = std::getenv ("XDG_DATA_HOME") != nullptr;

    ::setenv ("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ (platform::DocumentsFolder::getDefault(), "/srv/data/BrenmarDJ/Documents");
    // With no folder set, get() gives the same answer as getDefault().
    EXPECT_EQ (platform::DocumentsFolder::get(), "/srv/data/BrenmarDJ/Documents");

    ::setenv ("XDG_DATA_HOME", "relative/ignored", 1);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // A relative value is ignored, as the XDG rules ask, and the path under the home directory is
    // used. The answer differs from the one above within one process, so the variable is read
    // again and not cached.
    EXPECT_EQ (platform::DocumentsFolder::getDefault(), home + "/.local/share/BrenmarDJ/Documents");

    platform::DocumentsFolder::set ("/tmp/elsewhere/Documents/");
    // The trailing slash is dropped, so callers can append "/Files" without doubling it.
    EXPECT_EQ (platform::DocumentsFolder::get(), "/tmp/elsewhere/Documents");
    platform::DocumentsFolder::set ({});

    if (wasSet)
        ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");
}

// Follows one grid's count: 1 for the holder, 2 with a handed-out reference, 3 with a copied
// holder, back to 1 when the inner scope ends, and destruction with the last holder.
TEST (BeatGridHolder, HandsOutCountedReferencesAndReleasesItsGrid)
{
    std::atomic<int> destroyed { 0 };
    // The raw pointer owns nothing. It may be used while the holder lives, but not once the outer
    // scope has closed.
    auto* grid = new WatchedGrid (destroyed);
    {
        BeatGridHolderPtr holder (grid);
        EXPECT_EQ (grid->getReferenceCount(), 1);
        {
            const auto reference = holder->getBeatGrid();
            EXPECT_EQ (reference.get(), grid);
            EXPECT_EQ (grid->getReferenceCount(), 2);

            // A second holder made from the first shares the grid.
            const BeatGridHolder copy (*holder);
            EXPECT_EQ (grid->getReferenceCount(), 3);
        }
        EXPECT_EQ (grid->getReferenceCount(), 1);
        EXPECT_EQ (destroyed.load(), 0);
    }
    EXPECT_EQ (destroyed.load(), 1);

    // Building the pointer from a null grid still creates a holder. Callers must therefore test
    // the result of getBeatGrid(), not the holder pointer.
    const BeatGridHolderPtr empty (nullptr);
    ASSERT_TRUE (empty);
    EXPECT_FALSE (empty->getBeatGrid());
}

TEST (BeatGridHolder, GridBeingDestroyedIsNotHandedOut)
{
    std::atomic<int> destroyed { 0 };
    auto* grid = new WatchedGrid (destroyed);
    BeatGridHolder holder (grid);

    // Another thread dropped the last count: the grid is on its way out.
    grid->decReferenceCountWithoutDeleting();
    // A grid whose count has reached zero must not be raised to one again: the thread that dropped
    // it is about to delete it, and the new reference would dangle.
    EXPECT_FALSE (holder.getBeatGrid());
    // The refused request leaves the count at zero, with no brief increment left behind.
    EXPECT_EQ (grid->getReferenceCount(), 0);

    grid->incReferenceCount(); // give the holder its count back for its release
}

TEST (BeatGridHolder, LastReleaseOnTheAudioThreadGoesToTheDisposer)
{
    // Static because the lambda captures nothing and so can't reach a local variable of the test.
    static std::atomic<RefCountedObjEx*> handedOver { nullptr };
    EngineObjectDeleter::setAudioThreadDisposer ([] (RefCountedObjEx* object) noexcept {
        handedOver = object;
        // Returning true reports that the object was taken over, so it isn't deleted on the audio
        // thread.
        return true;
    });

    std::atomic<int> destroyed { 0 };
    BeatGridHolderPtr holder (new WatchedGrid (destroyed));
    // The address is noted before the reset, to compare with what the disposer receives. It is the
    // holder that is handed over; the grid goes later, with the holder's destructor.
    auto* holderObject = holder.get();

    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) { holder.reset(); });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    EXPECT_EQ (handedOver.load(), holderObject);
    EXPECT_EQ (destroyed.load(), 0);

    // The disposer is a process-wide setting, so it is removed before the test ends. The exchange
    // below also empties the static pointer, leaving no address of a deleted object behind.
    EngineObjectDeleter::setAudioThreadDisposer (nullptr);
    EngineObjectDeleter::dispose (handedOver.exchange (nullptr)); // the deleter thread's part
    EXPECT_EQ (destroyed.load(), 1);
}

TEST (AudioSourceInfo, ClipRecordIsCountedOnceWhicheverFaceHoldsIt)
{
    RefCountedObjExPtr<ClipInfo, EngineObjectDeleter> clip (new AudioClipInfo());
    ASSERT_NE (clip->asAudioClipInfo(), nullptr);
    EXPECT_EQ (std::as_const (*clip).asOtherClipInfo(), nullptr);

    // The same object is now held through another base class. With a separate count in each base,
    // clip would still read 1 here, and the first face released would delete the record under the
    // other.
    RefCountedObjExPtr<AudioSourceInfo, EngineObjectDeleter> asSource (clip->asAudioClipInfo());
    EXPECT_EQ (clip->getReferenceCount(), 2);
    asSource.reset();
    EXPECT_EQ (clip->getReferenceCount(), 1);
}

TEST (AudioSourceInfo, CopyTakesItsOwnReferencesAndSkipsDyingOnes)
{
    std::atomic<int> destroyed { 0 };
    RefCountedObjExPtr<DjPlayerAudioSourceInfo, EngineObjectDeleter> source (new DjPlayerAudioSourceInfo());
    source->sourceKind = 1;
    source->libraryKey = 0x1122334455667788;
    source->location = "/Documents/Files/a.mp3";
    source->tempo = 128.0f;
    source->key = { 5, 0 };
    auto* grid = new WatchedStoredGrid (destroyed);
    source->beatGridData = grid;
    source->hotCueList = std::make_unique<CuePointInfoList> (8);
    // An in point of 1500 ms with -1 for the out point, which stands for not set.
    source->hotCueList->getCuePointByIndex (2)->setPointsMs (1500, -1);

    RefCountedObjExPtr<DjPlayerAudioSourceInfo, EngineObjectDeleter> copy (new DjPlayerAudioSourceInfo());
    copy->copyFrom (*source);
    EXPECT_EQ (copy->libraryKey, 0x1122334455667788);
    EXPECT_EQ (copy->location, "/Documents/Files/a.mp3");
    EXPECT_EQ (copy->key, (IKeyInfo::KeyCode { 5, 0 }));
    EXPECT_EQ (copy->beatGridData.get(), grid);
    EXPECT_EQ (grid->getReferenceCount(), 2);
    // The count belongs to the object and is not among the copied fields. Taking over the source's
    // count would upset the copy's own lifetime.
    EXPECT_EQ (copy->getReferenceCount(), 1);

    // The cue lists are copies of their own.
    ASSERT_NE (copy->hotCueList, nullptr);
    EXPECT_NE (copy->hotCueList.get(), source->hotCueList.get());
    copy->hotCueList->getCuePointByIndex (2)->setPointsMs (9000, -1);
    EXPECT_EQ (source->hotCueList->getConstCuePointByIndex (2)->getInPointMs(), 1500);

    // Onto itself: nothing changes.
    copy->copyFrom (*copy);
    // Copying onto itself must neither add a reference nor drop the old grid before taking the new
    // one.
    EXPECT_EQ (grid->getReferenceCount(), 2);

    // A record whose grid is being destroyed gives no grid.
    RefCountedObjExPtr<DjPlayerAudioSourceInfo, EngineObjectDeleter> fresh (new DjPlayerAudioSourceInfo());
    // Two holders, source and copy, own a count each, so two decrements bring it from 2 to 0 while
    // both still point at the grid. The two increments further down restore what their releases
    // will take away.
    grid->decReferenceCountWithoutDeleting();
    grid->decReferenceCountWithoutDeleting();
    fresh->copyFrom (*source);
    EXPECT_FALSE (fresh->beatGridData);
    grid->incReferenceCount();
    grid->incReferenceCount();

    copy.reset();
    // The copy's release takes the count from 2 to 1, so the grid survives until the source goes
    // as well.
    EXPECT_EQ (destroyed.load(), 0);
    source.reset();
    EXPECT_EQ (destroyed.load(), 1);
}

TEST (CuePointInfoList, ListsHoldAtMost100UnsetRecordsWithConsecutiveIds)
{
    testkit::CheckLog checks;
    struct Case { int requested; int held; };
    // Requests are clamped to the range 0 to 100: 250 gives 100 records and -5 gives none.
    for (const auto& c : { Case { 8, 8 }, Case { 250, 100 }, Case { 0, 0 }, Case { -5, 0 } })
        EXPECT_EQ (CuePointInfoList (c.requested).size(), c.held) << c.requested;

    CuePointInfoList list (8);
    for (int i = 0; i < 8; ++i)
    {
        const auto* record = list.getRecord (i);
        EXPECT_EQ (record->getID(), i);
        EXPECT_EQ (record->getInPointMs(), -1);
        EXPECT_EQ (record->getOutPointMs(), -1);
        // The record has a fraction extension at index 0, so its initial 0/1 is returned and not
        // the 3/3 passed as a fallback.
        EXPECT_EQ (record->getExtendedFractionInfo (0, { 3, 3 }), (Fraction<unsigned short> { 0, 1 }));
    }

    // The const lookup hides records without an in point, while the non-const one returns them so
    // that they can be filled in. An in point of 0 counts as set; -1 does not.
    EXPECT_EQ (list.getConstCuePointByIndex (3), nullptr);
    list.getCuePointByIndex (3)->setPointsMs (0, -1);
    EXPECT_NE (list.getConstCuePointByIndex (3), nullptr);

    // Ids run from 0 to 7 in a list of eight, so 8 and 9 find nothing, and both lookups report it
    // to the check log.
    EXPECT_EQ (list.getCuePointByID (8), nullptr);
    EXPECT_EQ (list.getConstCuePointByID (9), nullptr);
    EXPECT_TRUE (checks.contains ("ICuePointInfo - getCuePointByID"));
    EXPECT_TRUE (checks.contains ("ICuePointInfo - getConstCuePointByID"));
}

TEST (CuePointInfoList, SortPutsUnsetPointsLastAndLargerIdsFirstOnTies)
{
    CuePointInfoList list (4);
    const int inPoints[] = { 5000, -1, 1200, 1200 };
    for (int i = 0; i < 4; ++i)
        list.getRecord (i)->setPointsMs (inPoints[i], -1);

    list.sortByPosition();
    // Ids 2 and 3 tie at 1200 ms and the larger comes first; id 0 follows at 5000 ms, and id 1,
    // which has no point, goes last despite its smaller number.
    const int expectedIds[] = { 3, 2, 0, 1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list.getRecord (i)->getID(), expectedIds[i]);
    // Id 2 now sits at index 1, so a lookup by id must search the records and not use the id as an
    // index.
    EXPECT_EQ (list.getCuePointByID (2)->getInPointMs(), 1200);
}

TEST (CuePointInfoList, RecordsKeepExactlyOneExtensionOfEachKind)
{
    testkit::CheckLog checks;
    CuePointInfoList list (1);
    auto* record = list.getRecord (0);
    // Index 1 doesn't exist: the setter refuses it, the getter returns the caller's fallback of
    // 1/4, and both leave an entry in the check log.
    EXPECT_FALSE (record->setExtendedFraction (1, { 2, 1 }));
    EXPECT_EQ (record->getExtendedFractionInfo (1, { 1, 4 }), (Fraction<unsigned short> { 1, 4 }));
    EXPECT_TRUE (checks.contains ("ICuePointInfo - setExtendedFraction"));
    EXPECT_TRUE (checks.contains ("ICuePointInfo - getExtendedFractionInfo"));

    EXPECT_TRUE (record->setExtendedFraction (0, { 1, 2 }));
    const auto copy = record->createCopy();
    EXPECT_EQ (copy->getExtendedFractionInfo (0, {}), (Fraction<unsigned short> { 1, 2 }));

    // The basic record carries no extensions, so reading one returns the fallback and writing one
    // returns false.
    const BasicCueInfo basic;
    EXPECT_EQ (basic.getID(), -1);
    EXPECT_EQ (basic.getOutPointMs(), -1);
    EXPECT_EQ (basic.getExtendedIntInfo (0, 42), 42);
    EXPECT_FALSE (BasicCueInfo (1, 2, 3).setExtendedInteger (0, 5));
}
