/*
 * Lists the automix sources in a table and writes the user's choice to the manager. The
 * constructor builds the table and then copies the manager's playlist menu item, whose value list
 * gives both the number of sections and the row texts. Tapping the all-tracks row stores the
 * target at once, while the playlist and album rows hand over to the installed picker, which
 * answers through onPlaylistSelected or onAlbumSelected. Each of these paths ends in a reload,
 * where the check mark is worked out again from the manager's mixTarget.
 */
#include "AutoMixPlayListView.h"

#include "Source/Platform/UI/Font.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{
namespace
{
const juce::Colour kTextColour { 230, 230, 230 };
const juce::Colour kCheckTint { 103, 92, 255 };
constexpr float kFontSize = 16.0f;

juce::Font rowFont()
{
    // FontSize may give no font; the system font at the same nominal size then stands in.
    return shell::SizeCompatibility::FontSize ("HelveticaNeue", kFontSize).value_or (ui::Font::system (kFontSize));
}
} // namespace

AutoMixPlayListView::Cell::Cell() : ui::TableViewCell ({}), nameLabel (std::make_shared<ui::Label>())
{
    textLabel->setText ({});
    textLabel->setFont (rowFont());
    textLabel->setTextColour (kTextColour);
    textLabel->setJustification (juce::Justification::centred);
    nameLabel->setFont (rowFont());
    detailLabel->setJustification (juce::Justification::centred);
    addSubview (nameLabel);
    selectedColour = juce::Colours::transparentBlack;
    setBackgroundColour (juce::Colours::black);
}

AutoMixPlayListView::AutoMixPlayListView (ui::Rect frame, AutoMixPlayListViewDelegate* delegateIn, AutoMixManager& managerIn)
    : ui::View (frame), delegate (delegateIn), manager (managerIn)
{
    createAndAddTableView();
    data = manager.menuItems().at (AutoMixManager::kKeyPlaylist);
}

void AutoMixPlayListView::createAndAddTableView()
{
    tableView = std::make_shared<ui::TableView>();
    tableView->setBackgroundColour (juce::Colours::black);
    tableView->rowHeight = kRowHeight;
    tableView->dataSource = this;
    addSubview (tableView);
}

void AutoMixPlayListView::layoutSubviews()
{
    tableView->setFrame (getBounds());
}

int AutoMixPlayListView::numberOfSections (ui::TableView&)
{
    // Every value gets a section of its own, so the section number doubles as the index into
    // valueList.
    return (int) data.valueList.size();
}

bool AutoMixPlayListView::isSelected (int section)
{
    // The section number is compared with the target itself, so the value list has to keep the
    // order 0 all tracks, 1 playlist, 2 album.
    return section == manager.mixTarget();
}

juce::String AutoMixPlayListView::getPlayListName (AutoMixManager& manager)
{
    const int target = manager.mixTarget();
    return target == 1 || target == 2 ? manager.automixListTitle() : juce::String();
}

std::shared_ptr<ui::TableViewCell> AutoMixPlayListView::cellForRow (ui::TableView&, ui::TableView::IndexPath path)
{
    auto cell = std::make_shared<Cell>();
    // The name starts 100 points left of the view's middle: at a width of 600 it runs from 200 to
    // 530.
    cell->nameLabel->setFrame ({ width() / 2.0 - 100.0, 0.0, 330.0, kRowHeight });
    const int section = path.section;
    if (section >= 0 && section < (int) data.valueList.size())
        cell->textLabel->setText (data.valueList[(std::size_t) section].second);
    if (isSelected (section))
    {
        // Section 0 is all tracks, which has no source name to show.
        if (section != 0)
        {
            cell->nameLabel->setText (getPlayListName (manager));
            cell->nameLabel->setTextColour (kTextColour);
        }
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        cell->tintColour = kCheckTint;
    }
    return cell;
}

void AutoMixPlayListView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (std::nullopt);
    if (path.section < 0 || path.section >= (int) data.valueList.size())
        return;
    // The row is recognised by its text, so the list's texts must equal what Texts::get returns
    // for these keys. A text that matches none gives target 0 and opens nothing.
    const auto& label = data.valueList[(std::size_t) path.section].second;
    // A playlist or an album takes effect when the browser's picker
    // confirms one; all tracks at once.
    if (label == shell::Texts::get ("Automix_AllTracks"))
        manager.setAutomixTarget (0, 0, 0);
    else if (const int target = label == shell::Texts::get ("Automix_Playlist") ? 1 : label == shell::Texts::get ("Automix_Album") ? 2 : 0;
             target != 0 && pickerOpener())
        pickerOpener() (*this, target);
    // Told on every valid tap, even if a picker has only just opened and nothing is confirmed yet.
    if (delegate != nullptr)
        delegate->didSelectRow();
    table.reloadData();
}

std::function<void (AutoMixPlayListView&, int)>& AutoMixPlayListView::pickerOpener()
{
    // One opener shared by all lists; the returned reference lets the caller assign it.
    static std::function<void (AutoMixPlayListView&, int)> opener;
    return opener;
}

void AutoMixPlayListView::onPlaylistSelected (int section, std::int64_t playlistId)
{
    manager.setAutomixTarget (1, section, playlistId);
    tableView->reloadData();
}

void AutoMixPlayListView::onAlbumSelected (std::int64_t albumId, const juce::String&)
{
    // The section argument is 0 because an album is found by its id alone here.
    manager.setAutomixTarget (2, 0, albumId);
    tableView->reloadData();
}

} // namespace deck
