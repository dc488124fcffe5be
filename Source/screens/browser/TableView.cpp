/*
 * Supplies browser lists with their sections, rows, headers and index entries, all read from one
 * db::Enumerator that the table owns. The enumerator keeps section titles in order and maps each
 * title to its items, so a section number is first turned into a title and then into rows. The
 * table type and the current sort decide how the titles are worded, both in the headers and in the
 * index at the side.
 */
#include "TableView.h"

#include "BrowseParams.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

namespace
{
constexpr int kHistoryTable = 6;
constexpr int kArtistsTab = 1;

const char* const kMonthKeys[] = { "BrowseHistoryJanuary", "BrowseHistoryFebruary", "BrowseHistoryMarch",
                                   "BrowseHistoryApril", "BrowseHistoryMay", "BrowseHistoryJune",
                                   "BrowseHistoryJuly", "BrowseHistoryAugust", "BrowseHistorySeptember",
                                   "BrowseHistoryOctober", "BrowseHistoryNovember", "BrowseHistoryDecember" };

bool isTrackTable (int tableType) { return tableType == 0 || tableType == 1 || tableType == 9 || tableType == 10; }
} // namespace

TableView::TableView (int tableType)
    : config (tableType), enumerator (std::make_unique<db::Enumerator> (db::LBDBManager::sharedManager()))
{
    setUpFromTableConfig();
}

// Only values the config holds are applied; for an unknown table type the base table's own
// settings remain.
void TableView::setUpFromTableConfig()
{
    if (config.backgroundColor)
        setBackgroundColour (*config.backgroundColor);
    if (config.rowHeight)
        rowHeight = *config.rowHeight;
}

// Returns a pointer into the enumerator's own data, so it must not be kept across a change of that
// data. Null means a bad section number or a title without items, which numOfRowsInSection counts
// as 0 rows.
const std::vector<db::BrowserItem>* TableView::itemsOf (int section) const
{
    if (section < 0 || section >= (int) enumerator->sections.size())
        return nullptr;
    const auto found = enumerator->sectionDatas.find (enumerator->sections[(size_t) section]);
    return found == enumerator->sectionDatas.end() ? nullptr : &found->second;
}

int TableView::numOfSections() const { return (int) enumerator->sections.size(); }

int TableView::numOfRowsInSection (int section) const
{
    const auto* items = itemsOf (section);
    return items != nullptr ? (int) items->size() : 0;
}

int TableView::numOfRows() const
{
    int rows = 0;
    for (int s = 0; s < numOfSections(); ++s)
        rows += numOfRowsInSection (s);
    return rows;
}

double TableView::heightOfRow() const { return rowHeight; }

double TableView::heightOfSection() const
{
    // Without sections the header takes no space, in step with createViewForSection returning no
    // view.
    return enumerator->hasSection ? config.sectionHeaderHeight.value_or (0.0) : 0.0;
}

juce::String TableView::titleOfSection (int section, int tableType) const
{
    if (section < 0 || section >= numOfSections())
        return {};
    const auto& title = enumerator->sections[(size_t) section];
    // Only history titles are dates to be reworded; the others are shown as stored.
    if (tableType != kHistoryTable)
        return title;
    juce::StringArray parts;
    parts.addTokens (title, "-", "");
    // A title that is not exactly two parts around a hyphen is shown unchanged.
    if (parts.size() != 2)
        return title;
    const int month = parts[1].getIntValue();
    // "2024-03" gives month 3 and so "2024-" plus the localized name of March. A month outside 1
    // to 12 leaves the name empty, which keeps the array index in range.
    const auto name = month >= 1 && month <= 12 ? platform::LocalizedString::get (kMonthKeys[month - 1]) : juce::String();
    return parts[0] + "-" + name;
}

