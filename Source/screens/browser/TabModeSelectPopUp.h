#pragma once

#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

#include <functional>

namespace browser
{

// The library pop-up of the tab bar: one row per library (My Music,
// Beatport, SoundCloud, Files), titled "Browse_SelectLibrary". Choosing a
// row closes the pop-up's navigation controller and then tells the
// delegate, if it is still there.
//
// Threads: the main thread.
class TabModeSelectPopUp : public ui::ViewController, private ui::TableView::DataSource
{
public:
    static constexpr int kRowCount = 4;

    TabModeSelectPopUp();
    ~TabModeSelectPopUp() override;

    // Called with the chosen library once the pop-up is gone; the caller
    // clears it when it goes first (the weak delegate).
    std::function<void (int mode)> delegate;
    // The navigation controller holding the pop-up: the one dismissed.
    ui::ViewController* container = nullptr;

    ui::TableView* tableView() const { return table.get(); }
    // Row height: the view's height over the row count plus one.
    double rowHeight() const;
    // Chooses row `row` as a tap does.
    void selectRow (int row);

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class PopUpView;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& t, ui::TableView::IndexPath path) override;
    double heightForRow (ui::TableView&, ui::TableView::IndexPath) override { return rowHeight(); }
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selectRow (path.row); }

    std::shared_ptr<ui::TableView> table;
};

} // namespace browser
