// The browser's lists a DJ keeps, over a library and a documents folder of
// the test's own: imported files deleted from the track list (at once by a
// swipe, or in an edit that Cancel undoes), history days, the playlists
// page with its cells and section headers, the row menu, and the
// recordings list with their cue sheets.
//
// The library is the process's shared one: the suite opens it once in its
// own folder (CTest runs each suite in a process of its own).

#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/browser/CellPopup.h"
#include "Source/screens/browser/EditStateManager.h"
#include "Source/screens/browser/FileCell.h"
#include "Source/screens/browser/HistoryViewController.h"
#include "Source/screens/browser/LibraryFileRemoval.h"
#include "Source/screens/browser/ListCell.h"
#include "Source/screens/browser/LoadTrackRequest.h"
#include "Source/screens/browser/PlaylistViewController.h"
#include "Source/screens/browser/QamoPlaylistCell.h"
#include "Source/screens/browser/RecordingViewController.h"
#include "Source/screens/browser/SectionHeaderView.h"
#include "Source/screens/browser/TaglistViewController.h"
#include "Source/screens/browser/TrackViewController.h"
#include "Source/screens/deck/CautionAlert.h"
#include "support/MessageThread.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
// Two separate number series: kFilesMode goes into a page's tabMode, while the other four go into
// tabType.
constexpr int kTracksTab = 0, kFilesMode = 3, kPlaylistsTab = 6, kHistoryTab = 7, kRecListTab = 9;

// The path is looked up on each call and the folder created if it is gone, so a test may delete
// its folder at the end and the next one can still write there.
juce::File appFolder (int kind)
{
    const juce::File folder (platform::DirectoryPath::directoryPath (kind));
    folder.createDirectory();
    return folder;
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the calling
// test carries on, and its own checks then report the file as absent.
void writeFile (const juce::File& file, const juce::String& text = "audio")
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

// A short silent WAV file.
bool writeSilence (const juce::File& file)
{
    // 441 samples at 44100 Hz make 10 ms. The audio is real, unlike the text that writeFile
    // stores, because these files are scanned by the media library.
    juce::AudioBuffer<float> silence (1, 441);
    silence.clear();
    juce::WavAudioFormat wav;
    // The writer owns the stream. Both go when the function returns, which completes the WAV
    // header and closes the file, so the caller can scan it straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
}

// Counts the library's row changes as the main thread hears them.
struct MainRowChanges
{
    // The lambda captures this, so the object must stay where it was built for as long as it is
    // registered; the destructor takes the observer out under the same key.
    MainRowChanges()
    {
        platform::NotificationCenter::defaultCenter().addObserver (this, "DBNotificationUpdateMainDB", nullptr,
                                                                   [this] (const platform::Notification&) { ++heard; });
    }
    ~MainRowChanges() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
    int heard = 0;
};

// The documents folder lives for the whole suite and the library is shared too, so rows, playlists
// and files left by one test are there for the next. That is why the tests clear what they made,
// and some clear before they start as well.
class BrowserKeptLists : public ::testing::Test
{
protected:
    // The temporary folder has to exist before the first appFolder call, since the app's
    // directories resolve inside it. The database folder is then made ahead of the first use of
    // the shared library.
    static void SetUpTestSuite()
    {
        documents = std::make_unique<librarytest::TemporaryDocuments>();
        appFolder (platform::appDirDatabase);
    }
    static void TearDownTestSuite() { documents.reset(); }

    void SetUp() override
    {
        // The settings go to a file in the temporary folder, and TearDown passes an empty File to
        // let go of it. The file name is the same for each test.
        platform::UserDefaults::setStandardFile (documents->root.file ("defaults.json"));
        db::SortState::writeCurrentSort ({ db::SortState::title, 0 }, kTracksTab);
    }
    void TearDown() override
    {
        // The slot is shared by the whole process and would keep an alert raised by one test, such
        // as the demo caution of the row menu, into the next, where a check for a non-null alert
        // would pass without cause.
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
        platform::UserDefaults::setStandardFile ({});
    }

    static db::LBDBManager& library() { return db::LBDBManager::sharedManager(); }

    // A page on a navigation stack, shown on a headless screen.
    template <typename Page>
    struct Shown
    {
        explicit Shown (std::shared_ptr<Page> p, int tab, int tableType, int tabMode = 0) : screen (667.0, 375.0), page (std::move (p))
        {
            // Tab, mode and table type are set before createSubViews and load, because those two
            // calls build and fill the page for the kind of list it is to show.
            page->contentsView()->tabType = tab;
            page->contentsView()->tabMode = tabMode;
            page->contentsView()->tableType = tableType;
            navigation = std::make_shared<ui::NavigationController> (page);
            // The page gets a plain pointer back to its stack, while the stack holds the page.
            // Shown keeps a shared reference to both, so the pointer stays good for as long as the
            // test uses the page.
            page->navigation = navigation.get();
            page->contentsView()->createSubViews();
            screen.root().present (navigation, false);
            // One layout pass comes before load, to give the views their sizes, and one after it,
            // to give the loaded rows their cells.
            screen.window().layoutIfNeeded();
            page->contentsView()->load();
            screen.window().layoutIfNeeded();
        }
        // Cells after a change of the list.
        ui::TableViewCell* cell (ui::TableView& table, ui::TableView::IndexPath path)
        {
            // Layout runs before the lookup so that rows changed since the last pass have their
            // cells. After a reload the tests ask for the cell again instead of keeping the old
            // pointer.
            screen.window().layoutIfNeeded();
            return table.cellForRow (path);
        }
        // Members are destroyed in reverse order, so these references to the stack and the page
        // are released while the screen still exists.
        testkit::HeadlessScreen screen;
        std::shared_ptr<Page> page;
        std::shared_ptr<ui::NavigationController> navigation;
    };

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object; the tests
    // read it through the class.
    static std::unique_ptr<librarytest::TemporaryDocuments> documents;
};

std::unique_ptr<librarytest::TemporaryDocuments> BrowserKeptLists::documents;

//==============================================================================
// The track list's rows by title.
std::optional<ui::TableView::IndexPath> rowTitled (browser::TrackView& view, const juce::String& title)
{
    // Searches section by section and gives the first row whose record is a library track with
    // exactly this title; items of another kind are passed over. The path holds only until the
    // list changes, so the tests look it up anew before each use.
    auto& table = *view.tableView;
    for (int s = 0; s < table.numOfSections(); ++s)
        for (int r = 0; r < table.numOfRowsInSection (s); ++r)
            if (const auto* item = table.getEnumerator().findObject (s, r))
                if (const auto* track = db::browserRecord<db::TrackInfoContainer> (*item); track != nullptr && track->title() == title)
                    return ui::TableView::IndexPath { s, r };
    // An empty result means the title is not listed. Callers that dereference the result at once
    // rely on the row being there.
    return std::nullopt;
}
} // namespace

