/*
 * Shows the values of one setting as a table and stores the one the user picks. The table asks the
 * list, its data source, for counts, cells and footers, and the list answers from the item's
 * preference record. A tap comes back as chooseValue, which stores the value through
 * PreferenceManager, pops the page and tells the delegate. The list keeps no current value of its
 * own: the check mark is read from PreferenceManager whenever a cell is built.
 */
#include "ListView.h"
#include "SettingsTableStyle.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"

namespace settings
{
namespace
{
const juce::String kValueCellIdentifier = "UITableViewCell";
const juce::Colour kFooterText (112, 111, 117);
constexpr double kFooterHeight = 30.0;
// From this footer width on, the footer's text starts at width / 15.
constexpr double kWideFooter = 812.0;

using Getter = int (*) (PreferenceManager&);

// The items whose current value the list marks and whose choice it stores.
const std::map<juce::String, Getter>& getters()
{
    // The keys must equal the item names exactly. An item without an entry still lists its values,
    // but none is checked and a choice is not stored, since isSelected and onSelect both look here
    // first.
    static const std::map<juce::String, Getter> table {
        { "Wave Color", [] (PreferenceManager& p) { return p.waveColor(); } },
        { "Quantize Size", [] (PreferenceManager& p) { return p.quantizeSize(); } },
        { "Tempo Detection Range", [] (PreferenceManager& p) { return p.tempoDetectionRange(); } },
        { "PlayTime", [] (PreferenceManager& p) { return p.deckPlayTime(); } },
        { "StopTime", [] (PreferenceManager& p) { return p.deckStopTime(); } },
        { "Cross Fader Curve", [] (PreferenceManager& p) { return p.crossfaderCurve(); } },
        { "RecordFormat", [] (PreferenceManager& p) { return p.recordFormat(); } },
        { "Unit", [] (PreferenceManager& p) { return p.countUnit(); } },
        { "Sync", [] (PreferenceManager& p) { return p.pointSync(); } },
        { "BackSpinLength", [] (PreferenceManager& p) { return p.djKZTFennickBack(); } },
        { "Demo Mode", [] (PreferenceManager& p) { return p.djKZTFennickDemoMode(); } },
    };
    return table;
}

juce::Font fontOfSize (float size)
{
    return shell::SizeCompatibility::FontSize ("HelveticaNeue", size).value_or (juce::Font (size));
}
} // namespace

ListView::ListView (ui::Rect frame, const juce::String& item, Delegate* listDelegate)
    : ui::View (frame), itemName (item), data (PreferenceManager::preferenceItem (item)), delegate (listDelegate)
{
    createAndAddTableView();
}

ListView::~ListView()
{
    // The table is shared and may outlive the list, so its plain pointer back is cleared before
    // the list goes.
    tableView->dataSource = nullptr;
}

void ListView::createAndAddTableView()
{
    tableView = std::make_shared<ui::TableView> (getBounds());
    tableView->setBackgroundColour (SettingsTableStyle::tableBackground());
    // Set before reloadData, so that the reload has a source to ask. The item's name and record
    // are ready by then, as the constructor's initialisers have run.
    tableView->dataSource = this;
    addSubview (tableView);
    tableView->reloadData();
}

void ListView::layoutSubviews()
{
    tableView->setFrame (getBounds());
}

bool ListView::isSectioned() const
{
    return itemName == "Cross Fader Curve" || itemName == "Sync";
}

int ListView::numberOfSections() const
{
    return isSectioned() ? 2 : 1;
}

int ListView::numberOfRowsInSection (int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    if (isSectioned())
        return 1;
    auto* values = data["ValueList"].getDynamicObject();
    // A record without a value list gives an empty table. The row number is later used as the key
    // of the value, so the keys have to run from "0" upwards without gaps.
    return values == nullptr ? 0 : values->getProperties().size();
}

int ListView::valueOf (ui::TableView::IndexPath path) const
{
    // A sectioned list has only row 0 in each section, so the section carries the value: section 1
    // of "Sync" is value 1, just as row 1 of "Unit" is.
    return isSectioned() ? path.section : path.row;
}

juce::String ListView::titleForFooterInSection (int section) const
{
    static const std::map<juce::String, std::pair<const char*, const char*>> footers {
        { "Cross Fader Curve", { "Settings_WordCrossfaderCurveSharp", "Settings_WordCrossfaderCurveSmooth" } },
        { "Sync", { "Settings_WordPhraseSync", "Settings_WordHotcueSync" } },
    };
    const auto found = footers.find (itemName);
    // Items without footers and sections other than 0 and 1 get an empty text.
    if (found == footers.end() || section < 0 || section > 1)
        return {};
    return platform::LocalizedString::get (section == 0 ? found->second.first : found->second.second);
}

bool ListView::isSelected (const juce::String& item, int n)
{
    const auto getter = getters().find (item);
    return getter != getters().end() && getter->second (PreferenceManager::sharedManager()) == n;
}

void ListView::onSelect (const juce::String& item, int n)
{
    if (getters().count (item) > 0)
        PreferenceManager::sharedManager().setValue (item, n);
}

void ListView::chooseValue (int n)
{
    tableView->selectRow (std::nullopt);
    // Stored before the pop and the delegate's call, so the settings page finds the new value when
    // it is told.
    onSelect (itemName, n);
    // The pop may release this list: nothing of it is used after.
    auto* const listDelegate = delegate;
    if (navigationController != nullptr)
        navigationController->popViewController (true);
    if (listDelegate != nullptr)
        listDelegate->didSelectRow();
}

std::shared_ptr<ui::TableViewCell> ListView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    // The cell may have served another row before, so each property is set again here, even those
    // that end up empty or without a check mark.
    auto cell = table.dequeueReusableCell (kValueCellIdentifier);
    const int n = valueOf (path);
    // Colour::fromString reads hexadecimal text with the alpha first: "ff000000" is opaque black.
    // The result is used only if the record holds text; otherwise the label is black.
    const auto colour = juce::Colour::fromString (data["CellTextColor"].toString());
    cell->setBackgroundColour (SettingsTableStyle::cellBackground());
    cell->separatorColour = SettingsTableStyle::separator();
    cell->tintColour = SettingsTableStyle::checkmark();
    cell->textLabel->setFont (fontOfSize (17.0f));
    cell->textLabel->setTextColour (data["CellTextColor"].isString() ? colour : juce::Colours::black);
    cell->textLabel->setJustification (juce::Justification::centredLeft);
    // A value the list does not hold shows no text (never an index past it).
    auto* values = data["ValueList"].getDynamicObject();
    // The values are keyed by their number as text, so n = 2 looks up "2".
    cell->textLabel->setText (values != nullptr ? values->getProperty (juce::String (n)).toString() : juce::String());
    cell->detailLabel->setText ({});
    cell->accessoryType = isSelected (itemName, n) ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
    cell->setNeedsDisplay();
    return cell;
}

double ListView::heightForFooter (ui::TableView&, int)
{
    return isSectioned() ? kFooterHeight : 0.0;
}

std::shared_ptr<ui::View> ListView::footerView (int section)
{
    // The same test and constant as in heightForFooter, so the view is as high as the room the
    // table gives it.
    const double width = tableView->getFrame().getWidth(), height = isSectioned() ? kFooterHeight : 0.0;
    auto footer = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, width, height));
    auto label = std::make_shared<ui::Label>();
    // A footer 600 points wide starts its text at 14, one of 900 at 900 / 15 = 60.
    label->setFrame ({ width >= kWideFooter ? width / 15.0 : 14.0, 1.0, width - 40.0, height - 2.0 });
    label->setTextColour (kFooterText);
    label->setFont (fontOfSize (11.0f));
    label->setText (titleForFooterInSection (section));
    label->setNumberOfLines (2);
    footer->addSubview (label);
    return footer;
}

} // namespace settings
