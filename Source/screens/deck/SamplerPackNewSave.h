#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TextField.h"
#include "Source/Platform/UI/ViewController.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace deck
{

// Takes the name the save page sends (the pack list).
class SamplerPackNewSaveDelegate
{
public:
    virtual ~SamplerPackNewSaveDelegate() = default;
    virtual void saveSamplerPack (const juce::String& name, int preOperation) = 0;
};

// The pack pop-up's save page: one text field, filled with "Sampler Pack "
// and the date and time as the page is built; Done sends the typed name to
// the delegate (an empty or blank name sends nothing). Opened with
// operation 0 (the list's save button), 1 (leaving the sampler panel's
// edit mode: no back button, Cancel closes the whole pop-up) or 2 (before
// choosing another pack).
//
// Threads: the main thread only.
class SamplerPackNewSave : public ui::ViewController
{
public:
    explicit SamplerPackNewSave (int preOperation);

    void btnDone();
    void btnCancel();

    SamplerPackNewSaveDelegate* delegate = nullptr;
    const int preOperation_;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> doneButton;
    // The navigation controller it is pushed on (set by the pusher).
    ui::NavigationController* navigation = nullptr;

    // The name the field starts with for a time.
    static juce::String defaultName (juce::Time when);

protected:
    std::shared_ptr<ui::View> loadView() override;
};

} // namespace deck
