// The music browser's list pages over a music folder, a library and a
// SoundCloud service on 127.0.0.1 of their own: artists and albums, the
// streaming genre and chart pages, the suggestions with their strip, and
// the automix source pickers.

#include "Common/Streaming/Facade/FacadeFixture.h"
#include "Common/Streaming/SoundCloudFixture.h"
#include "ComLib/DB/main/LibraryTestSupport.h"
#include "screens/deck/AutoMixBench.h"

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/browser/AlbumListCell.h"
#include "Source/screens/browser/AlbumViewController.h"
#include "Source/screens/browser/AutomixAlbumViewController.h"
#include "Source/screens/browser/AutomixMyMusicViewController.h"
#include "Source/screens/browser/AutomixPicker.h"
#include "Source/screens/browser/AutomixPlaylistViewController.h"
#include "Source/screens/browser/AutomixTaglistViewController.h"
#include "Source/screens/browser/AutomixTrackViewController.h"
#include "Source/screens/browser/CellPopup.h"
#include "Source/screens/browser/ChartViewController.h"
#include "Source/screens/browser/GenreListCell.h"
#include "Source/screens/browser/ListCell.h"
#include "Source/screens/browser/SectionIndexView.h"
#include "Source/screens/browser/PlaylistViewController.h"
#include "Source/screens/browser/SuggestionTrackCell.h"
#include "Source/screens/browser/StreamTrackViewController.h"
#include "Source/screens/browser/SuggestionViewController.h"
#include "Source/screens/browser/TrackViewController.h"
#include "Source/screens/deck/AutoMixManager.h"
#include "Source/screens/deck/AutoMixStreaming.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/Texts.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"

#include "support/MessageThread.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using Facade = streaming::YvqStreamingManager;

// Settings and a music folder of the test's own on a 667 x 375 screen; the
// browser's library is the test program's own (a temporary folder).
struct Lists
{
    // The members are initialised before this body runs, so the folder and the library reference
    // already exist here. The settings, the main screen and the music folder are shared by the
    // whole program, which is why each is pointed at this test's own before a page is built.
    Lists()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Screen::resetForTests();
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
        // The directory is made before the library is told of it, so that a test that adds no
        // music still has a real, empty folder to scan.
        music.createDirectory();
        media.setMusicFolder (music);
        // The browser's library lives in the program's documents folder.
        platform::createAppDirectory (platform::appDirDatabase);
    }
    ~Lists()
    {
        // The facade slot is static and a test may have pointed it at a facade of its own. It is
        // emptied here so that the next test doesn't inherit the pointer. The music folder and the
        // settings file go back to their defaults for the same reason.
        browser::ListPageView::streamingFacade() = nullptr;
        media.setMusicFolder (platform::MediaLibrary::defaultMusicFolder());
        platform::UserDefaults::setStandardFile ({});
    }

    // A short silent WAV file with title, artist and album tags.
    void addMusic (const juce::String& title, const juce::String& artist, const juce::String& album)
    {
        // The title is also the file's name, so titles must differ within a test and be fit for a
        // file name. The file appears in the library only after rescan().
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, title);
        // An empty artist or album leaves its tag out instead of writing an empty one. That is how
        // a test gets a track without an artist, such as the "" entry in the digits and empty
        // names test.
        if (artist.isNotEmpty())
            tags.set (juce::WavAudioFormat::riffInfoArtist, artist);
        if (album.isNotEmpty())
            tags.set (juce::WavAudioFormat::riffInfoProductName, album);
        juce::WavAudioFormat wav;
        // release() gives the stream to the writer, which then owns it. The writer completes the
        // header and closes the file when it is destroyed at the end of this function, so the WAV
        // is whole by the time rescan() reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (music.getChildFile (title + ".wav").createOutputStream().release(), 44100.0, 1, 16, tags, 0));
        // A failed assertion leaves addMusic only and the calling test goes on, so a missing file
        // may show up a second time as a wrong row count there.
        ASSERT_NE (writer, nullptr);
        // 64 samples at 44100 Hz last about 1.5 ms. Tracks made here therefore have a duration of
        // zero minutes, which the sort by duration relies on for its single "0m" section.
        juce::AudioBuffer<float> silence (1, 64);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    // Call it after the last addMusic() and before a page loads. It is also called again after
    // files are deleted, so that the library forgets them.
    void rescan() { media.scan(); }

    // Declared before `music`, whose path is derived from it. Members are destroyed in the reverse
    // order, so the folder goes last.
    testkit::TemporaryFolder folder;
    juce::File music = folder.file ("Music");
    platform::MediaLibrary& media = platform::MediaLibrary::getInstance();
};

// A page at the root of a navigation stack shown full screen.
template <typename Page>
struct Shown
{
    // `page` in the initialiser of `navigation` is the member, already filled from `p` because it
    // is declared first. With the two declarations swapped, the controller would be given an empty
    // root page.
    explicit Shown (std::shared_ptr<Page> p) : page (std::move (p)), navigation (std::make_shared<ui::NavigationController> (page))
    {
        // The page reaches its navigation stack through this plain pointer, which the test sets by
        // hand. Opening a row pushes the next page on that stack, where the tests find it as
        // topViewController().
        page->navigation = navigation.get();
        screen.root().present (navigation, false);
        // The subviews must exist before a test touches the table, the header or the indicator.
        // Nothing is loaded here: the test sets the tab fields first, calls load() itself and
        // renders again before it asks for a row's cell.
        page->contentsView()->createSubViews();
        screen.render();
    }
    // Declared first and so destroyed last, after this struct has let go of its page and its
    // navigation controller.
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    std::shared_ptr<Page> page;
    std::shared_ptr<ui::NavigationController> navigation;
};

// The texts of the rows shown, "section:name".
juce::StringArray sectionsOf (browser::TableView& table)
{
    // An entry is a section's title and its number of rows, in the order the table keeps its
    // sections. The artists "alpha" and "Ann" together give "A:2". Comparing the joined entries
    // checks grouping, order and counts in one go.
    juce::StringArray titles;
    for (const auto& title : table.getEnumerator().sections)
        titles.add (title + ":" + juce::String (table.getEnumerator().sectionDatas[title].size()));
    return titles;
}

// The letters A to Z.
juce::StringArray lettersAToZ()
{
    // The position of a letter doubles as its section number in the index tests: "A" is 0, "C" is
    // 2 and "M" is 12. This holds because those tests give each letter one section of its own.
    juce::StringArray letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.add (juce::String::charToString (c));
    return letters;
}

// A shown list's section index: its entries are `letters`, it lies over
// the table's right edge as high as the table, and a touch on "M", then one
// on "C" (from there), brings that section to the top of the list, its
// first row right under its header.
void expectTheIndexBringsItsSectionsToTheTop (testkit::HeadlessScreen& screen, browser::SectionIndexView& index, browser::TableView& table,
                                              const juce::StringArray& letters)
{
    EXPECT_EQ (index.titles(), letters);
    EXPECT_EQ (index.getFrame().getRight(), table.getFrame().getRight());
    EXPECT_EQ (index.getFrame().getY(), table.getFrame().getY());
    EXPECT_EQ (index.getFrame().getHeight(), table.getFrame().getHeight());
    // Finds a touch point for an entry by walking down the index one point at a time until
    // entryAt() names that entry, then going one point further so that the touch lies inside the
    // entry and not on its upper edge. If the entry is never met it returns the origin, and the
    // assertion before the tap checks the point once more.
    const auto pointOn = [&index] (int entry) {
        for (double y = 0.0; y < index.height(); y += 1.0)
            if (index.entryAt ({ index.width() / 2.0, y }) == entry)
                return ui::Point (index.width() / 2.0, y + 1.0);
        return ui::Point();
    };
    // "M" first scrolls the list down and "C" then has to scroll it back up, so both directions
    // are covered. Neither is the first section, which is why the offset must be above zero both
    // times.
    for (const auto* letter : { "M", "C" })
    {
        const int entry = letters.indexOf (letter);
        ASSERT_EQ (index.entryAt (pointOn (entry)), entry);
        // pointOn() answers in the index's own coordinates while tapAt() wants the screen's, hence
        // the conversion.
        screen.tapAt (index.convertPointTo (pointOn (entry), nullptr));
        screen.render();
        EXPECT_GT (table.contentOffset(), 0.0) << letter;
        // rectForRow() moves with the scrolling. With the section at the top its header takes the
        // space from 0 to heightOfSection(), so row 0 begins exactly at that height, whichever
        // section it is.
        EXPECT_EQ (table.rectForRow ({ entry, 0 }).getY(), table.heightOfSection()) << letter;
    }
}
} // namespace

