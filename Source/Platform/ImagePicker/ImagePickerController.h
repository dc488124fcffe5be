#pragma once

#include "ImagePickerBackend.h"

#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ViewController.h"

namespace platform
{

class ImagePickerController;

// What the user picked: the whole picture and, when the picker allows
// editing, the edited one (here the centred square crop, the crop an editor
// proposes before the user moves it).
struct ImagePickerInfo
{
    ui::Image originalImage;
    ui::Image editedImage;
};

// Told how the picking ended; the picker stays on screen until its presenter
// dismisses it.
class ImagePickerControllerDelegate
{
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPicking (ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel (ImagePickerController& picker) = 0;
};

// The image picker: once it is on screen it asks the current back-end for a
// picture. A file that is no readable picture counts as a cancel.
//
// Threads: the main thread only.
class ImagePickerController : public ui::ViewController
{
public:
    static bool isSourceTypeAvailable (ImagePickerSourceType source);

    ImagePickerSourceType sourceType = ImagePickerSourceType::photoLibrary;
    bool allowsEditing = false;
    // Not retained.
    ImagePickerControllerDelegate* delegate = nullptr;

    // The centred square of a picture.
    static juce::Image squareCrop (const juce::Image& picture);

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidAppear (bool animated) override;

private:
    void answered (const std::optional<juce::File>& chosen);
    bool asked = false;
};

} // namespace platform
