// The deck screen's jog wheels: building them in the layout pass, the
// touch-down and lift on a wheel, and the decks' load animation with the
// views and calls it uses.

#include "JogMainViewController.h"

#include "DeckStateFormat.h"
#include "HorizontalWaveView.h"
#include "JogaView.h"
#include "layouts/JogbView.h"
#include "layouts/JogcView.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/screens/shell/Palette.h"
#include "Source/waveform/views/WaveLoudView.h"

#include <algorithm>

namespace deck
{

JogbView* JogMainViewController::jogWheels() const
{
    return dynamic_cast<JogbView*> (JogbView_.get());
}

void JogMainViewController::createJogViews()
{
    if (jogWheels() != nullptr || ! geometry_.isLaidOut())
        return;
    auto wheels = std::make_shared<JogbView> (*this);
    wheels->identifier = "JogbView";
    wheels->setBackgroundColour (shell::Palette::black);
    wheels->setFrame (JogbView_ != nullptr ? JogbView_->getFrame()
                                           : shell::SizeCompatibility::RectMake_SafeArea (0.0f, 87.0f, 667.0f, 218.0f, { 667.0, 375.0 }));
    // In the stand-in's place in the stacking order too, so the display-mode
    // switch shows and hides it.
    auto* root = getView();
    const auto& stack = root->subviews();
    const auto standIn = std::find (stack.begin(), stack.end(), JogbView_);
    const int place = standIn != stack.end() ? (int) (standIn - stack.begin()) : (int) stack.size();
    if (JogbView_ != nullptr)
    {
        wheels->setHidden (JogbView_->isHidden());
        JogbView_->removeFromSuperview();
    }
    root->insertSubview (wheels, place);
    JogbView_ = wheels;
    wheels->createView();
}

//==============================================================================
// Touches on a wheel: the touch-down scratches a loaded deck and enlarges
// its marker; a lift that no scratch gesture took (a tap) ends it. The
// gesture's own lift is the wheel view's.

namespace
{
// The deck (index) whose wheel the touches' view is, or -1: only the view of
// one touch of the set counts.
int touchedWheel (const JogbView* wheels, const ui::TouchSet& touches)
{
    if (wheels == nullptr || touches.empty())
        return -1;
    for (int d = 0; d < 2; ++d)
        if (touches.front()->view == wheels->JogView_[(size_t) d].get())
            return d;
    return -1;
}
} // namespace

void JogMainViewController::touchesBegan (const ui::TouchSet& touches)
{
    auto* wheels = jogWheels();
    const int d = touchedWheel (wheels, touches);
    auto* p = d >= 0 ? player (d) : nullptr;
    if (p == nullptr || ! DeckStateFormat::isLoaded (playMode (d)))
        return;
    (d == 0 ? isScraching1_ : isScraching2_) = true;
    p->eventJogTouch (JogbView::kTouchDown, 0);
    wheels->setRingMarker (d, true);
}

void JogMainViewController::touchesEnded (const ui::TouchSet& touches)
{
    auto* wheels = jogWheels();
    const int d = touchedWheel (wheels, touches);
    if (d < 0 || (d == 0 ? Scratching1_ : Scratching2_))
        return;
    if (auto* p = player (d))
        p->eventJogTouch (JogbView::kTouchUp, 0);
    wheels->setRingMarker (d, false);
}

void JogMainViewController::touchesCancelled (const ui::TouchSet& touches)
{
    touchesEnded (touches);
}

//==============================================================================
// The load animation's views and calls.

std::unique_ptr<waveform::DeckLoadAnimation> JogMainViewController::makeLoadAnimation()
{
    waveform::DeckLoadAnimation::Hooks hooks;
    hooks.views = [this] (int d) {
        waveform::DeckLoadAnimation::DeckViews views;
        if (auto* wheels = jogWheels(); wheels != nullptr && wheels->CoverArtJog_[0] != nullptr)
        {
            views.coverArt = wheels->CoverArtJog_[(size_t) d].get();
            views.monochrome = wheels->MonoCoverArtJog_[(size_t) d].get();
            views.rings = { wheels->JogInnerRing_[(size_t) d].get(), wheels->JogOuterRing_[(size_t) d].get(),
                            wheels->JogRingMarker_[(size_t) d].get() };
        }
        if (JogaView_ != nullptr)
            views.deckNumber = JogaView_->DeckNumberLabel_[(size_t) d].get();
        return views;
    };
    hooks.setCrossFaderColor = [this] (int d, juce::Colour colour) {
        if (auto* panel = centrePanel())
            d == 0 ? panel->setCrossFaderColor1_ (colour) : panel->setCrossFaderColor2_ (colour);
    };
    hooks.overview = [this] (int d) -> waveform::WaveLoudWaveView* {
        auto& overview = d == 0 ? LoudView1_ : LoudView2_;
        return overview != nullptr ? overview->waveView.get() : nullptr;
    };
    hooks.zoomViews = [this] {
        std::vector<waveform::WaveZoomTwinView*> views { zoomWaves.JogZoomTwinView_.get(), zoomWaves.VerticalZoomTwinView_.get(),
                                                         zoomWaves.VerticalTikoZoomTwinView_.get() };
        if (auto& horizontal = zoomWaves.HorizontalWaveView_)
        {
            views.push_back (horizontal->ZoomTwinView_.get());
            views.push_back (horizontal->TikoZoomTwinView_.get());
        }
        return views;
    };
    hooks.elapsedMs = [this] (int d) {
        auto* state = deckState (d);
        return state != nullptr ? (double) state->getElapsedTimeMs (false) : 0.0;
    };
    hooks.removeLaunchCover = [this] (int d) { liftLaunchCover (d + 1); };
    return std::make_unique<waveform::DeckLoadAnimation> (std::move (hooks));
}

} // namespace deck