// The five artists cover the ways a name can be grouped: a capital, a digit, no name at all, and a
// small and a capital letter that must share a section.
TEST (BrowserArtists, DigitsAndEmptyNamesAreListedUnderHashLast)
{
    Lists l;
    const char* artists[] = { "Zed", "9lives", "", "alpha", "Ann" };
    // Each track gets a title and an album of its own, so the artist's name is the only thing by
    // which two rows can come together.
    for (int i = 0; i < (int) std::size (artists); ++i)
        l.addMusic ("t" + juce::String (i), artists[i], "A" + juce::String (i));
    l.rescan();
    Shown<browser::ArtistViewController> shown (std::make_shared<browser::ArtistViewController>());
    auto& view = shown.page->listView();
    view.load();
    // "alpha" and "Ann" meet under A regardless of case, "Zed" is alone under Z, and "9lives" and
    // the empty name share "#". Letters without an artist get no section, and "#" follows Z
    // although it sorts before the letters as a character.
    EXPECT_EQ (sectionsOf (*view.tableView).joinIntoString (","), "A:2,Z:1,#:2");
    shown.screen.render();
    // The "#" rows: the artist's id and name, no menu.
    juce::StringArray names;
    // Section 2 is "#", after A and Z. The nameless artist must have an id as well, since a row's
    // name can't tell the page which artist was chosen.
    for (int row = 0; row < 2; ++row)
    {
        auto* cell = dynamic_cast<browser::ListCell*> (view.tableView->cellForRow ({ 2, row }));
        ASSERT_NE (cell, nullptr);
        names.add (cell->listName->getText());
        EXPECT_TRUE (cell->menuButton->isHidden());
        ASSERT_TRUE (cell->persistentID.has_value());
    }
    // The order of the two rows within "#" is not part of the test, so the names are sorted first.
    // The empty one then leads and the joined text starts with the separator.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), "|9lives");
}

// One artist for each letter, "Artist" to "Zrtist", gives 26 sections of one row. That makes the
// list long enough to scroll and lets a letter's place in the index stand for its section number.
TEST (BrowserArtists, TheSectionIndexListsTheLettersAndATouchBringsThatSectionToTheTop)
{
    Lists l;
    const auto letters = lettersAToZ();
    for (const auto& letter : letters)
        l.addMusic ("t" + letter, letter + "rtist", "Album");
    l.rescan();
    Shown<browser::ArtistViewController> shown (std::make_shared<browser::ArtistViewController>());
    auto& view = shown.page->listView();
    view.load();
    shown.screen.render();
    // Asserted before the pointer is followed, because a list can do without a section index: the
    // genre and chart lists have none.
    ASSERT_NE (view.sectionIndex, nullptr);
    expectTheIndexBringsItsSectionsToTheTop (shown.screen, *view.sectionIndex, *view.tableView, letters);
}

TEST (BrowserAlbums, AnAlbumOpensATrackPageTitledByItWithItsId)
{
    Lists l;
    // "Blue" has two tracks and "Green" one. The album list must merge the two into one row, and
    // the page opened from that row must show both again.
    for (const auto& [title, album] : { std::pair ("a1", "Blue"), std::pair ("a2", "Blue"), std::pair ("b1", "Green") })
        l.addMusic (title, "Who", album);
    l.rescan();
    Shown<browser::AlbumViewController> shown (std::make_shared<browser::AlbumViewController>());
    auto& view = shown.page->listView();
    view.tabType = 2;
    view.load();
    shown.screen.render();
    EXPECT_EQ (sectionsOf (*view.tableView).joinIntoString (","), "B:1,G:1");
    // The expected id is taken from the library's items instead of from the page, so the
    // comparison further down has an independent source. Zero stands for not found.
    std::uint64_t blueId = 0;
    for (const auto& item : l.media.getItems())
        if (item.album == "Blue")
            blueId = item.albumPersistentId;
    ASSERT_NE (blueId, 0u);
    auto* cell = dynamic_cast<browser::AlbumListCell*> (view.tableView->cellForRow ({ 0, 0 }));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->listName->getText(), "Blue");

    // Selecting needs a rendered row, since the page works from the row's cell. The album's name
    // and id then travel to the new track page along with the list's own tab type, 2.
    view.selectRowAtIndexPath ({ 0, 0 });
    auto* tracks = dynamic_cast<browser::TrackViewController*> (shown.navigation->topViewController());
    ASSERT_NE (tracks, nullptr);
    EXPECT_EQ (tracks->title, "Blue");
    EXPECT_EQ (tracks->trackView().persistentID, blueId);
    EXPECT_EQ (tracks->trackView().tabType.load(), 2);
    EXPECT_EQ (tracks->trackView().tableType, 1);
    EXPECT_EQ (tracks->trackView().tableView->numOfRows(), 2);
    // A row without a cell opens nothing.
    view.selectRowAtIndexPath ({ 5, 0 });
    EXPECT_EQ (shown.navigation->viewControllers().size(), 2u);

    // The browse knob: a turn highlights a row, a back press opens nothing,
    // a forward press opens the highlighted album.
    shown.navigation->popViewController (false);
    shown.screen.render();
    // The knob's turn marks section 1, row 0, which is "Green". The last argument of
    // deviceMidiRotaryOn() is the direction: false is the back press, which leaves the stack at
    // one page, and true opens the marked row.
    view.tableView->deviceMidiRotaryValueRowAtIndexPath ({ 1, 0 }, 1);
    view.deviceMidiRotaryOn (true, 1, false);
    EXPECT_EQ (shown.navigation->viewControllers().size(), 1u);
    view.deviceMidiRotaryOn (true, 1, true);
    ASSERT_EQ (shown.navigation->viewControllers().size(), 2u);
    EXPECT_EQ (shown.navigation->topViewController()->title, "Green");
}

TEST (BrowserGenres, SoundCloudSlugsReadAsTheirNamesAndOtherNamesStay)
{
    // The first two rows are names of service 0, which are turned into readable text. The name of
    // service 1 is shown as it came, and an empty name stays empty instead of being replaced.
    const struct
    {
        int service;
        const char* name;
        const char* shown;
    } cases[] = { { 0, "deephouse", "Deep House" }, { 0, "danceedm", "Dance & EDM" }, { 1, "Tech House", "Tech House" }, { 0, "", "" } };
    browser::GenreListCell cell ("GenreListCell");
    for (const auto& c : cases)
    {
        // One cell serves all four cases, as it would when a table reuses it, so what an earlier
        // genre left behind would show up in the next one.
        cell.clear();
        cell.setGenreRowAtIndexPath ({ 1, 3 }, false, { c.service, 0, c.name, 42 }, 8);
        EXPECT_EQ (cell.listName->getText(), c.shown) << c.name;
        // The genre's id, 42, becomes the cell's persistent id. value_or (0) makes a missing id
        // fail the comparison instead of reading an empty optional.
        EXPECT_EQ (cell.persistentID.value_or (0), 42);
        ASSERT_TRUE (cell.streamGenre.has_value());
        EXPECT_EQ (cell.row, 3);
    }
    // A cleared cell must forget both the genre and the id, or a reused cell could open the genre
    // it showed before.
    cell.clear();
    EXPECT_FALSE (cell.streamGenre.has_value());
    EXPECT_FALSE (cell.persistentID.has_value());
}

TEST (BrowserListCell, AReusedCellKeepsItsMenuButtonUntilFilledAgain)
{
    browser::ListCell cell ("ListCell");
    // The playlist id 5000000000 doesn't fit in 32 bits, so the check below fails if the id is
    // narrowed on its way through the cell.
    cell.setStreamPlaylistRowAtIndexPath ({ 0, 1 }, false, { 0, "Mix", 5000000000LL }, 2);
    EXPECT_FALSE (cell.menuButton->isHidden());
    EXPECT_EQ (cell.persistentID.value_or (0), 5000000000LL);
    // clear() empties the text but leaves the menu button as it was; whoever fills the cell next
    // decides about it. enableMenu (false) is a separate matter and turns the button off without
    // being asked to hide it.
    cell.clear();
    EXPECT_FALSE (cell.menuButton->isHidden());
    EXPECT_TRUE (cell.listName->getText().isEmpty());
    cell.enableMenu (false);
    EXPECT_FALSE (cell.menuButton->isEnabled());
}

namespace
{
// A SoundCloud service logged in against a loopback server, the facade
// over it (Beatport: none) posting to the default centre, and the pages
// asking that facade.
struct LoggedInSoundCloud : streamingtest::SoundCloudFixture
{
    LoggedInSoundCloud()
    {
        // The facade is built over the service's plain pointer, so the service has to exist first.
        // The slot is filled last, when the facade is ready to be asked.
        service = makeLoggedInService();
        facade = std::make_unique<Facade> (service.get(), nullptr, platform::NotificationCenter::defaultCenter());
        browser::ListPageView::streamingFacade() = facade.get();
    }
    ~LoggedInSoundCloud()
    {
        // Taken down in the reverse order: first the pages lose the facade, then the facade goes,
        // then the service it points to. The server belongs to the base class and outlives all
        // three.
        browser::ListPageView::streamingFacade() = nullptr;
        facade.reset();
    }
    std::unique_ptr<streaming::SoundCloudService> service;
    std::unique_ptr<Facade> facade;
};

// Runs the main queue until what was queued on it so far has run.
void drainMainQueue()
{
    // The marker goes to the end of the queue, so once it has run, what was queued before it has
    // run too. Work that those blocks queue in turn comes after the marker and isn't waited for.
    // Call waitForRequests() first: only then have the results of a request been queued ahead of
    // the marker.
    bool reached = false;
    platform::MainQueue::dispatchAsync ([&reached] { reached = true; });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&reached] { return reached; }));
}

struct Restores
{
    // Counts the notification by which a page that can't list anything for want of a login sends
    // the user back. Create it before the page is loaded, because the post can happen within
    // load() itself.
    Restores()
    {
        platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationRestore", nullptr,
                                                                   [this] (const platform::Notification&) { ++count; });
    }
    // The observer's callback captures `this`, so it must be gone from the default centre before
    // the counter is.
    ~Restores() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
    int count = 0;
};
} // namespace

