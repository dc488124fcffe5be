/*
 * Runs the browser's tab bar: a library button, ten tabs and the rules for which tabs each library
 * shows. setTabMode() switches the library, after a login check for the two streaming ones, and
 * lays the bar out again. Tab changes made by tap, knob, restore() or select() end in
 * didOnButton(), which moves the selection, stores the tab and tells the delegate. The library
 * choice and the tab are kept through TabState so that restore() can reopen them.
 */
#include "MusicTabView.h"

#include "BrowseParams.h"
#include "BrowserImages.h"
#include "TabModeSelectPopUp.h"
#include "TabState.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"

namespace browser
{

namespace
{
// Tab types run from 0 to 9 and double as indexes into tabButtons, so the buttons must be created
// in type order and none may be removed.
constexpr int kTabCount = 10;
// Types 0 to 5 sit left of the separator and 6 to 9 right of it; kFirstRightTab and kPlaylistsTab
// are the same tab in two roles.
constexpr int kTracksTab = 0, kAddTracksTab = 5, kGenreTab = 3, kChartsTab = 4, kFirstRightTab = 6, kPlaylistsTab = 6,
              kRecListTab = 9;
constexpr int kSoundCloudService = 0, kBeatportService = 1, kLoginTypeSilentWindow = 2;

const char* libraryIcon (int mode)
{
    switch (mode)
    {
        case 0: return "icon_brws_media_mymusic";
        case 1: return "icon_brws_media_beatport";
        case 2: return "icon_brws_media_SoundCloud";
        case 3: return "icon_brws_media_file";
        default: return "";
    }
}
} // namespace

MusicTabView::MusicTabView()
{
    BrowserImages::registerAll();
    setBackgroundColour (tabConfig.tabBackgroundColor);
    modeChangeButton = std::make_shared<ui::Button>();
    modeChangeButton->identifier = "BrowseChangeTab";
    modeChangeButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onModeChangeButtonPressed(); });
    addSubview (modeChangeButton);
    separator = std::make_shared<ui::View>();
    separator->setBackgroundColour (juce::Colour (89, 89, 89));
    addSubview (separator);
    for (int type = 0; type < kTabCount; ++type)
    {
        auto tab = std::make_shared<TabButton> (type, tabConfig);
        tab->buttonDelegate = this;
        tabButtons.push_back (tab);
        addSubview (tab);
    }
}

MusicTabView::~MusicTabView()
{
    // The tabs are shared objects that point back to this bar, so the links are cut in case a tab
    // outlives it.
    tabviewDelegate = nullptr;
    for (auto& tab : tabButtons)
        tab->buttonDelegate = nullptr;
}

bool MusicTabView::isShown (int mode, int type)
{
    // TRACKS and the right-hand tabs belong to every library; the switch below decides only types
    // 1 to 5.
    if (type == kTracksTab || type >= kFirstRightTab)
        return true;
    switch (mode)
    {
        case 0: return type == 1 || type == 2;
        case 1: return type == kGenreTab;
        case 2: return type == kChartsTab;
        case 3: return type == kAddTracksTab;
        default: return true;
    }
}

// Returns false when a streaming library needs a login. The mode and the layout are then unchanged
// and nothing here tries again, so the mode has to be set anew after the login.
bool MusicTabView::setTabMode (int mode)
{
    if (mode == 2 || mode == 1)
    {
        auto& streaming = streaming::YvqStreamingManager::sharedManager();
        const int service = mode == 2 ? kSoundCloudService : kBeatportService;
        if (! streaming.isLoggedIn (service))
        {
            // Mode 1 goes straight to the login call. Mode 2 does so only when the service is
            // probably logged in already; otherwise a notification asks for the login screen.
            if (mode == 1 || streaming.isProbablyLoggedIn (service))
                streaming.login (service, kLoginTypeSilentWindow, true);
            else
                platform::NotificationCenter::defaultCenter().post ("BrowseNotificationShowSoundCloudLogin");
            return false;
        }
    }
    tabModeType = mode;
    layoutForMode();
    return true;
}

double MusicTabView::designX (double v) const
{
    const auto& params = BrowseParams::sharedInstance();
    // Maps a design position of 667 to the screen. With a left safe area of 40 and a usable width
    // of 1334, position 22 becomes 40 + 44 = 84. Widths use designWidth(), which leaves out the
    // safe area.
    return (double) params.safeAreaL + v * params.usableWidth() / 667.0;
}

