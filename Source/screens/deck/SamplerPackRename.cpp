/*
 * Edits one saved pack by name and reports a rename or a delete to its delegate. The rename
 * happens on leaving, through pageLeft(), while a delete goes from btnDelete() through the alert
 * to confirmDelete(). The two flags `left` and `isDelete_` keep these paths from both acting on
 * the same pack.
 */
#include "SamplerPackRename.h"

#include "SamplerPopupLook.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

SamplerPackRename::SamplerPackRename (const juce::String& name) : packName (name)
{
    title = name;
}

std::shared_ptr<ui::View> SamplerPackRename::loadView()
{
    std::shared_ptr<ui::View> root;
    textField = samplerpopup::makeNamePage (root, "sampler.rename", packName);

    // On the 667 by 331 page this gives x 10, y 265 and width 647, with 18 points free below.
    deleteButton = std::make_shared<ui::Button> (ui::Rect (10.0, root->height() - 66.0, root->width() - 20.0, 48.0));
    deleteButton->identifier = "sampler.delete";
    deleteButton->setBackgroundColour (samplerpopup::cell);
    deleteButton->cornerRadius = 4.0;
    deleteButton->clipsToBounds = true;
    deleteButton->setTitle (shell::Texts::get ("CommonButtunDelete"));
    deleteButton->setTitleColour (samplerpopup::blue);
    deleteButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnDelete(); });
    root->addSubview (deleteButton);
    return root;
}

void SamplerPackRename::btnDelete()
{
    deleteAlert = ui::AlertController::alert ({}, shell::Texts::get ("SamplerPnlCautionDelete"));
    deleteAlert->addAction ({ shell::Texts::get ("CommonButtunCancel"), ui::AlertController::ActionStyle::normal, {} });
    deleteAlert->addAction ({ shell::Texts::get ("CommonButtunDelete"), ui::AlertController::ActionStyle::normal, [this] { confirmDelete(); } });
    if (navigation != nullptr)
        navigation->present (deleteAlert, true);
}

void SamplerPackRename::confirmDelete()
{
    // Set before the delegate is called, so that a pageLeft() triggered by the delete does not try
    // to rename a pack that is gone.
    isDelete_ = true;
    if (rDelegate != nullptr)
        rDelegate->deleteSamplerPack (packName);
    else
        vqxfrm::LogSink::write ("deleteSamplerPack is not found.");
}

void SamplerPackRename::pageLeft()
{
    // The exchange comes first, so `left` is set on the first call whatever follows, and later
    // calls do nothing.
    if (std::exchange (left, true) || isDelete_)
        return;
    if (rDelegate == nullptr)
    {
        vqxfrm::LogSink::write ("renameSamplerPack is not found.");
        return;
    }
    if (textField != nullptr)
        rDelegate->renameSamplerPack (packName, textField->getText());
}

} // namespace deck
