/*
 * Shows the settings categories as a table and opens the page, pairing screen or tutorial behind
 * the chosen row. The rows come from PreferenceManager, filtered by withConnected, so loadView()
 * and reload() both bring the model and the flag up to date before they call reloadData(). Three
 * device notifications drive the refreshes, and a disconnect also sends an open Controller page
 * back to the menu. onClose() dismisses the settings and then lets a waiting tutorial go on,
 * depending on its selectMenuNum.
 */
#include "PreferenceMenuViewController.h"
#include "BLEViewController.h"
#include "PreferenceDetailViewController.h"
#include "SettingsTableStyle.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/settings/PreferenceManager.h"

#include <juce_events/juce_events.h>

namespace settings
{
namespace
{
constexpr const char* kAudioDeviceNameChanged = "DeviceNotificationAudioDeviceNameChanged";
constexpr const char* kConnected = "DeviceNotificationConnected";
constexpr const char* kDisconnected = "DeviceNotificationDisconnectController";
constexpr const char* kWillDealloc = "PreferenceNotificationWillDealloc";
constexpr double kPopDelaySeconds = 0.5;
const juce::Colour kBarTint (185, 185, 185);
const juce::Colour kMenuFooterText (85, 85, 85);

std::shared_ptr<deck::JogMainViewController> deckScreen()
{
    return deck::JogMainViewController::sharedInstance();
}

// 0 stands for no connection. ConnectDeviceType_ counts only while TikoConnect_ is set, so a type
// of 2 with the flag off also gives 0.
int connectedType()
{
    auto screen = deckScreen();
    return screen != nullptr && screen->TikoConnect_ ? (int) screen->ConnectDeviceType_ : 0;
}

juce::Font appFont (int id, float size)
{
    return shell::AppFont::fontWithFontID (id, size);
}
// The menu's view: the table fills it.
class Root : public ui::View
{
public:
    void layoutSubviews() override
    {
        for (auto& child : subviews())
            child->setFrame (getBounds());
    }
    juce::String typeName() const override { return "PreferenceMenuView"; }
};
} // namespace

PreferenceMenuViewController::PreferenceMenuViewController()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The handlers hold a plain this, so the destructor has to remove the observer. They can also
    // run before loadView() has made the table, hence the null check.
    centre.addObserver (this, kAudioDeviceNameChanged, nullptr, [this] (const platform::Notification&) {
        reloadAudioPageIfNeed();
        if (tableView != nullptr)
            tableView->reloadData();
    });
    centre.addObserver (this, kConnected, nullptr, [this] (const platform::Notification&) {
        reloadAudioPageIfNeed();
        reload();
    });
    centre.addObserver (this, kDisconnected, nullptr, [this] (const platform::Notification&) {
        reloadAudioPageIfNeed();
        // The pop is only scheduled here, so the reload below runs first and the menu is already
        // refreshed when it comes back into view.
        popToRootViewControllerInNeed();
        reload();
    });
}

PreferenceMenuViewController::~PreferenceMenuViewController()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.removeObserver (this);
    // popCall is 0 when no pop is scheduled; a waiting one is cancelled along with the menu.
    if (popCall != 0)
        ui::Clock::shared().cancel (popCall);
    // The table is shared and may outlive this controller, so its raw pointer back is cleared.
    if (tableView != nullptr)
        tableView->dataSource = nullptr;
    // Posted last, once the observers, the waiting pop and the table no longer lead back to this
    // object.
    centre.post (kWillDealloc);
}

std::shared_ptr<ui::NavigationController> PreferenceMenuViewController::makeSettingsMenu()
{
    auto menu = std::make_shared<PreferenceMenuViewController>();
    menu->title = platform::LocalizedString::get ("SettingsTitle");
    auto nav = std::make_shared<ui::NavigationController> (menu);
    // The navigation controller is given a shared pointer to the menu, so the menu points back
    // with a raw one; two shared pointers would keep each other alive.
    menu->navigationController = nav.get();
    nav->view();
    nav->navigationBar->setBackgroundColour (kBarTint);
    auto done = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 64.0, ui::NavigationController::kBarHeight));
    done->setTitle ("Done");
    done->setTitleColour (juce::Colour (0, 122, 255));
    // The button belongs to the navigation that holds the menu, so its action takes a weak pointer
    // and does nothing once the menu is gone.
    done->addTarget (ui::Control::touchUpInside, [weakMenu = std::weak_ptr<PreferenceMenuViewController> (menu)] (ui::Control&, ui::Control::Event) {
        if (auto m = weakMenu.lock())
            m->onClose();
    });
    nav->setRightBarItems (*menu, { done });
    return nav;
}

