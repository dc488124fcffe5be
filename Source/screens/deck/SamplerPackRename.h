#pragma once

#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TextField.h"
#include "Source/Platform/UI/ViewController.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace deck
{

// Renames and deletes saved packs for the rename page (the pack list).
class SamplerPackRenameDelegate
{
public:
    virtual ~SamplerPackRenameDelegate() = default;
    virtual void renameSamplerPack (const juce::String& oldName, const juce::String& newName) = 0;
    virtual void deleteSamplerPack (const juce::String& name) = 0;
};

// The pack pop-up's rename page for one saved pack: a text field holding
// its name and a delete button. Leaving the page renames the pack to the
// typed name (unless the pack was deleted); the delete button asks first
// ("SamplerPnlCautionDelete").
//
// Threads: the main thread only.
class SamplerPackRename : public ui::ViewController
{
public:
    explicit SamplerPackRename (const juce::String& packName);

    void btnDelete();
    // The confirmed delete (the alert's "CommonButtunDelete").
    void confirmDelete();
    // Leaving the page (the navigation controller's back button).
    void pageLeft();

    SamplerPackRenameDelegate* rDelegate = nullptr;
    const juce::String packName;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> deleteButton;
    std::shared_ptr<ui::AlertController> deleteAlert;
    bool isDelete_ = false;
    // The navigation controller it is pushed on (set by the pusher).
    ui::NavigationController* navigation = nullptr;

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    bool left = false;
};

} // namespace deck