TEST (BrowserCharts, LoggedOutSendsTheUserBackAndListsNothing)
{
    Lists l;
    // With neither service given, nobody can be logged in. This is the state both pages have to
    // cope with.
    Facade facade (nullptr, nullptr, platform::NotificationCenter::defaultCenter());
    browser::ListPageView::streamingFacade() = &facade;
    Restores restores;
    for (const bool charts : { true, false })
    {
        // A chart page is a genre page by inheritance, so the same checks run on both through the
        // base type.
        std::shared_ptr<browser::GenreViewController> page = charts ? std::make_shared<browser::ChartViewController>()
                                                                    : std::make_shared<browser::GenreViewController>();
        page->view();
        page->genreView().createSubViews();
        page->genreView().load();
        EXPECT_EQ (page->genreView().tableView->numOfRows(), 0);
        EXPECT_FALSE (page->genreView().indicator->isAnimating());
        // The genre and chart lists have no section index.
        EXPECT_EQ (page->genreView().sectionIndex, nullptr);
    }
    // One for each of the two pages: a page that posted twice, or not at all, would change the
    // total.
    EXPECT_EQ (restores.count, 2);
}

TEST (BrowserCharts, OneRequestFillsTheListAndStopsTheIndicatorAndAFailureStopsItToo)
{
    Lists l;
    testkit::HeadlessScreen screen (667.0, 375.0);
    // The caution slot is shared by the program. It is emptied before and after, so that no alert
    // passes from one test to another.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    for (const int status : { 200, 500 })
    {
        // Made anew for each status, with a server and a facade of its own. With a shared facade
        // the second pass would be answered from the cache of the first and the failing request
        // would never be sent.
        LoggedInSoundCloud s;
        ASSERT_TRUE (s.service->isLoggedIn());
        // Both passes get the same well-formed body and differ only in the status. An empty list
        // after the 500 therefore shows that the status was heeded, not that there was nothing to
        // read.
        s.server.replyJson ("/partner/trending", "{\"categories\":{\"audio\":[\"comedy\"],\"music\":[\"deephouse\",\"techno\"]}}", status);
        auto page = std::make_shared<browser::ChartViewController>();
        page->genreView().tabType = 4;
        page->genreView().tabMode = 2;
        screen.rootView().addSubview (page->view());
        page->view()->setFrame ({ 0.0, 0.0, 667.0, 330.0 });
        page->genreView().createSubViews();
        page->genreView().load();
        // Two waits are needed. This one ends when the request is done, so the server's count can
        // be read; the list and the indicator change only when the result is handled on the main
        // queue, which drainMainQueue() sees to.
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenres);
        EXPECT_EQ (s.server.requestsTo ("/partner/trending").size(), 1u) << status;
        drainMainQueue();
        auto& view = page->genreView();
        EXPECT_FALSE (view.indicator->isAnimating()) << status;
        if (status == 200)
        {
            // The music categories come first although the reply names audio first, so the order
            // of the sections is the page's own and not that of the JSON.
            EXPECT_EQ (sectionsOf (*view.tableView).joinIntoString (","), "MUSIC:2,AUDIO:1");
            screen.render();
            auto* cell = dynamic_cast<browser::GenreListCell*> (view.tableView->cellForRow ({ 0, 0 }));
            ASSERT_NE (cell, nullptr);
            EXPECT_EQ (cell->listName->getText(), "Deep House");
            // The charts show their section headers.
            EXPECT_GT (view.tableView->rectForHeader (0).getHeight(), 0.0);
            // Loaded again: from the cache, with no further request.
            view.load();
            EXPECT_EQ (view.tableView->numOfRows(), 3);
            EXPECT_FALSE (view.indicator->isAnimating());
            EXPECT_EQ (s.server.requestsTo ("/partner/trending").size(), 1u);
        }
        else
            EXPECT_EQ (view.tableView->numOfRows(), 0);
        // The screen lives through both passes, so the page's view is taken off it before this
        // pass's page and facade are destroyed.
        page->view()->removeFromSuperview();
    }
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
}

namespace
{
// Two SoundCloud tracks as the service lists them.
const std::string kListsTwoSoundCloudTracks = "[{\"id\":3000000011,\"title\":\"first\",\"duration\":61000,\"user\":{\"username\":\"a\"}},"
                               "{\"id\":3000000012,\"title\":\"second\",\"duration\":62000,\"user\":{\"username\":\"b\"}}]";

juce::StringArray listedStreamTitles (browser::TrackView& view)
{
    // Rows that hold something other than a streamed track are skipped, so this may be shorter
    // than the table. Names are trimmed, so blanks around a title don't count in a comparison.
    juce::StringArray titles;
    for (const auto& item : view.getListItem())
        if (const auto* track = db::browserRecord<db::StreamTrack> (item))
            titles.add (track->name.trim());
    return titles;
}
} // namespace

// Follows a tap from the chart list to the tracks. The genre list is answered normally in both
// passes and only the track request fails in the second, so the page does open and has to deal
// with the failure itself.
TEST (BrowserCharts, AChartOpensATrackPageGivenItsRecordThatListsItsTracksAndAFailureStopsTheIndicator)
{
    Lists l;
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    for (const int status : { 200, 500 })
    {
        LoggedInSoundCloud s;
        s.server.replyJson ("/partner/trending", "{\"categories\":{\"audio\":[],\"music\":[\"deephouse\"]}}");
        s.server.replyJson ("/tracks/", status == 200 ? kListsTwoSoundCloudTracks : "{}", status);
        Shown<browser::ChartViewController> shown (std::make_shared<browser::ChartViewController>());
        auto& charts = shown.page->genreView();
        charts.tabType = 4;
        charts.tabMode = 2;
        charts.load();
        // Requests are waited for by kind, and this is the genre list only. The track request
        // begins with the selection further down and has a wait of its own.
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenres);
        drainMainQueue();
        shown.screen.render();
        ASSERT_EQ (charts.tableView->numOfRows(), 1);
        // Selecting the row opens the page and starts its track request; the test doesn't call
        // load() for it.
        charts.selectRowAtIndexPath ({ 0, 0 });
        auto* page = dynamic_cast<browser::StreamTrackViewController*> (shown.navigation->topViewController());
        ASSERT_NE (page, nullptr);
        auto& tracks = page->streamTrackView();
        EXPECT_EQ (page->title, "Deep House");
        // The title is the readable name while the record keeps the service's own, "deephouse". It
        // is the latter that must reach the server as the `genres` parameter.
        ASSERT_TRUE (tracks.streamGenre.has_value());
        EXPECT_EQ (tracks.streamGenre->name, "deephouse");
        EXPECT_EQ (tracks.tabType.load(), 4);
        EXPECT_EQ (tracks.tableType, 1);
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
        const auto asked = s.server.requestsTo ("/tracks/");
        // Asserted, not just expected, because the next line reads the first element.
        ASSERT_EQ (asked.size(), 1u) << status;
        EXPECT_EQ (asked[0].param ("genres"), "deephouse");
        drainMainQueue();
        EXPECT_FALSE (tracks.indicator->isAnimating()) << status;
        if (status == 200)
        {
            EXPECT_EQ (listedStreamTitles (tracks).joinIntoString (","), "first,second");
            // Shown again: from the cache, with no further request.
            tracks.load();
            EXPECT_EQ (tracks.tableView->numOfRows(), 2);
            EXPECT_FALSE (tracks.indicator->isAnimating());
            EXPECT_EQ (s.server.requestsTo ("/tracks/").size(), 1u);
        }
        else
            EXPECT_EQ (tracks.tableView->numOfRows(), 0);
    }
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
}

namespace
{
// Two more SoundCloud tracks, as a second page lists them.
const std::string kListsTwoMoreSoundCloudTracks = "[{\"id\":3000000013,\"title\":\"third\",\"duration\":63000,\"user\":{\"username\":\"c\"}},"
                                                  "{\"id\":3000000014,\"title\":\"fourth\",\"duration\":64000,\"user\":{\"username\":\"d\"}}]";

// The service's genre "deephouse", as its list (cached by the facade) gives it.
db::StreamGenre cachedSoundCloudGenre (LoggedInSoundCloud& s)
{
    // Goes through the facade instead of building a record by hand, so the genre's id is the one
    // the facade knows and later cache lookups by that id match. It leaves one finished request to
    // "/partner/trending" behind.
    s.server.replyJson ("/partner/trending", "{\"categories\":{\"audio\":[],\"music\":[\"deephouse\"]}}");
    s.facade->requestGenres (Facade::soundCloud);
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenres);
    drainMainQueue();
    const auto genres = s.facade->getCachedGenres (Facade::soundCloud);
    // An expectation and not an assertion, because assertions can't be used in a function that
    // returns a value. On failure an empty record comes back, so the caller can check the name.
    EXPECT_TRUE (genres.has_value() && genres->size() == 1);
    const auto* genre = genres.has_value() && ! genres->empty() ? db::browserRecord<db::StreamGenre> (genres->front()) : nullptr;
    return genre != nullptr ? *genre : db::StreamGenre();
}

