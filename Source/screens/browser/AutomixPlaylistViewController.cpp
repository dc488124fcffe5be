/*
 * Fills the playlist picker and turns a start notification from one of its previews into a
 * selection on the source list. It observes from viewDidLoad until destruction, and reloads its
 * groups on the main queue when streaming playlists arrive.
 */
#include "AutomixPlaylistViewController.h"

#include "AutomixMyMusicViewController.h"
#include "AutomixPicker.h"

namespace browser
{

// The observer's lambda captures this, so it must be removed before the object goes.
AutomixPlaylistViewController::~AutomixPlaylistViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void AutomixPlaylistViewController::createViews()
{
    contentsView()->createSubViews();
    contentsView()->load();
}

void AutomixPlaylistViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver (this, AutomixMyMusicViewController::kNotification, nullptr,
                                                               [this] (const platform::Notification& n) { notificationStartAutomix (n); });
}

void AutomixPlaylistViewController::onPlaylistUpdated (const platform::Notification&)
{
    playlistView().onMainQueue ([] (ListPageView& view) { view.load(); });
}

int AutomixPlaylistViewController::sectionOf (const juce::String& type)
{
    if (type == "Qamo")
        return 0;
    if (type == "MyMusic")
        return 1;
    if (type == "Beatport")
        return 2;
    // "SoundCloud" ends up here, as does any unknown text.
    return 3;
}

void AutomixPlaylistViewController::notificationStartAutomix (const platform::Notification& n)
{
    // When the source list no longer exists, nothing is selected and the picker stays open.
    if (auto target = delegate.lock())
    {
        target->onPlaylistSelected (sectionOf (n.userInfo["type"].toString()), (std::int64_t) n.userInfo["id"].operator juce::int64());
        AutomixPicker::close (*this);
    }
}

} // namespace browser
