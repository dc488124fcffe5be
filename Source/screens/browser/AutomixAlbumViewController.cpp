/*
 * Links the automix track page to the picker's delegate: viewDidLoad subscribes to that page's
 * notification, and the handler passes the album's id and title on before closing the picker.
 */
#include "AutomixAlbumViewController.h"

#include "AutomixPicker.h"
#include "AutomixTrackViewController.h"

namespace browser
{

// The observer's block holds a bare this, so the registration must end with the controller.
AutomixAlbumViewController::~AutomixAlbumViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void AutomixAlbumViewController::createViews()
{
    contentsView()->createSubViews();
    contentsView()->load();
}

void AutomixAlbumViewController::viewDidLoad()
{
    AlbumViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver (this, AutomixTrackViewController::kNotification, nullptr,
                                                               [this] (const platform::Notification& n) { notificationStartAlbumAutomix (n); });
}

void AutomixAlbumViewController::notificationStartAlbumAutomix (const platform::Notification& n)
{
    if (n.userInfo["type"].toString() != "Album")
        return;
    // The delegate is held weakly; once it is gone, nothing is reported and the picker is not
    // closed from here.
    if (auto target = delegate.lock())
    {
        target->onAlbumSelected ((std::int64_t) n.userInfo["id"].operator juce::int64(), n.userInfo["title"].toString());
        AutomixPicker::close (*this);
    }
}

} // namespace browser
