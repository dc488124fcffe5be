/*
 * Stacks rows, headers and footers as rectangles in content coordinates and keeps views just for
 * those that meet the visible strip. The data source gives counts and heights when the rectangles
 * are rebuilt, and cells and section views during layout. Drag and wheel both end in
 * setContentOffset(), which clamps the offset and requests a layout; that layout moves the content
 * view, retires what left the strip and adds what entered it. Cells that leave go to a pool, from
 * which the data source can take them back through dequeueReusableCell().
 */
#include "TableView.h"

#include "Font.h"
#include "GestureRecognizer.h"

namespace ui
{

TableViewCell::TableViewCell (const juce::String& identifier)
    : reuseIdentifier (identifier), textLabel (std::make_shared<Label>()), detailLabel (std::make_shared<Label>())
{
    textLabel->setTextColour (juce::Colours::white);
    detailLabel->setTextColour (juce::Colour (0xffa0a0a8));
    detailLabel->setJustification (juce::Justification::centredRight);
    detailLabel->setFont (Font::system (14.0));
    addSubview (textLabel);
    addSubview (detailLabel);
}

void TableViewCell::setSelected (bool value)
{
    selected = value;
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews()
{
    // At a width of 320 the text label spans 15 to 192 and the detail label 192 to 305. The max()
    // keeps the widths from going negative in a very narrow cell.
    textLabel->setFrame ({ 15.0, 0.0, std::max (0.0, width() * 0.6 - 15.0), height() });
    detailLabel->setFrame ({ width() * 0.6, 0.0, std::max (0.0, width() * 0.4 - 15.0), height() });
}

void TableViewCell::draw (juce::Graphics& g)
{
    if (selected)
    {
        g.setColour (selectedColour);
        g.fillRect (getBounds().toFloat());
    }
    g.setColour (separatorColour);
    g.fillRect (15.0f, (float) height() - 0.5f, (float) width() - 15.0f, 0.5f);
    if (accessoryType == Accessory::checkmark)
    {
        // A 14 x 11 point tick, 15 points from the right edge.
        const float right = (float) width() - 15.0f, middle = (float) height() * 0.5f;
        juce::Path tick;
        tick.startNewSubPath (right - 14.0f, middle);
        tick.lineTo (right - 9.0f, middle + 5.5f);
        tick.lineTo (right, middle - 5.5f);
        g.setColour (tintColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

TableView::TableView (Rect initialFrame) : View (initialFrame), content (std::make_shared<View>())
{
    clipsToBounds = true;
    addSubview (content);

    addGestureRecognizer (makeScrollingPan (*this, [this] { return offset; }, [this] (double newOffset) { dragTo (newOffset); }));

    auto tap = std::make_shared<TapGestureRecognizer> ([this] (GestureRecognizer& g)
    {
        if (auto path = indexPathForPoint (g.locationIn (this)))
        {
            // The selection is set before the data source is told, so didSelectRow() already sees
            // the new one. A tap that hits no row leaves the selection alone.
            selectRow (path);
            if (dataSource != nullptr)
                dataSource->didSelectRow (*this, *path);
        }
    });
    addGestureRecognizer (tap);
}

void TableView::setFrame (Rect newFrame)
{
    View::setFrame (newFrame);
    setNeedsLayout();
}

void TableView::reloadData()
{
    // Cells return to the pool for the new rows to use, while section views are dropped and
    // requested anew. selectedRow stays as it was.
    for (auto& [path, cell] : visible)
    {
        cell->removeFromSuperview();
        reusable.emplace (cell->reuseIdentifier, cell);
    }
    visible.clear();
    for (auto& [section, header] : headerViews)
        header->removeFromSuperview();
    headerViews.clear();
    rebuildRows();
    // Needs the new totalHeight: a table that got shorter pulls the offset back to its new end.
    setContentOffset (offset);
    setNeedsLayout();
}

void TableView::rebuildRows()
{
    rows.clear();
    headers.clear();
    footers.clear();
    totalHeight = 0.0;
    if (dataSource == nullptr)
        return;
    // With a header of 20, two rows of 44 and a footer of 10, the rows start at 20 and 64, the
    // footer at 108, and totalHeight is 118.
    double y = 0.0;
    for (int s = 0; s < dataSource->numberOfSections (*this); ++s)
    {
        const auto headerHeight = dataSource->heightForHeader (*this, s);
        headers.push_back ({ 0.0, y, width(), headerHeight });
        y += headerHeight;
        for (int r = 0; r < dataSource->numberOfRows (*this, s); ++r)
        {
            const IndexPath path { s, r };
            const auto h = dataSource->heightForRow (*this, path);
            rows.push_back ({ path, { 0.0, y, width(), h } });
            y += h;
        }
        const auto footerHeight = dataSource->heightForFooter (*this, s);
        footers.push_back ({ 0.0, y, width(), footerHeight });
        y += footerHeight;
    }
    totalHeight = y;
}

double TableView::contentHeight() const { return totalHeight; }

Rect TableView::rectForHeader (int section) const
{
    if (section < 0 || section >= (int) headers.size())
        return {};
    return headers[(size_t) section].translated (0.0, -offset);
}

Rect TableView::rectForFooter (int section) const
{
    if (section < 0 || section >= (int) footers.size())
        return {};
    return footers[(size_t) section].translated (0.0, -offset);
}

double TableView::endOffset() const { return std::max (0.0, contentHeight() - height()); }

void TableView::setContentOffset (double newOffset)
{
    offset = juce::jlimit (0.0, endOffset(), newOffset);
    setNeedsLayout();
}

void TableView::dragTo (double newOffset)
{
    // The clamp holds the offset, so the excess is taken from the raw value: with the end at 300,
    // a drag to 340 leaves the offset at 300 and reports 40.
    setContentOffset (newOffset);
    if (pulledPastEnd && newOffset > endOffset())
        pulledPastEnd (newOffset - endOffset());
}

bool TableView::scrollWheelMoved (double deltaY)
{
    const double end = endOffset();
    if (pulledPastEnd && deltaY > 0.0 && offset + deltaY > end)
    {
        // Only the part beyond the end counts. From offset 290 with the end at 300, a step of 30
        // adds 20, and a second step of 30 adds all 30, reporting 50.
        wheelPastEnd += offset + deltaY - end;
        setContentOffset (offset + deltaY);
        pulledPastEnd (wheelPastEnd);
        return true;
    }
    wheelPastEnd = 0.0;
    if (contentHeight() <= height())
        return false;
    setContentOffset (offset + deltaY);
    return true;
}

Rect TableView::rectForRow (IndexPath path) const
{
    for (auto& [p, r] : rows)
        if (p == path)
            return r.translated (0.0, -offset);
    return {};
}

std::optional<TableView::IndexPath> TableView::indexPathForPoint (Point p) const
{
    for (auto& [path, r] : rows)
        if (r.translated (0.0, -offset).contains (p))
            return path;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell (const juce::String& identifier)
{
    auto found = reusable.find (identifier);
    if (found == reusable.end())
        return std::make_shared<TableViewCell> (identifier);
    auto cell = found->second;
    reusable.erase (found);
    // Only the selection is cleared here; the labels and accessory keep the values of the cell's
    // previous row until the data source sets them.
    cell->setSelected (false);
    return cell;
}

TableViewCell* TableView::cellForRow (IndexPath path) const
{
    auto found = visible.find (path);
    return found == visible.end() ? nullptr : found->second.get();
}

void TableView::selectRow (std::optional<IndexPath> path)
{
    // Stored first because rows out of view have no cell; layoutSubviews() applies it when theirs
    // appear.
    selectedRow = path;
    for (auto& [p, cell] : visible)
        cell->setSelected (path.has_value() && p == *path);
}

void TableView::layoutSubviews()
{
    // The rectangles carry the width, so a new width makes them stale. A table without rows asks
    // the data source again at each layout.
    if (rows.empty() || rows.front().second.getWidth() != width() || headers.empty() || headers.front().getWidth() != width())
        rebuildRows();
    // Shifting this one view scrolls its subviews, whose frames stay in content coordinates.
    content->setFrame ({ 0.0, -offset, width(), std::max (height(), contentHeight()) });

    const Rect shown (0.0, offset, width(), height());
    for (auto it = visible.begin(); it != visible.end();)
    {
        // rectForRow() takes the offset off; adding it back gives content coordinates, as in
        // shown.
        if (! rectForRow (it->first).translated (0.0, offset).intersects (shown))
        {
            it->second->removeFromSuperview();
            reusable.emplace (it->second->reuseIdentifier, it->second);
            it = visible.erase (it);
        }
        else
        {
            ++it;
        }
    }
    for (auto it = headerViews.begin(); it != headerViews.end();)
    {
        // Footer keys run from -1 down so that section 0 has two distinct keys: -1 is footer 0, -3
        // is footer 2.
        const auto& places = it->first >= 0 ? headers : footers;
        const int section = it->first >= 0 ? it->first : -1 - it->first;
        if (section >= (int) places.size() || ! places[(size_t) section].intersects (shown))
        {
            it->second->removeFromSuperview();
            it = headerViews.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (dataSource == nullptr)
        return;
    for (int s = 0; s < (int) headers.size(); ++s)
    {
        for (const bool footer : { false, true })
        {
            const auto& r = (footer ? footers : headers)[(size_t) s];
            const int key = footer ? -1 - s : s;
            if (r.getHeight() <= 0.0 || ! r.intersects (shown) || headerViews.count (key) > 0)
                continue;
            // A null result isn't stored, so the data source is asked again at the next layout
            // with this header or footer in view.
            if (auto view = footer ? dataSource->viewForFooter (*this, s) : dataSource->viewForHeader (*this, s))
            {
                view->setFrame (r);
                content->addSubview (view);
                headerViews[key] = view;
            }
        }
    }
    for (auto& [path, r] : rows)
    {
        if (! r.intersects (shown) || visible.count (path) > 0)
            continue;
        auto cell = dataSource->cellForRow (*this, path);
        if (cell == nullptr)
            continue;
        cell->setFrame (r);
        cell->setSelected (selectedRow.has_value() && *selectedRow == path);
        content->addSubview (cell);
        visible[path] = cell;
    }
    for (auto& [path, cell] : visible)
        cell->layoutIfNeeded();
}

} // namespace ui
