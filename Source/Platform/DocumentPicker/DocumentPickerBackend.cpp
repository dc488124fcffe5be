/*
 * Holds the back-end that imports use and implements both kinds. The desktop one opens an
 * asynchronous file chooser and disposes of it after the answer; the scripted one stores the
 * request until pick() delivers files. current() returns a shared pointer, so a caller's picker
 * survives a later setCurrent().
 */
#include "DocumentPickerBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{

namespace
{
std::shared_ptr<DocumentPickerBackend>& chosenBackend()
{
    static std::shared_ptr<DocumentPickerBackend> backend;
    return backend;
}
} // namespace

void DocumentPickerBackend::setCurrent (std::shared_ptr<DocumentPickerBackend> backend) { chosenBackend() = std::move (backend); }

std::shared_ptr<DocumentPickerBackend> DocumentPickerBackend::current()
{
    auto& backend = chosenBackend();
    if (backend == nullptr)
        backend = std::make_shared<FileChooserDocumentPicker>();
    return backend;
}

//==============================================================================
struct FileChooserDocumentPicker::Dialog
{
    explicit Dialog (const juce::String& patterns)
        : chooser ("Add tracks", juce::File::getSpecialLocation (juce::File::userMusicDirectory), patterns)
    {
    }
    juce::FileChooser chooser;
};

FileChooserDocumentPicker::FileChooserDocumentPicker() = default;
FileChooserDocumentPicker::~FileChooserDocumentPicker() { alive.reset(); }

void FileChooserDocumentPicker::choose (const juce::StringArray& extensions, Answer answer)
{
    // The extensions "mp3" and "wav" become "*.mp3;*.wav".
    juce::StringArray patterns;
    for (const auto& extension : extensions)
        patterns.add ("*." + extension);
    // One dialog at a time: a new request replaces (and so closes) the last.
    dialog = std::make_unique<Dialog> (patterns.joinIntoString (";"));
    // A weak pointer, so the queued clean-up can tell that the picker has gone without keeping the
    // flag alive itself.
    std::weak_ptr<bool> picker = alive;
    dialog->chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::canSelectMultipleItems,
                                 [this, picker, answer] (const juce::FileChooser& chooser) {
                                     answer (chooser.getResults());
                                     // The dialog goes once it has answered (after its own
                                     // call has returned), so none is left at exit.
                                     juce::MessageManager::callAsync ([this, picker, answered = &chooser] {
                                         // The picker is checked first, as dialog is a member of
                                         // it. The address is only compared, never followed: a
                                         // newer request may have replaced the answered dialog,
                                         // and the new one must stay open.
                                         if (picker.lock() != nullptr && dialog != nullptr && &dialog->chooser == answered)
                                             dialog.reset();
                                     });
                                 });
}

//==============================================================================
void ScriptedDocumentPicker::choose (const juce::StringArray& extensions, Answer answer)
{
    ++asked;
    askedExtensions = extensions;
    pending = std::move (answer);
}

bool ScriptedDocumentPicker::pick (const juce::Array<juce::File>& files)
{
    // Emptied before the call, so an answer that makes a new request leaves that one pending. The
    // explicit null is needed because a moved-from std::function has an unspecified state.
    auto answer = std::move (pending);
    pending = nullptr;
    if (answer == nullptr)
        return false;
    answer (files);
    return true;
}

} // namespace platform
