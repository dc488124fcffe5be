/*
 * Changes which of three sibling layout views fills the deck area. switchTo does the bookkeeping
 * of a mode change and hands the movement to slide, which places the views, animates them and
 * leaves the final visibility to finishSlide. The current mode lives in the screen's DisplayMode_,
 * which has to be updated before the slide because finishSlide reads it. A slide counter lets a
 * newer switch overrule the completion of an older one.
 */
#include "DeckButton_DisplayMode.h"

#include "DeckButton_PerfAndCtrl.h"
#include "HorizontalWaveView.h"
#include "JogHeaderView.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "PopupDisplaySelectBtn.h"
#include "VerticalWaveView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
constexpr int kJogRelease = 342;

// True for each type except 0, 3 and 4. finishSlide uses it to choose between a layout's
// TikoZoomTwinView_ and its ZoomTwinView_.
bool compactFamily (std::int64_t type) { return type != 0 && type != 3 && type != 4; }
} // namespace

void DeckButton_DisplayMode::scrachCancel()
{
    // Only a deck that is being scratched gets the release event, and a deck without a player is
    // skipped.
    for (int d = 0; d < 2; ++d)
        if (jmvc.zoomWaves.isScraching[(size_t) d])
            if (auto* player = jmvc.player (d))
                player->eventJogTouch (kJogRelease, 0);
}

void DeckButton_DisplayMode::switchTo (int mode)
{
    // An unknown mode, such as a bad stored value, falls back to the jog layout. This also keeps
    // mode a valid index for the three-entry tables below.
    if (mode < 0 || mode > 2)
        mode = 0;
    auto& waves = jmvc.zoomWaves;
    if (mode == 0 && jmvc.JogaView_ != nullptr)
        jmvc.JogaView_->createWave();
    else if (mode == 1 && waves.HorizontalWaveView_ != nullptr)
        waves.HorizontalWaveView_->createWave();
    else if (mode == 2 && waves.VerticalWaveView_ != nullptr)
        waves.VerticalWaveView_->createWave();
    scrachCancel();

    const int from = (int) jmvc.DisplayMode_;
    if (from == mode)
    {
        // No slide runs on this path, so finishSlide cannot raise the duration from its initial 0.
        // Raising it here makes the next real switch animate.
        ModeChangeAnimationTime_ = kSlideSeconds;
        // The layout's zoomed waveforms are sized all the same: the restore
        // of the jog layout at start is such a press, and it is the decks'
        // first sizing.
        waves.prepareLayout (mode);
    }
    else
    {
        static const char* const usageActions[3] = { "JOG", "HORIZONTAL", "VERTICAL" };
        // The closing call below passes 2, which means both decks. It runs while DisplayMode_
        // still holds the old layout, so the closing code judges the panels by the layout they
        // were opened in.
        jmvc.saveUsageEvent ("Qamo Layout", usageActions[mode], {}, 0);
        // The performance panels lie where the layout puts them.
        if (jmvc.DeckBtnPerfAndCtrl != nullptr)
            jmvc.DeckBtnPerfAndCtrl->performanceHidden (2);
        if (mode == 1 && waves.HorizontalWaveView_ != nullptr)
            waves.HorizontalWaveView_->closeWaveEdit();
        else if (mode == 2 && waves.VerticalWaveView_ != nullptr)
            waves.VerticalWaveView_->closeWaveEdit();
        if (auto& header = jmvc.JogHeaderView_; header != nullptr && header->PopupDisplaySelectBtn_ != nullptr)
        {
            static const char* const names[3] = { "btn_mode_jog", "btn_mode_hwave", "btn_mode_vwave" };
            auto& popup = *header->PopupDisplaySelectBtn_;
            ui::Button* buttons[3] = { popup.JogBtn_.get(), popup.HorizontalWaveBtn_.get(), popup.VerticalWaveBtn_.get() };
            // The pull-down may lack some buttons, so each is tested. The chosen mode gets the
            // selected image and the other two the normal one.
            for (int i = 0; i < 3; ++i)
                if (buttons[i] != nullptr)
                    buttons[i]->setImage (ui::Image::named (juce::String (names[i]) + (i == mode ? "_2slc" : "_1nrm")));
            header->DisplaySelectIcon_->image = ui::Image::named (juce::String (names[mode]) + "_2slc");
            header->DisplaySelectIcon_->setNeedsDisplay();
        }
        jmvc.DisplayMode_ = (std::uint64_t) mode;
        slide (from, mode);
        if (mode != 0)
            jmvc.startZoomWaveUpdate();
    }

    if (mode == 0)
    {
        // In the jog layout the zoom waveform is brought up only for a deck that is looping or
        // being scratched. If neither deck qualifies, the periodic update started for the waveform
        // layouts is stopped.
        bool shown = false;
        for (int d = 0; d < 2; ++d)
            if (waves.isLooping (d) || waves.JogTouchScrachSpining[(size_t) d])
            {
                jmvc.updateJogZoomWaveView (d, true);
                shown = true;
            }
        if (! shown)
            jmvc.stopZoomWaveUpdate();
    }
    else
    {
        jmvc.updateJogZoomWaveView (0, false);
        jmvc.updateJogZoomWaveView (1, false);
    }
    auto& defaults = platform::UserDefaults::standard();
    if (JogMainViewController::connectFennick())
        defaults.setInteger (mode, "FENNICK_DISPLAY_MODE");
    defaults.setInteger (mode, "STANDALONE_DISPLAY_MODE");
}

