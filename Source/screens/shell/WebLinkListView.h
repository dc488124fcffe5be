#pragma once

#include "Source/Platform/UI/TableView.h"

#include <map>

namespace shell
{

// A settings page body listing help topics; tapping one opens its web page
// with the desktop's opener. The rows come from the settings item of
// `itemName` ("ValueList": row number to topic key; "CellTextColor"); row
// titles and addresses are localised texts, so each language can point at
// pages of its own.
//
// Threads: the main thread only.
class WebLinkListView : public ui::View, private ui::TableView::DataSource
{
public:
    static constexpr double headerHeight = 33.0;
    static constexpr const char* cellIdentifier = "UITableViewCell";

    // Builds the table, then takes the item of `itemName` and the links.
    WebLinkListView (ui::Rect frame, const juce::String& itemName);
    ~WebLinkListView() override;

    void createAndAddTableView();
    void layoutSubviews() override;

    std::shared_ptr<ui::TableView> tableView;
    // The settings item (a void value for an unknown title).
    juce::var data;
    juce::String itemName;
    // Topic key → web address (localised).
    std::map<juce::String, juce::String> linkList;

    juce::String typeName() const override { return "WebLinkListView"; }

private:
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView& table, ui::TableView::IndexPath path) override;

    juce::var valueList() const { return data.getProperty ("ValueList", {}); }
    juce::String topicOfRow (int row) const;
};

} // namespace shell
