#pragma once

#include "DeviceTableView.h"
#include "PageBaseView.h"

#include "Source/Platform/UI/ActivityIndicator.h"
#include "Source/Platform/UI/TableView.h"

#include <memory>

namespace streaming
{
class YvqStreamingManager;
}

namespace browser
{

class ListCell;
class PageBaseViewController;
class SectionIndexView;
class TrackView;

// The content view of a page that is one list (artists, albums, genres,
// suggestions, the automix pickers): the table of its table type with the
// page as data source and controller delegate, counts and headers from the
// table, a tap that deselects and opens the row, and the controller's
// events passed to the table (a forward press opens the row).
//
// Threads: the main thread.
class ListPageView : public PageBaseView, protected ui::TableView::DataSource, protected DeviceTableViewDelegate
{
public:
    ListPageView() = default;
    ~ListPageView() override;

    std::shared_ptr<DeviceTableView> tableView;
    // Turns while the list is fetched or built (pages that have one).
    std::shared_ptr<ui::ActivityIndicator> indicator;
    // The section index at the list's right edge (pages that show one).
    std::shared_ptr<SectionIndexView> sectionIndex;

    // The streaming facade the pages ask: the one set here, else the
    // process's shared facade.
    static streaming::YvqStreamingManager*& streamingFacade();
    static streaming::YvqStreamingManager& streaming();
    // The facade set here, else the process's shared facade when one was
    // made (none: null; nothing is made).
    static streaming::YvqStreamingManager* existingStreaming();

    // Runs `work` with this view on the main queue, when the view still
    // exists by then.
    void onMainQueue (std::function<void (ListPageView&)> work);

    // Opens the row (the base does nothing).
    virtual void selectRowAtIndexPath (ui::TableView::IndexPath path) { juce::ignoreUnused (path); }

    // Pushes `page`, animated, on the navigation stack of the page that
    // owns this view; false when it has none.
    bool pushPage (const std::shared_ptr<PageBaseViewController>& page);
    // Gives a track page's list the coordinates, the row's id (its
    // persistentID) and the row's name as the page's title, builds the
    // list and pushes the page.
    bool openTracks (const std::shared_ptr<PageBaseViewController>& page, TrackView& tracks, const ListCell& row, int pageTabType,
                     int pageTabMode, int pageTableType = 1);

    std::vector<db::BrowserItem> getListItem() override;
    void reloadVisibleRows() override;
    // Stops the list where it is (pulled past its top: at its top) before
    // the help overlay shows.
    void onShowPopHint() override;
    // A failed streaming request stops the indicator too (heard on the
    // facade's thread; the indicator stops on the main queue).
    void streamingError (const platform::Notification& n) override;

    void deviceMidiRotaryValue (int value, int deckNo) override;
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override;
    void deviceMidiLoadOn (bool on, int deckNo) override;

    void layoutSubviews() override;
    juce::String typeName() const override { return "ListPageView"; }

protected:
    // Whether the list shows the table's section index (the base: no).
    virtual bool showsSectionIndex() const { return false; }
    // Makes the table (once) for the page's table type and adds it, with
    // the section index over its right edge when the page shows one.
    void createTable (const juce::String& identifier);
    // The table reloads its rows and the index its entries.
    void reloadTable();
    // The index over the right edge of the table's frame.
    void layoutSectionIndex();
    // Adds the indicator over everything added so far.
    void addIndicator();
    // While the table has a selected row, the row shown is marked selected
    // exactly when it is that row; without one its mark stays.
    void markSelection (ui::TableViewCell& cell, ui::TableView::IndexPath path) const;

    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    void deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo, bool forward) override;
};

} // namespace browser
