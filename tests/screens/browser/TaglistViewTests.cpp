// One tag list's page over a library of twelve tracks in a documents folder
// of the test's own: the list in its own order and sorted, searched (the
// search text titles the page), a row moved, a row deleted and the edit
// rolled back, the empty-list panel, a row loaded to a deck by a tap and by
// the controller's knob, and the add-to-this-list confirmation.
//
// The library is the process's shared one: the suite opens it once in its
// own folder (CTest runs each suite in a process of its own).

#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/browser/EditStateManager.h"
#include "Source/screens/browser/LoadTrackRequest.h"
#include "Source/screens/browser/TaglistViewController.h"
#include "Source/screens/browser/TrackCell.h"
#include "support/MessageThread.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kPlaylistsTab = 6;

class TaglistView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        documents = std::make_unique<librarytest::TemporaryDocuments>();
        juce::File (platform::DirectoryPath::directoryPath (platform::appDirDatabase)).createDirectory();
        auto& library = db::LBDBManager::sharedManager();
        for (int i = 1; i <= 12; ++i)
        {
            auto row = librarytest::mainRow ((std::uint64_t) i, 7, "Track " + juce::String (i).paddedLeft ('0', 2));
            row.artist = i % 2 == 0 ? "Even" : "Odd";
            ASSERT_TRUE (library.insert (db::kTableMain, row, false));
        }
    }
    static void TearDownTestSuite() { documents.reset(); }

    void SetUp() override
    {
        platform::UserDefaults::setStandardFile (documents->root.file ("defaults.json"));
        db::SortState::writeCurrentSort ({ db::SortState::none, 0 }, kPlaylistsTab);
    }
    void TearDown() override
    {
        testkit::pumpMessages (20);
        platform::UserDefaults::setStandardFile ({});
    }

    // A new list holding the tracks with these ids, in this order.
    static db::TaglistInfoContainer makeList (const juce::String& name, std::vector<int> ids)
    {
        auto& library = db::LBDBManager::sharedManager();
        db::TaglistInfoContainer info { name, library.createTagList (name) };
        std::vector<AudioID> tracks;
        for (const auto id : ids)
            tracks.push_back ({ 7, id, 1 });
        if (! tracks.empty())
        {
            EXPECT_TRUE (library.addTagTracks (tracks, info.taglistID));
        }
        return info;
    }

    // The titles in the order the rows show.
    static juce::StringArray titles (browser::TaglistView& view)
    {
        juce::StringArray shown;
        auto& table = *view.tableView;
        for (int s = 0; s < table.numOfSections(); ++s)
            for (int r = 0; r < table.numOfRowsInSection (s); ++r)
                if (const auto* item = table.getEnumerator().findObject (s, r))
                    if (const auto* track = db::browserRecord<db::TrackInfoContainer> (*item))
                        shown.add (track->title());
        return shown;
    }

    static std::vector<int> range (int from, int to)
    {
        std::vector<int> ids;
        for (int i = from; i <= to; ++i)
            ids.push_back (i);
        return ids;
    }

    // A page on a navigation stack of a root and `below` more pages, shown
    // on a headless screen.
    struct Page
    {
        explicit Page (db::TaglistInfoContainer info, int below = 0, bool addMode = false, AudioID track = { 1, 0, 1 })
            : screen (667.0, 375.0)
        {
            auto root = std::make_shared<ui::ViewController>();
            navigation = std::make_shared<ui::NavigationController> (root);
            for (int i = 0; i < below; ++i)
                navigation->pushViewController (std::make_shared<ui::ViewController>(), false);
            page = std::make_shared<browser::TaglistViewController> (info, addMode, track, "/Documents/Files/x.wav");
            page->navigation = navigation.get();
            navigation->pushViewController (page, false);
            screen.root().present (navigation, false);
            screen.window().layoutIfNeeded();
        }
        browser::TaglistView& view() { return page->taglistView(); }
        testkit::HeadlessScreen screen;
        std::shared_ptr<ui::NavigationController> navigation;
        std::shared_ptr<browser::TaglistViewController> page;
    };

    // Records the load requests: deck and title.
    struct Loads
    {
        Loads()
        {
            platform::NotificationCenter::defaultCenter().addObserver (this, browser::LoadTrackRequest::kNotification, nullptr,
                                                                       [this] (const platform::Notification& n) {
                                                                           auto song = browser::LoadTrackRequest::songOf (n.userInfo);
                                                                           seen.push_back ({ (int) n.userInfo[browser::LoadTrackRequest::kDeckKey],
                                                                                             song != nullptr ? song->title : juce::String() });
                                                                       });
        }
        ~Loads() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
        std::vector<std::pair<int, juce::String>> seen;
    };

    static std::unique_ptr<librarytest::TemporaryDocuments> documents;
};

