/*
 * Bends a deck's tempo while a finger holds one of its + or - buttons. The pressed image laid over
 * a button doubles as the record that its hold is live: a press adds it, ends the opposite
 * button's hold and takes over the bend, and a release without it does nothing.
 */
#include "DeckButton_PitchBend.h"

#include "DeckButton_Common.h"
#include "JogMainViewController.h"

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

void DeckButton_PitchBend::setBend (int tag, float bend)
{
    // The tag is 1-based and the player index 0-based, so tag 2 reaches player 1.
    if (tag != 1 && tag != 2)
        return;
    auto* player = jmvc.player (tag - 1);
    if (auto* control = player != nullptr ? player->getDeck() : nullptr)
        control->setBendDiff (player->getClient(), bend);
}

void DeckButton_PitchBend::press (ui::View& button, bool plus)
{
    // A repeated press adds no second overlay but sends the bend again. The offset centres the
    // image: (31 - 100) / 2 = -34.5.
    if (DeckButton_Common::overlayOf (button, DeckButton_Common::kPressedTag) == nullptr)
    {
        // The pressed image is larger than the 31-point button and centred
        // on it.
        auto pressed = std::make_shared<ui::ImageView> (
            shell::SizeCompatibility::RectMake_XY (-34.5f, -34.5f, 100.0f, 100.0f, { 31.0, 31.0 }, true, true));
        pressed->image = ui::Image::named (plus ? "btn_tempo_plus_4prs" : "btn_tempo_minus_4prs");
        pressed->tag = DeckButton_Common::kPressedTag;
        // Touches must reach the button below, which the larger image covers.
        pressed->userInteractionEnabled = false;
        button.addSubview (pressed);
    }
    setBend (button.tag, plus ? kBendStep : -kBendStep);

    const auto& panel = button.tag == 1 ? jmvc.TempoEditView1_ : jmvc.TempoEditView2_;
    if (panel != nullptr && jmvc.DeckBtnCommon != nullptr)
        if (auto* opposite = panel->viewWithIdentifier (plus ? "BendMinus" : "BendPlus"))
            jmvc.DeckBtnCommon->btnTouchUp (*opposite);
}

void DeckButton_PitchBend::release (ui::View& button)
{
    if (DeckButton_Common::overlayOf (button, DeckButton_Common::kPressedTag) == nullptr)
        return;
    if (jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchUp (button);
    // Reached only by the button whose hold was live, so a late release cannot cancel the opposite
    // button's bend.
    setBend (button.tag, 0.0f);
}

} // namespace deck
