/*
 * Turns touches on a narrow strip into scroll positions of the list beside it. Drawing, hit
 * testing and entry lookup all begin with titles(), which asks the table afresh, so no stored copy
 * has to be kept in step. Drawing and lookup also share entryHeight() and entriesTop(), which
 * keeps the entry found under a finger the same as the one drawn there.
 */
#include "SectionIndexView.h"

#include "TableView.h"

#include "Source/screens/shell/AppFont.h"

namespace browser
{

namespace
{
const juce::Colour kSectionIndexDefaultText (180, 180, 180);
} // namespace

SectionIndexView::SectionIndexView (TableView& list, std::function<int()> tab, std::function<int()> type)
    : table (list), tabType (std::move (tab)), tableType (std::move (type))
{
    setBackgroundColour (juce::Colours::transparentBlack);
}

std::shared_ptr<SectionIndexView> SectionIndexView::addTo (ui::View& page, TableView& list, std::function<int()> tab,
                                                           std::function<int()> type)
{
    auto index = std::make_shared<SectionIndexView> (list, std::move (tab), std::move (type));
    page.addSubview (index);
    return index;
}

void SectionIndexView::layoutOverTable()
{
    const auto frame = table.getFrame();
    // Nothing here follows the table by itself: call this again whenever its frame changes.
    setFrame ({ frame.getRight() - kWidth, frame.getY(), kWidth, frame.getHeight() });
}

juce::StringArray SectionIndexView::titles() const
{
    const auto list = table.titleListOfSection (tabType(), tableType());
    // One entry per section: an index longer than the list has nowhere to go.
    if (! list.has_value() || list->size() != table.numOfSections())
        return {};
    return *list;
}

// With 26 entries, a strip 260 high squeezes each to 10 points, while one 564 high keeps 14. The
// check on count avoids a division by zero.
double SectionIndexView::entryHeight (int count) const { return count > 0 ? std::min (kEntryHeight, height() / count) : kEntryHeight; }

// Centres the stack: 26 entries of 14 points take 364, so a strip 564 high starts them at 100.
double SectionIndexView::entriesTop (int count) const { return std::max (0.0, (height() - count * entryHeight (count)) / 2.0); }

int SectionIndexView::entryAt (ui::Point p) const
{
    const auto entries = titles();
    if (entries.isEmpty())
        return -1;
    const double y = p.y - entriesTop (entries.size());
    // Points above or below the stack count as its first or last entry, so a drag past the end
    // stays there. With the top at 100 and 14 points each, y = 120 gives entry 1 and y = 50 gives
    // entry 0.
    return juce::jlimit (0, entries.size() - 1, (int) std::floor (y / entryHeight (entries.size())));
}

void SectionIndexView::jumpTo (int entry)
{
    // Also stops the -1 that entryAt() returns without titles.
    if (entry < 0 || entry >= table.numOfSections())
        return;
    // The table answers in its visible coordinates; a section without a
    // header comes to the top by its first row.
    auto top = table.rectForHeader (entry);
    // A section with neither header nor rows keeps the empty rectangle, whose top of 0 leaves the
    // list where it is.
    if (top == ui::Rect() && table.numOfRowsInSection (entry) > 0)
        top = table.rectForRow ({ entry, 0 });
    // The top is relative to the current scroll position, hence the sum: offset 200 and a header
    // 150 down give 350.
    table.setContentOffset (table.contentOffset() + top.getY());
}

bool SectionIndexView::pointInside (ui::Point p)
{
    return ! titles().isEmpty() && ui::View::pointInside (p);
}

void SectionIndexView::follow (const ui::TouchSet& touches)
{
    if (! touches.empty())
        jumpTo (entryAt (touches.front()->locationIn (this)));
}

void SectionIndexView::touchesBegan (const ui::TouchSet& touches) { follow (touches); }
void SectionIndexView::touchesMoved (const ui::TouchSet& touches) { follow (touches); }

void SectionIndexView::draw (juce::Graphics& g)
{
    const auto entries = titles();
    if (entries.isEmpty())
        return;
    g.setColour (table.tableConfig().sectionIndexColor.value_or (kSectionIndexDefaultText));
    g.setFont (shell::AppFont::fontWithFontID (1, 11.0f));
    const double step = entryHeight (entries.size());
    double y = entriesTop (entries.size());
    for (const auto& entry : entries)
    {
        g.drawText (entry, juce::Rectangle<double> (0.0, y, width(), step).toFloat(), juce::Justification::centred, false);
        y += step;
    }
}

} // namespace browser
