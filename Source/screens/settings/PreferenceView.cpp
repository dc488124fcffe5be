/*
 * Builds one settings category as a table whose rows, heights and controls are described by
 * PreferenceManager's items. itemNameForAtIndexPath() turns an index path into an item key, and
 * cells, row heights and taps go through that key, so the row counts and this mapping must change
 * together. Sliders write to the mixer and switches to PreferenceManager; the table is reloaded
 * where other rows depend on the change. The Audio page's layout also depends on
 * canSelectAudioDevice, which is set at construction and in reload(). Streaming account checks run
 * on a background queue and come back to the main thread guarded by the alive token.
 */
#include "PreferenceView.h"
#include "AboutView.h"
#include "AudioDeviceSetupView.h"
#include "HeadphoneVolumeView.h"
#include "MasterVolumeView.h"
#include "MixingView.h"
#include "SettingsCell.h"
#include "SettingsTableStyle.h"

#include "Source/DJSystemFunction/UI/djplay_HeadPhoneControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/OperationQueue.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/screens/shell/WebLinkListView.h"
#include "Source/screens/share/ShareFileUploadSns.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/recording/RecordingUpload.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace settings
{
namespace
{
const juce::Colour kPageHeaderText (112, 111, 117);
const juce::Colour kDetailText (140, 140, 140);
const juce::Colour kSwitchTint (180, 180, 180);
const juce::Colour kGreyedText (128, 128, 128);
// The service numbers go to the streaming manager as they are. 0 is a real service, so "no
// service" has to be -1.
constexpr int kSoundCloudService = 0, kBeatportService = 1, kManualFirmwareLaunch = 0;
constexpr const char* kMixcloudSettingsPath = "/settings/";

// The streaming service of an account row's title; -1 for Mixcloud and
// anything else.
int accountService (const juce::String& title)
{
    return title == "SoundCloud" ? kSoundCloudService : title == "Beatport" ? kBeatportService : -1;
}

// Needed besides accountService(), which gives -1 both for Mixcloud and for a title that is no
// account at all.
bool isAccountTitle (const juce::String& title)
{
    return title == "SoundCloud" || title == "Beatport" || title == "Mixcloud";
}

// A manager set through streamingFacade() goes before the existing one. The result may be null,
// which both users check.
streaming::YvqStreamingManager* facade()
{
    auto* set = PreferenceView::streamingFacade();
    return set != nullptr ? set : streaming::YvqStreamingManager::existingManager();
}

// Called on a background queue; nothing is logged in without the facade.
bool isProbablyLoggedIn (int service)
{
    auto* streaming = facade();
    return streaming != nullptr && streaming->isProbablyLoggedIn (service);
}

// Whether a Mixcloud account is kept, as the share screens ask it.
bool isMixcloudSignedIn()
{
    // The sharing object is made with empty Services, for this one question only.
    const share::ShareFileUploadSns sns (share::ShareFileUploadSns::Services {});
    return sns.isAuthenticated (vqxfrm::RecordingUpload::mixcloud);
}
constexpr double kSwitchWidth = 51.0, kSwitchHeight = 31.0, kSwitchMargin = 16.0;
constexpr double kSliderRowHeight = 71.0;
// Within this distance of the centre the cue/master slider rests at 0.
constexpr double kMixDeadBand = 0.1;
constexpr const char* kMasterHPRatioChanged = "DeviceNotificationMasterHPRatioChanged";

using SwitchGetter = bool (*) (PreferenceManager&);

// Maps an item key to the getter behind its switch. The keys must match PreferenceManager's
// exactly, including the non-ASCII character in the pad entry, which is why that one goes through
// fromUTF8. A key without an entry reads as off in isOn().
const std::map<juce::String, SwitchGetter>& switchGetters()
{
    static const std::map<juce::String, SwitchGetter> table {
        { "Audio Split", [] (PreferenceManager& p) { return p.isOnAudioSplit(); } },
        { "Auto Gain", [] (PreferenceManager& p) { return p.isOnEQAutoGain(); } },
        { "Cue Point Jump", [] (PreferenceManager& p) { return p.isOnDeckCuePointJump(); } },
        { "Auto Cue", [] (PreferenceManager& p) { return p.isAutoCue(); } },
        { "EQ Parameter Reset", [] (PreferenceManager& p) { return p.isOnEQParameterReset(); } },
        { "Load Lock", [] (PreferenceManager& p) { return p.isOnDeckLoadLock(); } },
        { "Cover Art Mode", [] (PreferenceManager& p) { return p.isOnCoverArtMode(); } },
        { "Jog Animation", [] (PreferenceManager& p) { return p.isOnJogAnimation(); } },
        { "iCloud", [] (PreferenceManager& p) { return p.isOniCloudHideMode(); } },
        { juce::String::fromUTF8 ("KZT-FENNICK\xe3\x80\x80PAD"), [] (PreferenceManager& p) { return p.inShowKZTpopup(); } },
        { "KZT-Tiko 4 CFX", [] (PreferenceManager& p) { return p.isOnCFX(); } },
    };
    return table;
}

constexpr int kSplitLesson = 2;

// The deck screen's running tutorial, or null.
tutorial::TutorialView* runningTutorial()
{
    auto screen = deck::JogMainViewController::sharedInstance();
    return screen != nullptr ? dynamic_cast<tutorial::TutorialView*> (screen->tutorialView_.get()) : nullptr;
}

// The tutorial while its lesson on the headphone cue and the split output
// runs, or null.
tutorial::TutorialView* splitLesson()
{
    auto* running = runningTutorial();
    return running != nullptr && running->selectMenuNum == kSplitLesson ? running : nullptr;
}

bool isSplitTitle (const juce::String& title)
{
    // Compares displayed text, so it holds only while the item's CellTitle and this localized
    // string are the same in the current language.
    return title == platform::LocalizedString::get ("SettingSplitOutput");
}

// The row's title centred on the whole row.
void centreTitle (SettingsCell& cell)
{
    cell.textLabel->setJustification (juce::Justification::centred);
    // cellForRow() clears this flag again, because the cell may be reused for a row with a
    // left-aligned title.
    cell.centredTitle = true;
}

juce::Font pageFont (float size)
{
    // When the size helper has no font to give, the default typeface is used at the size asked
    // for.
    return shell::SizeCompatibility::FontSize ("HelveticaNeue", size).value_or (juce::Font (size));
}

juce::var itemOf (const juce::String& key)
{
    return PreferenceManager::preferenceItem (key);
}

// Returns a copy of the category's sections, each a list of item keys. An unknown category gives
// an empty menu, so the bounds checks of the callers reject each section.
PreferenceManager::Menu menuOf (const juce::String& category)
{
    const auto menus = PreferenceManager::sharedManager().preferenceMenus();
    const auto found = menus.find (category);
    return found == menus.end() ? PreferenceManager::Menu() : found->second;
}

} // namespace

// The second page of a row: the view made for the item, under its title.
class PreferenceView::Page : public ui::ViewController
{
public:
    explicit Page (std::shared_ptr<ui::View> pageView) : shown (std::move (pageView)) {}

protected:
    // The view exists before the page does, so loading only hands it over.
    // PreferenceView::reload() depends on this: it finds the routing page by comparing getView()
    // with the view it remembers.
    std::shared_ptr<ui::View> loadView() override { return shown; }

private:
    std::shared_ptr<ui::View> shown;
};

PreferenceView::PreferenceView (ui::Rect frame, const juce::String& categoryName, djplay::UiManager* uiManager)
    : ui::View (frame), category (categoryName), manager (uiManager)
{
    table = std::make_shared<ui::TableView> (getBounds());
    table->setBackgroundColour (SettingsTableStyle::tableBackground());
    table->dataSource = this;
    addSubview (table);
    // Evaluated before the first reload, because the section and row counts read it.
    canSelectAudioDevice = evaluateCanSelectAudioDevice();
    table->reloadData();
    // The cue/master slider follows the controller's knob.
    platform::NotificationCenter::defaultCenter().addObserver (this, kMasterHPRatioChanged, nullptr, [this] (const platform::Notification&) {
        // The reload makes the slider's cell again, and value() then reads the ratio back from the
        // mixer.
        if (isAudioPage())
            table->reloadData();
    });
}

PreferenceView::~PreferenceView()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    // The table is shared and may outlive this view, so its raw pointer back is cleared.
    table->dataSource = nullptr;
    // Drops the only lasting owner of the token, so a login answer still waiting on the main queue
    // finds it expired and leaves the view alone.
    alive.reset();
    loginChecks.reset();
}