// The track page of a SoundCloud genre on the GENRE (3) or CHARTS (4) tab,
// as the genre's row opens it.
std::shared_ptr<browser::StreamTrackViewController> soundCloudGenrePage (const db::StreamGenre& genre, int tabType)
{
    // Sets the fields a selected row would have set, before the page is shown. Nothing is
    // requested here: the caller starts the work with load() or by typing a search, and can
    // therefore count the requests from zero.
    auto page = std::make_shared<browser::StreamTrackViewController>();
    auto& tracks = page->streamTrackView();
    tracks.tabType = tabType;
    tracks.tabMode = 2;
    tracks.tableType = 1;
    tracks.persistentID = (std::uint64_t) genre.genreID;
    page->setStreamGenre (genre);
    page->title = "Deep House";
    return page;
}
} // namespace

// A search typed on a genre page must take the place of the genre's own list. The test follows it
// from the typed text through the request and the cache to the second load.
TEST (BrowserGenres, ASearchOnAGenrePageSearchesWithinTheGenreOnceAndItsResultOrItsFailureStopsTheIndicator)
{
    Lists l;
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    for (const int status : { 200, 500 })
    {
        LoggedInSoundCloud s;
        const auto genre = cachedSoundCloudGenre (s);
        ASSERT_EQ (genre.name, "deephouse");
        // The search endpoint wraps its tracks in a "collection" object, while "/tracks/" gives a
        // bare array. The same two tracks serve for both.
        s.server.replyJson ("/partner/search/tracks", status == 200 ? "{\"collection\":" + kListsTwoSoundCloudTracks + "}" : "{}", status);
        Shown<browser::StreamTrackViewController> shown (soundCloudGenrePage (genre, 3));
        auto& tracks = shown.page->streamTrackView();
        // Setting the text starts the search. The title and the indicator change before any reply
        // is handled, which is why they are checked ahead of the waits.
        tracks.headerView->searchFilter->setText ("acid");
        EXPECT_EQ (shown.page->title, "acid");
        EXPECT_TRUE (tracks.indicator->isAnimating());
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindSearch);
        drainMainQueue();
        const auto asked = s.server.requestsTo ("/partner/search/tracks");
        ASSERT_EQ (asked.size(), 1u) << status;
        EXPECT_EQ (asked[0].param ("q"), "acid");
        // The genre's own tracks were not asked for.
        EXPECT_TRUE (s.server.requestsTo ("/tracks/").empty()) << status;
        EXPECT_FALSE (tracks.indicator->isAnimating()) << status;
        if (status != 200)
        {
            EXPECT_EQ (tracks.tableView->numOfRows(), 0);
            continue;
        }
        EXPECT_EQ (listedStreamTitles (tracks).joinIntoString (","), "first,second");
        // Kept as a search within the genre, not over the whole service.
        const auto within = s.facade->getCachedSearchTracks (Facade::soundCloud, 1, genre.genreID, juce::String ("acid"));
        ASSERT_TRUE (within.has_value());
        EXPECT_EQ (within->size(), 2u);
        EXPECT_FALSE (s.facade->getCachedSearchTracks (Facade::soundCloud, 0, 0, juce::String ("acid")).has_value());
        // A streamed list has no real sections: no index.
        EXPECT_TRUE (tracks.sectionIndex->titles().isEmpty());
        // Loaded again: from the cache.
        tracks.load();
        EXPECT_EQ (listedStreamTitles (tracks).joinIntoString (","), "first,second");
        EXPECT_FALSE (tracks.indicator->isAnimating());
        EXPECT_EQ (s.server.requestsTo ("/partner/search/tracks").size(), 1u);
    }
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
}

TEST (BrowserGenres, AGenreListPulledPastItsEndAsksForItsNextPageOnceAndKeepsItsRows)
{
    Lists l;
    LoggedInSoundCloud s;
    // The genre comes first because it needs the facade to answer a request, after which the
    // handler below serves the pages of tracks.
    const auto genre = cachedSoundCloudGenre (s);
    // Two tracks from offset 0, two more from offset 2, then none.
    s.server.handle ("/tracks/", [] (const testkit::LoopbackServer::Request& request) {
        testkit::LoopbackServer::Reply reply;
        // The offset asked for is the number of rows the list already has: 0, then 2, then 4. The
        // third gets an empty array, which is how the list learns that it has ended.
        const auto offset = request.param ("offset");
        reply.body = offset == "0" ? kListsTwoSoundCloudTracks : offset == "2" ? kListsTwoMoreSoundCloudTracks : "[]";
        return reply;
    });
    // SoundCloud's genres list their tracks on the CHARTS tab.
    Shown<browser::StreamTrackViewController> shown (soundCloudGenrePage (genre, 4));
    auto& tracks = shown.page->streamTrackView();
    tracks.load();
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
    drainMainQueue();
    ASSERT_EQ (tracks.tableView->numOfRows(), 2);
    shown.screen.render();
    auto& table = *tracks.tableView;
    // Asks the server afresh at each call, so it counts the requests so far and not those at the
    // time it was made.
    const auto asked = [&s] { return s.server.requestsTo ("/tracks/"); };
    // A finger drags the rows up by `distance` points.
    const auto pull = [&] (double distance) {
        // Rendered before each drag, so that rows added since the last one are laid out and the
        // finger starts in the middle of the table as it now stands. Moving up means a smaller y,
        // hence the subtraction.
        shown.screen.render();
        const auto middle = table.convertPointTo ({ table.width() / 2.0, table.height() / 2.0 }, nullptr);
        shown.screen.drag (middle, { middle.x, middle.y - distance });
    };
    // Less than one and a quarter rows (52.5 points each) past the end:
    // nothing.
    pull (60.0);
    // One and a quarter rows are 1.25 x 52.5 = 65.6 points. The pull of 60 stays below that and
    // asks for nothing, while the pulls of 70 that follow go beyond it.
    EXPECT_FALSE (tracks.indicator->isAnimating());
    EXPECT_EQ (asked().size(), 1u);
    // Farther: the next page, asked once while it is on its way; the rows
    // stay meanwhile.
    pull (70.0);
    EXPECT_TRUE (tracks.indicator->isAnimating());
    pull (70.0);
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
    // The reply has arrived but the main queue hasn't run yet, so the old two rows are still
    // there. This must be checked before drainMainQueue(). The count of two requests then shows
    // that the second pull, made during loading, sent nothing.
    EXPECT_EQ (tracks.tableView->numOfRows(), 2);
    ASSERT_EQ (asked().size(), 2u);
    EXPECT_EQ (asked()[1].param ("offset"), "2");
    drainMainQueue();
    EXPECT_EQ (listedStreamTitles (tracks).joinIntoString (","), "first,second,third,fourth");
    EXPECT_FALSE (tracks.indicator->isAnimating());
    // An empty page ends the list: a further pull asks nothing more.
    pull (70.0);
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindGenreTracks);
    drainMainQueue();
    // The third request did go out, since a list can't know that it has ended until a page comes
    // back empty. After that the same pull leaves both the count and the indicator alone.
    ASSERT_EQ (asked().size(), 3u);
    EXPECT_EQ (asked()[2].param ("offset"), "4");
    EXPECT_EQ (tracks.tableView->numOfRows(), 4);
    pull (70.0);
    EXPECT_FALSE (tracks.indicator->isAnimating());
    EXPECT_EQ (asked().size(), 3u);
}

// The music folder's tracks page: the index at the table's right edge
// follows the tab's sort, and a touch brings its section to the top.
TEST (BrowserTrackList, TheSectionIndexFollowsTheSortAndATouchBringsThatSectionToTheTop)
{
    Lists l;
    const auto letters = lettersAToZ();
    // The titles "A song" to "Z song" put one track in each letter's section. Artist and album are
    // the same throughout, so they can't be what the index follows.
    for (const auto& letter : letters)
        l.addMusic (letter + " song", "Who", "Album");
    l.rescan();
    Shown<browser::TrackViewController> shown (std::make_shared<browser::TrackViewController>());
    auto& view = shown.page->trackView();
    view.load();
    shown.screen.render();
    // The default sort is tested first, before the stored sort is changed, because the settings
    // file starts out empty for this test.
    ASSERT_NE (view.sectionIndex, nullptr);
    expectTheIndexBringsItsSectionsToTheTop (shown.screen, *view.sectionIndex, *view.tableView, letters);
    // By duration: the minutes of its sections.
    db::SortState::writeCurrentSort ({ db::SortState::duration, 0 }, 0);
    view.load();
    // The changed sort takes effect with the load() before this line. The 26 files last far less
    // than a minute, so they fall into one section and the index shrinks from 26 entries to one.
    EXPECT_EQ (view.sectionIndex->titles(), (juce::StringArray { "0m" }));
}