// fileInFolder must accept a location only if it names a regular file lying directly in "Files",
// whether it is written from the documents folder or as a full path. removeNow is then held to the
// same limit.
TEST_F (BrowserKeptLists, OnlyRegularFilesNamedInsideTheFolderAreDeleted)
{
    const auto files = appFolder (platform::appDirFiles);
    const auto outside = documents->root.file ("elsewhere");
    // The same name exists inside and outside, so a check by file name alone would take the
    // outside file for the inside one.
    writeFile (files.getChildFile ("kept.wav"));
    writeFile (outside.getChildFile ("kept.wav"));
    // A directory with an audio file's name: the extension must not be enough.
    files.getChildFile ("folder.wav").createDirectory();
    // The file the call is made on is the target and the argument is the link to create, so
    // link.wav lies in "Files" but leads to the outside file.
    ASSERT_TRUE (outside.getChildFile ("kept.wav").createSymbolicLink (files.getChildFile ("link.wav"), true));
    // Library rows store locations in this form: a slash, the documents folder's name, then the
    // path below it, as in "/<documents>/Files/kept.wav".
    const auto documentsName = "/" + documents->documents.getFileName();
    struct Case
    {
        juce::String location;
        bool inside;
    };
    // The "sub" and "Recording" entries end in kept.wav, a name that does exist in "Files", so
    // they fail only if the folder part is compared as well. "/Files/.." leads back to the
    // documents folder itself, and the empty location names nothing.
    const Case cases[] = {
        { documentsName + "/Files/kept.wav", true },
        { files.getChildFile ("kept.wav").getFullPathName(), true },
        { outside.getChildFile ("kept.wav").getFullPathName(), false },
        { documentsName + "/Files/sub/kept.wav", false },
        { documentsName + "/Recording/kept.wav", false },
        { documentsName + "/Files/folder.wav", false },
        { documentsName + "/Files/link.wav", false },
        { documentsName + "/Files/..", false },
        { "", false },
    };
    browser::LibraryFileRemoval removal (platform::appDirFiles);
    for (const auto& c : cases)
        EXPECT_EQ (removal.fileInFolder (c.location).has_value(), c.inside) << c.location;

    // Removing what is not inside deletes nothing, the link's target included.
    for (const auto& c : cases)
        if (! c.inside)
            removal.removeNow (c.location);
    // This file shares its name with three refused locations, so its survival shows that removeNow
    // does not fall back on the last part of the path.
    EXPECT_TRUE (files.getChildFile ("kept.wav").existsAsFile());
    EXPECT_TRUE (outside.getChildFile ("kept.wav").existsAsFile());
    EXPECT_TRUE (files.getChildFile ("folder.wav").isDirectory());
    // The first case is an accepted one. Its deletion shows that the files above survived because
    // their locations were refused, not because removeNow does nothing.
    removal.removeNow (cases[0].location);
    EXPECT_FALSE (files.getChildFile ("kept.wav").exists());
    // The folder serves the later tests too. deleteFile takes away the link itself, not the file
    // it leads to.
    files.getChildFile ("link.wav").deleteFile();
    files.getChildFile ("folder.wav").deleteRecursively();
}

// Follows the file on disk and the row in the list separately, because an edit parts them: a
// delete inside an edit takes the row at once, but the file only on Done.
TEST_F (BrowserKeptLists, ImportedFilesAreDeletedBySwipeOrByAnEditThatCancelUndoes)
{
    const auto files = appFolder (platform::appDirFiles);
    const auto outside = documents->root.file ("elsewhere");
    const auto documentsName = "/" + documents->documents.getFileName();
    for (const char* name : { "Alpha", "Bravo", "Charlie", "Delta", "Echo", "Demo" })
        writeFile (files.getChildFile (juce::String (name) + ".wav"));
    writeFile (outside.getChildFile ("Foxtrot.wav"));
    writeFile (files.getChildFile ("Foxtrot.wav"));
    // Incremented before each use, so the five tracks get 101 to 105, Demo 106 and Foxtrot 107.
    std::uint64_t id = 100;
    for (const char* name : { "Alpha", "Bravo", "Charlie", "Delta", "Echo" })
    {
        // The second argument is the audio type: 7 is an imported file and 8, used for Demo below,
        // a demo track. Only the first kind may be deleted.
        auto row = librarytest::mainRow (++id, 7, name);
        row.filePath = documentsName + "/Files/" + name + ".wav";
        ASSERT_TRUE (library().insert (db::kTableMain, row, false));
    }
    auto demo = librarytest::mainRow (++id, 8, "Demo");
    demo.filePath = documentsName + "/Files/Demo.wav";
    ASSERT_TRUE (library().insert (db::kTableMain, demo, false));
    // A row whose location names a file outside "Files" (another file of
    // that name lies in "Files").
    auto stray = librarytest::mainRow (++id, 7, "Foxtrot");
    // Stored as a full path, so that removal has to judge by the folder and not by the name
    // "Foxtrot.wav", which "Files" also holds.
    stray.filePath = outside.getChildFile ("Foxtrot.wav").getFullPathName();
    ASSERT_TRUE (library().insert (db::kTableMain, stray, false));

    MainRowChanges changes;
    Shown<browser::TrackViewController> shown (std::make_shared<browser::TrackViewController>(), kTracksTab, 1, kFilesMode);
    auto& view = shown.page->trackView();
    // Looks at the disk only, and listed looks at the view only, so either can be true without the
    // other.
    const auto exists = [&] (const char* name) { return files.getChildFile (juce::String (name) + ".wav").existsAsFile(); };
    const auto listed = [&] (const char* name) { return rowTitled (view, name).has_value(); };
    ASSERT_TRUE (listed ("Alpha") && listed ("Demo") && listed ("Foxtrot"));

    // Demo rows offer no delete; other tabs edit nothing.
    EXPECT_TRUE (view.canEditRowAtIndexPath (*rowTitled (view, "Demo")));
    EXPECT_FALSE (view.canDeleteRowAtIndexPath (*rowTitled (view, "Demo")));
    EXPECT_TRUE (view.canDeleteRowAtIndexPath (*rowTitled (view, "Alpha")));
    // commitDeleteRow is called directly, although canDeleteRowAtIndexPath has just said no, to
    // show that it refuses a demo row by itself.
    view.commitDeleteRow (*rowTitled (view, "Demo"));
    EXPECT_TRUE (listed ("Demo") && exists ("Demo"));

    // A swipe deletes at once.
    view.commitDeleteRow (*rowTitled (view, "Alpha"));
    EXPECT_FALSE (listed ("Alpha"));
    EXPECT_FALSE (exists ("Alpha"));

    // A stray row loses its row only.
    view.commitDeleteRow (*rowTitled (view, "Foxtrot"));
    EXPECT_FALSE (listed ("Foxtrot"));
    // Neither Foxtrot file may go: the outside one because it is not in "Files", the inside one
    // because the row never pointed to it.
    EXPECT_TRUE (outside.getChildFile ("Foxtrot.wav").existsAsFile());
    EXPECT_TRUE (exists ("Foxtrot"));

    // Edit, two deletes, Cancel: both files and rows stay, even once the
    // library's news of the deletes arrives after the Cancel.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return changes.heard >= 2; }));
    // The two swipes, Alpha and Foxtrot, have been heard by now, so waiting for before + 2 further
    // down waits for news of the edit's own two deletes.
    const int before = changes.heard;
    shown.page->execEdit();
    EXPECT_TRUE (view.editing());
    view.commitDeleteRow (*rowTitled (view, "Bravo"));
    view.commitDeleteRow (*rowTitled (view, "Charlie"));
    EXPECT_FALSE (listed ("Bravo") || listed ("Charlie"));
    EXPECT_TRUE (exists ("Bravo") && exists ("Charlie"));
    // During an edit the files to delete are only collected here. Done works the list off and
    // Cancel empties it.
    EXPECT_EQ (view.removeFilePath().size(), 2);
    shown.page->execCancel();
    EXPECT_TRUE (view.removeFilePath().isEmpty());
    // The news of the deletes comes through the message queue after Cancel has restored the rows.
    // If the view acted on it as it stood, Bravo and Charlie would vanish again, so the rows are
    // checked only after it has arrived.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return changes.heard >= before + 2; }));
    EXPECT_TRUE (listed ("Bravo") && listed ("Charlie"));
    EXPECT_TRUE (exists ("Bravo") && exists ("Charlie"));

    // Edit, two deletes, Done: both gone.
    shown.page->execEdit();
    // Bravo was already deleted and restored once, so this also shows that a row brought back by
    // Cancel can be deleted again.
    view.commitDeleteRow (*rowTitled (view, "Bravo"));
    view.commitDeleteRow (*rowTitled (view, "Delta"));
    EXPECT_TRUE (exists ("Bravo") && exists ("Delta"));
    shown.page->execDone();
    EXPECT_FALSE (exists ("Bravo") || exists ("Delta"));
    EXPECT_FALSE (listed ("Bravo") || listed ("Delta"));
    EXPECT_TRUE (listed ("Charlie") && listed ("Echo"));
    // Asks the library itself, by the location as it was stored, because a row missing from the
    // view could still be in the table.
    EXPECT_FALSE (library().findStringCondition (db::kTableMain, documentsName + "/Files/Bravo.wav", "filePath"));

    // Library rows on another tab cannot be edited.
    view.tabType = kHistoryTab;
    // Only tabType differs from the calls above, so the refusal comes from the tab and not from
    // the row. The value is put back on the next line.
    EXPECT_FALSE (view.canEditRowAtIndexPath (*rowTitled (view, "Echo")));
    view.tabType = kTracksTab;
    // The result is ignored: this only lets outstanding news through while the page and the
    // counter still exist. The figure is two deletes from the cancelled edit plus two from the
    // finished one.
    testkit::pumpMessagesUntil ([&] { return changes.heard >= before + 4; });
}