void DeckButton_DisplayMode::slide (int from, int to)
{
    const std::shared_ptr<ui::View> views[3] = { jmvc.JogbView_, jmvc.HorizontalWaveView_, jmvc.VerticalWaveView_ };
    auto* root = jmvc.getView();
    const double W = root != nullptr ? root->getBounds().getWidth() : 0.0;
    const double L = jmvc.safeAreaLeft;
    // Where each view waits (sign of W) before the slide, where the outgoing
    // one ends and where the incoming one starts: the horizontal layout
    // always comes from the left, the vertical from the right, the jog
    // layout from the side the outgoing view does not leave to.
    const int other = 3 - from - to;
    // Example for W = 800 and L = 0, going from vertical to jog: the horizontal view is parked at
    // -800, the vertical one leaves towards +800 and the jog view enters from -800. The parked
    // view thus never lies on the side the outgoing one moves to.
    double parked = 0.0, outgoingEnd = 0.0, incomingStart = 0.0;
    if (to == 1)
        parked = +1, outgoingEnd = +1, incomingStart = -1;
    else if (to == 2)
        parked = -1, outgoingEnd = -1, incomingStart = +1;
    else if (from == 2)
        parked = -1, outgoingEnd = +1, incomingStart = -1;
    else
        parked = +1, outgoingEnd = -1, incomingStart = +1;
    const auto moveX = [] (const std::shared_ptr<ui::View>& v, double x) {
        if (v == nullptr)
            return;
        auto f = v->getFrame();
        v->setFrame ({ x, f.getY(), f.getWidth(), f.getHeight() });
    };
    moveX (views[other], L + parked * W);
    moveX (views[to], L + incomingStart * W);
    for (int i : { from, to })
        if (views[i] != nullptr)
            views[i]->setHidden (false);

    // The number is taken before the animation starts and captured by value, so the completion can
    // tell whether it still belongs to the latest slide.
    const auto generation = ++slideGeneration;
    ui::View::animate (
        ModeChangeAnimationTime_, 0.0, ui::View::Curve::easeInOut,
        [=, this] {
            moveX (views[to], L);
            moveX (views[from], L + outgoingEnd * W);
            jmvc.zoomWaves.prepareLayout (to);
        },
        [this, generation, weakAlive = std::weak_ptr<bool> (alive)] (bool) {
            // The expiry test must come before the member call, since this object may be gone when
            // the completion runs.
            if (weakAlive.lock() != nullptr)
                finishSlide (generation);
        });
}

void DeckButton_DisplayMode::finishSlide (std::uint64_t generation)
{
    // Done even for an overtaken slide, so the zero duration of the first switch does not last
    // beyond it.
    ModeChangeAnimationTime_ = kSlideSeconds;
    // A later switch began during this slide: its own end settles the views.
    if (generation != slideGeneration)
        return;
    // Visibility follows the mode stored now and is set for all three views, which also hides the
    // parked one.
    const int mode = (int) jmvc.DisplayMode_;
    const std::shared_ptr<ui::View> views[3] = { jmvc.JogbView_, jmvc.HorizontalWaveView_, jmvc.VerticalWaveView_ };
    for (int i = 0; i < 3; ++i)
        if (views[i] != nullptr)
            views[i]->setHidden (i != mode);
    auto& waves = jmvc.zoomWaves;
    const bool compact = compactFamily (jmvc.ConnectDeviceType_);
    if (mode == 1 && waves.HorizontalWaveView_ != nullptr)
        (compact ? waves.HorizontalWaveView_->TikoZoomTwinView_ : waves.HorizontalWaveView_->ZoomTwinView_)->setHidden (false);
    else if (mode == 2 && waves.VerticalWaveView_ != nullptr)
        (compact ? waves.VerticalWaveView_->TikoZoomTwinView_ : waves.VerticalWaveView_->ZoomTwinView_)->setHidden (false);
    else if (mode == 0 && waves.JogZoomTwinView_ != nullptr)
        waves.JogZoomTwinView_->setHidden (false);
}

} // namespace deck