TEST (BrowserStreamedPlaylists, TheSoundCloudSectionListsTheUsersPlaylistsAndOneOpensWithItsTracks)
{
    Lists l;
    LoggedInSoundCloud s;
    // The id 7 in this listing is what ties the two replies together: the page opened from the row
    // has to ask for "soundcloud:playlists:7", the path of the second reply.
    s.server.replyJson ("/partner/users/soundcloud:users:3000000000/playlists", "{\"collection\":[{\"id\":7,\"title\":\"Set\"}]}");
    s.server.replyJson ("/partner/playlists/soundcloud:playlists:7", "{\"tracks\":" + kListsTwoSoundCloudTracks + "}");
    Shown<browser::PlaylistViewController> shown (std::make_shared<browser::PlaylistViewController>());
    auto& view = shown.page->playlistView();
    view.tabType = 6;
    view.load();
    // The section starts without rows: loading the page doesn't list the service's playlists by
    // itself. Section 3 is SoundCloud's, as it is in the automix picker.
    EXPECT_EQ (view.rowsShown (3), 0);
    // Opening the section asks for the user's playlists; their arrival lists them.
    view.onSectionButtonPressed (3);
    // The wait for the playlists comes before the check, and the one for the playlist's tracks
    // further down is a separate one, since the second request begins only when the row is
    // selected.
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindPlaylists);
    drainMainQueue();
    ASSERT_EQ (view.rowsShown (3), 1);
    shown.screen.render();
    view.selectRowAtIndexPath ({ 3, 0 });
    auto* page = dynamic_cast<browser::StreamTrackViewController*> (shown.navigation->topViewController());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->title, "Set");
    auto& tracks = page->streamTrackView();
    ASSERT_TRUE (tracks.streamPlaylist.has_value());
    EXPECT_EQ (tracks.streamPlaylist->playlistID, 7);
    // The table type 10 is a streamed playlist's, where a genre's track page has 1. The playlist's
    // record travels with it, so the new page knows which id to ask for.
    EXPECT_EQ (tracks.tableType, 10);
    s.facade->waitForRequests (Facade::soundCloud, Facade::kindPlaylistTracks);
    drainMainQueue();
    EXPECT_EQ (listedStreamTitles (tracks).joinIntoString (","), "first,second");
    EXPECT_FALSE (tracks.indicator->isAnimating());
    EXPECT_EQ (s.server.requestsTo ("/partner/playlists/soundcloud:playlists:7").size(), 1u);
}

TEST (BrowserStreamedPlaylists, APlaylistPageListsItsTracksInOrderOnceAndLoggedOutSendsTheUserBack)
{
    Lists l;
    Restores restores;
    // The record is filled by hand, so this test needs no playlist listing from the server and
    // covers the track page alone.
    db::StreamPlaylist playlist;
    playlist.serviceID = Facade::soundCloud;
    playlist.name = "Set";
    playlist.playlistID = 7;
    // Builds and loads the page the same way in both halves, so that a login is the one thing that
    // differs. The playlist is set before load(), which needs it to know what to ask for.
    const auto openPage = [&playlist] {
        auto page = std::make_shared<browser::StreamTrackViewController>();
        page->view();
        auto& view = page->streamTrackView();
        view.tabType = 6;
        view.tabMode = 0;
        view.tableType = 10;
        view.persistentID = 7;
        page->setStreamPlaylist (playlist);
        view.createSubViews();
        view.load();
        return page;
    };
    {
        // The block ends the logged-in service before the second half. Its destructor empties the
        // facade slot, which then takes the facade without services.
        LoggedInSoundCloud s;
        s.server.replyJson ("/partner/playlists/soundcloud:playlists:7", "{\"tracks\":" + kListsTwoSoundCloudTracks + "}");
        auto page = openPage();
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindPlaylistTracks);
        EXPECT_EQ (s.server.requestsTo ("/partner/playlists/soundcloud:playlists:7").size(), 1u);
        drainMainQueue();
        auto& view = page->streamTrackView();
        EXPECT_EQ (listedStreamTitles (view).joinIntoString (","), "first,second");
        EXPECT_FALSE (view.indicator->isAnimating());
        // Checked while logged in, so the count of one further down can only come from the second
        // page.
        EXPECT_EQ (restores.count, 0);
    }
    Facade loggedOut (nullptr, nullptr, platform::NotificationCenter::defaultCenter());
    browser::ListPageView::streamingFacade() = &loggedOut;
    auto page = openPage();
    // No wait is needed: without a login the page posts its notification within load() and sends
    // no request that would have to come back.
    EXPECT_EQ (restores.count, 1);
    EXPECT_EQ (page->streamTrackView().tableView->numOfRows(), 0);
    EXPECT_FALSE (page->streamTrackView().indicator->isAnimating());
}

namespace
{
// The browser's library (the test program's own) with analysed rows, the
// decks' tracks as the test sets them and a related-track manager over
// that library whose candidates are the rows added.
struct Suggestions
{
    Suggestions()
    {
        // The pages ask these static hooks for the decks' tracks and for the network. The first
        // reads `decks` at each call, so a test can change a deck and have the page or the strip
        // look again. The second always says yes, whatever the machine's own connection.
        browser::BaseItemView::loadedTrack() = [this] (int deckIndex) { return decks[deckIndex]; };
        browser::SuggestionView::isInternetReachable() = [] { return true; };
    }
    ~Suggestions()
    {
        // The queue must be idle before anything else is taken away, since a build that is still
        // running may use the manager. Then the hooks are cleared, and the manager is destroyed
        // last, when nothing can reach it through them.
        browser::SuggestionView::buildQueue().waitUntilAllOperationsAreFinished();
        browser::SuggestionView::relatedInfoManager() = nullptr;
        browser::SuggestionView::isInternetReachable() = nullptr;
        browser::BaseItemView::loadedTrack() = nullptr;
        manager.reset();
    }
    // An analysed row of that source; its identity.
    AudioID addRow (std::int32_t audioType, std::int32_t bpm, const juce::String& title, const juce::String& key = "8A")
    {
        // Takes the next free id, writes an analysed row to the library and remembers it as a
        // candidate. The tempo is in hundredths of a beat: 12800 is shown as 128.00 and 9950 as
        // 99.50.
        const AudioID track { audioType, nextId++, 1 };
        auto row = librarytest::mainRow ((std::uint64_t) track.uniqueId, audioType, title);
        row.bpm = bpm;
        row.key = key;
        row.analyzeStatus = 1;
        row.analyzed = true;
        // The row stays in the library that the test program's tests share. It is expected and not
        // asserted because this function returns a value.
        EXPECT_TRUE (db::LBDBManager::sharedManager().insert (db::kTableMain, row, false));
        rows.push_back (track);
        return track;
    }
    void makeManager()
    {
        // Call it after the rows are added. The manager gets the candidates from `rows` through a
        // function, and it is put in the pages' hook only once its first build is over, so no page
        // finds it half ready.
        manager = std::make_unique<db::RelatedInfoManager> (db::RelatedInfoManager::Services {
            db::LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(), network, {}, [] (int service) { return service == 0; },
            [this] { return rows; }, [] (const juce::String&, const juce::NamedValueSet&) {} });
        manager->waitUntilBuilt();
        browser::SuggestionView::relatedInfoManager() = manager.get();
    }
    std::shared_ptr<browser::SuggestionViewController> page (int deckNumber, ui::View* shownIn)
    {
        auto made = std::make_shared<browser::SuggestionViewController>();
        // The tab is set and the subviews are made before the deck is chosen, because choosing a
        // deck fills the strip, the notice and the list.
        made->suggestionView().tabType = 8;
        made->suggestionView().createSubViews();
        if (shownIn != nullptr)
        {
            shownIn->addSubview (made->view());
            made->view()->setFrame ({ 0.0, 0.0, 667.0, 330.0 });
        }
        made->view();
        // The deck given is the one to be filled; the suggestions are based on the track of the
        // other. The tests don't call load() after this: a build or a search is already under way
        // when the page is returned.
        made->setDeckNumber (deckNumber);
        return made;
    }
    // Waits for the builds queued and for what they handed to the main queue.
    static void finishBuilds()
    {
        // First the worker queue, then the main queue: a build hands its result to the main queue
        // at its end, so the other order could miss it. This covers one round. Where a search
        // comes before the build, the tests pump until rows appear instead.
        browser::SuggestionView::buildQueue().waitUntilAllOperationsAreFinished();
        drainMainQueue();
    }

    // The identity { 0, 0, 1 } stands for an empty deck. Index 0 is deck 1 and index 1 is deck 2.
    AudioID decks[2] { { 0, 0, 1 }, { 0, 0, 1 } };
    std::vector<AudioID> rows;
    // A random start in steps of ten, at least 9500000, keeps the ids of different tests apart in
    // the library they share. Within one test they simply count up.
    std::int64_t nextId = 9500000 + juce::Random::getSystemRandom().nextInt (100000) * 10;
    platform::FixedNetworkReachability network { true };
    std::unique_ptr<db::RelatedInfoManager> manager;
};
} // namespace

TEST (BrowserSuggestions, WithoutATrackOnTheOtherDeckTheNoticeNamesItAndNothingIsListed)
{
    Lists l;
    Suggestions s;
    s.decks[0] = s.addRow (7, 12800, "on deck 1");
    s.makeManager();
    testkit::HeadlessScreen screen (667.0, 375.0);
    // Only deck 1 has a track. A page for deck 1 looks at deck 2, finds nothing and shows the
    // notice; a page for deck 2 looks at deck 1 and shows its title.
    const struct
    {
        int deckNumber;
        bool notice;
        const char* message;
    } cases[] = { { 1, true, "Suggestion_MessageNoTrackLoadedOnDeck2" }, { 2, false, "" } };
    for (const auto& c : cases)
    {
        auto page = s.page (c.deckNumber, &screen.rootView());
        auto& view = page->suggestionView();
        EXPECT_EQ (view.noItemView->isHidden(), ! c.notice) << c.deckNumber;
        if (c.notice)
        {
            EXPECT_EQ (view.cautionLabel1->getText(), platform::LocalizedString::get (c.message));
            EXPECT_EQ (view.cautionLabel2->getText(), platform::LocalizedString::get ("Suggestion_WordNoTrackLoadedOnDeck2"));
            // The caution sign stands in front of the message.
            view.layoutIfNeeded();
            EXPECT_FALSE (view.cautionIcon->image->isNull());
            EXPECT_FALSE (view.cautionIcon->isHidden());
            // The frames mean something only after the layout just above, which places the icon
            // and the label for the text they now hold.
            EXPECT_LT (view.cautionIcon->getFrame().getRight(), view.cautionLabel1->getFrame().getX());
            EXPECT_FALSE (view.indicator->isAnimating());
            EXPECT_TRUE (view.playingItemView->speakerImage->isHidden());
            EXPECT_TRUE (view.playingItemView->titleLabel->getText().isEmpty());
        }
        else
            EXPECT_EQ (view.playingItemView->titleLabel->getText(), "on deck 1");
        page->view()->removeFromSuperview();
    }
}

