/*
 * Routes control reports, each with a numeric slider type or button id, to the views that mirror
 * them. Slider values, button states and button presses have an entry method each; the first two
 * hand the larger cases to methods of their own, while presses end as lesson notifications. Many
 * views can be absent and are tested before use, while the sync, slicer and sampler states are
 * stored on the screen regardless. Some stored flags carry over to the next report: sync compares
 * the current pair with the previous one to see a change.
 */
#include "DeckDJSystemUpdateGUI.h"
#include "PerformanceSamplerView.h"
#include "PerformanceTikoView.h"

#include "ControllerPagePanel.h"
#include "JogbCommonView.h"
#include "DeckStateFormat.h"
#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"
#include "VerticalWaveView.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "layouts/JogbView.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/waveform/views/SyncAnimationView.h"

namespace deck
{

namespace
{
const juce::Colour kSlicerLabelOff { 112, 112, 112 }, kSlicerLabelOn { 103, 92, 255 };
const juce::Colour kCfxLabelOff { 112, 112, 112 }, kCfxLabelOn { 103, 92, 255 };
const juce::Colour kSyncRingColour = juce::Colour (200, 200, 200).withAlpha (0.5f);
} // namespace

void DeckDJSystemUpdateGUI::updateSliderPos (JogMainViewController& screen, int type, float value)
{
    if (type == kTempoDeck1 || type == kTempoDeck2)
    {
        // The deck's tempo slider and its fill.
        if (auto* slider = screen.DeckSliderCommon.tempoSlider (type))
        {
            slider->setValue (value);
            // The fill is drawn from the value read back from the slider, not from the report, so
            // the two agree even if the slider adjusts what it is given.
            screen.DeckSliderCommon.sliderColorMeter (0, type, (float) slider->getValue());
        }
        return;
    }
    if (type == kCrossFader)
    {
        if (auto* panel = screen.centrePanel(); panel != nullptr && panel->CrossFader_ != nullptr)
        {
            panel->CrossFader_->setValue (value);
            // The edge flag and the fill use the slider's own value. The calls after this block
            // take the reported one, and run without a panel too.
            panel->updateCrossFaderEdgeFlag ((float) panel->CrossFader_->getValue());
            screen.DeckSliderCommon.sliderColorMeter (3, 0, (float) panel->CrossFader_->getValue());
        }
        screen.nowPlayingFollowsCrossFader (value);
        // The transition effect follows the crossfader, whatever moved it.
        if (auto* facade = screen.getDJSystemFunction_())
            if (auto* transition = facade->getUiManager().getTransition())
                transition->crossFaderMoved (value);
        return;
    }
    // This whole range of ids shares one notification; the sliderID in its user info tells the
    // sliders apart.
    if (type >= kFirstMixerSlider && type <= kLastMixerSlider)
    {
        // The EQ panels move their sliders from this.
        juce::NamedValueSet info;
        info.set ("sliderID", type);
        info.set ("value", value);
        platform::NotificationCenter::defaultCenter().post ("EqUpdateSlider", &typeid (DeckDJSystemUpdateGUI), info);
        return;
    }
    // The headphone mix post carries no value, so a listener has to read the mix elsewhere. For
    // the colour knobs the deck index is the distance from kColourFxDeck1, which needs deck 2's id
    // to be the next number.
    if (type == kHeadphoneMix)
        platform::NotificationCenter::defaultCenter().post ("DeviceNotificationMasterHPRatioChanged");
    else if (type == kColourFxDeck1 || type == kColourFxDeck2)
        colourFxKnobMoved (screen, type - kColourFxDeck1, value);
}

void DeckDJSystemUpdateGUI::updateDeckButtonState (JogMainViewController& screen, int deck, int buttonId, int state)
{
    const int deckIndex = deck == 0 ? 0 : 1;
    // Only state 1 counts as on for sync, slicer and headphone cue. The sampler pads are given the
    // state number itself.
    const bool on = state == 1;
    if (buttonId == kBeatSync)
        syncChanged (screen, deckIndex, on);
    else if (buttonId == kSlicer)
        slicerChanged (screen, deckIndex, on);
    else if (buttonId == kHeadphoneCue)
        headphoneCueChanged (screen, deckIndex, on);
    else if (buttonId >= kFirstSamplerPad && buttonId <= kLastSamplerPad)
        samplerPadChanged (screen, deckIndex, buttonId, state);
}

void DeckDJSystemUpdateGUI::updateDeckButtonPressed (JogMainViewController&, int deck, int buttonId, bool pressed)
{
    // Releases are dropped, so a press and its release post once between them.
    if (! pressed)
        return;
    // The lessons wait for deck 2's sync and headphone cue only.
    const char* lesson = nullptr;
    if (buttonId == kPlay)
        lesson = deck == 0 ? "NotificationPlay_1" : "NotificationPlay_2";
    else if (buttonId == kBeatSync && deck == 1)
        lesson = "NotificationSync_2";
    else if (buttonId == kHeadphoneCue && deck == 1)
        lesson = "NotificationHeadCue_2";
    // Still null for deck 1's sync and headphone cue and for buttons not named above; nothing is
    // posted then.
    if (lesson != nullptr)
        platform::NotificationCenter::defaultCenter().post (lesson);
}

void DeckDJSystemUpdateGUI::colourFxKnobMoved (JogMainViewController& screen, int deckIndex, float value)
{
    // Lit while the knob is anywhere but exactly at its centre.
    const bool on = value != 0.0f;
    if (auto& strip = pick (deckIndex, screen.JogbCommonView1_, screen.JogbCommonView2_))
    {
        if (strip->CfxSettingLabel_ != nullptr)
            strip->CfxSettingLabel_->setTextColour (on ? kCfxLabelOn : kCfxLabelOff);
        if (strip->CfxSettingBtn_ != nullptr)
            strip->CfxSettingBtn_->setImage (ui::Image::named (on ? "btn_cfx_2slc" : "btn_cfx_1nrm"));
    }
    if (auto* panel = dynamic_cast<ControllerPagePanel*> (pick (deckIndex, screen.JogWcView1_, screen.JogWcView2_).get()))
        panel->cfxSettingOn (on);
    // The compact controller's pad follows the knob up and down (+1 near
    // its top, -1 near its bottom), unless a finger is on it.
    auto* tiko = screen.tikoPanel (deckIndex + 1);
    if (tiko == nullptr || tiko->isTouch_ || tiko->PadView_ == nullptr)
        return;
    // The margin scales with the screen, not with the pad: a main screen 500 high gives 20.
    const double margin = 0.04 * screen.geometry().mainScreenHeight;
    // The value is clamped to -1..1 and spread over the height between the margins, top first
    // because y grows downwards. For a pad 300 high and a margin of 20, +1 gives 20, 0 gives 20 +
    // 0.5 * 260 = 150, and -1 gives 280.
    const double y = margin + (1.0 - juce::jlimit (-1.0, 1.0, (double) value)) / 2.0 * (tiko->PadView_->height() - 2.0 * margin);
    for (const auto& view : tiko->PadView_->subviews())
    {
        view->setCenter ({ view->getCenter().x, y });
        // Taken after the move, so the colour belongs to the new position. Subviews with tag 0
        // move along but keep their colour.
        if (view->tag != 0)
            view->setBackgroundColour (tiko->xyPointGradationColor (view->getCenter()).withAlpha (0.2f));
    }
}

void DeckDJSystemUpdateGUI::samplerPadChanged (JogMainViewController& screen, int deckIndex, int padId, int state)
{
    // The subtraction turns the id into an index from 0, so the id must lie in the sampler range,
    // as updateDeckButtonState checks before calling. The panels below take the id unshifted.
    screen.SamplerPadState_[(size_t) deckIndex][(size_t) (padId - kFirstSamplerPad)] = state;
    if (auto* sampler = screen.samplerPanel (deckIndex + 1))
        sampler->samplerState (padId, state);
    if (auto* panel = dynamic_cast<ControllerPagePanel*> (pick (deckIndex, screen.JogWcView1_, screen.JogWcView2_).get()))
        panel->samplerState (padId, state);
}

void DeckDJSystemUpdateGUI::syncChanged (JogMainViewController& screen, int deckIndex, bool on)
{
    if (auto* panel = screen.centrePanel())
        if (auto& button = pick (deckIndex, panel->SyncBtn1_, panel->SyncBtn2_))
            button->setImage (ui::Image::named (on ? "btn_sync_2slc.png" : "btn_sync_1nrm.png"));
    // Must be set before the comparison below, which looks at both decks' new state.
    pick (deckIndex, screen.isSync1_, screen.isSync2_) = on;

    // The rings appear once each time the two decks become synced with each
    // other, and only in the jog layout.
    const bool changed = screen.isSync1_ != screen.PrevSync1_ || screen.isSync2_ != screen.PrevSync2_;
    // `changed` keeps a repeated report from adding a second set of rings. Deck 1 on, then deck 2
    // on brings them at the second report; deck 2 reported on again finds the previous flags equal
    // and adds nothing.
    if (screen.isSync1_ && screen.isSync2_ && changed && screen.DisplayMode_ == 0)
        if (auto* wheels = screen.jogWheels())
            for (auto& coverArt : wheels->CoverArtJog_)
            {
                if (coverArt == nullptr)
                    continue;
                auto ring = std::make_shared<waveform::SyncAnimationView> (
                    ui::Rect { 0.0, 0.0, coverArt->width(), coverArt->height() }, kSyncRingColour);
                // The tag lets a ring be told from the cover art's other subviews.
                ring->tag = kSyncRingTag;
                // Each ring goes by itself once neither deck is in sync.
                ring->anyDeckSynced = [&screen] { return screen.isSync1_ || screen.isSync2_; };
                // The callback is in place before the animation starts. It holds the screen by
                // reference, so the screen must outlive the ring.
                coverArt->addSubview (ring);
                ring->startAnimating();
            }
    // Stored after the comparison and on every report, so a deck that leaves sync and returns
    // counts as a change and brings the rings again.
    screen.PrevSync1_ = screen.isSync1_;
    screen.PrevSync2_ = screen.isSync2_;
}

namespace
{
// The slicer's state on one waveform panel (either layout; null: none).
template <typename Panel>
void showSlicerOn (Panel* panel, size_t d, bool on)
{
    if (panel == nullptr)
        return;
    panel->SlicerLabel_[d]->setTextColour (on ? kSlicerLabelOn : kSlicerLabelOff);
    panel->SlicerBtn_[d]->setBackgroundImage (ui::Image::named (on ? "btn_general_2slc" : "btn_general_1nrm"));
}

// Shows or hides one deck's six edit and grid controls in one layout as a group; any of them may
// be missing.
template <typename Panel>
void showEditControls (Panel* panel, size_t d, bool shown)
{
    if (panel == nullptr)
        return;
    // A braced list needs a single element type, so each pointer is cast to ui::View* first.
    for (ui::View* v : { (ui::View*) panel->ZoomViewBtnBack_[d].get(), (ui::View*) panel->WaveEditBackView_[d].get(),
                         (ui::View*) panel->GridView_[d].get(), (ui::View*) panel->GridBtn_[d].get(),
                         (ui::View*) panel->WaveEditView_[d].get(), (ui::View*) panel->WaveEditBtn_[d].get() })
        if (v != nullptr)
            v->setHidden (! shown);
}

// The edit panel comes back closed.
template <typename Panel>
void showEditPanelClosed (Panel* panel, size_t d)
{
    if (panel == nullptr)
        return;
    // The closed look is the normal button image with the plain arrow. Only the edit view and its
    // button come back: the grid controls are left as they are, and the slicer's button gives up
    // its place.
    panel->WaveEditView_[d]->image = ui::Image::named ("btn_general_1nrm");
    panel->WaveEditBtn_[d]->setImage (ui::Image::named ("icon_arrow_1nrm"));
    panel->WaveEditView_[d]->setHidden (false);
    panel->WaveEditBtn_[d]->setHidden (false);
    panel->SlicerBtn_[d]->setHidden (true);
}
} // namespace

void DeckDJSystemUpdateGUI::slicerChanged (JogMainViewController& screen, int deckIndex, bool on)
{
    // Stored first and without conditions, so the flag is right even when neither waveform layout
    // exists.
    pick (deckIndex, screen.SlicerOn1_, screen.SlicerOn2_) = on;
    auto& waves = screen.zoomWaves;
    auto* horizontal = waves.HorizontalWaveView_.get();
    auto* vertical = waves.VerticalWaveView_.get();
    const auto d = (size_t) deckIndex;
    // A reference, so clearing it below changes the deck's stored flag and not a copy.
    auto& closeFlag = waves.isWaveEditPanelCloseFlag[d];
    if (on)
    {
        // The beat-grid panel closes as its button would; the slicer's
        // button takes the edit controls' place.
        if (waves.GridViewDisp[d])
            screen.DeckBtnGrid.btnGridDidPush (deckIndex + 1);
        // Comes after the grid button's push, so the edit controls end up hidden whatever that
        // push did to them.
        showEditControls (horizontal, d, false);
        showEditControls (vertical, d, false);
        if (horizontal != nullptr && horizontal->SlicerBtn_[d] != nullptr)
            horizontal->SlicerBtn_[d]->setHidden (false);
        if (vertical != nullptr && vertical->SlicerBtn_[d] != nullptr)
            vertical->SlicerBtn_[d]->setHidden (false);
        waves.WaveEditViewDisp[d] = true;
    }
    else
    {
        const auto hiddenOrNone = [] (const std::shared_ptr<ui::View>& v) { return v == nullptr || v->isHidden(); };
        // The edit controls return only when neither deck has a performance view up and both JogWb
        // views are hidden or absent. A panel open on one deck therefore holds back the other
        // deck's controls as well.
        if (! screen.PerformanceViewDisp1_ && ! screen.PerformanceViewDisp2_ && hiddenOrNone (screen.JogWbView1_)
            && hiddenOrNone (screen.JogWbView2_))
        {
            // A set flag is used up by one slicer-off: it is cleared and the edit panel returns
            // closed. With the flag clear, the whole group of controls is shown instead.
            if (closeFlag)
            {
                closeFlag = false;
                showEditPanelClosed (horizontal, d);
                showEditPanelClosed (vertical, d);
            }
            else
            {
                showEditControls (horizontal, d, true);
                showEditControls (vertical, d, true);
            }
        }
    }
    // Done for on and off alike, outside the panel test, so the label and button image follow the
    // slicer even when the edit controls were left alone.
    showSlicerOn (horizontal, d, on);
    showSlicerOn (vertical, d, on);
}

void DeckDJSystemUpdateGUI::headphoneCueChanged (JogMainViewController& screen, int deckIndex, bool on)
{
    auto* info = screen.JogaView_.get();
    if (info == nullptr)
        return;
    const auto d = (size_t) deckIndex;
    // The background and the icon are separate views, so each is tested and switched on its own;
    // one can be missing without holding back the other.
    if (info->HeadPhoneCueView_[d] != nullptr)
        info->HeadPhoneCueView_[d]->image = ui::Image::named (on ? "btn_moncue_2slc" : "btn_moncue_1nrm");
    if (info->HeadPhoneCueBtn_[d] != nullptr)
        info->HeadPhoneCueBtn_[d]->setImage (ui::Image::named (on ? "icon_moncue_2slc.png" : "icon_moncue_1nrm.png"));
}

} // namespace deck
