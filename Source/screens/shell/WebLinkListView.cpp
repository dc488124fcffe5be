/*
 * Fills a table with help topics from a settings item and opens the address of the tapped one. A
 * row number leads through "ValueList" to a topic key, and that key serves twice: as the text key
 * of the title and as the key into linkList. The constructor builds both link groups before it
 * reloads the table.
 */
#include "WebLinkListView.h"

#include "AppFont.h"
#include "Palette.h"
#include "Texts.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/settings/PreferenceItems.h"

namespace shell
{

WebLinkListView::WebLinkListView (ui::Rect frame, const juce::String& name) : ui::View (frame)
{
    createAndAddTableView();
    data = PreferenceItems::item (name);
    itemName = name;
    for (int n = 1; n <= 13; ++n)
        linkList["SettingHint" + juce::String (n)] = Texts::get ("URLHint" + juce::String (n));
    for (int n = 1; n <= 7; ++n)
        linkList["SettingHintTiko" + juce::String (n)] = Texts::get ("URLHintTiko" + juce::String (n));
    // The table got its data source before the item and links were set, so it has to ask again.
    tableView->reloadData();
}

WebLinkListView::~WebLinkListView()
{
    // The table is shared and may outlive this view; its raw data source pointer must not.
    tableView->dataSource = nullptr;
}

void WebLinkListView::createAndAddTableView()
{
    tableView = std::make_shared<ui::TableView>();
    tableView->identifier = "WebLinkList";
    tableView->setBackgroundColour (Palette::grey200);
    tableView->dataSource = this;
    addSubview (tableView);
}

void WebLinkListView::layoutSubviews()
{
    tableView->setFrame (getBounds());
}

juce::String WebLinkListView::topicOfRow (int row) const
{
    // Rows are keyed by their number as text: row 0 reads property "0".
    return valueList().getProperty (juce::String (row), {}).toString();
}

int WebLinkListView::numberOfRows (ui::TableView&, int)
{
    auto* rows = valueList().getDynamicObject();
    return rows != nullptr ? rows->getProperties().size() : 0;
}

double WebLinkListView::heightForHeader (ui::TableView&, int)
{
    return headerHeight;
}

std::shared_ptr<ui::TableViewCell> WebLinkListView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = table.dequeueReusableCell (cellIdentifier);
    cell->textLabel->setFont (AppFont::fontWithFontID (3, 17.0));
    cell->textLabel->setTextColour (juce::Colour::fromString (data.getProperty ("CellTextColor", {}).toString()));
    cell->setBackgroundColour (Palette::grey225);
    cell->textLabel->setJustification (juce::Justification::centredLeft);
    cell->textLabel->setText (Texts::get (topicOfRow (path.row)));
    return cell;
}

void WebLinkListView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (std::nullopt);
    const auto found = linkList.find (topicOfRow (path.row));
    // A topic without an entry in linkList does nothing when tapped.
    if (found != linkList.end())
        platform::UrlOpener::open (found->second); // opens nothing for text that is no URL
}

} // namespace shell