// Needs a manager, a deck screen, a named audio device and at least four routing records: three
// records give false, four give true.
bool PreferenceView::evaluateCanSelectAudioDevice() const
{
    if (manager == nullptr)
        return false;
    auto screen = deck::JogMainViewController::sharedInstance();
    if (screen == nullptr || screen->audioDeviceName_.isEmpty())
        return false;
    std::vector<djplay::UiManager::AudioRoutingInfo> records;
    manager->getAudioRoutingInfo (records);
    return records.size() > 3;
}

void PreferenceView::reload()
{
    // Evaluated again before anything else, since both the fate of the routing page and the
    // table's sections follow from it.
    canSelectAudioDevice = evaluateCanSelectAudioDevice();
    if (auto page = routingPage.lock())
    {
        if (auto* routing = dynamic_cast<AudioDeviceSetupView*> (page.get()))
            routing->reload();
        // A route of three channels or fewer has no routing: its page goes.
        if (! canSelectAudioDevice && navigationController != nullptr)
            for (auto& controller : navigationController->viewControllers())
                if (controller->getView() == page.get())
                {
                    // Pages lying over the routing page go first and without animation, so that
                    // only the last pop, of the routing page itself, is seen.
                    while (navigationController->topViewController() != nullptr && navigationController->topViewController()->getView() != page.get())
                        navigationController->popViewController (false);
                    navigationController->popViewController (true);
                    // The pops have changed the stack that is being walked, so the loop must not
                    // go on.
                    break;
                }
    }
    table->reloadData();
}

