/*
 * Runs the image picker for one choice of picture and passes the edited result to the delegate.
 * The deck screen's orientation flag goes up just before the picker is presented and comes down in
 * whichever callback ends it, picked or cancelled. The current object sits in a slot guarded by a
 * mutex.
 */
#include "ShareArtwork.h"

#include "Source/screens/deck/JogMainViewController.h"

#include <mutex>

namespace shell
{

namespace
{
std::mutex slotLock;
std::shared_ptr<ShareArtwork> slot; // guarded by slotLock

void setOrientationFlag (bool allowAll)
{
    deck::JogMainViewController::sharedInstance()->isChangeOrientationMask_ = allowAll;
}
} // namespace

std::shared_ptr<ShareArtwork> ShareArtwork::create()
{
    std::shared_ptr<ShareArtwork> made (new ShareArtwork());
    const std::lock_guard<std::mutex> held (slotLock);
    slot = made;
    return made;
}

std::shared_ptr<ShareArtwork> ShareArtwork::sharedInstance()
{
    {
        // The inner block releases the lock before create is called, which takes the same
        // non-recursive mutex and would otherwise deadlock.
        const std::lock_guard<std::mutex> held (slotLock);
        if (slot != nullptr)
            return slot;
    }
    return create();
}

void ShareArtwork::showUIImagePicker (platform::ImagePickerSourceType source, ui::ViewController& presenter)
{
    // Leaves before the orientation flag is raised, since without a picker no callback would lower
    // it again.
    if (! platform::ImagePickerController::isSourceTypeAvailable (source))
        return;
    setOrientationFlag (true);
    auto picker = std::make_shared<platform::ImagePickerController>();
    picker->allowsEditing = true;
    picker->delegate = this;
    picker->sourceType = source;
    picker->presentationStyle = ui::ViewController::PresentationStyle::popover;
    presenter.present (picker, true);
}

void ShareArtwork::imagePickerControllerDidFinishPicking (platform::ImagePickerController& picker,
                                                          const platform::ImagePickerInfo& info)
{
    setOrientationFlag (false);
    setArtWork (info.editedImage);
    picker.dismiss (true);
}

void ShareArtwork::imagePickerControllerDidCancel (platform::ImagePickerController& picker)
{
    setOrientationFlag (false);
    picker.dismiss (true);
}

void ShareArtwork::setArtWork (const ui::Image& image)
{
    if (delegate != nullptr)
        delegate->setArtWorkImage (image);
}

} // namespace shell
