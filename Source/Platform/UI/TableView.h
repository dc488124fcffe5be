#pragma once

#include "Label.h"

#include <map>

namespace ui
{

class PanGestureRecognizer;

// A row of a table: a background, a text label and a detail label.
class TableViewCell : public View
{
public:
    explicit TableViewCell (const juce::String& reuseIdentifier);

    const juce::String reuseIdentifier;
    std::shared_ptr<Label> textLabel, detailLabel;
    Drawn<juce::Colour> selectedColour { this, juce::Colour (0xff2c4c7c) };
    // The mark at the cell's right edge, drawn in the tint colour.
    enum class Accessory { none, checkmark };
    Drawn<Accessory> accessoryType { this, Accessory::none };
    Drawn<juce::Colour> tintColour { this, juce::Colours::white };
    Drawn<juce::Colour> separatorColour { this, juce::Colour (0xff3a3a40) };
    bool isSelected() const { return selected; }
    virtual void setSelected (bool value);

    void layoutSubviews() override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "TableViewCell"; }

private:
    bool selected = false;
};

// A scrolling list of rows in sections. Only the rows in view have cells;
// cells that scroll away are kept for reuse by identifier. A drag scrolls
// or a mouse wheel scrolls (the offset stays within the content); a tap
// selects the row.
//
// Threads: the main thread only.
class TableView : public View
{
public:
    struct IndexPath
    {
        int section = 0, row = 0;
        bool operator== (const IndexPath& o) const { return section == o.section && row == o.row; }
        bool operator< (const IndexPath& o) const { return section != o.section ? section < o.section : row < o.row; }
    };

    struct DataSource
    {
        virtual ~DataSource() = default;
        virtual int numberOfSections (TableView&) { return 1; }
        virtual int numberOfRows (TableView&, int section) = 0;
        virtual std::shared_ptr<TableViewCell> cellForRow (TableView&, IndexPath path) = 0;
        virtual double heightForRow (TableView& table, IndexPath) { return table.rowHeight; }
        // Blank space above the section's rows.
        virtual double heightForHeader (TableView&, int section) { juce::ignoreUnused (section); return 0.0; }
        // A view to fill the header's space (made when the header comes
        // into view); none leaves it blank.
        virtual std::shared_ptr<View> viewForHeader (TableView&, int section) { juce::ignoreUnused (section); return nullptr; }
        // Blank space below the section's rows, and a view to fill it.
        virtual double heightForFooter (TableView&, int section) { juce::ignoreUnused (section); return 0.0; }
        virtual std::shared_ptr<View> viewForFooter (TableView&, int section) { juce::ignoreUnused (section); return nullptr; }
        virtual void didSelectRow (TableView&, IndexPath) {}
    };

    explicit TableView (Rect frame = {});

    DataSource* dataSource = nullptr;
    double rowHeight = 44.0;
    // Told, while a drag or the wheel pulls the rows up past the end of the
    // content (past the top when the rows don't fill the table), how far
    // past it they have been pulled, in points: a drag's distance from the
    // end, the wheel's sum since it reached the end. The offset itself
    // stays at the end. None: the table scrolls as before.
    std::function<void (double distance)> pulledPastEnd;

    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCell (const juce::String& identifier);
    TableViewCell* cellForRow (IndexPath path) const;
    std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow; }
    void selectRow (std::optional<IndexPath> path);

    double contentOffset() const { return offset; }
    void setContentOffset (double newOffset);
    double contentHeight() const;
    Rect rectForRow (IndexPath path) const;
    // The section's header, in view coordinates (empty for no section).
    Rect rectForHeader (int section) const;
    Rect rectForFooter (int section) const;
    std::optional<IndexPath> indexPathForPoint (Point p) const;

    void layoutSubviews() override;
    void setFrame (Rect newFrame) override;
    // The wheel moves the offset by `deltaY` points, within the content;
    // false when the table has nothing to scroll.
    bool scrollWheelMoved (double deltaY) override;
    juce::String typeName() const override { return "TableView"; }

private:
    void rebuildRows();
    // The largest offset: the content's end at the bottom of the table.
    double endOffset() const;
    // A drag's new offset.
    void dragTo (double newOffset);
    double wheelPastEnd = 0.0;
    std::vector<std::pair<IndexPath, Rect>> rows; // content coordinates
    std::vector<Rect> headers, footers;           // content coordinates, by section
    double totalHeight = 0.0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible;
    // By section (footers as -1 - section), while in view.
    std::map<int, std::shared_ptr<View>> headerViews;
    std::multimap<juce::String, std::shared_ptr<TableViewCell>> reusable;
    std::shared_ptr<View> content;
    double offset = 0.0;
    std::optional<IndexPath> selectedRow;
};

} // namespace ui