void PreferenceView::didSelectRow()
{
    // Each list row reads its saved value again when its cell is made, so a reload is enough to
    // show a new choice.
    table->reloadData();
}

void PreferenceView::layoutSubviews()
{
    table->setFrame (getBounds());
    // The page's first pass while a tutorial runs puts up its balloon.
    if (! tutorialDraw && runningTutorial() != nullptr)
    {
        // The balloon is placed from spritIndexPath, which cellForRow() fills in, so the table has
        // to make its cells first.
        table->layoutIfNeeded();
        showLessonBalloon();
    }
}

//==============================================================================
int PreferenceView::numberOfSections() const
{
    // In this layout the Audio page shows the menu's first and third sections only; the one
    // between them is left out.
    if (isAudioPage() && canSelectAudioDevice)
        return 2;
    return (int) menuOf (category).size();
}

int PreferenceView::numberOfRowsInSection (int section) const
{
    const auto menu = menuOf (category);
    if (! isAudioPage())
        return section >= 0 && section < (int) menu.size() ? menu[(std::size_t) section].size() : 0;
    if (canSelectAudioDevice)
    {
        // Shown section 1 stands for menu section 2.
        const int s = section == 1 ? 2 : section;
        if (s < 0 || s >= (int) menu.size() || section > 1)
            return 0;
        const auto& items = menu[(std::size_t) s];
        // The split section loses two items, the "Audio Split" switch and "Cue/Master ratio",
        // which itemNameForAtIndexPath() skips as well. Four items therefore give two rows.
        return items.contains ("Audio Split") ? items.size() - 2 : 1;
    }
    if (section < 0 || section >= (int) menu.size())
        return 0;
    const auto& items = menu[(std::size_t) section];
    if (! items.contains ("Audio Split"))
        return items.size();
    // With the split off, only the section's first item remains, so the switch has to be the first
    // in the menu.
    if (! PreferenceManager::sharedManager().isOnAudioSplit())
        return 1;
    auto screen = deck::JogMainViewController::sharedInstance();
    // Without the routing row the section ends with "AudioDeviceSetup".
    return items.size() - ((screen != nullptr && screen->TikoConnect_) ? 2 : 1);
}

// Finds the item key shown at a path and must undo exactly what numberOfRowsInSection() leaves
// out. An empty name means that no item is there, and selectRow() then does nothing.
juce::String PreferenceView::itemNameForAtIndexPath (IndexPath path) const
{
    const auto menu = menuOf (category);
    if (path.section < 0 || path.section >= (int) menu.size())
        return {};
    if (isAudioPage() && canSelectAudioDevice)
    {
        int s = path.section;
        // The "Master Vol." section is not shown in this layout, so a path that lands on it moves
        // on to the next menu section.
        if (menu[(std::size_t) s].contains ("Master Vol.") && s + 1 < (int) menu.size())
            ++s;
        const auto& items = menu[(std::size_t) s];
        if (items.contains ("Audio Split"))
        {
            // The + 1 passes over "Audio Split". With "Audio Split", "Headphone Volume",
            // "Cue/Master ratio" and "AudioDeviceSetup" in that order, row 0 gives index 1, and
            // row 1 gives index 2, which is the ratio and moves on to 3. Only the row that lands
            // on the ratio moves, so a second item after it would need more than this.
            int n = path.row + 1;
            if (items[n] == "Cue/Master ratio")
                ++n;
            return items[n];
        }
        return path.row < items.size() ? items[path.row] : juce::String();
    }
    const auto& items = menu[(std::size_t) path.section];
    return path.row >= 0 && path.row < items.size() ? items[path.row] : juce::String();
}

int PreferenceView::menuSectionForHeader (int section) const
{
    return isAudioPage() && canSelectAudioDevice && section == 1 ? 2 : section;
}