std::shared_ptr<ui::View> TableView::createViewForSection (int section, int tableType) const
{
    if (! enumerator->hasSection)
        return nullptr;
    const auto& params = BrowseParams::sharedInstance();
    const double l = params.safeAreaL;
    const double h = heightOfSection();
    auto header = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, width(), h));
    header->setBackgroundColour (juce::Colours::black);
    auto label = std::make_shared<ui::Label>();
    // The left safe area shifts the label and shortens it: with a width of 400 and l = 20 it runs
    // from 30 to 390, which leaves 10 points at the right.
    label->setFrame ({ l + 10.0, 0.0, width() - 20.0 - l, h - 2.0 });
    label->setFont (shell::AppFont::fontWithFontID (1, params.scaledFontSize (14.0)));
    label->setJustification (juce::Justification::centredLeft);
    label->setTextColour (juce::Colour (180, 180, 180));
    label->setText (titleOfSection (section, tableType));
    header->addSubview (label);
    // The separator sits inside the header's height, at its lower edge, so it adds nothing to
    // heightOfSection.
    const double line = ui::Screen::scaledValue (1.0);
    auto bottom = std::make_shared<ui::View> (ui::Rect (0.0, h - line, width(), line));
    bottom->setBackgroundColour (juce::Colour (46, 46, 50));
    header->addSubview (bottom);
    return header;
}

// Makes one entry per section, repeats included, so that an entry's position still equals its
// section number.
juce::StringArray TableView::artistSections() const
{
    juce::StringArray entries;
    for (const auto& title : enumerator->sections)
    {
        const auto first = title.isEmpty() ? juce::String ("#") : title.substring (0, 1).toUpperCase();
        // Only a plain A to Z counts as a letter: "beatles" gives "B", while "2Pac", "Émilie" and
        // an empty title give "#".
        const bool letter = first.compareIgnoreCase ("A") >= 0 && first.compareIgnoreCase ("Z") <= 0 && first.length() == 1
                            && juce::CharacterFunctions::isLetter (first[0]) && first[0] < 128;
        entries.add (letter ? first : juce::String ("#"));
    }
    return entries;
}

juce::StringArray TableView::bpmSections() const
{
    juce::StringArray entries;
    for (const auto& title : enumerator->sections)
        entries.add (title.containsChar ('.') ? title.upToFirstOccurrenceOf (".", false, false) : title);
    return entries;
}

juce::StringArray TableView::timeSections() const
{
    juce::StringArray entries;
    for (const auto& title : enumerator->sections)
        entries.add (title.containsChar (':') ? juce::String (title.upToFirstOccurrenceOf (":", false, false).getIntValue()) + "m" : title);
    return entries;
}

// Picks the index entries. Track tables may get a special wording by the sort stored for the tab;
// other sorts and other tables fall through to the plain titles. An empty array means there are no
// sections, while nullopt means the list is one undivided "ALL" section and has no index.
std::optional<juce::StringArray> TableView::titleListOfSection (int tabType, int tableType) const
{
    if (isTrackTable (tableType))
    {
        const auto sort = db::SortState::readCurrentSort (tabType);
        // Tracks reached through the artists tab without a chosen sort get initials as their
        // entries.
        if (sort.kind == db::SortState::none && tabType == kArtistsTab)
            return artistSections();
        if (sort.kind == db::SortState::duration)
            return timeSections();
        if (sort.kind == db::SortState::bpm)
            return bpmSections();
    }
    if (enumerator->sections.empty())
        return juce::StringArray();
    if (enumerator->sections.front() == "ALL")
        return std::nullopt;
    juce::StringArray titles;
    for (const auto& title : enumerator->sections)
        titles.add (title);
    return titles;
}

void TableView::reloadVisibleRowsAtIndexPaths()
{
    // The selection is read before the reload and set again after it, so it survives a reload that
    // clears it. It is a position, not an item: if rows have moved, whatever is now at that
    // position is selected.
    const auto selected = indexPathForSelectedRow();
    reloadData();
    selectRow (selected);
}

} // namespace browser
