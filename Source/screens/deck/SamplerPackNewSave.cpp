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
    auto root = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, 667.0, 331.0));
    root->setBackgroundColour (samplerpopup::background);
    // One grouped row below a 33-point header, holding the field.
    auto row = std::make_shared<ui::View> (ui::Rect (0.0, 33.0, 667.0, 50.0));
    row->setBackgroundColour (samplerpopup::cell);
    root->addSubview (row);
    textField = std::make_shared<ui::TextField> (ui::Rect (10.0, 0.0, 647.0, 50.0));
    textField->identifier = "sampler.newname";
    textField->placeholder = "Input Sampler Pack Name";
    textField->setText (defaultName (juce::Time::getCurrentTime()));
    row->addSubview (textField);

    doneButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 70.0, ui::NavigationController::kBarHeight));
    doneButton->identifier = "sampler.done";
    doneButton->setTitle (shell::Texts::get ("CommonButtunDone"));
    doneButton->setTitleColour (samplerpopup::blue);
    doneButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnDone(); });
    return root;
}

void SamplerPackNewSave::btnDone()
{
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
    if (preOperation_ == 1)
        navigation->dismiss (true);
    else
        navigation->popViewController (true);
}

} // namespace deck
