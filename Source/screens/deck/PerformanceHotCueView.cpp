/*
 * Builds the eight pads and the DELETE, CLOSE and deck-number controls, lays them out, and turns
 * touches into calls on the deck's UI player or, for a deletion, on the engine. createView has to
 * run first, since the layout and the handlers work on the controls it makes. Pad looks arrive by
 * two routes, a full refresh from the screen's stored states and a single engine report, and both
 * end in showPadState. Delete mode is one flag that the DELETE button flips and a pad press reads.
 * Pad tags run from 1 to 8, while the player and the arrays count from 0.
 */
#include "PerformanceHotCueView.h"

#include "DeckPanelControls.h"
#include "DeckStateFormat.h"
#include "DeckButton_Common.h"
#include "JogFennickcView.h"
#include "JogMainViewController.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

namespace
{
// Serves both as the colour of an empty pad and as the DELETE text while delete mode is off.
const juce::Colour kHotCueGrey { 112, 112, 112 };
const juce::Colour kHotCueLoopOrange { 250, 140, 0 };
const juce::Colour kHotCueDeleteViolet { 103, 92, 255 };
// Indexed by pad number from 0, in the same order as the label keys below, so a colour and its
// letter have to move together.
const juce::Colour kHotCuePadColours[PerformanceHotCueView::kPads] = {
    { 255, 11, 0 }, { 69, 172, 219 }, { 142, 220, 69 }, { 170, 114, 255 },
    { 48, 210, 155 }, { 248, 110, 29 }, { 47, 96, 254 }, { 243, 230, 21 },
};
const char* const kHotCuePadKeys[PerformanceHotCueView::kPads] = { "BasicHotCueA", "BasicHotCueB", "BasicHotCueC", "BasicHotCueD",
                                                             "BasicHotCueE", "BasicHotCueF", "BasicHotCueG", "BasicHotCueH" };

// Posts only while the screen has a tutorial view, so ordinary use sends no notifications from
// here.
void postHotCueTutorial (const JogMainViewController& screen, const char* name)
{
    if (screen.tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post (name, nullptr, {});
}
} // namespace

// A pad number outside 0..7 gets the empty grey instead of reading past the table.
juce::Colour PerformanceHotCueView::padColour (int pad)
{
    return pad >= 0 && pad < kPads ? kHotCuePadColours[pad] : kHotCueGrey;
}

void PerformanceHotCueView::createView (int index)
{
    // Cleared here because the delete marks are made hidden below and the DELETE button gets its
    // normal look at the end; flag and look have to start out in agreement.
    HotCueDelete_ = false;
    // Index 0 gives deck 1 and index 2 gives deck 2, the two values the header works with.
    Deck_ = index < 2 ? 1 : 2;
    using Controls = DeckPanelControls;
    for (int pad = 0; pad < kPads; ++pad)
    {
        // The tag is the pad number plus one, and the touch handlers subtract it again. The
        // identifier carries two underscores, so the first pad is "HotCue__1".
        auto button = Controls::makeButton (jmvc, *this, pad + 1, {}, "HotCue_" + juce::String ("_") + juce::String (pad + 1), Controls::Press::none,
                                            [this] (ui::Control& b) { btnHotCueDidPush (&b); });
        button->setBackgroundColour (kHotCueGrey);
        button->cornerRadius = 3.0;
        // Releases outside the pad and cancelled touches count as well; without them a finger that
        // slides off would leave the cue on in the player, with no hotCueOff to follow.
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                           [this] (ui::Control& b, ui::Control::Event) { btnHotCueDidUp (&b); });
        HotCueLabel_[(size_t) pad] = Controls::makeLabel (*button, shell::Texts::get (kHotCuePadKeys[pad]), juce::Colours::black);
        // Walks over the addresses of the two array slots, so that one body can fill both and tell
        // by the address which picture belongs to which. The marks take no touches, so they do not
        // get in the way of the pad they lie on.
        for (auto* mark : { &HotCueDelView_[(size_t) pad], &HotCueLoopView_[(size_t) pad] })
        {
            *mark = std::make_shared<ui::ImageView>();
            (*mark)->image = ui::Image::named (mark == &HotCueDelView_[(size_t) pad] ? "icon_hotcue_delete_pfm.png" : "icon_hotloop_pfm.png");
            (*mark)->userInteractionEnabled = false;
            (*mark)->setHidden (true);
            button->addSubview (*mark);
        }
        HotCueBtn_[(size_t) pad] = button;
    }