double MusicTabView::designWidth (double v) const { return v * BrowseParams::sharedInstance().usableWidth() / 667.0; }

void MusicTabView::layoutForMode()
{
    modeChangeButton->setFrame ({ designX (22.0), 2.5, designWidth (43.5), 44.0 });
    modeChangeButton->setImage (libraryButtonImage (tabModeType), ui::Control::normal);
    separator->setFrame ({ designX (331.0), 5.0, designWidth (1.0), 39.0 });
    // Left tabs are packed from 83 in steps of 75 and hidden ones take no slot. In mode 0 the tabs
    // 0, 1 and 2 land at 83, 158 and 233, ending at 308, before the separator at 331.
    double x = 83.0;
    for (auto& tab : tabButtons)
    {
        tab->setHidden (false);
        if (! isShown (tabModeType, tab->tabButtonType))
        {
            tab->setHidden (true);
            continue;
        }
        // The right group starts at a fixed place, so it does not move when a library shows fewer
        // left tabs. Its four tabs end at 655.
        if (tab->tabButtonType == kFirstRightTab)
            x = 355.0;
        tab->setFrame ({ designX (x), 5.0, designWidth (75.0), 40.0 });
        x += 75.0;
    }
}

ui::Image MusicTabView::libraryButtonImage (int mode)
{
    const juce::String name = libraryIcon (mode);
    // The name is captured by value because the drawing function is kept by the image and may run
    // after this method returns.
    return ui::Image ({ 43.5, 24.0 }, [name] (juce::Graphics& g, juce::Rectangle<float>) {
        if (const auto icon = ui::Image::named (name))
            icon.drawIn (g, { 0.0, 0.0, icon.size().width, icon.size().height });
        if (const auto arrow = ui::Image::named ("icon_selectarrow_down10_wh"))
            arrow.drawIn (g, { 33.5, 6.0, arrow.size().width, arrow.size().height });
    });
}

// Goes through setTabMode(), so in modes 1 and 2 a layout pass also meets the login check before
// frames are set.
void MusicTabView::layoutSubviews() { setTabMode (tabModeType); }

int MusicTabView::currentTab() const
{
    for (const auto& tab : tabButtons)
        if (tab->selected())
            return tab->tabButtonType;
    // With no tab selected the answer is 0, the same as for TRACKS.
    return 0;
}

void MusicTabView::restore()
{
    const int storedMode = TabState::readCurrentTabMode();
    int tab = TabState::readCurrentTab();
    // Without a stored mode, the stored tab is in a different numbering and is translated to this
    // bar's types: 2 becomes 6 and 5 becomes 9, for example. Storing mode 0 first means the next
    // restore() takes the number as it is.
    if (storedMode == TabState::kNone)
    {
        TabState::writeCurrentTabMode (0);
        setTabMode (0);
        switch (tab)
        {
            case 2: tab = 6; break;
            case 3: tab = 1; break;
            case 4: tab = 2; break;
            case 5: tab = 9; break;
            case 6: tab = 7; break;
            default: tab = kTracksTab; break;
        }
    }
    else
    {
        if (tab == TabState::kNone)
            tab = kTracksTab;
        // A stored mode outside the four libraries keeps My Music.
        if (storedMode >= 0 && storedMode < 4)
            setTabMode (storedMode);
    }
    // A stored tab outside the ten opens TRACKS.
    if (tab < 0 || tab >= kTabCount)
        tab = kTracksTab;
    // Sent as a touch, so the restored tab opens by the same route as a tap.
    tabButtons[(size_t) tab]->sendActionsForControlEvents (ui::Control::touchUpInside);
}

void MusicTabView::applyAndShowTracks (int mode)
{
    setTabMode (mode);
    select (kTracksTab);
}

// Calls the handler directly instead of sending a touch. The type is not checked and must be from
// 0 to 9.
void MusicTabView::select (int type) { didOnButton (*tabButtons[(size_t) type]); }