std::unique_ptr<librarytest::TemporaryDocuments> TaglistView::documents;
} // namespace

TEST_F (TaglistView, ListsInItsOwnOrderSortsAndSearchTitlesThePage)
{
    Page p (makeList ("Warm Up", { 3, 1, 12, 2 }));
    auto& view = p.view();
    EXPECT_EQ (titles (view), (juce::StringArray { "Track 03", "Track 01", "Track 12", "Track 02" }));
    EXPECT_EQ (p.page->title, "Warm Up");
    EXPECT_TRUE (view.noTrackView->isHidden());

    db::SortState::writeCurrentSort ({ db::SortState::title, 1 }, kPlaylistsTab);
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationSortTypeChanged");
    EXPECT_EQ (titles (view), (juce::StringArray { "Track 12", "Track 03", "Track 02", "Track 01" }));
    EXPECT_EQ (view.mediaGrouping (kPlaylistsTab), 0);

    view.headerView->searchFilter->setText ("Track 0");
    EXPECT_EQ (titles (view), (juce::StringArray { "Track 03", "Track 02", "Track 01" }));
    EXPECT_EQ (p.page->title, "Track 0");
    EXPECT_EQ (p.navigation->titleLabel->getText(), "Track 0");
    view.headerView->searchFilter->setText ({});
    EXPECT_EQ (p.page->title, "Warm Up");
    EXPECT_EQ (titles (view).size(), 4);

    // Editing starts in the list's own order.
    p.page->execEdit();
    EXPECT_TRUE (view.editing());
    EXPECT_EQ (db::SortState::readCurrentSort (kPlaylistsTab).kind, (int) db::SortState::none);
    EXPECT_EQ (titles (view), (juce::StringArray { "Track 03", "Track 01", "Track 12", "Track 02" }));
    EXPECT_FALSE (view.addTrackButton->isHidden());
    EXPECT_TRUE (view.headerView->isHidden());
    EXPECT_EQ (view.tableView->getFrame().getY(), view.addTrackButton->getFrame().getBottom());
    // Another sort ends the edit (committed), and a move after it is no
    // move of the list's own order.
    db::SortState::writeCurrentSort ({ db::SortState::title, 0 }, kPlaylistsTab);
    platform::NotificationCenter::defaultCenter().post ("BrowseNotificationSortTypeChanged");
    EXPECT_FALSE (view.editing());
    EXPECT_TRUE (view.addTrackButton->isHidden());
    view.moveRow ({ 0, 0 }, { 0, 3 });
    db::SortState::writeCurrentSort ({ db::SortState::none, 0 }, kPlaylistsTab);
    view.load();
    EXPECT_EQ (titles (view), (juce::StringArray { "Track 03", "Track 01", "Track 12", "Track 02" }));
}

