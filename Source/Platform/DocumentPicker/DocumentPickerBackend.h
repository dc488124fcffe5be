#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace platform
{

// Where the files to import come from: the desktop's file chooser, or a
// test's script. One request asks for any number of files with the given
// extensions (without dots); the answer is the files picked, none when the
// user cancelled.
//
// Threads: the main thread only.
class DocumentPickerBackend
{
public:
    using Answer = std::function<void (const juce::Array<juce::File>& picked)>;

    virtual ~DocumentPickerBackend() = default;

    // `answer` is called once, on the main thread, at once or later.
    virtual void choose (const juce::StringArray& extensions, Answer answer) = 0;

    // The back-end every import uses; none restores the file chooser.
    static void setCurrent (std::shared_ptr<DocumentPickerBackend> backend);
    static std::shared_ptr<DocumentPickerBackend> current();
};

// The desktop: JUCE's file chooser, several files at once, opened in the
// user's music folder.
class FileChooserDocumentPicker : public DocumentPickerBackend
{
public:
    FileChooserDocumentPicker();
    ~FileChooserDocumentPicker() override;

    void choose (const juce::StringArray& extensions, Answer answer) override;

private:
    struct Dialog;
    std::unique_ptr<Dialog> dialog;
    // Gone with the picker: a dialog's late clean-up then does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

// Tests: a request waits until the test answers it with pick() or cancel().
class ScriptedDocumentPicker : public DocumentPickerBackend
{
public:
    void choose (const juce::StringArray& extensions, Answer answer) override;

    bool isAsking() const { return pending != nullptr; }
    int requests() const { return asked; }
    // The extensions of the last request.
    juce::StringArray askedExtensions;
    // Answers the open request (false when none is open).
    bool pick (const juce::Array<juce::File>& files);
    bool cancel() { return pick ({}); }

private:
    Answer pending;
    int asked = 0;
};

} // namespace platform