    // Added before the DELETE button so that it lies beneath it. The button itself is given no
    // picture; the normal and selected art is swapped on this view.
    HotCueDeleteBackView_ = std::make_shared<ui::ImageView>();
    HotCueDeleteBackView_->userInteractionEnabled = false;
    addSubview (HotCueDeleteBackView_);
    // Tag 9 follows the pads' 1 to 8 and so cannot be mistaken for one of them.
    HotCueDeleteBtn_ = Controls::makeButton (jmvc, *this, 9, {}, "HotCueDelete", Controls::Press::square,
                                             [this] (ui::Control&) { btnHotCueDeleteDidPush (nullptr); });
    HotCueDeleteLabel_ = Controls::makeLabel (*HotCueDeleteBtn_, "DELETE", kHotCueGrey);

    DeckLbl_ = Controls::makeLabel (*this, juce::String (Deck_), Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);

    const auto close = Controls::makePanelClose (jmvc, *this, Deck_, "HotCueClose");
    HotCueCloseBtn_ = close.button;
    HotCueCloseLabel_ = close.label;
    HotCueCloseView_ = close.icon;

    identifier = "HotCuePanel";
    resizeObject (true);
}

void PerformanceHotCueView::resizeObject (bool resetDeleteLook)
{
    // Nothing can be placed before createView has made the controls.
    if (HotCueDeleteBtn_ == nullptr)
        return;
    // The entry controller has a delete of its own.
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    // Both the button and the art beneath it have to be hidden, as the art is a separate view and
    // would otherwise stay on screen.
    HotCueDeleteBtn_->setHidden (entry);
    HotCueDeleteBackView_->setHidden (entry);
    HotCueDeleteBtn_->identifier = entry ? juce::String() : juce::String ("HotCueDelete");

    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { wide ? 482.0 : 240.0, wide ? 108.0 : 213.0 };
    // Positions are written in the units of the base size chosen above; onBase receives that size
    // along with them.
    const auto rect = [&base] (double x, double y, double w, double h) { return DeckPanelControls::onBase (x, y, w, h, base); };
    const ui::Size pad { wide ? 87.0 : 53.0, wide ? 42.0 : 55.0 };
    const auto padFont = DeckPanelControls::font ("HelveticaNeue-Medium", 14.0f);
    const auto smallFont = DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f);
    for (int i = 0; i < kPads; ++i)
    {
        // Pad F is i = 5, so column 1 and row 1: its corner is at (129.5, 56.5) in the wide layout
        // and at (65.5, 108.5) in the other.
        const int column = i % 4, row = i / 4;
        auto& button = *HotCueBtn_[(size_t) i];
        button.setFrame (wide ? rect (37.5 + 92.0 * column, row == 0 ? 9.5 : 56.5, 87.0, 42.0)
                              : rect (9.5 + 56.0 * column, row == 0 ? 49.5 : 108.5, 53.0, 55.0));
        auto& label = *HotCueLabel_[(size_t) i];
        label.setFrame (DeckPanelControls::onBase (0.0, 0.0, pad.width, pad.height, pad));
        label.setFont (padFont);
        // The marks are subviews of the pad, so their positions are measured on the pad's own size
        // and not on the panel's.
        HotCueDelView_[(size_t) i]->setFrame (DeckPanelControls::onBase (wide ? 66.0 : 32.0, 0.0, 21.0, 21.0, pad, false));
        HotCueLoopView_[(size_t) i]->setFrame (DeckPanelControls::onBase (wide ? 63.0 : 32.0, wide ? 23.0 : 38.0, 19.0, 14.0, pad, false));
    }
    DeckLbl_->setFrame (wide ? rect (0.0, 0.0, 37.5, 108.0) : rect (1.5, 2.5, 46.0, 46.0));
    DeckLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 17.0f));
    const auto deleteFrame = wide ? rect (410.5, 66.5, 62.0, 32.0) : rect (168.5, 171.5, 62.0, 32.0);
    HotCueDeleteBtn_->setFrame (deleteFrame);
    HotCueDeleteBackView_->setFrame (deleteFrame);
    const ui::Size small { 62.0, 32.0 };
    HotCueDeleteLabel_->setFrame (DeckPanelControls::onBase (0.0, 0.0, 62.0, 32.0, small));
    HotCueDeleteLabel_->setFont (smallFont);
    DeckPanelControls::placePanelClose ({ HotCueCloseBtn_, HotCueCloseLabel_, HotCueCloseView_ },
                                        wide ? rect (410.5, 9.5, 62.0, 32.0) : rect (168.5, 9.5, 62.0, 32.0), smallFont);
    // Only the look goes back to normal here. A caller that passes true while delete mode is on
    // has to clear HotCueDelete_ itself, as createView does.
    if (resetDeleteLook)
    {
        HotCueDeleteBackView_->image = ui::Image::named ("btn_general_pfm_1nrm");
        HotCueDeleteLabel_->setTextColour (kHotCueGrey);
    }
}

