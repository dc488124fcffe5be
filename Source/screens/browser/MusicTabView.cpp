#include "MusicTabView.h"

#include "BrowseParams.h"
#include "TabState.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Screen.h"

namespace browser
{

namespace
{
constexpr int kTabCount = 10;
constexpr int kTracksTab = 0, kAddTracksTab = 5, kGenreTab = 3, kChartsTab = 4, kFirstRightTab = 6;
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
    setBackgroundColour (tabConfig.tabBackgroundColor);
    modeChangeButton = std::make_shared<ui::Button>();
    modeChangeButton->identifier = "BrowseChangeTab";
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
    tabviewDelegate = nullptr;
    for (auto& tab : tabButtons)
        tab->buttonDelegate = nullptr;
}

bool MusicTabView::isShown (int mode, int type)
{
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

bool MusicTabView::setTabMode (int mode)
{
    if (mode == 2 || mode == 1)
    {
        auto& streaming = streaming::YvqStreamingManager::sharedManager();
        const int service = mode == 2 ? kSoundCloudService : kBeatportService;
        if (! streaming.isLoggedIn (service))
        {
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
    return (double) params.safeAreaL + v * params.usableWidth() / 667.0;
}

double MusicTabView::designWidth (double v) const { return v * BrowseParams::sharedInstance().usableWidth() / 667.0; }

void MusicTabView::layoutForMode()
{
    modeChangeButton->setFrame ({ designX (22.0), 2.5, designWidth (43.5), 44.0 });
    modeChangeButton->setImage (ui::Image::named (libraryIcon (tabModeType)), ui::Control::normal);
    separator->setFrame ({ designX (331.0), 5.0, designWidth (1.0), 39.0 });
    double x = 83.0;
    for (auto& tab : tabButtons)
    {
        tab->setHidden (false);
        if (! isShown (tabModeType, tab->tabButtonType))
        {
            tab->setHidden (true);
            continue;
        }
        if (tab->tabButtonType == kFirstRightTab)
            x = 355.0;
        tab->setFrame ({ designX (x), 5.0, designWidth (75.0), 40.0 });
        x += 75.0;
    }
}

void MusicTabView::layoutSubviews() { setTabMode (tabModeType); }

int MusicTabView::currentTab() const
{
    for (const auto& tab : tabButtons)
        if (tab->selected())
            return tab->tabButtonType;
    return 0;
}

void MusicTabView::restore()
{
    const int storedMode = TabState::readCurrentTabMode();
    int tab = TabState::readCurrentTab();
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
    tabButtons[(size_t) tab]->sendActionsForControlEvents (ui::Control::touchUpInside);
}

void MusicTabView::applyAndShowTracks (int mode)
{
    setTabMode (mode);
    didOnButton (*tabButtons[kTracksTab]);
}

void MusicTabView::didOnButton (TabButton& button)
{
    if (button.tabButtonType == kAddTracksTab)
    {
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationAddCloudTrack");
        return;
    }
    for (auto& tab : tabButtons)
        tab->setSelected (false);
    button.setSelected (true);
    if (button.tabButtonType != kGenreTab && button.tabButtonType != kChartsTab)
        TabState::writeCurrentTab (button.tabButtonType);
    if (tabviewDelegate != nullptr)
        tabviewDelegate->didChangeTab (*this);
}

} // namespace browser
