/*
 * Builds a page with one name field and hands the entered name to a delegate, together with the
 * operation number given at construction. The page stores nothing itself and does not close itself
 * on Done; that is left to the delegate.
 */
#include "SamplerPackNewSave.h"

#include "SamplerPopupLook.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

SamplerPackNewSave::SamplerPackNewSave (int preOperation) : preOperation_ (preOperation)
{
    title = shell::Texts::get ("SamplerPnlNewPack");
}

juce::String SamplerPackNewSave::defaultName (juce::Time when)
{
    return "Sampler Pack " + when.formatted ("%Y-%m-%d %H:%M:%S");
}

std::shared_ptr<ui::View> SamplerPackNewSave::loadView()
{
    std::shared_ptr<ui::View> root;
    textField = samplerpopup::makeNamePage (root, "sampler.newname", defaultName (juce::Time::getCurrentTime()));

    // The button is created with the page but not added to its view here.
    doneButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 70.0, ui::NavigationController::kBarHeight));
    doneButton->identifier = "sampler.done";
    doneButton->setTitle (shell::Texts::get ("CommonButtunDone"));
    doneButton->setTitleColour (samplerpopup::blue);
    doneButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnDone(); });
    return root;
}

void SamplerPackNewSave::btnDone()
{
    // The field exists once loadView() has run; before that the name counts as empty and nothing
    // is sent.
    const auto name = textField != nullptr ? textField->getText() : juce::String();
    if (name.isEmpty())
        return;
    if (delegate != nullptr)
        delegate->saveSamplerPack (name, preOperation_);
    else
        vqxfrm::LogSink::write ("saveSamplerPack is not found.");
}

void SamplerPackNewSave::btnCancel()
{
    if (navigation == nullptr)
        return;
    // Operation 1 dismisses the navigation controller itself, while the others go back one page.
    if (preOperation_ == 1)
        navigation->dismiss (true);
    else
        navigation->popViewController (true);
}

} // namespace deck
