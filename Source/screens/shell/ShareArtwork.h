#pragma once

#include "Source/Platform/ImagePicker/ImagePickerController.h"

#include <memory>

namespace shell
{

// Receives the picture chosen for a recording's artwork. Optional: a
// delegate that does not override it is left alone.
class ShareArtworkDelegate
{
public:
    virtual ~ShareArtworkDelegate() = default;
    virtual void setArtWorkImage (const ui::Image& image) { juce::ignoreUnused (image); }
};

// Lets the user choose a picture with the image picker (cropped by its
// editing) and hands it to the delegate. While the picker is on screen the
// deck screen's orientation flag is set, so that the application allows
// every orientation.
//
// One object lives in a process-wide slot: each create() replaces it there,
// which also keeps it alive while its picker is on screen.
//
// Threads: the main thread only.
class ShareArtwork : public platform::ImagePickerControllerDelegate
{
public:
    // A new object, stored in the shared slot.
    static std::shared_ptr<ShareArtwork> create();
    // The slot's object, created when the slot is empty.
    static std::shared_ptr<ShareArtwork> sharedInstance();

    // Not retained.
    ShareArtworkDelegate* delegate = nullptr;

    // Presents the picker from `presenter` when the source exists; an
    // unavailable source does nothing.
    void showUIImagePicker (platform::ImagePickerSourceType source, ui::ViewController& presenter);

    void imagePickerControllerDidFinishPicking (platform::ImagePickerController& picker,
                                                const platform::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel (platform::ImagePickerController& picker) override;

    void setArtWork (const ui::Image& image);

private:
    ShareArtwork() = default;
};

} // namespace shell
