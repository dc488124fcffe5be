/*
 * Puts up a one-button warning when the output volume reads zero. Two paths lead there: an
 * explicit check that asks for the current volume, and a notification that carries the new one.
 * Both test with isSilent and end in showMessage, where the `showing` flag keeps a second alert
 * from opening over the first.
 */
#include "SystemVolumeObserver.h"

#include "Texts.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/SystemVolume/SystemVolume.h"

#include <cmath>
#include <limits>

namespace shell
{

SystemVolumeObserver& SystemVolumeObserver::sharedManager()
{
    static SystemVolumeObserver observer;
    return observer;
}

SystemVolumeObserver::SystemVolumeObserver()
{
    platform::NotificationCenter::defaultCenter().addObserver (
        this, platform::SystemVolume::didChangeNotification, nullptr,
        [this] (const platform::Notification& n) { notificationDidSystemVolumeChanged (n); });
}

SystemVolumeObserver::~SystemVolumeObserver()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

bool SystemVolumeObserver::isSilent (float volume)
{
    // Epsilon is about 1.19e-7, so 0.0 and 1e-8 count as silent while 0.01 does not.
    return std::abs (volume) < std::numeric_limits<float>::epsilon();
}

void SystemVolumeObserver::checkVolumeAndShowMessageIfNeed()
{
    if (isSilent (platform::SystemVolume::shared().getOutputVolume()))
        showMessage();
}

void SystemVolumeObserver::notificationDidSystemVolumeChanged (const platform::Notification& notification)
{
    // A notification without a volume value reads as 1.0 and so raises no warning.
    const auto volume = (float) (double) notification.userInfo.getWithDefault (platform::SystemVolume::volumeParameter, 1.0);
    if (! isSilent (volume))
        return;
    // The mixer reports on its own thread; the warning is a screen.
    if (platform::MainQueue::isMainThread())
        showMessage();
    else
        platform::MainQueue::dispatchAsync ([this] { showMessage(); });
}

void SystemVolumeObserver::showMessage()
{
    if (showing)
        return;
    // Only the OK action clears this flag again.
    showing = true;
    alert = ui::AlertController::alert ({}, Texts::get ("Caution_Muteness"));
    // The alert is kept (not released by its own action) until the next.
    alert->addAction ({ Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, [this] { showing = false; } });
    ui::showAlertController (alert);
}

} // namespace shell
