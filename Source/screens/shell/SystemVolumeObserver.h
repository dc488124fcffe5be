#pragma once

#include "Source/Platform/UI/AlertController.h"

#include <memory>

namespace platform
{
struct Notification;
}

namespace shell
{

// Warns that the system's output volume is at zero: once when the deck
// screen is first shown, and whenever the volume is turned down to zero. One
// warning at a time: zeros while it is up show nothing more; after its OK
// the next zero shows it again.
//
// Threads: the shared instance is made on first use under a one-time guard.
// The volume notification may come on any thread (the mixer's watcher); the
// warning is always shown, and `showing` only changed, on the main thread.
class SystemVolumeObserver
{
public:
    // Made by the first call, which starts the observation.
    static SystemVolumeObserver& sharedManager();
    ~SystemVolumeObserver();

    // Main thread.
    void checkVolumeAndShowMessageIfNeed();
    // Any thread.
    void notificationDidSystemVolumeChanged (const platform::Notification& notification);
    // Main thread.
    void showMessage();

    bool isShowing() const { return showing; }
    // The warning on screen, or null.
    std::shared_ptr<ui::AlertController> shownAlert() const { return showing ? alert : nullptr; }

    // Below the single-precision epsilon a volume counts as zero.
    static bool isSilent (float volume);

private:
    SystemVolumeObserver();

    bool showing = false;
    std::shared_ptr<ui::AlertController> alert;
};

} // namespace shell