void MusicTabView::onModeChangeButtonPressed()
{
    auto* owner = parentViewController();
    // One pop-up at a time: nothing opens while the owner is already presenting something.
    if (owner == nullptr || owner->presentedViewController() != nullptr)
        return;
    auto list = std::make_shared<TabModeSelectPopUp>();
    // The list may outlive this bar, so its callback holds a weak reference and does nothing once
    // the bar is gone.
    std::weak_ptr<ui::View> self = shared_from_this();
    list->delegate = [self] (int mode) {
        if (auto strong = std::static_pointer_cast<MusicTabView> (self.lock()))
            strong->onTabModeSelected (mode);
    };
    auto navigation = std::make_shared<ui::NavigationController> (list);
    list->container = navigation.get();
    navigation->presentationStyle = ui::ViewController::PresentationStyle::popover;
    navigation->preferredContentSize = { 200.0, 200.0 };
    navigation->popoverSourceView = modeChangeButton.get();
    navigation->popoverSourceRect = modeChangeButton->getBounds();
    // A weak reference: the presentation keeps the pop-up alive, and the knob handler uses this
    // only to recognise it.
    popUp = navigation;
    owner->present (navigation, true);
}

void MusicTabView::onTabModeSelected (int mode)
{
    // Picking the current library again, or one that still needs a login, leaves the stored mode
    // and the selected tab alone.
    if (mode == tabModeType || ! setTabMode (mode))
        return;
    // The streaming libraries are stored as 0, so a later restore() starts in My Music instead of
    // at a login check.
    TabState::writeCurrentTabMode (mode == 1 || mode == 2 ? 0 : mode);
    setNeedsDisplay();
    select (kTracksTab);
}

void MusicTabView::enterTagEdit()
{
    // Tag editing shuts off the REC LIST tab and moves to TRACKS. exitTagEdit() must follow to
    // enable it again, and it ends on PLAYLISTS.
    tabButtons[kRecListTab]->setEnabled (false);
    select (kTracksTab);
}

void MusicTabView::exitTagEdit()
{
    for (auto& tab : tabButtons)
        tab->setEnabled (true);
    select (kPlaylistsTab);
}

void MusicTabView::deviceMidiRotaryValue (int value, int deckNo)
{
    juce::ignoreUnused (deckNo);
    if (auto* owner = parentViewController())
        if (auto* shown = owner->presentedViewController(); shown != nullptr && shown == popUp.lock().get())
            shown->dismiss (false);
    // Only the direction counts: 5 moves one tab right just as 1 does, and any value below 1 moves
    // one left.
    const int direction = value >= 1 ? 1 : -1;
    int position = -1;
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (tabButtons[i]->selected())
            position = (int) i;
    if (position < 0)
    {
        tabButtons[kTracksTab]->sendActionsForControlEvents (ui::Control::touchUpInside);
        return;
    }
    // The positions the knob skips in each library: the tabs it hides and
    // ADD TRACKS.
    const auto skipped = [this] (int p) {
        return p > 0 && p < kFirstRightTab && (! isShown (tabModeType, p) || p == kAddTracksTab);
    };
    // In mode 0, a step right from tab 2 passes 3, 4 and 5 and stops at 6. The range is tested
    // before skipped(), and running off either end leaves the selection where it was, without
    // wrapping round.
    do
        position += direction;
    while (position >= 0 && position < (int) tabButtons.size() && skipped (position));
    if (position < 0 || position >= (int) tabButtons.size())
        return;
    tabButtons[(size_t) position]->sendActionsForControlEvents (ui::Control::touchUpInside);
}

void MusicTabView::didOnButton (TabButton& button)
{
    // ADD TRACKS is an action rather than a page, so it returns before the selection, the stored
    // tab or the delegate is touched.
    if (button.tabButtonType == kAddTracksTab)
    {
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationAddCloudTrack");
        return;
    }
    for (auto& tab : tabButtons)
        tab->setSelected (false);
    button.setSelected (true);
    // GENRE and CHARTS exist only in the streaming libraries, whose mode is stored as 0, so
    // storing them would restore a tab that My Music hides. The last other tab stays stored.
    if (button.tabButtonType != kGenreTab && button.tabButtonType != kChartsTab)
        TabState::writeCurrentTab (button.tabButtonType);
    // Told last, so currentTab() already gives the new tab when the delegate asks.
    if (tabviewDelegate != nullptr)
        tabviewDelegate->didChangeTab (*this);
}

} // namespace browser
