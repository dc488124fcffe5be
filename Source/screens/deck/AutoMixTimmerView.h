#pragma once

#include "AutoMixManager.h"
#include "AutoMixPlayListView.h"

#include "Source/Platform/UI/TableView.h"

#include <memory>

namespace deck
{

// The automix menu's mix-timing picker: one row per timing (middle, latter
// half, last hot cue), the stored one with a check mark; a chosen row is
// stored at once and the delegate (the menu, told as the source picker
// tells it) shows it.
//
// Threads: the main thread only.
class AutoMixTimmerView : public ui::View, private ui::TableView::DataSource
{
public:
    static constexpr double kRowHeight = 55.0;

    AutoMixTimmerView (ui::Rect frame, AutoMixPlayListViewDelegate* delegate,
                       AutoMixManager& manager = AutoMixManager::sharedManager());

    AutoMixPlayListViewDelegate* delegate = nullptr; // not owned
    std::shared_ptr<ui::TableView> tableView;
    // The timing setting's menu item: its value list gives the rows.
    AutoMixManager::MenuItem data;

    bool isSelected (int value);
    void onSelect (int value);

    void layoutSubviews() override;
    juce::String typeName() const override { return "AutoMixTimmerView"; }

private:
    int numberOfRows (ui::TableView&, int) override { return (int) data.valueList.size(); }
    double heightForRow (ui::TableView&, ui::TableView::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath path) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override;

    AutoMixManager& manager;
};

} // namespace deck