TEST (BrowserSuggestions, TheStripShowsTheBaseTracksTimeBpmAndKeyAndItsButtonSwapsTheDeck)
{
    Lists l;
    Suggestions s;
    s.decks[0] = s.addRow (7, 12800, "one", "8A");
    s.decks[1] = s.addRow (7, 9950, "two", "1B");
    browser::BaseItemView strip;
    // The strip for deck 2 describes the track on deck 1, so "one" is expected here, and
    // deckShiftLabel2 shows the deck to be filled.
    strip.setDeckNumber (2);
    EXPECT_EQ (strip.titleLabel->getText(), "one");
    EXPECT_EQ (strip.bpmLabel->getText(), "128.00");
    EXPECT_EQ (strip.keyLabel->getText(), "8A");
    EXPECT_EQ (strip.isPlayingLabel->getText(), platform::LocalizedString::get ("Suggestion_TrackOnDeck1"));
    EXPECT_EQ (strip.deckShiftLabel2->getText(), "2");
    // The button's halves take the deck colours (without a deck screen its
    // default ones), and each has its art.
    EXPECT_EQ (strip.deckShiftImage1->tintColour, deck::JogMainViewController::defaultDeck1Colour);
    EXPECT_EQ (strip.deckShiftImage2->tintColour, deck::JogMainViewController::defaultDeck2Colour);
    for (const auto* view : { strip.speakerImage.get(), strip.deckShiftImage1.get(), strip.deckShiftImage2.get() })
        EXPECT_FALSE (view->image->isNull());
    // Times: the target deck's are ignored; the other's read mm:ss.
    const struct
    {
        std::int64_t ms;
        int deck;
        const char* shown;
    } times[] = { { 75500, 2, "" }, { 75500, 1, "01:15" }, { 0, 1, "00:00" }, { 3599999, 1, "59:59" }, { 6000000, 2, "59:59" } };
    // The rows build on each other, as the strip keeps its text between them. 75500 ms from deck 1
    // is 75 whole seconds, "01:15", and 3599999 ms is cut down to "59:59" and not rounded up. The
    // last row comes from deck 2, the target, so the earlier text stays.
    for (const auto& t : times)
    {
        strip.setRemainTime (t.ms, t.deck);
        EXPECT_EQ (strip.timeLabel->getText(), t.shown) << t.ms << " " << t.deck;
    }
    // The button shows with a controller and swaps the target deck.
    struct Told : browser::BaseItemViewDelegate
    {
        void onDeckChanged (int deck) override { decks.push_back (deck); }
        std::vector<int> decks;
    } told;
    // The delegate is told the new target deck at each press, so the two presses are recorded as 1
    // and then 2.
    strip.delegate = &told;
    EXPECT_TRUE (strip.deckShiftButton->isHidden());
    strip.onTikoConnected (true);
    EXPECT_FALSE (strip.deckShiftButton->isHidden());
    // The target goes from 2 to 1, so the base is now the track on deck 2: title, tempo and
    // caption must all change together.
    strip.onChangeDeckButtonPressed();
    EXPECT_EQ (strip.deckNumber(), 1);
    EXPECT_EQ (strip.titleLabel->getText(), "two");
    EXPECT_EQ (strip.bpmLabel->getText(), "99.50");
    EXPECT_EQ (strip.isPlayingLabel->getText(), platform::LocalizedString::get ("Suggestion_TrackOnDeck2"));
    EXPECT_EQ (strip.deckShiftLabel2->getText(), "1");
    strip.onChangeDeckButtonPressed();
    EXPECT_EQ (told.decks, (std::vector<int> { 1, 2 }));
    strip.onTikoConnected (false);
    EXPECT_TRUE (strip.deckShiftButton->isHidden());
    // No track: no time, captions or texts.
    s.decks[0] = { 0, 0, 1 };
    // The second press had already brought the target back to 2. Setting the same number again
    // must still read the deck afresh, or the strip would keep showing the track that has left.
    strip.setDeckNumber (2);
    EXPECT_TRUE (strip.timeLabel->isHidden());
    EXPECT_TRUE (strip.titleLabel->getText().isEmpty());
    EXPECT_TRUE (strip.bpmLabel->getText().isEmpty());
}

TEST (BrowserSuggestions, ASoundCloudTracksTempoIsSearchedOnceAndTheListIsBuiltOnItsResult)
{
    Lists l;
    LoggedInSoundCloud sc;
    ASSERT_TRUE (sc.service->isLoggedIn());
    // The one track found has a tempo of 128, that of the base track. The search is what the page
    // waits for before it builds its list.
    sc.server.handle ("/partner/search/tracks", [] (const testkit::LoopbackServer::Request&) {
        testkit::LoopbackServer::Reply reply;
        reply.body = "{\"collection\":[{\"id\":3000000001,\"title\":\"found\",\"duration\":1000,\"bpm\":128,\"user\":{\"username\":\"u\"}}]}";
        return reply;
    });
    Suggestions s;
    // The base is also a candidate, because addRow() remembers each row it writes. The list has to
    // leave it out by itself, which the check for "streamed" confirms.
    s.decks[0] = s.addRow (6, 12800, "streamed");
    s.addRow (7, 12800, "near");
    s.addRow (7, 12790, "nearer");
    s.makeManager();
    testkit::HeadlessScreen screen (667.0, 375.0);
    auto page = s.page (2, &screen.rootView());
    auto& view = page->suggestionView();
    // The request is finished here, but its result is still waiting for the main queue. That is
    // why the indicator must still turn and the list can't be there yet.
    sc.facade->waitForRequests (Facade::soundCloud, Facade::kindBpmSuggestions);
    EXPECT_EQ (sc.server.requestsTo ("/partner/search/tracks").size(), 1u);
    // The first load waits for the search.
    EXPECT_TRUE (view.indicator->isAnimating());
    // The result reaches the page on the main queue, the page starts a build on the worker queue,
    // and the build comes back on the main queue. The loop alternates between the two until rows
    // appear, because one drain would stop half way.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        browser::SuggestionView::buildQueue().waitUntilAllOperationsAreFinished();
        return view.tableView->numOfRows() > 0;
    }));
    EXPECT_FALSE (view.indicator->isAnimating());
    // Counted again after the list is built: the arrival of a search result must not lead to
    // another search.
    EXPECT_EQ (sc.server.requestsTo ("/partner/search/tracks").size(), 1u);
    juce::StringArray names;
    // Rows of other kinds, such as streamed tracks, are passed over, so the test names just the
    // library's candidates. "near" has the same tempo as the base and "nearer" is a tenth of a
    // beat below.
    for (const auto& item : view.getListItem())
        if (const auto* record = db::browserRecord<db::TrackInfoContainer> (item))
            names.add (record->title());
    EXPECT_TRUE (names.contains ("near") && names.contains ("nearer")) << names.joinIntoString (",");
    EXPECT_FALSE (names.contains ("streamed"));
    // The rows show their rank.
    screen.render();
    auto* first = dynamic_cast<browser::SuggestionTrackCell*> (view.tableView->cellForRow ({ 0, 0 }));
    ASSERT_NE (first, nullptr);
    // The rank starts at 1, so row 0 shows "1".
    EXPECT_EQ (first->trackNum->getText(), "1");
}

TEST (BrowserSuggestions, AMusicFolderTracksTempoIsSearchedOnBeatportOnceAndNeverOnSoundCloud)
{
    Lists l;
    // Both services scripted and logged in; Beatport answers one page of
    // tracks (result 0 is its success).
    struct LoggedIn : streamingtest::ScriptedService
    {
        // The scripted services need no real login, so isLoggedIn() is fixed to true. Both must be
        // logged in: otherwise SoundCloud's silence could be put down to its missing login.
        bool isLoggedIn() const override { return true; }
    } beatport, soundCloud;
    beatport.script ({ { 0, 3 } });
    Facade facade (&soundCloud, &beatport, platform::NotificationCenter::defaultCenter());
    browser::ListPageView::streamingFacade() = &facade;
    l.addMusic ("base", "Who", "X");
    l.rescan();
    Suggestions s;
    // The base needs the id the library gave the scanned file, so its row is written by hand
    // instead of through addRow(), which would assign an id of its own. It is therefore not among
    // the candidates either.
    const AudioID base { 1, (std::int64_t) l.media.getItems().front().persistentId, 1 };
    auto row = librarytest::mainRow ((std::uint64_t) base.uniqueId, 1, "base");
    row.bpm = 12800;
    row.analyzeStatus = 1;
    row.analyzed = true;
    ASSERT_TRUE (db::LBDBManager::sharedManager().insert (db::kTableMain, row, false));
    s.decks[0] = base;
    s.addRow (7, 12800, "near");
    s.makeManager();
    testkit::HeadlessScreen screen (667.0, 375.0);
    auto page = s.page (2, &screen.rootView());
    auto& view = page->suggestionView();
    // Nothing may be listed before the search is answered, even though a suitable candidate is
    // already in the library.
    EXPECT_TRUE (view.indicator->isAnimating());
    EXPECT_EQ (view.tableView->numOfRows(), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        browser::SuggestionView::buildQueue().waitUntilAllOperationsAreFinished();
        return view.tableView->numOfRows() > 0;
    }));
    // takeCalls() empties the record as it returns it, so the check after the second load sees new
    // calls only.
    const auto calls = beatport.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].what, "search");
    // The query is computed by the facade from the stored tempo, 12800, so the test doesn't fix
    // how the text is worded.
    EXPECT_EQ (calls[0].argument, Facade::bpmQuery (12800));
    EXPECT_TRUE (soundCloud.takeCalls().empty());
    EXPECT_FALSE (view.indicator->isAnimating());
    // Loaded again with the result cached: no second search.
    view.load();
    Suggestions::finishBuilds();
    EXPECT_TRUE (beatport.takeCalls().empty());
    EXPECT_GT (view.tableView->numOfRows(), 0);
    // The view leaves the screen and the slot is emptied while the local facade still exists. It
    // is destroyed before `l`, whose destructor would otherwise be the first to clear the slot.
    page->view()->removeFromSuperview();
    browser::ListPageView::streamingFacade() = nullptr;
}