juce::String PreferenceView::titleForHeaderInSection (int section) const
{
    const auto menu = menuOf (category);
    const int s = menuSectionForHeader (section);
    if (s < 0 || s >= (int) menu.size() || menu[(std::size_t) s].isEmpty())
        return {};
    // A section has no record of its own: its first item carries the header and footer texts and
    // heights for the whole section.
    return itemOf (menu[(std::size_t) s][0])["HeaderTitle"].toString();
}

//==============================================================================
bool PreferenceView::isOn (const juce::String& key)
{
    const auto getter = switchGetters().find (key);
    return getter != switchGetters().end() && getter->second (PreferenceManager::sharedManager());
}

juce::String PreferenceView::textForSavedValue (const juce::String& key)
{
    const auto saved = PreferenceManager::sharedManager().savedValue (key);
    auto* values = itemOf (key)["ValueList"].getDynamicObject();
    // ValueList is keyed by the saved number written as text, so a saved 2 looks up "2". An unset
    // value or a string has no such key and gives an empty detail text.
    if (values == nullptr || saved.isVoid() || saved.isString())
        return {};
    const auto name = juce::String ((int) saved);
    return values->hasProperty (name) ? values->getProperty (name).toString() : juce::String();
}

double PreferenceView::value (const juce::String& key) const
{
    auto* mixer = manager != nullptr ? manager->getMixer() : nullptr;
    if (key == "Cue/Master ratio")
    {
        // Without a mixer the ratio rests at -1.0, the slider's cue end; a mixer without a
        // headphone part gives the centre, 0.0.
        if (mixer == nullptr)
            return -1.0;
        auto* headphone = mixer->getHeadphone();
        return headphone != nullptr ? headphone->getSlider().getValue() : 0.0;
    }
    // The cue level runs from 0 to 1 and the slider from -1 to 1: a level of 0.75 is shown as 0.5.
    // onSlider() applies the reverse, 0.5 * 0.5 + 0.5 = 0.75, so the two formulas must change
    // together.
    if (key == "Headphone Volume")
        return mixer != nullptr ? mixer->getHeadphoneCueLevel() * 2.0 - 1.0 : -1.0;
    return 0.0;
}

void PreferenceView::onSlider (const juce::String& key, ui::Slider& slider)
{
    auto* mixer = manager != nullptr ? manager->getMixer() : nullptr;
    if (key == "Cue/Master ratio")
    {
        // The slider is corrected before its value is passed on, so that thumb and mixer agree:
        // 0.05 becomes 0.0 for both, while -0.15 stays as it is.
        if (std::abs (slider.getValue()) < kMixDeadBand)
            slider.setValue (0.0);
        if (auto* headphone = mixer != nullptr ? mixer->getHeadphone() : nullptr)
            headphone->setHeadphoneMix (slider.getValue());
    }
    else if (key == "Headphone Volume" && mixer != nullptr)
    {
        mixer->setHeadphoneCueLevel (slider.getValue() * 0.5 + 0.5);
    }
}

void PreferenceView::onDoubleTap (ui::Slider& slider)
{
    auto* mixer = manager != nullptr ? manager->getMixer() : nullptr;
    // The middle of the range, 0.0 for -1 to 1, goes to the mixer only; the slider is not moved
    // here.
    if (auto* headphone = mixer != nullptr ? mixer->getHeadphone() : nullptr)
        headphone->setHeadphoneMix ((slider.minimumValue + slider.maximumValue) * 0.5);
    // The row shows the value read back.
    for (int s = 0; s < numberOfSections(); ++s)
        for (int r = 0; r < numberOfRowsInSection (s); ++r)
            if (itemNameForAtIndexPath ({ s, r }) == "Cue/Master ratio")
            {
                // One reload serves the whole table, so the search stops at the first match. If
                // the row is not shown, nothing is reloaded.
                table->reloadData();
                return;
            }
}

void PreferenceView::onSwitch (const juce::String& key, bool on)
{
    // Saved before the reload at the end, which counts the Audio page's rows from the stored split
    // setting.
    PreferenceManager::sharedManager().setValue (key, on ? 1 : 0);
    if (key != "Audio Split")
        return;
    if (auto* running = runningTutorial())
    {
        // The lesson's step follows the switch, so turning it off clears the step again. Once the
        // step is set, cellForRow() disables the split switch for as long as the split lesson
        // runs.
        running->settingNextStep = on;
        // The earlier balloon is taken off the table before the next one is put on it.
        tutorial::TutorialView::deleteFukiLabel (*table);
        using SC = shell::SizeCompatibility;
        const auto at = SC::PointMake_addSafeArea (10.0, 0.0);
        running->createFukiLabel (SC::SizeMake (200.0, 35.0), ui::Rect (at.x, at.y, 0.0, 0.0),
                                  platform::LocalizedString::get ("TutorialSetupKZT410_03Word01"), 1, false, *table);
    }
    // The split switch changes the Audio page's rows.
    table->reloadData();
}

