/*
 * Keeps one process-wide picture source and implements two kinds: a JUCE file dialog and a
 * scripted one. A request enters through choose(); an unavailable source is answered at once with
 * nothing, otherwise the callback is held until the dialog closes or pick() or cancel() is called.
 */
#include "ImagePickerBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{

namespace
{
std::shared_ptr<ImagePickerBackend>& chosenBackend()
{
    static std::shared_ptr<ImagePickerBackend> backend;
    return backend;
}
} // namespace

void ImagePickerBackend::setCurrent (std::shared_ptr<ImagePickerBackend> backend)
{
    chosenBackend() = std::move (backend);
}

std::shared_ptr<ImagePickerBackend> ImagePickerBackend::current()
{
    auto& backend = chosenBackend();
    // An empty slot, at first use or after a null setCurrent(), is filled and kept, so later
    // callers share one file chooser.
    if (backend == nullptr)
        backend = std::make_shared<FileChooserImagePicker>();
    return backend;
}

//==============================================================================
struct FileChooserImagePicker::Dialog
{
    juce::FileChooser chooser { "Choose a picture", juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
                                "*.png;*.jpg;*.jpeg;*.gif" };
};

// Defined here because unique_ptr needs the complete Dialog type to destroy it.
FileChooserImagePicker::FileChooserImagePicker() = default;
FileChooserImagePicker::~FileChooserImagePicker() = default;

bool FileChooserImagePicker::isSourceTypeAvailable (ImagePickerSourceType source)
{
    return source != ImagePickerSourceType::camera;
}

void FileChooserImagePicker::choose (ImagePickerSourceType source, Answer answer)
{
    if (! isSourceTypeAvailable (source))
    {
        answer (std::nullopt);
        return;
    }
    // One dialog at a time: a new request replaces (and so closes) the last.
    dialog = std::make_unique<Dialog>();
    // The dialog runs on after this call returns, so the chooser has to live in the member, not on
    // the stack.
    dialog->chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [answer] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        // A cancelled chooser yields a default File, which becomes the empty answer.
        answer (file == juce::File() ? std::nullopt : std::optional<juce::File> (file));
    });
}

//==============================================================================
bool ScriptedImagePicker::isSourceTypeAvailable (ImagePickerSourceType source)
{
    return availableSources.contains (source);
}

void ScriptedImagePicker::choose (ImagePickerSourceType source, Answer answer)
{
    // Refused requests count too.
    ++asked;
    if (! isSourceTypeAvailable (source))
        answer (std::nullopt);
    else
        pending = std::move (answer);
}

bool ScriptedImagePicker::pick (const juce::File& file)
{
    // The callback leaves the member before it runs, so it may call choose() again without its new
    // request being wiped. A moved-from std::function has unspecified content, hence the explicit
    // reset.
    auto answer = std::move (pending);
    pending = nullptr;
    if (answer == nullptr)
        return false;
    answer (file);
    return true;
}

bool ScriptedImagePicker::cancel()
{
    auto answer = std::move (pending);
    pending = nullptr;
    if (answer == nullptr)
        return false;
    answer (std::nullopt);
    return true;
}

} // namespace platform
