/*
 * Shows the libraries in a table that fills the pop-up and reports the chosen one after the
 * dismissal. The view is created first, viewDidLoad then adds the table, and each layout pass
 * resizes and reloads it. The table's row number doubles as the library mode, both for the cell
 * and for the delegate.
 */
#include "TabModeSelectPopUp.h"

#include "TabListCell.h"

#include "Source/Platform/Foundation/LocalizedString.h"

namespace browser
{

class TabModeSelectPopUp::PopUpView : public ui::View
{
public:
    explicit PopUpView (TabModeSelectPopUp& o) : owner (o) { setBackgroundColour (juce::Colours::white); }
    void layoutSubviews() override
    {
        // The table does not exist until viewDidLoad has run.
        if (owner.table != nullptr)
        {
            owner.table->setFrame (getBounds());
            // Row heights derive from the view's height, so a new size needs them asked for again.
            owner.table->reloadData();
        }
    }

private:
    TabModeSelectPopUp& owner;
};

TabModeSelectPopUp::TabModeSelectPopUp() { title = platform::LocalizedString::get ("Browse_SelectLibrary"); }

TabModeSelectPopUp::~TabModeSelectPopUp()
{
    // The data source is a raw pointer to this object, and the table may be kept alive elsewhere.
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> TabModeSelectPopUp::loadView() { return std::make_shared<PopUpView> (*this); }

void TabModeSelectPopUp::viewDidLoad()
{
    table = std::make_shared<ui::TableView>();
    table->dataSource = this;
    getView()->addSubview (table);
}

double TabModeSelectPopUp::rowHeight() const
{
    // Whole points only: a height of 223 gives 223 / 5 = 44, which leaves room below the four
    // rows.
    return (double) ((int) (const_cast<TabModeSelectPopUp*> (this)->getView()->height()) / (kRowCount + 1));
}

int TabModeSelectPopUp::numberOfRows (ui::TableView&, int section) { return section == 0 ? kRowCount : 0; }

std::shared_ptr<ui::TableViewCell> TabModeSelectPopUp::cellForRow (ui::TableView& t, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<TabListCell> (t.dequeueReusableCell ("TabListCell"));
    if (cell == nullptr)
        cell = std::make_shared<TabListCell> ("TabListCell");
    cell->setTabModeType (path.row);
    return cell;
}

void TabModeSelectPopUp::selectRow (int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    if (table != nullptr)
        table->selectRow (std::nullopt);
    ui::ViewController* shown = container != nullptr ? container : this;
    // Held weakly, because the dismissal may release the pop-up before the completion runs. The
    // delegate is also read only then, so clearing it in the meantime cancels the report.
    std::weak_ptr<ViewController> self = weak_from_this();
    shown->dismiss (true, [self, row] {
        if (auto strong = std::static_pointer_cast<TabModeSelectPopUp> (self.lock()); strong != nullptr && strong->delegate)
            strong->delegate (row);
    });
}

} // namespace browser