void PerformanceHotCueView::showPadState (int pad, int state)
{
    // Covers a bad pad number and also a report that comes in before the panel is built, when the
    // slots are still null.
    if (pad < 0 || pad >= kPads || HotCueBtn_[(size_t) pad] == nullptr)
        return;
    HotCueBtn_[(size_t) pad]->setBackgroundColour (state == 1 ? padColour (pad) : state == 2 ? kHotCueLoopOrange : kHotCueGrey);
    // The mark is set on each call, so a pad that changes from hot loop to hot cue or to empty
    // loses it.
    HotCueLoopView_[(size_t) pad]->setHidden (state != 2);
}

void PerformanceHotCueView::updateHotCue()
{
    const auto& states = jmvc.zoomWaves.HotCueOn[Deck_ == 1 ? 0u : 1u];
    for (int pad = 0; pad < kPads; ++pad)
        showPadState (pad, states[(size_t) pad]);
}

void PerformanceHotCueView::confirmHotCue (int hotCue, int inTime, int outTime)
{
    // The cast turns a negative number into a very large one, so this single comparison rejects
    // both ends of the range.
    if ((unsigned) hotCue > 7u)
        return;
    // A hot loop that starts at exactly 0 shows empty here (the full
    // refresh shows it from its stored state).
    const int state = inTime >= 0 && outTime == 0 ? 1 : inTime > 0 && outTime > 0 ? 2 : 0;
    // A start of 5000 with an end of 0 gives state 1, 5000 with 9000 gives state 2, and a start of
    // -1 gives state 0.
    showPadState (hotCue, state);
}

djplay::UiPlayer* PerformanceHotCueView::loadedPlayer() const
{
    if (Deck_ != 1 && Deck_ != 2)
        return nullptr;
    auto* player = jmvc.player (Deck_ - 1);
    auto* state = player != nullptr ? player->getState() : nullptr;
    // A player without a state object counts as not loaded, so callers need just one null check.
    return state != nullptr && DeckStateFormat::isLoaded (state->getPlayMode()) ? player : nullptr;
}

void PerformanceHotCueView::btnHotCueDidPush (ui::View* pad)
{
    // The pressed look and the panelActed call come before the check for a loaded track, so the
    // pad responds to the finger even on an empty deck.
    if (pad != nullptr && jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchDwon (*pad);
    JogFennickcView::panelActed (jmvc, Deck_, 1);
    const int tag = pad != nullptr ? pad->tag : 0;
    if (tag < 1 || tag > kPads)
        return;
    auto* player = loadedPlayer();
    if (player == nullptr)
        return;
    if (! HotCueDelete_)
    {
        player->hotCueOn (tag - 1);
        postHotCueTutorial (jmvc, "NotificationHotCueON_1");
        return;
    }
    // The engine's cue numbers start at 2 (A).
    if (auto* engine = djengine::DjEngineIF::getInstance())
        engine->deleteHotCue (player->getDeckIndex(), tag + 1);
    postHotCueTutorial (jmvc, "NotificationHotCueDelON_1");
}

void PerformanceHotCueView::btnHotCueDidUp (ui::View* pad)
{
    if (pad == nullptr)
        return;
    if (jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchUp (*pad);
    // Sent whatever the delete mode is, so a pad held down while the mode is switched still gets
    // its release.
    if (auto* player = loadedPlayer())
        player->hotCueOff (pad->tag - 1);
}

void PerformanceHotCueView::btnHotCueDeleteDidPush (ui::View*)
{
    if (HotCueDeleteBackView_ == nullptr)
        return;
    // The new mode is worked out first and stored last; picture, text colour and marks are all set
    // from this one value, so they cannot drift apart.
    const bool on = ! HotCueDelete_;
    HotCueDeleteBackView_->image = ui::Image::named (on ? "btn_general_pfm_2slc" : "btn_general_pfm_1nrm");
    HotCueDeleteLabel_->setTextColour (on ? kHotCueDeleteViolet : kHotCueGrey);
    for (auto& mark : HotCueDelView_)
        mark->setHidden (! on);
    if (on)
        postHotCueTutorial (jmvc, "NotificationHotCueDel");
    HotCueDelete_ = on;
}

} // namespace deck
