#include "DeckButton_DisplayMode.h"

#include "JogHeaderView.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "PopupDisplaySelectBtn.h"

#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

void DeckButton_DisplayMode::switchTo (int mode)
{
    if (mode < 0 || mode > 2)
        mode = 0;
    jmvc.DisplayMode_ = (std::uint64_t) mode;
    const std::shared_ptr<ui::View> views[3] = { jmvc.JogbView_, jmvc.HorizontalWaveView_, jmvc.VerticalWaveView_ };
    for (int i = 0; i < 3; ++i)
        if (views[i] != nullptr)
            views[i]->setHidden (i != mode);
    jmvc.zoomWaves.prepareLayout (mode);
    if (mode == 0)
    {
        jmvc.stopZoomWaveUpdate();
        if (jmvc.JogaView_ != nullptr)
            jmvc.JogaView_->createWave();
    }
    else
        jmvc.startZoomWaveUpdate();

    if (auto& header = jmvc.JogHeaderView_; header != nullptr && header->PopupDisplaySelectBtn_ != nullptr)
    {
        static const char* const names[3] = { "btn_mode_jog", "btn_mode_hwave", "btn_mode_vwave" };
        auto& popup = *header->PopupDisplaySelectBtn_;
        ui::Button* buttons[3] = { popup.JogBtn_.get(), popup.HorizontalWaveBtn_.get(), popup.VerticalWaveBtn_.get() };
        for (int i = 0; i < 3; ++i)
            if (buttons[i] != nullptr)
                buttons[i]->setImage (ui::Image::named (juce::String (names[i]) + (i == mode ? "_2slc" : "_1nrm")));
        header->DisplaySelectIcon_->image = ui::Image::named (juce::String (names[mode]) + "_2slc");
        header->DisplaySelectIcon_->setNeedsDisplay();
    }
    platform::UserDefaults::standard().setInteger (mode, "STANDALONE_DISPLAY_MODE");
    static const char* const usageActions[3] = { "JOG", "HORIZONTAL", "VERTICAL" };
    jmvc.saveUsageEvent ("Qamo Layout", usageActions[mode], {}, 0);
}

} // namespace deck
