// The automix source list: the check mark on the current target with the
// source's name beside it, all tracks chosen at once, a playlist or album
// once the browser's picker confirms it.
#include "AutoMixBench.h"

#include "Source/screens/deck/AutoMixPlayListView.h"
#include "Source/screens/shell/Texts.h"

using automixtest::AutoMixBench;
using deck::AutoMixManager;
using deck::AutoMixPlayListView;

namespace
{
// Counts the taps reported by the list, whether or not they change the source.
struct CountingDelegate : deck::AutoMixPlayListViewDelegate
{
    int selections = 0;
    void didSelectRow() override { ++selections; }
};

// The view is built on *manager, which the base class has made by the time this constructor runs.
// makeManager destroys that object, so tests using this bench must not call it while the view is
// in use.
struct SourceList : AutoMixBench
{
    CountingDelegate delegate;
    std::shared_ptr<AutoMixPlayListView> view;

    SourceList()
    {
        view = std::make_shared<AutoMixPlayListView> (ui::Rect { 0.0, 0.0, 400.0, 300.0 }, &delegate, *manager);
        screen.rootView().addSubview (view);
        screen.window().layoutIfNeeded();
    }

    // Lays out first, so that cells changed or reloaded by the last step are there to be found.
    // The list has one row in each section, hence row 0 throughout.
    AutoMixPlayListView::Cell& row (int section)
    {
        screen.window().layoutIfNeeded();
        auto* cell = dynamic_cast<AutoMixPlayListView::Cell*> (view->tableView->cellForRow ({ section, 0 }));
        EXPECT_NE (cell, nullptr) << section;
        return *cell;
    }

    // Which rows carry the check mark, and the names beside the rows.
    std::vector<bool> checks()
    {
        std::vector<bool> marked;
        for (int s = 0; s < 3; ++s)
            marked.push_back (row (s).accessoryType == ui::TableViewCell::Accessory::checkmark);
        return marked;
    }

    juce::StringArray names()
    {
        juce::StringArray texts;
        for (int s = 0; s < 3; ++s)
            texts.add (row (s).nameLabel->getText());
        return texts;
    }

    void tapRow (int section)
    {
        auto& table = *view->tableView;
        // rectForRow counts from the top of the content, so the scrolled distance is taken off to
        // get the place on screen: with an offset of 20, a centre at 80 is tapped at 60.
        const auto centre = table.rectForRow ({ section, 0 }).getCentre().translated (0.0, -table.contentOffset());
        screen.tapAt (table.convertPointTo (centre, nullptr));
        screen.advance (0.1);
    }
};
} // namespace

TEST (AutoMixPlayListView, TheTargetCarriesTheCheckMarkAndThePlaylistItsName)
{
    SourceList s;
    EXPECT_EQ (s.row (0).textLabel->getText(), shell::Texts::get ("Automix_AllTracks"));
    EXPECT_EQ (s.row (1).textLabel->getText(), shell::Texts::get ("Automix_Playlist"));
    EXPECT_EQ (s.row (2).textLabel->getText(), shell::Texts::get ("Automix_Album"));
    EXPECT_EQ (s.checks(), std::vector<bool> ({ true, false, false }));
    EXPECT_EQ (s.names(), juce::StringArray ("", "", ""));
    EXPECT_EQ (s.row (0).tintColour, juce::Colour (103, 92, 255));

    const auto list = s.tagList ("Warmup", s.addRows ({ "A" }));
    // Calls what the picker would call on confirming, here section 0 with the tag list's id, so no
    // picker is needed.
    s.view->onPlaylistSelected (0, list);
    EXPECT_EQ (s.manager->mixTarget(), 1);
    EXPECT_EQ (s.checks(), std::vector<bool> ({ false, true, false }));
    EXPECT_EQ (s.names(), juce::StringArray ("", "Warmup", ""));
    EXPECT_EQ (s.row (1).nameLabel->getFrame(), ui::Rect (100.0, 0.0, 330.0, 55.0));

    s.addMusic ("One", "Pulse");
    platform::MediaLibrary::getInstance().scan();
    // The name passed in must not be shown: the label takes "Pulse" from the album tag of the
    // scanned file.
    s.view->onAlbumSelected ((std::int64_t) platform::MediaLibrary::getInstance().getItems().front().albumPersistentId, "ignored");
    EXPECT_EQ (s.checks(), std::vector<bool> ({ false, false, true }));
    EXPECT_EQ (s.names(), juce::StringArray ("", "", "Pulse"));
}

TEST (AutoMixPlayListView, AllTracksAppliesAtOnceAPlaylistOnlyOnceConfirmed)
{
    SourceList s;
    const auto list = s.tagList ("Warmup", s.addRows ({ "A" }));
    s.view->onPlaylistSelected (0, list);

    // The playlist row opens the picker: the source stays until a list is
    // confirmed there.
    s.tapRow (2);
    EXPECT_EQ (s.manager->mixTarget(), 1);
    EXPECT_EQ (s.delegate.selections, 1);

    s.tapRow (0);
    EXPECT_EQ (s.delegate.selections, 2);
    EXPECT_EQ (s.manager->mixTarget(), 0);
    EXPECT_EQ ((int) s.stored (AutoMixManager::kKeyTarget), 0);
    EXPECT_EQ ((juce::int64) s.stored (AutoMixManager::kKeyItemID), 0);
    EXPECT_EQ (s.checks(), std::vector<bool> ({ true, false, false }));
    // The row must not stay selected after the tap; the check mark alone shows the current source.
    EXPECT_FALSE (s.view->tableView->indexPathForSelectedRow().has_value());
}

TEST (AutoMixPlayListView, ThePlaylistAndAlbumRowsOpenTheBrowsersPickerAndAllTracksNone)
{
    SourceList s;
    std::vector<int> opened;
    // The opener is shared by all lists and captures this test's locals by reference, so it has to
    // be reset below before they go out of scope.
    AutoMixPlayListView::pickerOpener() = [&opened, &s] (AutoMixPlayListView& list, int target) {
        EXPECT_EQ (&list, s.view.get());
        opened.push_back (target);
    };
    for (const int section : { 1, 2, 0 })
        s.tapRow (section);
    AutoMixPlayListView::pickerOpener() = nullptr;
    // The target handed to the opener equals the tapped section. The tap on section 0 opens
    // nothing but still counts as the third selection.
    EXPECT_EQ (opened, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (s.delegate.selections, 3);
    // Without an opener a row opens nothing and changes nothing.
    s.tapRow (1);
    EXPECT_EQ (s.manager->mixTarget(), 0);
}