// Uses the same height methods as the table, so the result follows the items' own heights. A
// section above with a header of 40, two rows of 44 and a footer of 20 moves the top down by 148.
ui::Rect PreferenceView::getTargetFrame (IndexPath path)
{
    double top = 0.0;
    for (int s = 0; s < path.section; ++s)
    {
        top += heightForHeader (*table, s) + heightForFooter (*table, s);
        for (int r = 0; r < numberOfRowsInSection (s); ++r)
            top += heightForRow (*table, { s, r });
    }
    return { 0.0, top, table->width(), heightForRow (*table, path) };
}

void PreferenceView::showLessonBalloon()
{
    auto* running = runningTutorial();
    // When the step is already done, tutorialDraw stays false and a later layout pass asks again.
    // Once the balloon has been shown the flag keeps it from being made a second time.
    if (running == nullptr || running->settingNextStep || tutorialDraw)
        return;
    using SC = shell::SizeCompatibility;
    const auto target = getTargetFrame (spritIndexPath);
    // An anchor without a size, 20 points below the target row.
    const ui::Rect at (width() - SC::PointMake_addSafeArea (20.0, 0.0).x, target.getBottom() + 20.0, 0.0, 0.0);
    running->createFukiLabel (SC::SizeMake (200.0, 35.0), at, platform::LocalizedString::get ("TutorialHeadphoneKZT410_06Word01"), -1,
                              true, *table);
    tutorialDraw = true;
}

// Gives null for a type or key it does not know, and for "AudioDeviceSetup" without a manager.
// selectRow() replaces null with an empty view.
std::shared_ptr<ui::View> PreferenceView::createView (const juce::String& key, ui::Rect frame)
{
    const auto type = itemOf (key)["UIComponentType"].toString();
    if (type == "UIView")
    {
        if (key == "AudioDeviceSetup" && manager != nullptr)
        {
            auto routing = std::make_shared<AudioDeviceSetupView> (frame, *manager);
            // Remembered weakly, so that reload() can refresh or pop this page while it is open
            // without keeping it alive afterwards.
            routingPage = routing;
            return routing;
        }
        if (key == "About Qamo")
            return std::make_shared<AboutView> (frame);
        return nullptr;
    }
    if (type == "UITableView")
        return std::make_shared<ListView> (frame, key, this);
    if (type == "WebLinkListView")
        return std::make_shared<shell::WebLinkListView> (frame, key);
    return nullptr;
}

// Only type 3 is told apart; any other type, or no deck screen, gives "KZT-Tiko4".
juce::String PreferenceView::firmwareDeviceName()
{
    auto screen = deck::JogMainViewController::sharedInstance();
    return screen != nullptr && screen->ConnectDeviceType_ == 3 ? "KZT-410" : "KZT-Tiko4";
}

// Returns the pointer by reference so that it can be set from outside. It is one value for all
// PreferenceViews and is not owned; null leaves facade() with the existing manager.
streaming::YvqStreamingManager*& PreferenceView::streamingFacade()
{
    static streaming::YvqStreamingManager* set = nullptr;
    return set;
}

// One launcher for all PreferenceViews, set through the returned reference. While it is empty, a
// tap on the firmware row does nothing.
std::function<void (int, const juce::String&)>& PreferenceView::firmwareUpdateLauncher()
{
    static std::function<void (int, const juce::String&)> launcher;
    return launcher;
}

void PreferenceView::selectRow (IndexPath path)
{
    table->selectRow (std::nullopt);
    const auto key = itemNameForAtIndexPath (path);
    if (key.isEmpty())
        return;
    const auto item = itemOf (key);
    const auto title = item["CellTitle"].toString();
    const auto type = item["UIComponentType"].toString();
    // Account rows have the same component type as list rows, so they must be caught by their
    // title before the general case below pushes a list page.
    if (type == "UITableView" && isAccountTitle (title))
    {
        selectAccountRow (title);
        return;
    }
    if (type == "UIAlertController")
    {
        if (auto& launch = firmwareUpdateLauncher())
            launch (kManualFirmwareLaunch, firmwareDeviceName());
        return;
    }
    if (type == "UIApplication")
    {
        platform::UrlOpener::open (item["DefaultValue"].toString());
        return;
    }
    if (navigationController == nullptr || (type != "UIView" && type != "UITableView" && type != "WebLinkListView"))
        return;
    auto content = navigationController->contentView();
    // The new page is made at the size of the navigation's content area, or at this view's size
    // when there is none.
    const auto bounds = content != nullptr ? content->getBounds() : getBounds();
    auto pageView = createView (key, bounds);
    // A page this one cannot build comes up empty, under its title.
    if (pageView == nullptr)
        pageView = std::make_shared<ui::View> (bounds);
    // Pages are made as plain views, so a list has to be recognised here to be given the
    // navigation it works with.
    if (auto* list = dynamic_cast<ListView*> (pageView.get()))
        list->navigationController = navigationController;
    auto page = std::make_shared<Page> (pageView);
    page->title = title;
    navigationController->pushViewController (page, true);
}

