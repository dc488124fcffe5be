/*
 * Shows a placeholder panel and, on first appearance, asks the current back-end for a picture
 * file. The answer comes back through a weakly held callback, is loaded as an image and reaches
 * the delegate as either a finished pick or a cancel.
 */
#include "ImagePickerController.h"

#include "Source/Platform/UI/Label.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{

bool ImagePickerController::isSourceTypeAvailable (ImagePickerSourceType source)
{
    return ImagePickerBackend::current()->isSourceTypeAvailable (source);
}

juce::Image ImagePickerController::squareCrop (const juce::Image& picture)
{
    // The shorter side sets the square: 640 x 480 gives 480 x 480 starting at x = 80. The copy
    // gives the crop its own pixels instead of a view into the whole picture.
    const auto side = std::min (picture.getWidth(), picture.getHeight());
    return picture.getClippedImage (picture.getBounds().withSizeKeepingCentre (side, side)).createCopy();
}

std::shared_ptr<ui::View> ImagePickerController::loadView()
{
    // The choosing happens in the desktop's own dialog; the picker's panel
    // says so while it is open.
    auto panel = std::make_shared<ui::View>();
    panel->identifier = "ImagePicker";
    panel->setBackgroundColour (juce::Colours::white);
    auto note = std::make_shared<ui::Label> (ui::Rect (0.0, 0.0, preferredContentSize.width, preferredContentSize.height));
    note->setText ("Choose a picture");
    note->setJustification (juce::Justification::centred);
    panel->addSubview (note);
    return panel;
}

void ImagePickerController::viewDidAppear (bool animated)
{
    juce::ignoreUnused (animated);
    // The view may appear more than once, but only the first time starts a request.
    if (asked)
        return;
    asked = true;
    // The answer may arrive after the picker is gone; it is then dropped. The locked pointer also
    // keeps the picker alive while the delegate runs.
    std::weak_ptr<ViewController> weak = weak_from_this();
    ImagePickerBackend::current()->choose (sourceType, [weak] (std::optional<juce::File> chosen)
    {
        if (auto self = weak.lock())
            static_cast<ImagePickerController&> (*self).answered (chosen);
    });
}

void ImagePickerController::answered (const std::optional<juce::File>& chosen)
{
    if (delegate == nullptr)
        return;
    // No file and an undecodable file both give an invalid image, so one check covers both.
    const auto picture = chosen ? juce::ImageFileFormat::loadFrom (*chosen) : juce::Image();
    if (! picture.isValid())
    {
        delegate->imagePickerControllerDidCancel (*this);
        return;
    }
    ImagePickerInfo info;
    info.originalImage = ui::Image (picture, 1.0);
    if (allowsEditing)
        info.editedImage = ui::Image (squareCrop (picture), 1.0);
    delegate->imagePickerControllerDidFinishPicking (*this, info);
}

} // namespace platform