TEST (BrowserSuggestions, APageClosedWhileItsListIsBuiltTakesNothingUntilShownAgainAndAFailedSearchStopsTheIndicator)
{
    Lists l;
    Facade loggedOut (nullptr, nullptr, platform::NotificationCenter::defaultCenter());
    browser::ListPageView::streamingFacade() = &loggedOut;
    Suggestions s;
    s.decks[0] = s.addRow (7, 12800, "base");
    s.addRow (7, 12800, "candidate");
    s.makeManager();
    testkit::HeadlessScreen screen (667.0, 375.0);
    // The first pass, with the page left open, shows that the build does yield rows. Without it,
    // the empty list of the closed page would prove little.
    for (const bool closed : { false, true })
    {
        auto page = s.page (2, &screen.rootView());
        if (closed)
            page->view()->removeFromSuperview();
        // The page was closed on this thread before the main queue ran. However fast the worker
        // was, its result can only be delivered now, to a page that is no longer shown, so the
        // outcome doesn't depend on timing.
        Suggestions::finishBuilds();
        EXPECT_EQ (page->suggestionView().tableView->numOfRows() > 0, ! closed) << closed;
        if (closed)
        {
            // Shown again, it builds anew.
            screen.rootView().addSubview (page->view());
            Suggestions::finishBuilds();
            EXPECT_GT (page->suggestionView().tableView->numOfRows(), 0);
        }
        page->view()->removeFromSuperview();
    }
    // A failed search (its notification carries an error text) stops the
    // indicator of a page that waits.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    auto page = s.page (2, &screen.rootView());
    // Started by hand, because with nobody logged in the page has no search to wait for. The
    // notification then plays the part of the failed search.
    page->suggestionView().indicator->startAnimating();
    juce::NamedValueSet info;
    info.set (Facade::KeyServiceID, 1);
    info.set (Facade::KeyErrorString, "The service is busy.");
    platform::NotificationCenter::defaultCenter().post (Facade::DidUpdateSuggestionTrackList, nullptr, info);
    drainMainQueue();
    EXPECT_FALSE (page->suggestionView().indicator->isAnimating());
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
}

namespace
{
// The automix source list in a screen of its own, over an automix manager
// of the browser's library and the test's music folder.
struct Pickers
{
    Pickers()
    {
        // The list is made in the body because it needs the finished manager. It sits in a
        // presented controller so that the pickers opened from it have a screen to appear on.
        list = std::make_shared<deck::AutoMixPlayListView> (ui::Rect (0.0, 0.0, 667.0, 330.0), nullptr, *manager);
        holder->view()->addSubview (list);
        screen.root().present (holder, false);
    }
    ~Pickers() { manager.reset(); }
    testkit::TemporaryFolder settings;
    platform::UserDefaults defaults { settings.file ("automix.json") };
    platform::NotificationCenter centre;
    automixtest::TestDecks decks;
    // Built from the settings, the centre and the decks declared above, which is why they come
    // first. The last service is the streaming access, left out here; the test that needs it makes
    // a manager of its own.
    std::unique_ptr<deck::AutoMixManager> manager = std::make_unique<deck::AutoMixManager> (deck::AutoMixManager::Services {
        db::LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(), defaults, centre, &decks, nullptr });
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    std::shared_ptr<ui::ViewController> holder = std::make_shared<ui::ViewController>();
    std::shared_ptr<deck::AutoMixPlayListView> list;
};
} // namespace

TEST (BrowserAutomixPickers, LoggedOutOfSoundCloudThePlaylistGroupsAreTheOwnAndTheFoldersWithAnEmptySoundCloudGroup)
{
    Lists l;
    Facade loggedOut (nullptr, nullptr, platform::NotificationCenter::defaultCenter());
    browser::ListPageView::streamingFacade() = &loggedOut;
    l.addMusic ("p1", "Who", "X");
    // The playlist names its track by a path relative to its own folder. It is written before the
    // scan, which turns it into the list "Party" with one track.
    ASSERT_TRUE (l.music.getChildFile ("Party.m3u").replaceWithText ("p1.wav\n"));
    l.rescan();
    // The library is shared by the tests, so the new list gets a random name and its id is kept to
    // find it again among the others.
    const auto mine = "Mine " + juce::String (juce::Random::getSystemRandom().nextInt());
    const auto mineId = db::LBDBManager::sharedManager().createTagList (mine);
    Pickers p;
    auto navigation = browser::AutomixPicker::open (*p.list, 1);
    ASSERT_NE (navigation, nullptr);
    auto* picker = dynamic_cast<browser::AutomixPlaylistViewController*> (navigation->topViewController());
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->title, "PLAYLISTS");
    auto& table = *picker->playlistView().tableView;
    const auto sections = sectionsOf (table);
    // The first group holds the application's own lists, whose number depends on what other tests
    // have added. The text up to the first comma is therefore dropped and just the other three
    // groups are compared.
    EXPECT_EQ (sections.size(), 4);
    EXPECT_EQ (sections.joinIntoString (",").fromFirstOccurrenceOf (",", false, false), "MyMusic:1,Beatport:0,SoundCloud:0");
    p.screen.render();
    auto* folderList = dynamic_cast<browser::ListCell*> (table.cellForRow ({ 1, 0 }));
    ASSERT_NE (folderList, nullptr);
    EXPECT_EQ (folderList->listName->getText(), "Party");
    // In a picker a row serves to choose a source, so its menu is turned off.
    EXPECT_FALSE (folderList->menuButton->isEnabled());

    // The folder's playlist: previewed, then started as section 1.
    picker->playlistView().selectRowAtIndexPath ({ 1, 0 });
    auto* preview = dynamic_cast<browser::AutomixMyMusicViewController*> (navigation->topViewController());
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->trackView().tableView->numOfRows(), 1);
    preview->onStartAutomix();
    // The target 1 stands for a playlist and is the number the picker was opened with; albums use
    // 2. It is the same for both kinds of playlist, so the title is what tells them apart here.
    EXPECT_EQ (p.manager->mixTarget(), 1);
    EXPECT_EQ (p.manager->automixListTitle(), "Party");
    drainMainQueue();
    // The picker closes with an animation, started from the main queue. One second of screen time
    // sees it through before the test checks that it is no longer presented.
    p.screen.advance (1.0);
    EXPECT_EQ (navigation->presentingViewController(), nullptr);

    // The application's playlist: previewed without its new-track button,
    // then started as section 0.
    navigation = browser::AutomixPicker::open (*p.list, 1);
    picker = dynamic_cast<browser::AutomixPlaylistViewController*> (navigation->topViewController());
    ASSERT_NE (picker, nullptr);
    p.screen.render();
    auto& own = *picker->playlistView().tableView;
    int mineRow = -1;
    // The row is looked up by id, as its position depends on the other lists in the library. It
    // stays -1 if the list isn't there, which the assertion stops.
    for (int row = 0; row < own.numOfRowsInSection (0); ++row)
        if (const auto* item = own.getEnumerator().findObject (0, row))
            if (const auto* list = db::browserRecord<db::TaglistInfoContainer> (*item); list != nullptr && list->taglistID == mineId)
                mineRow = row;
    ASSERT_GE (mineRow, 0);
    // A row out of view has no cell and selecting it would open nothing. The table still stands at
    // its start, so the row's y can serve as the offset; the render that follows makes the cell.
    own.setContentOffset (own.rectForRow ({ 0, mineRow }).getY());
    p.screen.render();
    picker->playlistView().selectRowAtIndexPath ({ 0, mineRow });
    auto* ownPreview = dynamic_cast<browser::AutomixTaglistViewController*> (navigation->topViewController());
    ASSERT_NE (ownPreview, nullptr);
    EXPECT_EQ (ownPreview->title, mine);
    p.screen.advance (1.0);
    p.screen.render();
    // Either is right: the button may not have been made for the preview, or it may be hidden.
    EXPECT_TRUE (ownPreview->taglistView().newTrackButton == nullptr || ownPreview->taglistView().newTrackButton->isHidden());
    ownPreview->onStartAutomix();
    EXPECT_EQ (p.manager->mixTarget(), 1);
    EXPECT_EQ (p.manager->automixListTitle(), mine);

    // Group texts and their sections.
    const std::pair<const char*, int> types[] = { { "Qamo", 0 }, { "MyMusic", 1 }, { "Beatport", 2 }, { "SoundCloud", 3 }, { "Spotify", 3 }, { "", 3 } };
    // The last two texts show the fallback: a type that isn't one of the known groups, or is
    // empty, goes to section 3 like SoundCloud.
    for (const auto& [type, section] : types)
        EXPECT_EQ (browser::AutomixPlaylistViewController::sectionOf (type), section) << type;
}