void PreferenceView::setUpAccountCell (ui::TableViewCell& cell, IndexPath path, const juce::String& title)
{
    // Captures nothing and takes the cell as an argument, so the queued blocks can carry copies of
    // it and apply it to whichever cell shows the row by then.
    const auto greyOut = [] (ui::TableViewCell& c) {
        c.selectedColour = SettingsTableStyle::cellBackground();
        c.userInteractionEnabled = false;
        c.textLabel->setTextColour (kGreyedText);
        c.setNeedsDisplay();
    };
    const int service = accountService (title);
    if (service < 0)
    {
        // Mixcloud's account is asked at once (its token in the secret store).
        if (! isMixcloudSignedIn())
            greyOut (cell);
        return;
    }
    // Made on first need, so a page without streaming account rows has no queue.
    if (loginChecks == nullptr)
        loginChecks = std::make_unique<platform::OperationQueue> ("SettingsLogInCheck");
    // The background part touches no member of this view; this is followed only on the main
    // thread, after the token check.
    loginChecks->addOperation ([this, service, path, title, greyOut, weak = std::weak_ptr<bool> (alive)] (const platform::Operation&) {
        // The cell starts out in its normal state, so a logged-in account needs no change.
        if (isProbablyLoggedIn (service))
            return;
        // The row's state is the main thread's: the answer goes there, to the
        // row if it still shows this account.
        platform::MainQueue::dispatchAsync ([this, path, title, greyOut, weak] {
            if (weak.lock() == nullptr)
                return;
            if (auto* shown = table->cellForRow (path); shown != nullptr && shown->textLabel->getText() == title)
                greyOut (*shown);
        });
    });
}

void PreferenceView::selectAccountRow (const juce::String& title)
{
    const int service = accountService (title);
    if (service < 0)
    {
        // Mixcloud: the token goes and the service's account settings open
        // in the browser (which stands in for the in-app one).
        if (! isMixcloudSignedIn())
            return;
        vqxfrm::MixcloudApi::deleteToken();
        platform::UrlOpener::open (vqxfrm::MixcloudApi::getConfig().webBaseUrl + kMixcloudSettingsPath);
        // The reload runs setUpAccountCell() again, which asks anew whether the account is kept
        // and greys the row if it is not.
        table->reloadData();
        return;
    }
    if (loginChecks == nullptr)
        loginChecks = std::make_unique<platform::OperationQueue> ("SettingsLogInCheck");
    loginChecks->addOperation ([this, service, weak = std::weak_ptr<bool> (alive)] (const platform::Operation&) {
        // A row can be tapped before its own check has greyed it; such a tap ends here.
        if (! isProbablyLoggedIn (service))
            return;
        platform::MainQueue::dispatchAsync ([this, service, weak] {
            if (weak.lock() == nullptr)
                return;
            // Looked up again and not carried over from the check, because the manager may have
            // changed in between.
            if (auto* streaming = facade())
                streaming->logout (service);
            table->reloadData();
        });
    });
}

