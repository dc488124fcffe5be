#pragma once

#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// The XY effect chooser: the pop-up list of the XY pad's eight beat effects
// (title "FX") or five colour effects (any other title, "CFX"), the current
// one ticked. A tap reports the row and closes the pop-up 0.1 s later:
// requesters 1 and 2 (the XY and compact panels of deck 1 or 2) get
// "updatePerformanceXyFilter1"/"2" ("title" the list's title, "select" the
// row); requesters 3 and 4 (a deck's colour-effect button or controller-mode
// panel) get "updateCfxBtn" ("title" the row, "deck" the tag - 2). Cancel
// closes it and posts nothing. It applies nothing itself.
//
// Threads: the main thread only.
class PerformancePopupFxXyTableViewController : public ui::ViewController, private ui::TableView::DataSource
{
public:
    // Presents the list full screen over the deck screen for requester
    // `tag`, the beat effects (`beat`) or the colour effects, `selected`
    // ticked; the navigation controller, or null when the deck screen
    // already presents something.
    static std::shared_ptr<ui::NavigationController> present (JogMainViewController& screen, int tag, bool beat, int selected);

    explicit PerformancePopupFxXyTableViewController (int tag);
    ~PerformancePopupFxXyTableViewController() override;

    juce::StringArray FxTitleArray_, CfxTitleArray_;
    int SelectFx_ = 0, SelectCfx_ = 0, Tag_ = 0;
    std::weak_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Button> cancelButton;

    bool showsBeatEffects() const { return title == "FX"; }
    const juce::StringArray& list() const { return showsBeatEffects() ? FxTitleArray_ : CfxTitleArray_; }
    ui::TableView* tableView() const { return table.get(); }
    // A tap on row `row`, as the table reports it.
    void tapRow (int row);
    void closePopup();

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    int numberOfRows (ui::TableView&, int section) override { return section == 0 ? list().size() : 0; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& t, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { tapRow (path.row); }

    std::shared_ptr<ui::TableView> table;
};

} // namespace deck
