#include "DeckCfxFunction.h"

#include "JogMainViewController.h"
#include "JogbCommonView.h"
#include "PerformanceFxXyView.h"
#include "PerformanceTikoView.h"
#include "PerformancePopupFxXyTableViewController.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
const char* const kUpdateCfxBtn = "updateCfxBtn";
const char* const kCfxNameKeys[DeckCfxFunction::kEffectCount] = { "CFXFilter", "CFXJet", "FXCrush", "FXNoise", "CFXPitch" };
} // namespace

DeckCfxFunction::DeckCfxFunction (JogMainViewController& screen) : jmvc (screen)
{
    platform::NotificationCenter::defaultCenter().addObserver (this, kUpdateCfxBtn, nullptr,
                                                               [this] (const platform::Notification& n) { updateCfxBtn (n); });
}

DeckCfxFunction::~DeckCfxFunction()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

juce::String DeckCfxFunction::nameKey (int index)
{
    return index >= 0 && index < kEffectCount ? juce::String (kCfxNameKeys[index]) : juce::String();
}

juce::String DeckCfxFunction::localizedName (int index)
{
    const auto key = nameKey (index);
    return key.isEmpty() ? juce::String() : platform::LocalizedString::get (key);
}

void DeckCfxFunction::btnChangeCfxDidPush (const ui::View& sender)
{
    const int deck = sender.tag == 1 ? 1 : 2;
    // The XY effect chooser's colour list; its answer comes back as
    // "updateCfxBtn" for requester deck + 2.
    PerformancePopupFxXyTableViewController::present (jmvc, deck + 2, false, deck == 1 ? jmvc.XyPadCfx1_ : jmvc.XyPadCfx2_);
}

void DeckCfxFunction::updateCfxBtn (const platform::Notification& notification)
{
    const int deck = (int) notification.userInfo["deck"];
    const int index = (int) notification.userInfo["title"];
    // Only a choice of the five reaches the store: a stored index outside
    // them would name no effect at the next start.
    if (index < 0 || index >= kEffectCount)
        return;
    chgCfx (index, deck);
    platform::UserDefaults::standard().setInteger (index, deck == 1 ? "DECK1_XY_CFX" : "DECK2_XY_CFX");
    // The deck's next XY touch reports the new effect pair.
    (deck == 1 ? jmvc.isGaComboFxSend1_ : jmvc.isGaComboFxSend2_) = true;
}

void DeckCfxFunction::chgCfx (int index, int deck)
{
    if (index < 0 || index >= kEffectCount)
        return;
    const int d = deck == 1 ? 0 : 1;
    if (auto& strip = d == 0 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_; strip != nullptr && strip->CfxSettingLabel_ != nullptr)
        strip->CfxSettingLabel_->setText (localizedName (index));
    // A held XY effect ends with its colour effect, on both pads of the deck.
    if (auto* xy = jmvc.xyPanel (d + 1))
        xy->holdRelease();
    if (auto* tiko = jmvc.tikoPanel (d + 1))
        tiko->holdRelease();
    auto* facade = jmvc.getDJSystemFunction_();
    auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr;
    if (auto* component = effecter != nullptr ? effecter->getColourComp (d) : nullptr)
        component->selectColorFx (index);
    (d == 0 ? jmvc.XyPadCfx1_ : jmvc.XyPadCfx2_) = index;
    // The compact panel's pad shows the deck's colour effect at once.
    if (auto* tiko = jmvc.tikoPanel (d + 1); tiko != nullptr && tiko->CfxTitle_ != nullptr)
    {
        tiko->CfxTitle_->setText (tiko->CfxTitleArray_[index]);
        tiko->cfxBtnColor (index);
    }
}

} // namespace deck
