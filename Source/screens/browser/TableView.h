#pragma once

#include "TableConfig.h"

#include "Source/ComLib/DB/main/Browser/Enumerator.h"
#include "Source/Platform/UI/TableView.h"

#include <memory>
#include <optional>

namespace browser
{

// A browser list's table: the items (an Enumerator's titled sections), the
// look of its table type, the section header views and the section index
// titles, which follow the tab's stored sort. The page that owns the table
// stays its data source.
//
// Threads: the main thread.
class TableView : public ui::TableView
{
public:
    explicit TableView (int tableType);

    db::Enumerator& getEnumerator() { return *enumerator; }
    void setEnumerator (std::unique_ptr<db::Enumerator> e) { enumerator = std::move (e); }
    const TableConfig& tableConfig() const { return config; }

    int numOfSections() const;
    // 0 for a section outside the enumerator's (refused before any access).
    int numOfRowsInSection (int section) const;
    int numOfRows() const;
    double heightOfRow() const;
    double heightOfSection() const;
    // The header of section s; null without section headers.
    std::shared_ptr<ui::View> createViewForSection (int section, int tableType) const;
    juce::String titleOfSection (int section, int tableType) const;
    // The section index; none for a list without real sections. The first
    // argument is the list's tab type.
    std::optional<juce::StringArray> titleListOfSection (int tabType, int tableType) const;
    juce::StringArray artistSections() const;
    juce::StringArray bpmSections() const;
    juce::StringArray timeSections() const;
    // Reloads the rows on screen, keeping the selection.
    void reloadVisibleRowsAtIndexPaths();

    juce::String typeName() const override { return "BrowserTableView"; }

private:
    void setUpFromTableConfig();
    const std::vector<db::BrowserItem>* itemsOf (int section) const;

    TableConfig config;
    std::unique_ptr<db::Enumerator> enumerator;
};

} // namespace browser
