/*
 * Builds a small pull-down with three display mode buttons and passes the touched one's tag to the
 * deck screen's mode switch. creatView makes the views once, and btnDisplaySelectOff hides the
 * pull-down together with the screen's backdrop.
 */
#include "PopupDisplaySelectBtn.h"

#include "DeckButton_DisplayMode.h"
#include "JogHeaderView.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

namespace
{
ui::Rect onBase (double x, double y, double w, double h, ui::Size base)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, base, true, true);
}
} // namespace

PopupDisplaySelectBtn::PopupDisplaySelectBtn (JogHeaderView& header) : jogHeaderView (header) {}

void PopupDisplaySelectBtn::creatView()
{
    const ui::Size base { 162.0, 61.0 }, bodyBase { 157.0, 54.0 };
    beak = std::make_shared<ui::ImageView> (onBase (67.0, 0.0, 28.0, 12.0, base));
    beak->image = ui::Image::named ("img_popup_beak_t.png");
    body = std::make_shared<ui::ImageView> (onBase (2.5, 6.5, 157.0, 54.0, base));
    body->image = ui::Image::named ("img_popup_base.png");
    // Added before the body, which therefore covers the beak's lower part: the beak reaches down
    // to 12 while the body starts at 6.5.
    addSubview (beak);
    addSubview (body);

    struct Mode
    {
        std::shared_ptr<ui::Button>* button;
        int tag;
        double x;
        const char* image;
        const char* identifier;
    };
    // Listed from left to right. The tag is the mode number given to switchTo, and the pointer
    // says which member receives the button.
    const Mode modes[] = { { &HorizontalWaveBtn_, 1, 12.5, "btn_mode_hwave_1nrm", "Horizontal" },
                           { &JogBtn_, 0, 63.5, "btn_mode_jog_2slc", "" },
                           { &VerticalWaveBtn_, 2, 115.0, "btn_mode_vwave_1nrm", "" } };
    for (const auto& mode : modes)
    {
        // Positions are relative to the body, so they scale against its 157 × 54 size and not the
        // popup's 162 × 61.
        auto button = std::make_shared<ui::Button> (onBase (mode.x, 13.0, 30.0, 30.0, bodyBase));
        button->tag = mode.tag;
        button->identifier = mode.identifier;
        button->setImage (ui::Image::named (mode.image));
        button->dimsWhenDisabled = false;
        // Copied because the handler outlives the local modes table.
        const int tag = mode.tag;
        // The pull-down closes first, so it never stays open over the new layout.
        button->addTarget (ui::Control::touchDown, [this, tag] (ui::Control&, ui::Control::Event) {
            btnDisplaySelectOff();
            if (auto& modeSwitch = jogHeaderView.screen().DeckBtnDisplayMode)
                modeSwitch->switchTo (tag);
        });
        body->addSubview (button);
        *mode.button = button;
    }
    for (int i = 0; i < 2; ++i)
    {
        separators[i] = std::make_shared<ui::View> (onBase (i == 0 ? 52.0 : 103.0, 14.5, 1.0, 27.0, bodyBase));
        separators[i]->setBackgroundColour (juce::Colour (60, 60, 60));
        body->addSubview (separators[i]);
    }
}

void PopupDisplaySelectBtn::btnDisplaySelectOff()
{
    setHidden (true);
    if (auto& backdrop = jogHeaderView.screen().DisplaySelectPullDownBackView_)
        backdrop->setHidden (true);
}

} // namespace deck
