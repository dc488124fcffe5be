/*
 * Shows the output volume that the platform reports on a slider and keeps it current through a
 * notification observer. The constructor reads the volume once and then subscribes; the observer
 * brings later values to the main thread, and the destructor unsubscribes.
 */
#include "MasterVolumeView.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/SystemVolume/SystemVolume.h"

namespace settings
{
namespace
{
constexpr double kVolumeMargin = 16.0, kVolumeSliderHeight = 44.0;
}

MasterVolumeView::MasterVolumeView() : MasterVolumeView (ui::Rect {}) {}

MasterVolumeView::MasterVolumeView (ui::Rect frame) : ui::View (frame)
{
    slider = std::make_shared<ui::Slider>();
    slider->userInteractionEnabled = false;
    slider->setValue (platform::SystemVolume::shared().getOutputVolume());
    addSubview (slider);
    // The weak copy of alive covers an update still queued when the view is destroyed: lock() then
    // gives null and self is not followed.
    platform::NotificationCenter::defaultCenter().addObserver (
        this, platform::SystemVolume::didChangeNotification, nullptr,
        [self = this, weak = std::weak_ptr<bool> (alive)] (const platform::Notification& notification) {
            // A notification without the volume parameter is shown as full volume, 1.0.
            const auto volume = (double) notification.userInfo.getWithDefault (platform::SystemVolume::volumeParameter, 1.0);
            // Only the main thread touches the view, and only while it lives
            // (it goes on the main thread too).
            const auto show = [self, weak, volume] {
                if (weak.lock() != nullptr)
                    self->slider->setValue (volume);
            };
            if (platform::MainQueue::isMainThread())
                show();
            else
                platform::MainQueue::dispatchAsync (show);
        });
}

MasterVolumeView::~MasterVolumeView()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

ui::Rect MasterVolumeView::volumeSliderRectForBounds (ui::Rect) const
{
    // A view 320 wide gives a slider 288 wide; a width of 20 would give -12 and is held at 0.
    return { kVolumeMargin, 0.0, std::max (0.0, width() - 2.0 * kVolumeMargin), kVolumeSliderHeight };
}

void MasterVolumeView::layoutSubviews()
{
    slider->setFrame (volumeSliderRectForBounds (getBounds()));
}

} // namespace settings