//==============================================================================
namespace
{
// Writes a play directly into history.db through a connection of its own, closed on return. INSERT
// makes no table, so the history table has to be there already.
void addPlay (int year, int month, int day, std::int64_t nameID)
{
    librarytest::RawDatabase history (appFolder (platform::appDirDatabase).getChildFile ("history.db"));
    // Padding with zeros makes text order match date order: 2025, 3, 1 gives "2025/03/01".
    const auto name = juce::String::formatted ("%04d/%02d/%02d", year, month, day);
    ASSERT_TRUE (history.exec (("INSERT INTO history(name,nameID,year,month,day,uniqueID,audioType,audioTypeEx) VALUES('" + name + "',"
                                + juce::String (nameID) + "," + juce::String (year) + "," + juce::String (month) + "," + juce::String (day)
                                + ",'1',7,0)").toStdString()));
}

// One name for each row shown, across all sections in order. A day played several times is still
// one row, so this counts days, not plays.
juce::StringArray days (browser::HistoryView& view)
{
    juce::StringArray shown;
    for (int s = 0; s < view.tableView->numOfSections(); ++s)
        for (int r = 0; r < view.tableView->numOfRowsInSection (s); ++r)
            shown.add (view.historyAt ({ s, r })->name);
    return shown;
}
} // namespace

// Rows on screen are days and rows in the table are plays, so both are counted at each step: a
// deletion takes one day off the list and every play of that day out of the table.
TEST_F (BrowserKeptLists, HistoryDaysAreDeletedForGoodOrUntilCancel)
{
    addPlay (2025, 3, 1, 1);
    // A second play on the same day: four plays are stored, but the page shows three days.
    addPlay (2025, 3, 1, 1);
    addPlay (2025, 3, 2, 2);
    addPlay (2026, 1, 5, 3);
    Shown<browser::HistoryViewController> shown (std::make_shared<browser::HistoryViewController>(), kHistoryTab, 6);
    auto& view = shown.page->historyView();
    ASSERT_EQ (days (view), (juce::StringArray { "2025/03/01", "2025/03/02", "2026/01/05" }));
    // Days are grouped by year: two rows for 2025 in section 0 and one for 2026 in section 1.
    EXPECT_EQ (view.tableView->numOfSections(), 2);
    const auto stored = [] { return (int) db::LBDBManager::sharedManager().countTable (db::kTableHistory); };
    ASSERT_EQ (stored(), 4);

    // Inside an edit a deleted day comes back on Cancel: on screen and stored.
    shown.page->execEdit();
    // This is 2026/01/05, the only day of its year, so its whole section goes with it and one
    // remains.
    view.deleteRow ({ 1, 0 });
    // The list follows a deletion by way of the message queue, so the test pumps until it has
    // caught up instead of looking at once.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return days (view).size() == 2; }));
    EXPECT_EQ (view.tableView->numOfSections(), 1);
    shown.page->execCancel();
    EXPECT_EQ (days (view).size(), 3);
    EXPECT_EQ (stored(), 4);

    // A swipe deletes every play of the day for good.
    view.deleteRow ({ 0, 0 });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return days (view).size() == 2; }));
    EXPECT_EQ (stored(), 2);
    EXPECT_EQ (days (view), (juce::StringArray { "2025/03/02", "2026/01/05" }));

    // Done keeps the edit's deletions; a page that goes mid-edit does too.
    shown.page->execEdit();
    // Now 2025/03/02 is the first row. Its single play goes, leaving only the one from 2026.
    view.deleteRow ({ 0, 0 });
    shown.page->execDone();
    EXPECT_EQ (stored(), 1);
    {
        // A second page with an edit of its own, on the last stored day. It is dismissed without
        // Done or Cancel, and the deletion must then count as kept.
        Shown<browser::HistoryViewController> again (std::make_shared<browser::HistoryViewController>(), kHistoryTab, 6);
        again.page->execEdit();
        again.page->historyView().deleteRow ({ 0, 0 });
        again.screen.root().dismiss (false);
    }
    // Read after the block, when the second page and its screen are gone, so nothing can still
    // bring the day back.
    EXPECT_EQ (stored(), 0);
}