//==============================================================================
std::shared_ptr<ui::TableViewCell> PreferenceView::cellForRow (ui::TableView& tableView, IndexPath path)
{
    const auto key = itemNameForAtIndexPath (path);
    const auto item = itemOf (key);
    // An item without "CellStyle" converts to 0 and gets the default style.
    const bool value1 = (int) item["CellStyle"] == 1;
    const juce::String identifier (value1 ? "value1Cell" : "defaultCell");
    auto cell = std::dynamic_pointer_cast<SettingsCell> (tableView.dequeueReusableCell (identifier));
    // The cast gives null both when the table returns no cell and when the cell is of another
    // class, so a new one is made in either case.
    if (cell == nullptr)
        cell = std::make_shared<SettingsCell> (identifier);
    // Reset: a cell reused from a greyed or control row starts clean and
    // takes touches again.
    cell->centredTitle = false;
    cell->setNeedsLayout();
    cell->userInteractionEnabled = true;
    cell->accessoryType = ui::TableViewCell::Accessory::none;
    cell->setBackgroundColour (SettingsTableStyle::cellBackground());
    cell->separatorColour = SettingsTableStyle::separator();
    cell->selectedColour = SettingsTableStyle::cellBackground();
    for (auto& label : { cell->textLabel, cell->detailLabel })
    {
        label->setText ({});
        label->setFont (pageFont (17.0f));
        label->setTextColour (juce::Colours::black);
        label->setJustification (juce::Justification::centredLeft);
    }
    // Only the cell's own two labels stay. A slider or switch left from an earlier row would lie
    // under the new control and still act on its old key.
    for (auto child : cell->subviews())
        if (child != cell->textLabel && child != cell->detailLabel)
            child->removeFromSuperview();

    const double width = tableView.width();
    const auto type = item["UIComponentType"].toString();
    const auto title = item["CellTitle"].toString();
    // The split lesson: only the split row takes touches; the balloon below
    // the page points at the split section's first row.
    auto* lesson = splitLesson();
    if (lesson != nullptr)
    {
        if (! isSplitTitle (title))
            cell->userInteractionEnabled = false;
        // The split section's first row is noted here for showLessonBalloon(), which places its
        // balloon by it.
        const auto menu = menuOf (category);
        if (path.row == 0 && path.section >= 0 && path.section < (int) menu.size() && menu[(std::size_t) path.section].contains ("Audio Split"))
            spritIndexPath = path;
    }
    const auto titleColour = juce::Colour::fromString (item["CellTextColor"].toString());
    const auto grey = juce::Colour (217, 217, 217);
    if (type == "HeadphoneVolumeView" || type == "MixingView")
    {
        const ui::Rect frame (0.0, 0.0, width, kSliderRowHeight);
        std::shared_ptr<ui::View> view;
        std::shared_ptr<ui::Slider> slider;
        if (type == "MixingView")
        {
            auto mixing = std::make_shared<MixingView> (frame);
            slider = mixing->slider;
            view = mixing;
        }
        else
        {
            auto headphone = std::make_shared<HeadphoneVolumeView> (frame);
            slider = headphone->slider;
            view = headphone;
        }
        // The item's range is set before the value, because value() gives a position meant for
        // that range. Without a "ValueList" the slider keeps its own limits.
        if (auto* range = item["ValueList"].getDynamicObject())
        {
            slider->minimumValue = range->getProperty ("minimum");
            slider->maximumValue = range->getProperty ("maximum");
        }
        slider->setValue (value (key));
        slider->addTarget (ui::Control::valueChanged, [this, key] (ui::Control& sender, ui::Control::Event) {
            if (auto* s = dynamic_cast<ui::Slider*> (&sender))
                onSlider (key, *s);
        });
        if (type == "MixingView")
        {
            // The slider holds the recognizer, so the recognizer holds the slider weakly; a shared
            // pointer would keep both alive in a cycle.
            auto doubleTap = std::make_shared<ui::TapGestureRecognizer> (
                [this, weakSlider = std::weak_ptr<ui::Slider> (slider)] (ui::GestureRecognizer& g) {
                    if (auto s = weakSlider.lock(); s != nullptr && g.getState() == ui::GestureRecognizer::State::ended)
                        onDoubleTap (*s);
                });
            doubleTap->numberOfTapsRequired = 2;
            slider->addGestureRecognizer (doubleTap);
        }
        cell->addSubview (view);
    }
    else if (type == "MasterVolumeView")
    {
        cell->addSubview (std::make_shared<MasterVolumeView> (ui::Rect (0.0, 0.0, width, heightForRow (tableView, path))));
    }
    else if (type == "UISwitch")
    {
        cell->textLabel->setText (title);
        cell->textLabel->setTextColour (titleColour);
        // Placed from the right edge and centred in the default row height: a table 375 wide puts
        // the switch at x = 308, and a height of 44 at y = 6.5.
        auto control = std::make_shared<ui::Switch> (
            ui::Rect (width - kSwitchWidth - kSwitchMargin, (tableView.rowHeight - kSwitchHeight) / 2.0, kSwitchWidth, kSwitchHeight));
        // Set before the target is added, so that filling in the stored state does not reach
        // onSwitch() as if it were a change.
        control->setOn (isOn (key));
        // The split lesson: the split switch until it has been turned on,
        // no other switch.
        if (lesson != nullptr)
            control->setEnabled (isSplitTitle (title) && ! lesson->settingNextStep);
        control->setBackgroundColour (kSwitchTint.withAlpha (0.0f));
        control->addTarget (ui::Control::valueChanged, [this, key] (ui::Control& sender, ui::Control::Event) {
            if (auto* s = dynamic_cast<ui::Switch*> (&sender))
                onSwitch (key, s->isOn());
        });
        cell->addSubview (control);
    }
    else if (type == "UITableView" && isAccountTitle (title))
    {
        cell->textLabel->setText (title);
        cell->textLabel->setTextColour (titleColour);
        cell->selectedColour = grey;
        centreTitle (*cell);
        // Must come last: for Mixcloud the greying happens at once and has to override the colours
        // set above.
        setUpAccountCell (*cell, path, title);
    }
    else if (type == "UITableView")
    {
        cell->textLabel->setText (title);
        auto detail = textForSavedValue (key);
        if (title == platform::LocalizedString::get ("SettingBPMRange"))
            detail << " BPM";
        cell->detailLabel->setText (detail);
        cell->detailLabel->setTextColour (kDetailText);
        cell->detailLabel->setJustification (juce::Justification::centredRight);
        // Rows with these titles keep the black text and the plain selection colour from the reset
        // above; other list rows take the item's colour and a grey highlight.
        static const char* const plain[] { "SettingQuantize", "SettingStartTimeEndTime", "SettingEndTime", "Settings_WordPointSyncAndCountDown",
                                           "SettingBPMRange" };
        bool isPlain = false;
        for (auto* text : plain)
            isPlain = isPlain || title == platform::LocalizedString::get (text);
        if (! isPlain)
        {
            cell->textLabel->setTextColour (titleColour);
            cell->selectedColour = grey;
        }
    }
    else if (type == "WebLinkListView" || type == "UIView" || type == "UIApplication")
    {
        cell->textLabel->setText (title);
        cell->textLabel->setTextColour (titleColour);
        cell->selectedColour = grey;
        // A link row is centred unless it has a picture or is the hints row.
        const auto images = item["CellImage"];
        // size() is 0 for a juce::var that is not an array, so an item without "CellImage" counts
        // as having no picture.
        const bool withImage = images.size() > 0 && images[0].toString().isNotEmpty();
        if (type == "UIApplication" && ! withImage && key != "Hints KZT410")
            centreTitle (*cell);
    }
    else if (type == "UIAlertController")
    {
        cell->textLabel->setText (title);
        cell->textLabel->setTextColour (titleColour);
        centreTitle (*cell);
        cell->selectedColour = grey;
    }
    cell->setNeedsDisplay();
    return cell;
}

