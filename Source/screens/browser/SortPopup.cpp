/*
 * Offers the sort kinds of one tab as a short table and stores the choice. The state lives in
 * db::SortState, not in the pop-up: cellForRow() reads it to mark the rows, and selectRow() reads
 * it again, lets choose() work out the next pair and writes that back. Listeners hear of a change
 * by notification only after the new pair is stored.
 */
#include "SortPopup.h"

#include "Source/ComLib/DB/main/Browser/SortState.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

namespace
{
const juce::Colour kCellGrey = juce::Colour::greyLevel (225.0f / 255.0f);

// A row: the kind's text, and the arrow of the chosen kind at the right.
class SortCell : public ui::TableViewCell
{
public:
    SortCell() : ui::TableViewCell ("cell")
    {
        setBackgroundColour (kCellGrey);
        textLabel->setTextColour (juce::Colours::black);
        textLabel->setFont (shell::AppFont::fontWithFontID (3, 17.0));
        arrow = std::make_shared<ui::ImageView>();
        arrow->mode = ui::ImageView::Mode::centre;
        arrow->userInteractionEnabled = false;
        addSubview (arrow);
    }
    void layoutSubviews() override
    {
        ui::TableViewCell::layoutSubviews();
        arrow->setFrame ({ width() - 34.0, 0.0, 24.0, height() });
    }
    std::shared_ptr<ui::ImageView> arrow;
};
} // namespace

class SortPopup::PopupView : public ui::View
{
public:
    explicit PopupView (SortPopup& o) : owner (o) { setBackgroundColour (juce::Colour::greyLevel (200.0f / 255.0f)); }
    void layoutSubviews() override
    {
        // The table is made in viewDidLoad(), after this view, so a layout may come before it
        // exists.
        if (owner.table != nullptr)
            owner.table->setFrame (getBounds());
    }

private:
    SortPopup& owner;
};

SortPopup::SortPopup (int tab) : tabType (tab)
{
    // The order matters: a row's index is stored as the sort kind, and the reset row must stay at
    // the index db::SortState::none.
    for (const char* key : { "BrowseTitle", "BrowseArtist", "BrowseBPM", "BrowseTime", "BrowseKey", "BrowseReset" })
        menus.add (platform::LocalizedString::get (key));
    title = platform::LocalizedString::get ("BrowseSort");
}

SortPopup::~SortPopup()
{
    // The view holds the table too, so it can outlive this object; its data source must not keep
    // pointing here.
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> SortPopup::loadView() { return std::make_shared<PopupView> (*this); }

void SortPopup::viewDidLoad()
{
    table = std::make_shared<ui::TableView>();
    table->rowHeight = kRowHeight;
    table->identifier = "BrowseSortTable";
    table->dataSource = this;
    getView()->addSubview (table);
}

int SortPopup::numberOfRows (ui::TableView&, int section) { return section == 0 ? kRowCount : 0; }

std::shared_ptr<ui::TableViewCell> SortPopup::cellForRow (ui::TableView& t, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<SortCell> (t.dequeueReusableCell ("cell"));
    if (cell == nullptr)
        cell = std::make_shared<SortCell>();
    cell->textLabel->setText (menus[path.row]);
    // A reused cell may come from the dimmed reset row or the marked row, so alpha and arrow are
    // put back before the state is applied.
    cell->textLabel->setAlpha (1.0);
    cell->arrow->image = {};
    const auto stored = db::SortState::readCurrentSort (tabType);
    if (stored.kind == db::SortState::none)
    {
        // Reset is chosen already: its row reads as off.
        if (path.row == db::SortState::none)
            cell->textLabel->setAlpha (0.4);
    }
    else if (path.row == stored.kind)
    {
        cell->arrow->image = ui::Image::named (stored.order == 0 ? "icon_brws_sort_up" : "icon_brws_sort_down");
    }
    cell->arrow->setNeedsDisplay();
    return cell;
}

// Works only on its arguments. From kind 2, direction 0, row 2 gives { 2, 1 } and row 2 again
// gives { 2, 0 }; row 4 gives { 4, 0 }, as a new kind starts at direction 0. The reset row ends in
// the last return too, unless no sort was set: then `changed` turns false.
std::pair<int, int> SortPopup::choose (int row, int kind, int direction, bool& changed)
{
    changed = true;
    if (row == kind && kind == db::SortState::none)
    {
        changed = false;
        return { db::SortState::none, 0 };
    }
    if (row == kind)
        return { kind, direction == 0 ? 1 : 0 };
    return { row, 0 };
}

void SortPopup::selectRow (int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    const auto stored = db::SortState::readCurrentSort (tabType);
    bool changed = false;
    const auto chosen = choose (row, stored.kind, stored.order, changed);
    // Written before the notification, so a listener that reads the stored sort finds the new
    // pair.
    db::SortState::writeCurrentSort ({ chosen.first, chosen.second }, tabType);
    if (table != nullptr)
        table->selectRow (std::nullopt);
    // Without a container the pop-up dismisses itself.
    ui::ViewController* shown = container != nullptr ? container : this;
    shown->dismiss (true);
    // Uses only a local after the dismissal, so it doesn't depend on the pop-up still being there.
    if (changed)
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationSortTypeChanged");
}

} // namespace browser