//==============================================================================
namespace
{
// The library's playlists in their order, joined by "|".
juce::String storedPlaylists()
{
    // Reads the library and not the view, so it shows what an edit has really stored or undone.
    // Equal names appear once for each playlist.
    juce::StringArray names;
    for (const auto& list : db::LBDBManager::sharedManager().getTagList())
        names.add (list.name);
    return names.joinIntoString ("|");
}

// Deletes by nameID, since names may repeat. The tests call it at the start as well as the end,
// because they check exact names and counts in a library they share.
void clearPlaylists()
{
    for (const auto& list : db::LBDBManager::sharedManager().getTagList())
        db::LBDBManager::sharedManager().deleteTagList (list.nameID);
}

// Mode 0 leaves the page as constructed, for browsing. The track counts only in addTrackMode. The
// mode is set before Shown builds and loads the page.
std::shared_ptr<browser::PlaylistViewController> playlistPage (int mode = 0, AudioID track = { 1, 0, 1 })
{
    auto page = std::make_shared<browser::PlaylistViewController>();
    if (mode == browser::PlaylistView::editTrackMode)
        page->setEditTrackMode();
    if (mode == browser::PlaylistView::addTrackMode)
        page->setAddTrackMode (track, "/x.wav");
    return page;
}
} // namespace