std::shared_ptr<ui::View> PreferenceMenuViewController::loadView()
{
    auto root = std::make_shared<Root>();
    root->setBackgroundColour (SettingsTableStyle::tableBackground());
    auto screen = deckScreen();
    withConnected = screen != nullptr
                    && ((screen->TikoConnect_ && screen->ConnectDeviceType_ == 1) || screen->ConnectDeviceType_ == 3);
    tableView = std::make_shared<ui::TableView>();
    tableView->setBackgroundColour (SettingsTableStyle::tableBackground());
    tableView->dataSource = this;
    root->addSubview (tableView);
    auto& model = PreferenceManager::sharedManager();
    // The connected type goes into the model before the reload, because the categories and their
    // titles are read from the model again on each request.
    model.updatePreferenceGeneral (connectedType());
    model.updatePreferenceController (connectedType());
    tableView->reloadData();
    return root;
}

// Nothing is cached here: the row count, the cells and selectRow() each ask again. They agree on
// what a row means only while the model and withConnected stay as they were at the last reload.
juce::StringArray PreferenceMenuViewController::categories() const
{
    return PreferenceManager::sharedManager().preferenceCategorys (withConnected);
}

// True for types 1 and 2 while TikoConnect_ is set; type 3 is left out. cellForRow() uses it to
// tint the BluetoothLE row, and selectRow() to show a notice in place of the pairing page.
bool PreferenceMenuViewController::compactControllerConnected()
{
    auto screen = deckScreen();
    return screen != nullptr && screen->TikoConnect_ && (screen->ConnectDeviceType_ == 1 || screen->ConnectDeviceType_ == 2);
}

std::shared_ptr<ui::TableViewCell> PreferenceMenuViewController::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = table.dequeueReusableCell ("cell");
    const auto key = categories()[path.row];
    // A dequeued cell may have shown another category, so its look is set in full each time.
    cell->userInteractionEnabled = true;
    cell->accessoryType = ui::TableViewCell::Accessory::none;
    cell->separatorColour = SettingsTableStyle::separator();
    cell->selectedColour = juce::Colour (217, 217, 217);
    cell->setBackgroundColour (key == "BluetoothLE" && compactControllerConnected() ? kBarTint : SettingsTableStyle::cellBackground());
    cell->textLabel->setFont (appFont (3, 17.0f));
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->textLabel->setJustification (juce::Justification::centredLeft);
    cell->textLabel->setText (PreferenceManager::preferenceItem (key)["CellTitle"].toString());
    cell->detailLabel->setText ({});
    cell->setNeedsDisplay();
    return cell;
}

juce::String PreferenceMenuViewController::versionText()
{
    juce::String version;
    // Without a running JUCE application the version stays empty and the text ends after "Version
    // ".
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        version = app->getApplicationVersion();
    return juce::String ("Qamo Version ") + version;
}

std::shared_ptr<ui::View> PreferenceMenuViewController::viewForFooter (ui::TableView& table, int)
{
    auto footer = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, table.width(), 33.0));
    auto label = std::make_shared<ui::Label>();
    // In a table 320 wide the label is 300 wide and 31 high.
    label->setFrame ({ 10.0, 0.0, footer->width() - 20.0, footer->height() - 2.0 });
    label->setTextColour (kMenuFooterText);
    label->setFont (appFont (3, 13.0f));
    label->setJustification (juce::Justification::centred);
    label->setNumberOfLines (0);
    label->setText (versionText());
    footer->addSubview (label);
    return footer;
}

