#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace platform
{

enum class ImagePickerSourceType
{
    photoLibrary = 0,
    camera = 1,
    savedPhotosAlbum = 2
};

// Where the image picker's pictures come from: the desktop's file chooser, or
// a test's script. The picker asks it once per presentation.
//
// Threads: the main thread only.
class ImagePickerBackend
{
public:
    using Answer = std::function<void (std::optional<juce::File> chosen)>;

    virtual ~ImagePickerBackend() = default;

    virtual bool isSourceTypeAvailable (ImagePickerSourceType source) = 0;
    // Asks the user for one picture file; `answer` gets the file, or nothing
    // when the user cancelled. It is called once, on the main thread, at
    // once or later.
    virtual void choose (ImagePickerSourceType source, Answer answer) = 0;

    // The back-end every picker uses; none restores the file chooser.
    static void setCurrent (std::shared_ptr<ImagePickerBackend> backend);
    static std::shared_ptr<ImagePickerBackend> current();
};

// The desktop: JUCE's file chooser for pictures (PNG, JPEG, GIF), opened in
// the user's pictures folder. A camera is never available.
class FileChooserImagePicker : public ImagePickerBackend
{
public:
    FileChooserImagePicker();
    ~FileChooserImagePicker() override;

    bool isSourceTypeAvailable (ImagePickerSourceType source) override;
    void choose (ImagePickerSourceType source, Answer answer) override;

private:
    struct Dialog;
    std::unique_ptr<Dialog> dialog;
};

// Tests: the sources it has are set by the test; a request waits until the
// test answers it with pick() or cancel().
class ScriptedImagePicker : public ImagePickerBackend
{
public:
    // The photo library and the saved album; no camera.
    juce::Array<ImagePickerSourceType> availableSources { ImagePickerSourceType::photoLibrary,
                                                          ImagePickerSourceType::savedPhotosAlbum };

    bool isSourceTypeAvailable (ImagePickerSourceType source) override;
    void choose (ImagePickerSourceType source, Answer answer) override;

    bool isAsking() const { return pending != nullptr; }
    int requests() const { return asked; }
    // Answers the open request (false when none is open).
    bool pick (const juce::File& file);
    bool cancel();

private:
    Answer pending;
    int asked = 0;
};

} // namespace platform