// Row 0 of section 0 is the create row, so the first playlist is row 1, and rowsShown is one more
// than the number of playlists. Moves, deletes and additions made in one edit must all go back
// together on Cancel.
TEST_F (BrowserKeptLists, PlaylistsAreCreatedRenamedDeletedAndMovedAndCancelUndoesAll)
{
    clearPlaylists();
    Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    // Only the create row while there is none.
    EXPECT_EQ (view.rowsShown (0), 1);
    EXPECT_EQ (shown.cell (*view.tableView, { 0, 0 })->typeName(), "AddPlaylistCell");

    // OK with an empty name makes "New Playlist"; names may repeat.
    view.showNewPlayListAlert();
    ASSERT_NE (view.newPlaylistAlert, nullptr);
    EXPECT_EQ (view.newPlaylistAlert->message, platform::LocalizedString::get ("Browse_EnterNewPlaylistName"));
    // The field is left empty, so the default name is used. The button is found by its localized
    // text.
    view.newPlaylistAlert->buttonFor (platform::LocalizedString::get ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
    // Gives the alert time to close before the list is changed further.
    shown.screen.advance (1.0);
    view.createPlaylist ("Set");
    view.createPlaylist ("Set");
    view.createPlaylist ("Warm");
    EXPECT_EQ (storedPlaylists(), "New Playlist|Set|Set|Warm");
    EXPECT_EQ (view.rowsShown (0), 5);

    shown.page->execEdit();
    // Moves end only in section 0 below the create row; refusals index nothing.
    struct Move
    {
        // done is what moveRow returns; sentBack tells whether targetIndexPathForMove answers with
        // the starting row.
        ui::TableView::IndexPath from, to;
        bool done, sentBack;
    };
    // The two calls judge different things. targetIndexPathForMove looks at the destination, so {
    // 1, 0 } to { 0, 2 } is not sent back although moveRow refuses its start. { 3, 7 } to { 0, -1
    // } fails on both ends and is sent back. The one valid move comes last, so the order checked
    // afterwards also shows that the refused ones changed nothing.
    for (const auto& m : { Move { { 0, 1 }, { 0, 0 }, false, true }, Move { { 0, 1 }, { 1, 0 }, false, true },
                           Move { { 1, 0 }, { 0, 2 }, false, false }, Move { { 0, 0 }, { 0, 2 }, false, false },
                           Move { { 0, 9 }, { 0, 1 }, false, false }, Move { { 3, 7 }, { 0, -1 }, false, true },
                           Move { { 0, 4 }, { 0, 1 }, true, false } })
    {
        EXPECT_EQ (view.moveRow (m.from, m.to), m.done) << m.from.section << "," << m.from.row << " -> " << m.to.section << "," << m.to.row;
        EXPECT_EQ (view.targetIndexPathForMove (m.from, m.to) == m.from, m.sentBack) << m.from.section << "," << m.from.row;
    }
    // Row 4, "Warm", went to row 1 and the other three moved down by one.
    EXPECT_EQ (storedPlaylists(), "Warm|New Playlist|Set|Set");
    // Row 2 is now "New Playlist". The call after it names the create row and must delete nothing.
    view.commitDeleteRow ({ 0, 2 });
    view.commitDeleteRow ({ 0, 0 });
    EXPECT_EQ (storedPlaylists(), "Warm|Set|Set");
    // Added inside the edit, so Cancel has to remove it again, besides undoing the move and the
    // deletion.
    view.createPlaylist ("Extra");
    shown.page->execCancel();
    EXPECT_FALSE (view.editing());
    EXPECT_EQ (storedPlaylists(), "New Playlist|Set|Set|Warm");
    EXPECT_EQ (view.rowsShown (0), 5);

    // A committed edit stays.
    shown.page->execEdit();
    // The destination is the row's place after the move: "New Playlist" leaves row 1, the others
    // move up, and it ends at row 4, the last.
    EXPECT_TRUE (view.moveRow ({ 0, 1 }, { 0, 4 }));
    shown.page->execDone();
    EXPECT_EQ (storedPlaylists(), "Set|Set|Warm|New Playlist");
    clearPlaylists();
}

// The same cell changes its controls with the edit: outside it the menu button shows and the
// rename button has no width, inside it the other way round.
TEST_F (BrowserKeptLists, APlaylistIsRenamedOnlyInTheEditAndABlankNameKeepsTheStoredOne)
{
    clearPlaylists();
    const auto id = library().createTagList ("Old");
    Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    // Row 1 is the only playlist, below the create row. Looked up on each call, because the cell
    // may be another one after the edit starts.
    const auto cellAt = [&] { return dynamic_cast<browser::QamoPlaylistCell*> (shown.cell (*view.tableView, { 0, 1 })); };
    ASSERT_NE (cellAt(), nullptr);
    // The widths are set in layoutSubviews, so it is called before each frame is read.
    cellAt()->layoutSubviews();
    EXPECT_EQ (cellAt()->editTitleButton->getFrame().getWidth(), 0.0);
    EXPECT_FALSE (cellAt()->label->userInteractionEnabled);
    EXPECT_FALSE (cellAt()->menuButton->isHidden());

    shown.page->execEdit();
    auto* cell = cellAt();
    cell->layoutSubviews();
    EXPECT_GT (cell->editTitleButton->getFrame().getWidth(), 0.0);
    EXPECT_TRUE (cell->menuButton->isHidden());
    // Ten characters repeated 40 times give 400, far wider than the row. The trailing space
    // belongs to it and is expected back from the library, so a name is stored as typed.
    const juce::String longName = juce::String::repeatedString ("Long name ", 40);
    // Each round types a name and ends with the return key, which must close the editor even when
    // the name is empty or only spaces.
    for (const auto& typed : { juce::String(), juce::String ("   "), longName })
    {
        cell->editTitle();
        EXPECT_TRUE (cell->isEditingTitle());
        cell->name->setText (typed);
        cell->name->returnKey();
        EXPECT_FALSE (cell->isEditingTitle());
    }
    EXPECT_EQ (storedPlaylists(), longName);
    EXPECT_EQ (cell->label->getText(), longName);
    cell->layoutSubviews();
    // The label is narrower than its text, which is the case where the gradient mask has to be on.
    EXPECT_LT (cell->label->getFrame().getWidth(), cell->label->getFont().getStringWidthFloat (longName));
    EXPECT_TRUE (cell->label->hasGradientMask());
    shown.page->execDone();
    // Still one playlist: renaming changed the stored row and did not add another.
    EXPECT_EQ (library().countTagList(), 1);
    juce::ignoreUnused (id);
    clearPlaylists();
}

TEST_F (BrowserKeptLists, ThePlaylistBeingRenamedStaysAboveTheKeyboard)
{
    clearPlaylists();
    // Twenty rows make the list taller than the screen, so it has room to scroll.
    for (int i = 0; i < 20; ++i)
        library().createTagList ("List " + juce::String (i).paddedLeft ('0', 2));
    Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    auto& table = *view.tableView;
    shown.page->execEdit();
    // With the create row at 0, row 5 is the fifth playlist, "List 04".
    const ui::TableView::IndexPath renamed { 0, 5 };
    auto* cell = dynamic_cast<browser::QamoPlaylistCell*> (shown.cell (table, renamed));
    ASSERT_NE (cell, nullptr);
    // Not renaming: the keyboard moves nothing.
    view.willShowKeyboard ({ 0.0, 150.0, 667.0, 225.0 });
    EXPECT_EQ (table.contentOffset(), 0.0);
    cell->editTitle();
    // Measured in the list's content, so scrolling does not change it and it can be compared with
    // the offset later.
    const double rowTop = table.rectForRow (renamed).getY();
    // The row must start below 18, which is 150 - 132. Otherwise lifting it there would need a
    // negative offset, and the check below would prove nothing.
    ASSERT_GT (rowTop, 150.0 - 132.0);
    // A keyboard well below the row leaves the list; one that would cover
    // it lifts the row to 132 points above the keyboard's top.
    view.willShowKeyboard ({ 0.0, 1000.0, 667.0, 225.0 });
    EXPECT_EQ (table.contentOffset(), 0.0);
    view.willShowKeyboard ({ 0.0, 150.0, 667.0, 225.0 });
    // The offset must be the row's top less 18, which puts the row 18 points from the top and 132
    // above the keyboard.
    EXPECT_DOUBLE_EQ (rowTop - table.contentOffset(), 150.0 - 132.0);
    cell->name->returnKey();
    shown.page->execCancel();
    clearPlaylists();
}

// The same two playlists are shown in three modes. The create row comes and goes with the mode and
// shifts the rows: "Holds it" is row 0 while another playlist is being filled, and row 1
// otherwise.
TEST_F (BrowserKeptLists, ThePageModesDecideTheCreateRowTheSectionsAndWhatCanBeOpened)
{
    clearPlaylists();
    const auto holding = library().createTagList ("Holds it");
    const auto other = library().createTagList ("Other");
    ASSERT_TRUE (library().addTagTracks ({ { 7, 42, 1 } }, holding));

    // Filling another playlist: no create row, nothing editable.
    browser::EditStateManager::sharedManager().startEdit();
    browser::BrowseParams::sharedInstance().taglistID = other;
    {
        Shown<browser::PlaylistViewController> shown (playlistPage (browser::PlaylistView::editTrackMode), kPlaylistsTab, 2);
        auto& view = shown.page->playlistView();
        EXPECT_EQ (view.rowsShown (0), 2);
        EXPECT_FALSE (view.canEditRowAtIndexPath ({ 0, 1 }));
        EXPECT_TRUE (shown.cell (*view.tableView, { 0, 0 })->userInteractionEnabled);
        // Row 1 is "Other", the playlist being filled, which cannot be opened as a source for
        // itself.
        EXPECT_FALSE (shown.cell (*view.tableView, { 0, 1 })->userInteractionEnabled);
        EXPECT_EQ (shown.page->navigationRightButtonItems().size(), 3u);
    }
    // The edit state is shared by the process, so it is ended before the next page, which has to
    // start in browsing mode.
    browser::EditStateManager::sharedManager().endEdit();
    {
        // A browsing page follows the filling of a playlist.
        Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
        auto& view = shown.page->playlistView();
        EXPECT_EQ (view.rowsShown (0), 3);
        // The page is already on screen here, so it has to drop the create row by itself, going
        // from 3 rows to 2, and bring it back when the filling is cancelled.
        shown.page->execAddTracks (other);
        EXPECT_EQ (view.mode, (int) browser::PlaylistView::editTrackMode);
        EXPECT_EQ (view.rowsShown (0), 2);
        shown.page->execCancelAddTracks();
        EXPECT_EQ (view.mode, (int) browser::PlaylistView::browseMode);
        EXPECT_EQ (view.rowsShown (0), 3);
    }

    // Choosing the playlist for a track: one section, holders dimmed, no buttons.
    Shown<browser::PlaylistViewController> shown (playlistPage (browser::PlaylistView::addTrackMode, { 7, 42, 1 }), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    // Asked of the data source directly: a track can be added only to the library's own playlists,
    // so the music folder's section is left out.
    EXPECT_EQ (view.tableView->dataSource->numberOfSections (*view.tableView), 1);
    EXPECT_TRUE (shown.page->navigationRightButtonItems().empty());
    auto* held = dynamic_cast<browser::QamoPlaylistCell*> (shown.cell (*view.tableView, { 0, 1 }));
    ASSERT_NE (held, nullptr);
    EXPECT_FALSE (held->userInteractionEnabled);
    held->layoutSubviews();
    EXPECT_EQ (held->label->getTextColour(), juce::Colour (89, 89, 89));
    EXPECT_TRUE (held->menuButton->isHidden());
    view.selectRowAtIndexPath ({ 0, 1 });
    // "Holds it" already has the track, so choosing it pushes nothing and the stack keeps its
    // single page. Row 2, "Other", pushes the page that confirms the addition.
    EXPECT_EQ (shown.navigation->viewControllers().size(), 1u);
    view.selectRowAtIndexPath ({ 0, 2 });
    ASSERT_EQ (shown.navigation->viewControllers().size(), 2u);
    auto* confirm = dynamic_cast<browser::TaglistViewController*> (shown.navigation->topViewController());
    ASSERT_NE (confirm, nullptr);
    // The track is added only by this button; choosing the playlist just opened the page for it.
    confirm->taglistView().addToThisTagListButton->sendActions (ui::Control::touchUpInside);
    EXPECT_TRUE (db::DatabaseIF::getInstance()->isInTagList (other, { 7, 42, 1 }));
    shown.screen.advance (1.0);
    clearPlaylists();
}

TEST_F (BrowserKeptLists, SectionHeadersOpenAndCloseAndTheLibrarysSectionRemembersIt)
{
    // Keeps the types in the order of the presses, so one comparison at the end covers every
    // header, including a press reported twice or not at all.
    struct Delegate : browser::SectionHeaderViewDelegate
    {
        void onSectionButtonPressed (int type) override { pressed.push_back (type); }
        std::vector<int> pressed;
    } delegate;
    struct Case
    {
        int type;
        const char* icon;
        const char* title;
    };
    // Type 5 belongs to no known section: icon and title stay empty, yet its button still reports
    // the press.
    for (const auto& c : { Case { 0, "icon_brws_media_qamo", "Qamo" }, Case { 1, "icon_brws_media_mymusic", "MyMusic" },
                           Case { 2, "icon_brws_media_beatport", "Beatport" }, Case { 3, "icon_brws_media_SoundCloud", "SoundCloud" },
                           Case { 5, "", "" } })
    {
        browser::SectionHeaderView header;
        header.setFrame ({ 0, 0, 667, 38 });
        header.sectionType = c.type;
        header.delegate = &delegate;
        header.layoutSubviews();
        EXPECT_EQ (header.iconImageName, c.icon);
        EXPECT_EQ (header.sectionTitleLabel->getText(), c.title);
        // The arrow follows numOfRows: with none the section counts as closed and offers to open,
        // with 2 it offers to close. The image is chosen during layout, hence the second
        // layoutSubviews.
        EXPECT_EQ (header.buttonImageName, "icon_brws_playlist_open");
        header.numOfRows = 2;
        header.layoutSubviews();
        EXPECT_EQ (header.buttonImageName, "icon_brws_playlist_close");
        // The list's own art is drawn: the section's icon and both arrows.
        for (const char* name : { "icon_brws_media_qamo", "icon_brws_playlist_open", "icon_brws_playlist_close" })
            EXPECT_FALSE (ui::Image::named (name).isNull()) << name;
        header.summarizeButton->sendActions (ui::Control::touchUpInside);
    }
    EXPECT_EQ (delegate.pressed, (std::vector<int> { 0, 1, 2, 3, 5 }));

    clearPlaylists();
    library().createTagList ("One");
    {
        // The block ends this page before the next one is built, so the closed state can reach the
        // second page only through the stored settings.
        Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
        auto& view = shown.page->playlistView();
        EXPECT_TRUE (view.showQamo);
        EXPECT_EQ (view.rowsShown (0), 2);
        view.onSectionButtonPressed (0);
        // Closing hides the create row along with the playlist, so 2 rows become 0 and not 1.
        EXPECT_EQ (view.rowsShown (0), 0);
        auto header = std::dynamic_pointer_cast<browser::SectionHeaderView> (view.tableView->dataSource->viewForHeader (*view.tableView, 0));
        ASSERT_NE (header, nullptr);
        EXPECT_EQ (header->numOfRows, 0);
        EXPECT_EQ (view.tableView->dataSource->heightForHeader (*view.tableView, 3), 0.0);
    }
    // The closed state survives; the music folder's section starts closed.
    Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    EXPECT_FALSE (view.showQamo);
    EXPECT_FALSE (view.showMyMusic);
    // A second press opens the section again and stores that, so the setting is left open when the
    // test ends.
    view.onSectionButtonPressed (0);
    EXPECT_TRUE (platform::UserDefaults::standard().boolForKey (browser::PlaylistView::kQamoOpenKey));
    clearPlaylists();
}

// The playlist's order, Mike, Zulu, Alpha, is neither alphabetical nor the order in which the
// files are made, so only reading the file itself can produce it.
TEST_F (BrowserKeptLists, AMusicFolderPlaylistIsListedWithItsTracksInFileOrder)
{
    auto& media = platform::MediaLibrary::getInstance();
    // The media library is shared by the process, so the folder set before is kept and put back at
    // the end.
    const auto previous = media.getMusicFolder();
    const auto music = documents->root.file ("Music");
    music.createDirectory();
    for (const char* name : { "Zulu", "Alpha", "Mike" })
        ASSERT_TRUE (writeSilence (music.getChildFile (juce::String (name) + ".wav")));
    // The entries are bare file names, to be found next to the playlist file.
    writeFile (music.getChildFile ("Night.m3u"), "#EXTM3U\nMike.wav\nZulu.wav\nAlpha.wav\n");
    media.setMusicFolder (music);
    // The scan comes before the page is built, so that the playlist is known when the page loads
    // its sections.
    media.scan();

    Shown<browser::PlaylistViewController> shown (playlistPage(), kPlaylistsTab, 2);
    auto& view = shown.page->playlistView();
    // This section starts closed, so it has to be opened before it shows rows. It has no create
    // row: one playlist gives exactly one row, at index 0.
    view.onSectionButtonPressed (1);
    ASSERT_EQ (view.rowsShown (1), 1);
    auto* night = dynamic_cast<browser::ListCell*> (shown.cell (*view.tableView, { 1, 0 }));
    ASSERT_NE (night, nullptr);
    EXPECT_EQ (night->listName->getText(), "Night");
    view.selectRowAtIndexPath ({ 1, 0 });
    ASSERT_EQ (shown.navigation->viewControllers().size(), 2u);
    auto* tracks = dynamic_cast<browser::TrackViewController*> (shown.navigation->topViewController());
    ASSERT_NE (tracks, nullptr);
    EXPECT_EQ (tracks->title, "Night");
    juce::StringArray titles;
    // Items that are not media items are skipped, so a list of another kind would give an empty
    // string and fail the comparison.
    for (const auto& item : tracks->trackView().getListItem())
        if (const auto* song = db::browserRecord<platform::MediaItem> (item))
            titles.add (song->title);
    EXPECT_EQ (titles.joinIntoString ("|"), "Mike|Zulu|Alpha");
    shown.screen.advance (1.0);
    media.setMusicFolder (previous);
}

//==============================================================================
TEST_F (BrowserKeptLists, TheRowMenuOffersItsEntriesAndAnalysesByTheFilesName)
{
    struct Case
    {
        int tableType;
        std::vector<juce::String> titles;
    };
    // Type 2 is the table of the playlists page and 5 that of the recordings page; each has a
    // single entry of its own. Types with an empty list get no menu entries at all.
    const Case cases[] = {
        { 0, { "Browse_AddToPlaylist", "BrowseAnalyze" } }, { 1, { "Browse_AddToPlaylist", "BrowseAnalyze" } },
        { 3, { "Browse_AddToPlaylist", "BrowseAnalyze" } }, { 4, { "Browse_AddToPlaylist", "BrowseAnalyze" } },
        { 6, { "Browse_AddToPlaylist", "BrowseAnalyze" } }, { 9, { "Browse_AddToPlaylist", "BrowseAnalyze" } },
        { 10, { "Browse_AddToPlaylist", "BrowseAnalyze" } }, { 2, { "Browse_StartAutomixWithThisList" } },
        { 5, { "BrowseEditTitle" } },       { 7, {} }, { 8, {} }, { 11, {} },
    };
    for (const auto& c : cases)
    {
        browser::CellPopup popup ({ 7, 1, 1 }, "/x.wav", { 0, 0 });
        popup.createMenus (c.tableType);
        std::vector<juce::String> titles;
        for (const auto kind : popup.menus)
            titles.push_back (browser::CellPopup::findTitle (kind));
        // The expected texts go through the same localization as the menu's, so the comparison
        // holds in any language.
        std::vector<juce::String> expected;
        for (const auto& key : c.titles)
            expected.push_back (platform::LocalizedString::get (key));
        EXPECT_EQ (titles, expected) << c.tableType;
    }
    // Kinds without an entry text give an empty string.
    EXPECT_EQ (browser::CellPopup::findTitle (1), "");
    EXPECT_EQ (browser::CellPopup::findTitle (5), "");

    auto& mediator = db::DatabaseIF::getInstance()->getMediator();
    // The request queue is shared, so it is emptied first; the count of one further down is then
    // this test's own request.
    mediator.clearRequests();
    // A demo track: nothing queued, the demo caution once the menu closes.
    testkit::HeadlessScreen screen (667.0, 375.0);
    auto demo = std::make_shared<browser::CellPopup> (AudioID { 8, 5, 1 }, "/Documents/Files/Demo.wav", ui::TableView::IndexPath {});
    demo->createMenus (1);
    screen.root().present (demo, false);
    // Entries are chosen by position: 0 is adding to a playlist and 1 is analysing.
    demo->selectMenu (1);
    EXPECT_TRUE (mediator.getRequests().empty());
    ASSERT_NE (deck::CautionAlert::cautionAlertSlot().alert, nullptr);
    EXPECT_EQ (deck::CautionAlert::cautionAlertSlot().alert->message, deck::CautionAlert::textOf (1017).message);
    // The caution has taken the menu's place as the presented page, so the menu was closed before
    // the caution was shown.
    EXPECT_EQ (screen.root().presentedViewController(), deck::CautionAlert::cautionAlertSlot().alert.get());

    // An imported file is analysed under its name in "Files".
    browser::CellPopup file ({ 7, 77, 1 }, "/somewhere/else/Song.wav", { 0, 0 });
    // Only the last part of the location is used: "/somewhere/else/Song.wav" becomes "Song.wav" in
    // "Files".
    EXPECT_EQ (file.analyzeLocation(), juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).getChildFile ("Song.wav").getFullPathName());
    EXPECT_TRUE (file.analyze());
    const auto queued = mediator.getRequests();
    ASSERT_EQ (queued.size(), 1u);
    EXPECT_EQ (queued[0].uniqueId, 77);

    // Adding to a playlist hands the track to the row.
    std::vector<std::pair<std::int64_t, juce::String>> added;
    file.onAddToTagListSelected = [&] (const AudioID& track, const juce::String& path) { added.push_back ({ track.uniqueId, path }); };
    file.createMenus (1);
    file.selectMenu (0);
    // The row is handed the location as it was given, not the one in "Files" that analysing uses.
    EXPECT_EQ (added, (std::vector<std::pair<std::int64_t, juce::String>> { { 77, "/somewhere/else/Song.wav" } }));
    mediator.clearRequests();
}

//==============================================================================
namespace
{
// Sets up recordings as the app would leave them: an audio file, a cue sheet beside it and a
// library row. Creating one also recreates the recordings folder, which each test deletes at its
// end.
struct Recordings
{
    juce::File folder = appFolder (platform::appDirRecording);
    std::map<juce::String, AudioID> ids;

    void add (const juce::String& name, const juce::String& title)
    {
        const auto file = folder.getChildFile (name);
        writeFile (file);
        // The cue sheet has the recording's name with the extension replaced, so "Rec-A.WAV" goes
        // with "Rec-A.cue".
        writeFile (file.withFileExtension (".cue"), "FILE \"" + name + "\" WAVE\n");
        // The file is on disk before it is registered. Audio type 5 marks a recording, and the
        // length of 65 seconds is what the list later shows as "01:05".
        const auto id = db::registerFile (db::LBDBManager::sharedManager(), file.getFullPathName(), {}, 5, 65.0);
        // An id of 0 means that registering failed; no AudioID is then stored for the name.
        ASSERT_NE (id, 0u);
        ids[name] = { 5, (std::int64_t) id, 1 };
        db::DatabaseIF::getInstance()->updateTitle (ids[name], title);
    }
    bool onDisk (const juce::String& name) const { return folder.getChildFile (name).existsAsFile(); }
    bool cueOnDisk (const juce::String& name) const { return folder.getChildFile (name).withFileExtension (".cue").existsAsFile(); }
};

// Gives file names and not titles, so the result stays the same when a recording is renamed.
juce::StringArray listedNames (browser::RecordingView& view)
{
    juce::StringArray names;
    for (int r = 0; r < view.tableView->numOfRowsInSection (0); ++r)
        names.add (view.fileNameAt ({ 0, r }));
    return names;
}
} // namespace

// A recording is deleted as a whole: audio file, cue sheet and row. One name ends in ".m4a", so
// the sheet must be found for that extension too.
TEST_F (BrowserKeptLists, RecordingsAreDeletedWithTheirCueSheetsByASwipeOrAnEdit)
{
    Recordings recordings;
    for (const auto& name : { "Rec-A.WAV", "Rec-B.m4a", "Rec-C.WAV", "Rec-D.WAV" })
        recordings.add (name, juce::String (name).upToFirstOccurrenceOf (".", false, false));
    Shown<browser::RecordingViewController> shown (std::make_shared<browser::RecordingViewController>(), kRecListTab, 5);
    auto& view = shown.page->recordingView();
    ASSERT_EQ (listedNames (view), (juce::StringArray { "Rec-A.WAV", "Rec-B.m4a", "Rec-C.WAV", "Rec-D.WAV" }));
    auto* cell = dynamic_cast<browser::FileCell*> (shown.cell (*view.tableView, { 0, 1 }));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->title->getText(), "Rec-B");
    EXPECT_EQ (cell->time->getText(), "01:05");
    EXPECT_EQ (cell->menuImageName, "btn_brws_share_1nrm");
    // Once uploaded, the share button says so.
    db::LBDBData uploaded;
    // The row is matched by id and audio type, and the id has to be put into the library's text
    // form first.
    uploaded.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) recordings.ids["Rec-B.m4a"].uniqueId);
    uploaded.audioType = 5;
    ASSERT_TRUE (library().updateStringValue (db::kTableMain, uploaded, "https://www.mixcloud.com/dj/mix/", "mixcloudURL"));
    view.load();
    // The reload may have replaced the cells, so the earlier pointer is not used again.
    cell = dynamic_cast<browser::FileCell*> (shown.cell (*view.tableView, { 0, 1 }));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->menuImageName, "btn_brws_shared_1nrm");

    // A swipe removes the file, its cue sheet and its row at once.
    auto* first = shown.cell (*view.tableView, { 0, 0 });
    ASSERT_NE (first, nullptr);
    // Converting to nullptr gives window coordinates, which is what the screen's drag and tap
    // calls take.
    const auto centre = first->convertPointTo ({ first->width() / 2.0, first->height() / 2.0 }, nullptr);
    // Runs 240 points to the left across the middle of the row, a full swipe through the touch
    // handling instead of a direct call.
    shown.screen.drag ({ centre.x + 120.0, centre.y }, { centre.x - 120.0, centre.y });
    EXPECT_FALSE (recordings.onDisk ("Rec-A.WAV") || recordings.cueOnDisk ("Rec-A.WAV"));
    EXPECT_FALSE (listedNames (view).contains ("Rec-A.WAV"));

    // Edit, two deletes, Cancel: rows back, files and sheets in place.
    shown.page->execEdit();
    view.commitDeleteRow ({ 0, 0 });
    // The same path twice, but another recording: once Rec-B is gone, Rec-C moves up to row 0.
    view.commitDeleteRow ({ 0, 0 });
    EXPECT_EQ (listedNames (view), juce::StringArray ("Rec-D.WAV"));
    EXPECT_EQ (view.deleteList().size(), 2);
    shown.page->execCancel();
    EXPECT_TRUE (view.deleteList().isEmpty());
    EXPECT_EQ (listedNames (view), (juce::StringArray { "Rec-B.m4a", "Rec-C.WAV", "Rec-D.WAV" }));
    for (const auto& name : { "Rec-B.m4a", "Rec-C.WAV" })
        EXPECT_TRUE (recordings.onDisk (name) && recordings.cueOnDisk (name)) << name;

    // Done deletes both with their sheets.
    shown.page->execEdit();
    view.commitDeleteRow ({ 0, 0 });
    view.commitDeleteRow ({ 0, 0 });
    shown.page->execDone();
    for (const auto& name : { "Rec-B.m4a", "Rec-C.WAV" })
        EXPECT_FALSE (recordings.onDisk (name) || recordings.cueOnDisk (name)) << name;
    EXPECT_EQ (listedNames (view), juce::StringArray ("Rec-D.WAV"));
    EXPECT_TRUE (recordings.onDisk ("Rec-D.WAV") && recordings.cueOnDisk ("Rec-D.WAV"));
    recordings.folder.deleteRecursively();
    // The list is loaded again without the folder. The next test expects only its own two
    // recordings to be listed.
    view.load();
}