TEST_F (TaglistView, AMoveRenumbersAndACancelledDeleteComesBack)
{
    Page p (makeList ("Twelve", range (1, 12)));
    auto& view = p.view();
    ASSERT_EQ (titles (view).size(), 12);

    // Moving row 0 to row 3: positions 1 to 4; a drop in place does nothing.
    p.page->execEdit();
    view.moveRow ({ 0, 0 }, { 0, 3 });
    view.moveRow ({ 0, 5 }, { 0, 5 });
    p.page->execDone();
    view.load();
    EXPECT_EQ (titles (view)[3], "Track 01");
    EXPECT_EQ (titles (view)[0], "Track 02");
    EXPECT_EQ (titles (view)[5], "Track 06");

    // A delete shows at once (the page reloads on the library's news); the
    // cancel rolls it back.
    p.page->execEdit();
    view.commitDeleteRow ({ 0, 0 });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return titles (view).size() == 11; }));
    EXPECT_FALSE (titles (view).contains ("Track 02"));
    p.page->execCancel();
    EXPECT_FALSE (view.editing());
    EXPECT_EQ (titles (view).size(), 12);
    EXPECT_EQ (titles (view)[0], "Track 02");

    // A committed delete stays.
    p.page->execEdit();
    view.commitDeleteRow ({ 0, 11 });
    p.page->execDone();
    view.load();
    EXPECT_EQ (titles (view).size(), 11);
}

TEST_F (TaglistView, ACancelRollsBackEvenWithoutItsTable)
{
    const auto info = makeList ("Closed", range (1, 3));
    browser::TaglistView bare;
    bare.setTaglistInfo (info);
    bare.startEdit();
    db::DatabaseIF::getInstance()->removeFromTagList (info.taglistID, { 7, 1, 1 });
    bare.cancelEdit();
    EXPECT_EQ (db::DatabaseIF::getInstance()->getTagListTracks (info.taglistID).size(), 3u);

    // A page that goes mid-edit commits it.
    {
        Page p (info);
        p.page->execEdit();
        p.view().commitDeleteRow ({ 0, 2 });
        p.screen.root().dismiss (false);
        p.navigation->popToRootViewController (false);
    }
    EXPECT_EQ (db::DatabaseIF::getInstance()->getTagListTracks (info.taglistID).size(), 2u);
}

TEST_F (TaglistView, AnEmptyListShowsItsPanelUnlessEditingOrAdding)
{
    Page p (makeList ("Empty", {}));
    auto& view = p.view();
    EXPECT_FALSE (view.noTrackView->isHidden());
    EXPECT_EQ (view.noTrackView->getFrame().getHeight(), 74.5);
    EXPECT_EQ (view.newTrackButton->getFrame().getWidth(), 160.0);
    p.page->execEdit();
    EXPECT_TRUE (view.noTrackView->isHidden());
    p.page->execCancel();
    EXPECT_FALSE (view.noTrackView->isHidden());

    // The panel's button fills the list from the tabs.
    view.newTrackButton->sendActions (ui::Control::touchUpInside);
    EXPECT_TRUE (browser::EditStateManager::sharedManager().isEditing());
    p.page->execCancelAddTracks();
    EXPECT_FALSE (browser::EditStateManager::sharedManager().isEditing());

    Page adding (makeList ("Empty too", {}), 0, true);
    EXPECT_TRUE (adding.view().noTrackView->isHidden());
}

TEST_F (TaglistView, ATapAndTheControllersKnobLoadTheRowToADeck)
{
    Page p (makeList ("Load", range (5, 9)));
    auto& view = p.view();
    Loads loads;
    view.selectRowAtIndexPath ({ 0, 1 }, 2);
    view.tableView->dataSource->didSelectRow (*view.tableView, { 0, 0 });
    // The knob: two steps down from the first row, then load on deck 2.
    view.deviceMidiRotaryValue (1, 2);
    view.deviceMidiRotaryValue (1, 2);
    view.deviceMidiRotaryValue (1, 2);
    view.deviceMidiLoadOn (true, 2);
    const std::vector<std::pair<int, juce::String>> expected { { 2, "Track 06" }, { -1, "Track 05" }, { 2, "Track 07" } };
    EXPECT_EQ (loads.seen, expected);
    EXPECT_EQ (view.trackAudioIDRowAtIndexPath ({ 0, 4 }).uniqueId, 9);
    EXPECT_TRUE (view.trackURLRowAtIndexPath ({ 0, 4 }).endsWith ("/Documents/Files/Track 09.wav"));
    EXPECT_EQ (view.trackAudioIDRowAtIndexPath ({ 0, 9 }).uniqueId, 0);

    // While editing a tap loads nothing.
    p.page->execEdit();
    view.tableView->dataSource->didSelectRow (*view.tableView, { 0, 0 });
    EXPECT_EQ (loads.seen.size(), 3u);
    p.page->execCancel();
}

