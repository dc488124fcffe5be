/*
 * Puts up a small alert panel that copies a path or address to the clipboard and, for a file,
 * opens the folder holding it. Both entry points check their input, work out the text to show and
 * pass their buttons to panel(), which adds Cancel and presents the alert. The button handlers
 * capture their own copy of the text, because they run after the entry point has returned.
 */
#include "ShareBetweenApps.h"

#include "ShareLibrary.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/screens/shell/Texts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace share
{

namespace
{
std::shared_ptr<ui::AlertController> panel (const juce::String& shown, ui::ViewController& presenter,
                                            std::vector<ui::AlertController::Action> actions)
{
    auto alert = ui::AlertController::alert ({}, shown);
    for (auto& action : actions)
        alert->addAction (std::move (action));
    alert->addAction ({ shell::Texts::get ("CommonButtunCancel"), ui::AlertController::ActionStyle::cancel, {} });
    presenter.present (alert, true);
    return alert;
}
} // namespace

juce::String ShareBetweenApps::folderUrlOf (const juce::String& fullPath)
{
    // The file's name is dropped before the URL is made, so /a/b/mix.wav gives the file URL of
    // /a/b.
    return juce::URL (juce::File (fullPath).getParentDirectory()).toString (false);
}

std::shared_ptr<ui::AlertController> ShareBetweenApps::fileShareBetweenApps (const juce::String& fullPath,
                                                                             ui::ViewController& presenter)
{
    if (fullPath.isEmpty())
        return nullptr;
    return panel (juce::File (fullPath).getFileName(), presenter,
                  { { shell::Texts::get ("Rec_ShareCopyAddress"), ui::AlertController::ActionStyle::normal,
                      [fullPath] { juce::SystemClipboard::copyTextToClipboard (fullPath); } },
                    { shell::Texts::get ("Rec_ShareShowInFolder"), ui::AlertController::ActionStyle::normal,
                      [fullPath] { platform::UrlOpener::open (folderUrlOf (fullPath)); } } });
}

std::shared_ptr<ui::AlertController> ShareBetweenApps::linkShareBetweenApps (int target, const juce::String& stored,
                                                                             ui::ViewController& presenter)
{
    if (stored.isEmpty() || (target != 0 && target != 1))
        return nullptr;
    // The address is settled once here, so the panel shows exactly the text that the copy button
    // puts on the clipboard.
    const auto address = target == 1 ? stored : ShareLibrary::mixcloudPageUrl (stored);
    return panel (address, presenter,
                  { { shell::Texts::get ("Rec_ShareCopyAddress"), ui::AlertController::ActionStyle::normal,
                      [address] { juce::SystemClipboard::copyTextToClipboard (address); } } });
}

} // namespace share
