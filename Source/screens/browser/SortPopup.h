#pragma once

#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

namespace browser
{

// The sort pop-up of a tab: six rows (title, artist, BPM, time, key,
// reset; the row is the sort kind), the chosen kind marked with an up or
// down arrow. Choosing the marked row turns its direction, another row
// chooses that kind ascending, reset goes back to the list's own order;
// the choice is stored for the tab, the pop-up closes and, unless nothing
// changed, "BrowseNotificationSortTypeChanged" is posted.
//
// Threads: the main thread.
class SortPopup : public ui::ViewController, private ui::TableView::DataSource
{
public:
    static constexpr int kRowCount = 6;
    static constexpr double kRowHeight = 44.0;

    explicit SortPopup (int tabType);
    ~SortPopup() override;

    const int tabType;
    juce::StringArray menus;
    // The navigation controller holding the pop-up: the one dismissed.
    ui::ViewController* container = nullptr;

    ui::TableView* tableView() const { return table.get(); }
    // The stored pair after choosing row `row` from `kind`, `direction`;
    // whether a notification follows.
    static std::pair<int, int> choose (int row, int kind, int direction, bool& changed);
    void selectRow (int row);

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class PopupView;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& t, ui::TableView::IndexPath path) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selectRow (path.row); }

    std::shared_ptr<ui::TableView> table;
};

} // namespace browser