// Renaming changes only the title in the library; the file and its cue sheet keep their names. A
// title must not match that of another recording, but a recording may be given its own again.
TEST_F (BrowserKeptLists, ARecordingsRenameIsRefusedForAnotherRecordingsTitleAndKeepsItsFileName)
{
    Recordings recordings;
    recordings.add ("Rec-1.WAV", "Opening");
    recordings.add ("Rec-2.WAV", "Closing");
    Shown<browser::RecordingViewController> shown (std::make_shared<browser::RecordingViewController>(), kRecListTab, 5);
    auto& view = shown.page->recordingView();
    shown.page->execEdit();
    // Reads the title from the library on each call, so it shows what was stored and not what the
    // cell displays.
    const auto titleOf = [&] (const char* name) {
        return db::TrackInfoContainer::withAudioID (library(), recordings.ids[name]).title();
    };
    struct Case
    {
        juce::String typed, stored;
        bool caution;
    };
    // All four names are typed into the same row one after another, so each starts from the title
    // the last one left. "Peak Time" is the only one that changes it and comes last.
    for (const auto& c : { Case { "", "Opening", false }, Case { "Opening", "Opening", false }, Case { "Closing", "Opening", true },
                           Case { "Peak Time", "Peak Time", false } })
    {
        auto* cell = dynamic_cast<browser::FileCell*> (shown.cell (*view.tableView, { 0, 0 }));
        ASSERT_NE (cell, nullptr);
        cell->editTitle();
        ASSERT_TRUE (cell->isEditingTitle());
        cell->editor->setText (c.typed);
        cell->editor->returnKey();
        EXPECT_FALSE (cell->isEditingTitle());
        EXPECT_EQ (titleOf ("Rec-1.WAV"), c.stored) << c.typed;
        // Null when nothing is presented. The comparison below then comes out false, so an
        // unexpected caution fails as surely as a missing one.
        auto* alert = dynamic_cast<ui::AlertController*> (shown.navigation->presentedViewController());
        EXPECT_EQ (alert != nullptr && alert->message == platform::LocalizedString::get ("CautionSameRecList"), c.caution) << c.typed;
        // The alert is closed and given time to go, or the next round would find it still
        // presented.
        if (alert != nullptr)
            alert->buttonFor (platform::LocalizedString::get ("CommonButtunOK"))->sendActions (ui::Control::touchUpInside);
        shown.screen.advance (1.0);
    }
    shown.page->execDone();
    EXPECT_TRUE (recordings.onDisk ("Rec-1.WAV") && recordings.cueOnDisk ("Rec-1.WAV"));
    EXPECT_EQ (titleOf ("Rec-2.WAV"), "Closing");

    // A search shows the matching titles and names the page.
    view.headerView->searchFilter->setText ("peak");
    // "peak" finds "Peak Time" whatever the case, and by title, since the file is still called
    // "Rec-1.WAV".
    EXPECT_EQ (listedNames (view), juce::StringArray ("Rec-1.WAV"));
    EXPECT_EQ (shown.page->title, "peak");
    view.headerView->searchFilter->setText ({});
    EXPECT_EQ (shown.page->title, "REC LIST");
    EXPECT_EQ (listedNames (view).size(), 2);

    // Share asks for the menu of the row's recording.
    std::vector<std::pair<std::int64_t, juce::String>> shared;
    // The hook is shared and captures a local by reference, so it is reset before the test ends.
    browser::RecordingView::shareMenu() = [&] (const AudioID& track, const juce::String& name) { shared.push_back ({ track.uniqueId, name }); };
    // A touch on the row's share button is the button's, not the row's load.
    int loads = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&loads, browser::LoadTrackRequest::kNotification, nullptr,
                                                               [&] (const platform::Notification&) { ++loads; });
    auto& share = *dynamic_cast<browser::FileCell*> (shown.cell (*view.tableView, { 0, 1 }))->menu;
    // A real tap goes through hit testing, which decides whether the button or the row below it
    // gets the touch.
    shown.screen.tapAt (share.convertPointTo (share.getBounds().getCentre(), nullptr));
    EXPECT_EQ (loads, 0);
    auto& title = *dynamic_cast<browser::FileCell*> (shown.cell (*view.tableView, { 0, 0 }))->time;
    // The contrast to the tap before: the time label takes no touch for itself, so the row does,
    // and exactly one load is asked for.
    shown.screen.tapAt (title.convertPointTo (title.getBounds().getCentre(), nullptr));
    EXPECT_EQ (loads, 1);
    platform::NotificationCenter::defaultCenter().removeObserver (&loads);
    browser::RecordingView::shareMenu() = nullptr;
    // One request only, for row 1, which is Rec-2: the tap on the other row did not open the share
    // menu.
    EXPECT_EQ (shared, (std::vector<std::pair<std::int64_t, juce::String>> { { recordings.ids["Rec-2.WAV"].uniqueId, "Rec-2.WAV" } }));
    recordings.folder.deleteRecursively();
    view.load();
}