TEST (BrowserAutomixPickers, AnAlbumStartedOnItsPreviewBecomesTheSourceAndAVanishedOneStartsNothing)
{
    Lists l;
    for (const auto& [title, album] : { std::pair ("one-a", "One"), std::pair ("one-b", "One"), std::pair ("two-a", "Two"), std::pair ("two-b", "Two") })
        l.addMusic (title, "Who", album);
    l.rescan();
    Pickers p;
    auto navigation = browser::AutomixPicker::open (*p.list, 2);
    ASSERT_NE (navigation, nullptr);
    auto* picker = dynamic_cast<browser::AutomixAlbumViewController*> (navigation->topViewController());
    ASSERT_NE (picker, nullptr);
    p.screen.render();
    // Section 0 holds "One" and section 1 holds "Two", so this chooses "Two" and a mix-up with the
    // first album would be noticed.
    picker->listView().selectRowAtIndexPath ({ 1, 0 });
    auto* preview = dynamic_cast<browser::AutomixTrackViewController*> (navigation->topViewController());
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->title, "Two");
    EXPECT_EQ (preview->trackView().tableView->numOfRows(), 2);
    // Its rows choose nothing: a tap loads no track and leaves no selection.
    int loads = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&loads, "BrowseNotificationLoadTrack", nullptr,
                                                               [&loads] (const platform::Notification&) { ++loads; });
    // The preview slides in. The tap must wait until it is in place, or the point computed from
    // its table would hit something else.
    p.screen.advance (1.0);
    p.screen.render();
    auto& rows = *preview->trackView().tableView;
    const auto rowRect = rows.rectForRow ({ 0, 0 });
    p.screen.tapAt (rows.convertPointTo ({ rowRect.getCentreX(), rowRect.getCentreY() }, nullptr));
    EXPECT_EQ (loads, 0);
    EXPECT_FALSE (rows.indexPathForSelectedRow().has_value());
    // The callback refers to the local counter, whose address also serves as the observer's
    // identity, so it is removed once the tap has been judged.
    platform::NotificationCenter::defaultCenter().removeObserver (&loads);
    // The start button is the bar's one item.
    EXPECT_EQ (preview->navigationRightButtonItems().size(), 1u);
    // Choosing on the preview sets the manager's source. The run is started separately below and
    // stopped again, so that the second start has to look for the album's tracks anew.
    preview->onStartAutomix();
    EXPECT_EQ (p.manager->mixTarget(), 2);
    EXPECT_EQ (p.manager->automixListTitle(), "Two");
    EXPECT_TRUE (p.manager->startAutomix());
    p.manager->stopAutomix();
    // The album goes before the run starts: no run, the caution instead.
    for (const char* title : { "two-a", "two-b" })
        ASSERT_TRUE (l.music.getChildFile (juce::String (title) + ".wav").deleteFile());
    l.rescan();
    EXPECT_FALSE (p.manager->startAutomix());
    EXPECT_FALSE (p.manager->autoMixPlaying());
    ASSERT_NE (p.manager->currentAlert(), nullptr);
    EXPECT_EQ (p.manager->currentAlert()->message, shell::Texts::get ("Caution_NoTracksInAutomixPlaylist"));
}

//==============================================================================
namespace
{
// A playlist's row menu, presented on a headless screen.
std::shared_ptr<browser::CellPopup> presentPlaylistRowMenu (testkit::HeadlessScreen& screen, std::int64_t playlist, int section)
{
    // Returned as a shared pointer so that the test can still look at the popup after it has been
    // dismissed. The section says which group the playlist belongs to, and so which service is
    // asked.
    auto popup = std::make_shared<browser::CellPopup> (playlist, ui::TableView::IndexPath { section, 0 });
    popup->createMenus (2);
    screen.root().present (popup, false);
    return popup;
}
} // namespace

TEST (BrowserRowMenu, AStreamedPlaylistWhileRecordingGivesItsServicesCautionAndTheOwnListsGoOn)
{
    Lists l;
    Pickers p;
    p.decks.recording = true;
    browser::CellPopup::automixManager() = p.manager.get();
    // Sections 2 and 3 are the streaming services and are refused with a caution of their own
    // while recording. The own and the folder lists aren't stopped by the recording; they get
    // 1022, which the next test shows to be the caution for a list without tracks.
    const std::pair<int, int> cases[] = { { 2, 1024 }, { 3, 1026 }, { 0, 1022 }, { 1, 1022 } };
    for (const auto& [section, caution] : cases)
    {
        browser::CellPopup popup (424242, { section, 0 });
        EXPECT_EQ (popup.startAutomix(), caution) << section;
    }
    EXPECT_FALSE (p.manager->autoMixPlaying());
    // The hook is static and the manager ends with this test, so the popups must not keep its
    // address.
    browser::CellPopup::automixManager() = nullptr;
    // Without a streaming facade the manager streams nothing.
    deck::AutoMixStreaming none ([] { return nullptr; });
    // The object is asked for its facade through a function that may return null. It then refuses
    // streaming and gives empty lists instead of failing.
    EXPECT_FALSE (none.canUseStreaming (Facade::soundCloud));
    EXPECT_TRUE (none.getCachedPlaylists (Facade::soundCloud).empty());
    EXPECT_TRUE (none.getCachedTracksInPlaylist (Facade::soundCloud, 7).empty());
}

TEST (BrowserRowMenu, ASoundCloudPlaylistNotFetchedYetKeepsTheMenuTurningAndStartsWhenItsTracksArrive)
{
    Lists l;
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    // The two passes differ in the reply alone: with tracks the run starts and the browser closes,
    // and with an empty playlist the caution appears and the browser stays.
    for (const bool empty : { false, true })
    {
        LoggedInSoundCloud s;
        s.server.replyJson ("/partner/playlists/soundcloud:playlists:7", empty ? "{\"tracks\":[]}" : "{\"tracks\":" + kListsTwoSoundCloudTracks + "}");
        Pickers p;
        deck::AutoMixStreaming streaming ([&s] { return s.facade.get(); });
        // The playlist as the playlists page listed it.
        s.server.replyJson ("/partner/users/soundcloud:users:3000000000/playlists", "{\"collection\":[{\"id\":7,\"title\":\"Set\"}]}");
        // The playlist itself is made known to the facade, but not its tracks. That gap is the
        // case under test: the menu has to fetch them before it can start anything.
        s.facade->requestPlaylists (Facade::soundCloud);
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindPlaylists);
        automixtest::TestDecks decks;
        // The manager of Pickers has no streaming access, so this one is made with it and borrows
        // just the settings and the centre. It is declared after the decks and the streaming
        // object, so it is destroyed before them.
        deck::AutoMixManager manager ({ db::LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(), p.defaults, p.centre,
                                        &decks, &streaming });
        browser::CellPopup::automixManager() = &manager;
        int closes = 0;
        platform::NotificationCenter::defaultCenter().addObserver (&closes, "BrowseNotificationClose", nullptr,
                                                                   [&closes] (const platform::Notification&) { ++closes; });
        testkit::HeadlessScreen screen (667.0, 375.0);
        auto popup = presentPlaylistRowMenu (screen, 7, 3);
        popup->selectMenu (0);
        // The first menu entry starts the automix. As the tracks are missing, the popup has to
        // stay on the screen with its indicator turning until they arrive.
        EXPECT_TRUE (popup->indicator->isAnimating()) << empty;
        EXPECT_EQ (screen.root().presentedViewController(), popup.get());
        s.facade->waitForRequests (Facade::soundCloud, Facade::kindPlaylistTracks);
        EXPECT_EQ (s.server.requestsTo ("/partner/playlists/soundcloud:playlists:7").size(), 1u);
        // The tracks reach the popup on the main queue. Here the waiting ends, in both passes with
        // the popup dismissed and its indicator stopped.
        drainMainQueue();
        EXPECT_FALSE (popup->indicator->isAnimating());
        EXPECT_NE (screen.root().presentedViewController(), popup.get());
        if (empty)
        {
            EXPECT_EQ (closes, 0);
            ASSERT_NE (deck::CautionAlert::cautionAlertSlot().alert, nullptr);
            EXPECT_EQ (deck::CautionAlert::cautionAlertSlot().alert->message, deck::CautionAlert::textOf (1022).message);
        }
        else
        {
            EXPECT_EQ (closes, 1);
            EXPECT_TRUE (manager.autoMixPlaying());
            // Stopped before the manager and its decks are destroyed at the end of the pass.
            manager.stopAutomix();
        }
        // The observer, the popups' manager and the alert slot outlive the pass while the objects
        // they refer to don't, so they are reset before the next one begins.
        platform::NotificationCenter::defaultCenter().removeObserver (&closes);
        browser::CellPopup::automixManager() = nullptr;
        deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    }
}
