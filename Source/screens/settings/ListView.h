#pragma once

#include "Source/Platform/UI/TableView.h"

namespace ui
{
class NavigationController;
}

namespace settings
{

// The second page of a value row: the values of one setting item, the
// current one checked. Choosing a value stores it, announces it, goes back to
// the settings page and tells the delegate. "Cross Fader Curve" and "Sync"
// show each value in a section of its own with an explanatory footer; every
// other list shows its values as the rows of one section.
//
// Threads: the main thread only.
class ListView : public ui::View, private ui::TableView::DataSource
{
public:
    // The settings page that opened the list.
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void didSelectRow() = 0;
    };

    ListView (ui::Rect frame, const juce::String& itemName, Delegate* delegate);
    ~ListView() override;

    const juce::String itemName;
    // The item's record (PreferenceManager::preferenceItem): "ValueList" and
    // "CellTextColor" are read.
    const juce::var data;
    Delegate* const delegate; // not owned; may be null
    std::shared_ptr<ui::TableView> tableView;
    // The settings page's navigation, when the list was pushed on it: a
    // choice pops the list (not owned; may be null).
    ui::NavigationController* navigationController = nullptr;

    int numberOfSections() const;
    int numberOfRowsInSection (int section) const;
    juce::String titleForFooterInSection (int section) const;
    // Whether value n is the item's current value; false for an item with no
    // getter.
    static bool isSelected (const juce::String& item, int n);
    // Stores value n and announces it, for an item with a getter only.
    static void onSelect (const juce::String& item, int n);
    // The user chose value n (row n, or section n of a sectioned list).
    void chooseValue (int n);
    // The footer's view, the table's width by 30 points for a sectioned list
    // (0 for others), holding the footer text.
    std::shared_ptr<ui::View> footerView (int section);

    void layoutSubviews() override;
    juce::String typeName() const override { return "ListView"; }

private:
    void createAndAddTableView();
    bool isSectioned() const;
    int valueOf (ui::TableView::IndexPath path) const;

    int numberOfSections (ui::TableView&) override { return numberOfSections(); }
    int numberOfRows (ui::TableView&, int section) override { return numberOfRowsInSection (section); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    double heightForFooter (ui::TableView&, int) override;
    std::shared_ptr<ui::View> viewForFooter (ui::TableView&, int section) override { return footerView (section); }
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { chooseValue (valueOf (path)); }
};

} // namespace settings