TEST_F (TaglistView, ATouchOnARowsMenuButtonOpensItsMenuAndLoadsNothing)
{
    // Two rows whose files are there, so their menu buttons act.
    auto& library = db::LBDBManager::sharedManager();
    std::vector<juce::File> files;
    for (const int id : { 101, 102 })
    {
        files.push_back (documents->documents.getChildFile ("Menu " + juce::String (id) + ".wav"));
        ASSERT_TRUE (files.back().create().wasOk());
        auto row = librarytest::mainRow ((std::uint64_t) id, 7, "Menu " + juce::String (id));
        row.filePath = files.back().getFullPathName();
        ASSERT_TRUE (library.insert (db::kTableMain, row, false));
    }
    Page p (makeList ("Menu", { 101, 102 }));
    auto& view = p.view();
    Loads loads;
    std::vector<std::int64_t> menus;
    browser::TrackCell::menuPresenter() = [&] (browser::TrackCell&, const AudioID& track, const juce::String&, ui::TableView::IndexPath) {
        menus.push_back (track.uniqueId);
    };
    p.screen.render();
    auto* second = dynamic_cast<browser::TrackCell*> (view.tableView->cellForRow ({ 0, 1 }));
    ASSERT_NE (second, nullptr);
    auto& menu = *second->menu;
    ASSERT_TRUE (menu.isEnabled());
    p.screen.tapAt (menu.convertPointTo (menu.getBounds().getCentre(), nullptr));
    EXPECT_EQ (menus, std::vector<std::int64_t> { 102 });
    EXPECT_TRUE (loads.seen.empty());
    // A touch elsewhere on the row loads it.
    auto* first = view.tableView->cellForRow ({ 0, 0 });
    ASSERT_NE (first, nullptr);
    p.screen.tapAt (first->convertPointTo (first->getBounds().getCentre(), nullptr));
    EXPECT_EQ (menus.size(), 1u);
    ASSERT_EQ (loads.seen.size(), 1u);
    EXPECT_EQ (loads.seen[0].second, "Menu 101");
    browser::TrackCell::menuPresenter() = nullptr;
}

TEST_F (TaglistView, TheConfirmRowAddsTheTrackAndGoesBack)
{
    struct Case
    {
        int below;
        std::int64_t track;
        std::size_t stackAfter, listed;
    };
    // A stack of 3 (root, one page, this one) pops to the root; of 5 to the
    // controller at index 2; an invalid track adds nothing but still goes.
    for (const auto k : { Case { 1, 11, 1, 1 }, Case { 3, 11, 3, 1 }, Case { 1, 0, 1, 0 } })
    {
        const auto info = makeList ("Confirm", {});
        Page p (info, k.below, true, { 7, k.track, 1 });
        ASSERT_EQ (p.navigation->viewControllers().size(), (std::size_t) k.below + 2);
        EXPECT_FALSE (p.view().addToThisTagListButton->isHidden());
        p.view().addToThisTagListButton->sendActions (ui::Control::touchUpInside);
        EXPECT_EQ (p.navigation->viewControllers().size(), k.stackAfter) << k.below;
        EXPECT_EQ (db::DatabaseIF::getInstance()->getTagListTracks (info.taglistID).size(), k.listed) << k.track;
        p.screen.advance (1.0);
    }
}