double PreferenceView::heightForRow (ui::TableView& tableView, IndexPath path)
{
    const auto height = itemOf (itemNameForAtIndexPath (path))["RowHeight"];
    // Only an absent "RowHeight" falls back to the table's default; a stored 0 is used as it is.
    return height.isVoid() ? tableView.rowHeight : (double) height;
}

double PreferenceView::heightForHeader (ui::TableView&, int section)
{
    const auto menu = menuOf (category);
    if (section < 0 || section >= (int) menu.size() || menu[(std::size_t) section].isEmpty())
        return 0.0;
    return itemOf (menu[(std::size_t) section][0])["HeaderHeight"];
}

std::shared_ptr<ui::View> PreferenceView::viewForHeader (ui::TableView& tableView, int section)
{
    const auto text = titleForHeaderInSection (section);
    auto header = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, tableView.width(), heightForHeader (tableView, section)));
    auto label = std::make_shared<ui::Label>();
    // Inset by 16 on both sides: a table 375 wide leaves 343 for the text.
    label->setFrame ({ 16.0, 0.0, header->width() - 32.0, header->height() });
    label->setTextColour (kPageHeaderText);
    label->setFont (pageFont (17.0f));
    label->setJustification (juce::Justification::bottomLeft);
    label->setText (text);
    header->addSubview (label);
    return header;
}

double PreferenceView::heightForFooter (ui::TableView&, int section)
{
    const auto menu = menuOf (category);
    if (section < 0 || section >= (int) menu.size() || menu[(std::size_t) section].isEmpty())
        return 0.0;
    return itemOf (menu[(std::size_t) section][0])["FooterHeight"];
}

std::shared_ptr<ui::View> PreferenceView::viewForFooter (ui::TableView& tableView, int section)
{
    // The second section of the two-section layout has no footer view.
    if (isAudioPage() && canSelectAudioDevice && section == 1)
        return nullptr;
    const auto menu = menuOf (category);
    if (section < 0 || section >= (int) menu.size() || menu[(std::size_t) section].isEmpty())
        return nullptr;
    const auto first = itemOf (menu[(std::size_t) section][0]);
    const double height = first["FooterHeight"];
    auto footer = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, tableView.width(), height));
    auto label = std::make_shared<ui::Label>();
    // A footer height of 0 or 1 would make the label's height negative, so it is held at 0.
    label->setFrame ({ 18.0, 1.0, footer->width() - 36.0, std::max (0.0, height - 2.0) });
    label->setTextColour (kPageHeaderText);
    label->setFont (pageFont (11.0f));
    label->setNumberOfLines (0);
    label->setText (first["FooterTitle"].toString());
    footer->addSubview (label);
    return footer;
}

} // namespace settings