void PreferenceMenuViewController::selectRow (int row)
{
    // The highlight is taken off first, so that it is gone whichever way the method returns.
    if (tableView != nullptr)
        tableView->selectRow (std::nullopt);
    const auto key = categories()[row];
    // juce::StringArray gives an empty string for an index outside the list, so a row that no
    // longer exists does nothing.
    if (key.isEmpty())
        return;
    if (key == "BluetoothLE")
    {
        if (compactControllerConnected())
        {
            auto alert = ui::AlertController::alert ({}, platform::LocalizedString::get ("Caution_UnableConnectToKZT410"));
            alert->addAction ({ platform::LocalizedString::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, nullptr });
            ui::showAlertController (alert);
        }
        else if (navigationController != nullptr)
        {
            auto pairing = std::make_shared<BLEViewController>();
            pairing->navigationController = navigationController;
            navigationController->pushViewController (pairing, true);
        }
        return;
    }
    if (key == "Tutorial")
    {
        dismiss (true);
        // The hook may be unset; the row then only closes the settings.
        if (const auto& open = deck::JogMainViewController::sharedInstance()->shellHooks.openTutorial)
            open();
        return;
    }
    if (navigationController == nullptr)
        return;
    auto page = std::make_shared<PreferenceDetailViewController>();
    // The key has to be in place before the push, since the page is built from it when its view is
    // laid out.
    page->categoryKey = key;
    page->navigationController = navigationController;
    page->title = PreferenceManager::preferenceItem (key)["CellTitle"].toString();
    navigationController->pushViewController (page, true);
}

void PreferenceMenuViewController::reload()
{
    auto& model = PreferenceManager::sharedManager();
    model.updatePreferenceGeneral (connectedType());
    model.updatePreferenceController (connectedType());
    const int type = connectedType();
    // Types 1 and 3 ask for the connected set of categories; 2 and 0 do not.
    withConnected = type == 1 || type == 3;
    if (tableView != nullptr)
        tableView->reloadData();
}

void PreferenceMenuViewController::reloadAudioPageIfNeed()
{
    if (navigationController == nullptr)
        return;
    // The whole stack is searched, not just its top, because a page opened from the Audio page may
    // lie over it.
    for (auto& controller : navigationController->viewControllers())
        if (auto* page = dynamic_cast<PreferenceDetailViewController*> (controller.get()); page != nullptr && page->categoryKey == "Audio")
        {
            page->reload();
            return;
        }
}

void PreferenceMenuViewController::popToRootViewControllerInNeed()
{
    // A pop that is already waiting is kept, so repeated disconnects within the half second lead
    // to one pop.
    if (navigationController == nullptr || popCall != 0)
        return;
    bool onController = false;
    for (auto& controller : navigationController->viewControllers())
        if (auto* page = dynamic_cast<PreferenceDetailViewController*> (controller.get()); page != nullptr && page->categoryKey == "Controller")
            onController = true;
    if (! onController)
        return;
    // The callback can come due after the menu has gone, which the weak token detects. popCall
    // goes back to 0 before the pop, so that a later disconnect can schedule a new one.
    popCall = ui::Clock::shared().callAfter (kPopDelaySeconds, [this, weak = std::weak_ptr<bool> (alive)] {
        if (weak.lock() == nullptr)
            return;
        popCall = 0;
        if (navigationController != nullptr)
            navigationController->popToRootViewController (true);
    });
}

void PreferenceMenuViewController::onClose()
{
    // With a navigation controller it is the navigation, not the menu alone, that has to be
    // dismissed.
    if (navigationController != nullptr)
        navigationController->dismiss (true);
    else
        dismiss (true);

    // A tutorial waiting for the entry controller to be connected from here
    // goes on with its controller check, or back to its start page when
    // none came.
    auto& screen = *deck::JogMainViewController::sharedInstance();
    auto tutorialView = std::dynamic_pointer_cast<tutorial::TutorialView> (screen.tutorialView_);
    if (tutorialView != nullptr && tutorialView->selectMenuNum == 2)
    {
        // The viewing lesson goes on with the split output on.
        platform::NotificationCenter::defaultCenter().post ("NotificationSetSpritEnd");
        platform::NotificationCenter::defaultCenter().post ("NotificationSettingClose");
        return;
    }
    // Only -2 and -1 mark a tutorial that waits for the settings to close; with other values
    // nothing more happens.
    if (tutorialView == nullptr || (tutorialView->selectMenuNum != -2 && tutorialView->selectMenuNum != -1))
        return;
    // Cleared before the tutorial goes on, so that the waiting mark is used once.
    tutorialView->selectMenuNum = 0;
    if (deck::JogMainViewController::connectFennick())
    {
        djplay::MidiFilterManager::getInstance().enable ("KZT-410", false);
        platform::NotificationCenter::defaultCenter().post ("NotificationStartCheck");
    }
    else
        tutorialView->startTutorial();
}

} // namespace settings
