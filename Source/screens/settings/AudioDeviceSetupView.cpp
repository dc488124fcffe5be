/*
 * Turns the UI manager's routing into a two-section table of channel pairs and sends the user's
 * choice back to it. The port names and first channels are kept in two parallel lists, so a row
 * number is an index into both and they must be filled together. A row tap reaches choosePair,
 * which edits a fresh copy of the routing, hands it to the manager and then reloads. The check
 * marks therefore come from what the manager reports afterwards, not from the tap itself.
 */
#include "AudioDeviceSetupView.h"
#include "SettingsTableStyle.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/screens/shell/AppFont.h"

#include <algorithm>

namespace settings
{
namespace
{
const juce::String kPairCellIdentifier = "cell";
const juce::Colour kHeaderText (109, 109, 114);

// The engine's outputs: master on 0 and 1, headphones on 2 and 3.
constexpr int kMasterLeft = 0, kHeadphonesLeft = 2;

using Pair = std::pair<juce::String, int>;

// Gives the pair in use for one output, or nothing when that output has no left channel in the
// routing.
std::optional<Pair> soleEntry (const std::map<juce::String, int>& out)
{
    if (out.size() != 1)
        return std::nullopt;
    return Pair { out.begin()->first, out.begin()->second };
}
} // namespace

AudioDeviceSetupView::AudioDeviceSetupView (ui::Rect frame, djplay::UiManager& uiManager)
    : ui::View (frame), table (std::make_shared<ui::TableView> (getBounds())), manager (uiManager)
{
    sectionNames.add (platform::LocalizedString::get ("SettingMasterOutput"));
    sectionNames.add (platform::LocalizedString::get ("SettingHeadPhonesOutput"));
    table->setBackgroundColour (SettingsTableStyle::tableBackground());
    table->dataSource = this;
    addSubview (table);
    // The lists must be filled before the table is told to reload, because the row count and the
    // cells are read from them.
    reloadAudioDeviceInfo();
    table->reloadData();
}

AudioDeviceSetupView::~AudioDeviceSetupView()
{
    // The table is shared and may outlive this view, so its raw pointer back to the view has to be
    // cleared here.
    table->dataSource = nullptr;
}

void AudioDeviceSetupView::layoutSubviews()
{
    table->setFrame (getBounds());
}

void AudioDeviceSetupView::reloadAudioDeviceInfo()
{
    audioDeviceNames.clear();
    audioDeviceChannels.clear();
    masterOut.clear();
    headphoneOut.clear();
    std::vector<djplay::UiManager::AudioRoutingInfo> routing;
    manager.getAudioRoutingInfo (routing);
    for (const auto& entry : routing)
    {
        // An odd channel is the left half of a pair, so channels 1 to 4 give two rows, 1 and 3.
        // The right half gets no row and is later reached as channel + 1.
        if (entry.channelNumber % 2 != 0)
        {
            audioDeviceNames.add (entry.name);
            audioDeviceChannels.push_back (entry.channelNumber);
        }
        // Only the left channel of an output is looked at; map indexes 1 and 3 are passed over.
        // Assigning the whole map, not inserting, keeps it to one entry even if an index occurs
        // twice.
        if (entry.mapIndex == kHeadphonesLeft)
            headphoneOut = { { entry.name, entry.channelNumber } };
        else if (entry.mapIndex == kMasterLeft)
            masterOut = { { entry.name, entry.channelNumber } };
    }
}

void AudioDeviceSetupView::reload()
{
    reloadAudioDeviceInfo();
    table->reloadData();
}

juce::String AudioDeviceSetupView::createTextForDetailLabelAtIndexPath (IndexPath path) const
{
    // The method is public and can be asked for a row that no longer exists, which gives an empty
    // text.
    if (path.row < 0 || path.row >= audioDeviceNames.size())
        return {};
    const auto& name = audioDeviceNames[path.row];
    const int channel = audioDeviceChannels[(size_t) path.row];
    if (name.contains ("KZT-Tiko3") || name.contains ("KZT-Tiko4"))
        return channel == 1 ? "MASTER" : "PHONES";
    // A pair that starts at channel 3 reads "ch3-4".
    return "ch" + juce::String (channel) + "-" + juce::String (channel + 1);
}

std::shared_ptr<ui::TableViewCell> AudioDeviceSetupView::cellForRow (ui::TableView& tableView, IndexPath path)
{
    auto cell = tableView.dequeueReusableCell (kPairCellIdentifier);
    cell->setBackgroundColour (SettingsTableStyle::cellBackground());
    cell->separatorColour = SettingsTableStyle::separator();
    cell->tintColour = SettingsTableStyle::checkmark();
    cell->textLabel->setFont (shell::AppFont::fontWithFontID (3, 17.0));
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->textLabel->setText (audioDeviceNames[path.row]);
    cell->detailLabel->setFont (shell::AppFont::fontWithFontID (3, 12.0));
    cell->detailLabel->setText (createTextForDetailLabelAtIndexPath (path));
    const auto inUse = soleEntry (path.section == 0 ? masterOut : headphoneOut);
    // Name and channel must both match: a port with four channels fills two rows with the same
    // name, and only the channel tells them apart.
    const bool checked = inUse.has_value() && inUse->first == audioDeviceNames[path.row]
                      && inUse->second == audioDeviceChannels[(size_t) path.row];
    // Both cases are set, since a reused cell may still carry the check mark of its former row.
    cell->accessoryType = checked ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
    cell->setNeedsDisplay();
    return cell;
}

double AudioDeviceSetupView::heightForHeader (ui::TableView&, int section)
{
    // The height arrays have two elements, so any other section has to be turned away before
    // indexing.
    return section == 0 || section == 1 ? sectionHeaderHeight[section] : 0.0;
}

double AudioDeviceSetupView::heightForFooter (ui::TableView&, int section)
{
    return section == 0 || section == 1 ? sectionFooterHeight[section] : 0.0;
}

std::shared_ptr<ui::View> AudioDeviceSetupView::viewForHeader (ui::TableView& tableView, int section)
{
    auto header = std::make_shared<ui::View>();
    auto label = std::make_shared<ui::Label>();
    const double height = heightForHeader (tableView, section);
    // The label is placed from the bottom edge: with header heights 33 and 55 it starts at 9 and
    // 31, and its 20 points leave 4 free below it in both.
    label->setFrame ({ 15.0, height - 24.0, tableView.getFrame().getWidth() - 30.0, 20.0 });
    label->setTextColour (kHeaderText);
    label->setFont (shell::AppFont::fontWithFontID (3, 13.0));
    label->setText (sectionNames[section].toUpperCase());
    header->addSubview (label);
    return header;
}

void AudioDeviceSetupView::choosePair (IndexPath path)
{
    // Done before the range check, so that a tap which changes nothing leaves no row selected
    // either.
    table->selectRow (std::nullopt);
    if (path.row < 0 || path.row >= audioDeviceNames.size() || path.section < 0 || path.section > 1)
        return;
    const auto name = audioDeviceNames[path.row];
    const int channel = audioDeviceChannels[(size_t) path.row];

    std::vector<djplay::UiManager::AudioRoutingInfo> copy;
    manager.getAudioRoutingInfo (copy);
    const bool headphones = path.section == 1;
    const int chosenLeft = headphones ? kHeadphonesLeft : kMasterLeft;
    const int otherLeft = headphones ? kMasterLeft : kHeadphonesLeft;
    const auto other = soleEntry (headphones ? masterOut : headphoneOut).value_or (Pair { juce::String(), 0 });

    for (auto& entry : copy)
    {
        // The old channels are released before the new ones are set within the same pass. Choosing
        // the pair already in use thus clears its entries and gives them the same indexes again.
        if (entry.mapIndex == chosenLeft || entry.mapIndex == chosenLeft + 1)
            entry.mapIndex = -1;
        if (entry.name == name)
        {
            if (entry.channelNumber == channel)
                entry.mapIndex = chosenLeft;
            else if (entry.channelNumber == channel + 1)
                entry.mapIndex = chosenLeft + 1;
        }
    }

    bool applicable = true;
    // The other output used this very pair and has just lost it to the loop above. Example: master
    // on 1-2, headphones on 3-4 of one external port, and 1-2 chosen for the headphones. Channels
    // 3 and 4 were released, so the search finds channel 3 and master moves to 3-4.
    if (channel == other.second && name == other.first)
    {
        // The other output moves to the first free channel of an external
        // port (of any port but "other" when the route has no USB or HDMI).
        const bool noExternal = std::all_of (copy.begin(), copy.end(), [] (const auto& e) { return e.portKind < 2; });
        const int lowestKind = noExternal ? 1 : 2;
        const auto spare = std::find_if (copy.begin(), copy.end(),
                                        [&] (const auto& e) { return e.mapIndex == -1 && e.portKind >= lowestKind; });
        if (spare != copy.end())
        {
            if (spare + 1 == copy.end())
                applicable = false; // no partner for its right channel
            else
            {
                spare->mapIndex = otherLeft;
                (spare + 1)->mapIndex = otherLeft + 1;
            }
        }
    }
    if (applicable)
        manager.applyAudioRouting (copy);
    // Runs even when the routing was not applied; the check marks then show the unchanged state.
    reload();
}

} // namespace settings
