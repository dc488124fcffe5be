/*
 * Builds the centre panel with both decks' play, cue and sync buttons, the crossfader and the
 * transition pair, and passes their touches to the players, mixer and deck screen. Buttons carry
 * their deck number as tag, from which the handlers find the player. Crossfader moves, dragged or
 * by double tap, run through sliderCrossFaderOperation, which updates engine, effect, colours and
 * edge reporting in a fixed order. During an automix crossfade updateCrossFaderEdgeFlag also
 * glides the incoming deck's tempo. Flashing play buttons share one timer and phase. createView
 * has to come first, since layout and handlers use the controls it makes.
 */
#include "JogcView.h"

#include "Source/screens/deck/DeckButton_Common.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/DeckSlider_Common.h"
#include "Source/screens/deck/DeckStateFormat.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/TransitionFxViewController.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/waveform/render/ImageMask.h"

#include <algorithm>
#include <cmath>

namespace deck
{

namespace
{
// gestureDidSliderDoubleTap acts only on a view with this tag.
constexpr int kCrossFaderTag = 3;
constexpr double kFlashStep = 0.5; // each of the two flashing images shows this long (s)
const char* const kPlayImage = "btn_play_1nrm.png";
const char* const kPlayLitImage = "btn_play_2slc.png";
const char* const kCueLitImage = "btn_cue_2slc.png";
// A press can end inside, outside or by being cancelled; listening to all three keeps a held
// button from staying down.
constexpr unsigned kReleaseEvents = ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel;

// Design coordinates on a 667 × 70 panel. Only the transition pair asks for selfExpansion.
ui::Rect onCentrePanel (float x, float y, float w, float h, bool selfExpansion = false)
{
    return shell::SizeCompatibility::RectMake_XY (x, y, w, h, { 667.0, 70.0 }, selfExpansion, true);
}

// A round deck button: a dark disc with a ring, the glyph grey in the
// normal look and in `lit` with a ring of it in the lit look.
void roundButton (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour lit, bool selected,
                  const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& glyph)
{
    // All measures are shares of the width, so the button keeps its look at whatever size it is
    // drawn.
    const auto disc = a.reduced (a.getWidth() * 0.03f);
    g.setColour (juce::Colour (30, 30, 34));
    g.fillEllipse (disc);
    g.setColour (selected ? lit : juce::Colour (60, 60, 66));
    g.drawEllipse (disc.reduced (a.getWidth() * 0.02f), a.getWidth() * (selected ? 0.05f : 0.03f));
    // The glyph functions draw in the current colour, so it has to be set before the call. The
    // glyph gets the middle 40% of the width, 0.3 being taken off each side.
    g.setColour (selected ? lit : shell::Palette::grey112.brighter (0.3f));
    glyph (g, a.reduced (a.getWidth() * 0.3f));
}

void playGlyph (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::Path triangle;
    // Across the width the triangle takes the first 55%, one bar runs from 66% to 79% and the
    // other from 87% to the right edge.
    triangle.addTriangle (a.getX(), a.getY(), a.getX(), a.getBottom(), a.getX() + a.getWidth() * 0.55f, a.getCentreY());
    g.fillPath (triangle);
    const float bar = a.getWidth() * 0.13f;
    g.fillRect (a.getX() + a.getWidth() * 0.66f, a.getY(), bar, a.getHeight());
    g.fillRect (a.getRight() - bar, a.getY(), bar, a.getHeight());
}

void cueGlyph (juce::Graphics& g, juce::Rectangle<float> a)
{
    g.setFont (juce::Font (a.getHeight() * 0.75f, juce::Font::bold));
    // The text box is 1.4 times the glyph area's width, because the word at this height can be
    // wider than the area.
    g.drawText ("CUE", a.expanded (a.getWidth() * 0.2f, 0.0f), juce::Justification::centred, false);
}

void syncGlyph (juce::Graphics& g, juce::Rectangle<float> a)
{
    g.setFont (juce::Font (a.getHeight() * 0.6f, juce::Font::bold));
    g.drawText ("SYNC", a.expanded (a.getWidth() * 0.25f, 0.0f), juce::Justification::centred, false);
}

// The panel's own art, registered once by name unless the application
// already has an image of that name. Drawn to fill whatever button holds it.
void registerCentrePanelImages()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto add = [] (const juce::String& name, ui::Size size, ui::Image::Recipe recipe) {
        // An image already known by this name wins, so supplied artwork is not overwritten by the
        // drawn one.
        if (ui::Image::named (name).isNull())
            ui::Image::registerNamed (name, size, std::move (recipe));
    };
    const ui::Size fill { 1000.0, 1000.0 };
    const struct
    {
        const char* name;
        juce::Colour lit;
        void (*glyph) (juce::Graphics&, juce::Rectangle<float>);
    } buttons[] = { { "btn_play", juce::Colour (46, 204, 113), playGlyph },
                    { "btn_cue", juce::Colour (255, 162, 0), cueGlyph },
                    { "btn_sync", shell::Palette::deck2, syncGlyph } };
    // Each entry gives two images, such as "btn_play_1nrm.png" and "btn_play_2slc.png"; the play
    // and cue constants above rely on these endings.
    for (const auto& b : buttons)
        for (const bool selected : { false, true })
        {
            // Copied into locals so that the recipe captures values; the table they come from is
            // gone once this function returns.
            const auto lit = b.lit;
            const auto glyph = b.glyph;
            add (juce::String (b.name) + (selected ? "_2slc.png" : "_1nrm.png"), fill,
                 [lit, glyph, selected] (juce::Graphics& g, juce::Rectangle<float> a) { roundButton (g, a, lit, selected, glyph); });
        }
    add ("img_slider_knob.png", { 24.0, 40.0 }, [] (juce::Graphics& g, juce::Rectangle<float> a) {
        const auto body = a.reduced (a.getWidth() * 0.08f, a.getHeight() * 0.05f);
        g.setColour (juce::Colour (200, 200, 206));
        g.fillRoundedRectangle (body, body.getWidth() * 0.2f);
        g.setColour (juce::Colour (40, 40, 44));
        g.fillRect (body.getCentreX() - body.getWidth() * 0.06f, body.getY() + body.getHeight() * 0.15f, body.getWidth() * 0.12f,
                    body.getHeight() * 0.7f);
    });
    // Registered without an extension; the edit button looks it up by exactly this name.
    add ("btn_general_pfm_1nrm", { 38.0, 26.0 }, [] (juce::Graphics& g, juce::Rectangle<float> a) {
        g.setColour (juce::Colour (34, 34, 38));
        g.fillRoundedRectangle (a, 1.0f);
        g.setColour (juce::Colour (46, 46, 50));
        g.drawRoundedRectangle (a.reduced (0.5f), 1.0f, 1.0f);
    });
}
} // namespace

JogcView::JogcView (JogMainViewController& screen) : jmvc (screen)
{
    identifier = "JogcView";
    setBackgroundColour (shell::Palette::black);
    CrossFaderColor1_ = shell::Palette::deck1;
    CrossFaderColor2_ = shell::Palette::deck2;
}

JogcView::~JogcView()
{
    // The timer's callback holds a bare pointer to this view, so it must not fire after the view
    // is gone.
    if (flashTimer != nullptr)
        flashTimer->invalidate();
}

std::shared_ptr<ui::Button> JogcView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    return JogHeaderView::createBtn (parent, rect, image);
}

ui::Image JogcView::createColorImage (juce::Colour colour)
{
    // The recipe paints whatever area it is given in one colour, so the 1 × 1 size carries no
    // detail.
    return ui::Image ({ 1.0, 1.0 }, [colour] (juce::Graphics& g, juce::Rectangle<float> a) {
        g.setColour (colour);
        g.fillRect (a);
    });
}

//==============================================================================
void JogcView::createView()
{
    if (created)
        return;
    // Set before resizeObject is called below, which returns at once while this is false.
    created = true;
    // The buttons and the slider look their images up by name as they are made, so registration
    // comes first.
    registerCentrePanelImages();
    createDeckButtons (1);
    createCrossFader();
    createDeckButtons (2);
    createTransitionButtons();

    // The jump zones: invisible, beside the crossfader's ends.
    for (auto* zone : { &crossFaderJumpBtn1_, &crossFaderJumpBtn2_ })
    {
        *zone = createBtn (*this, {}, {});
        auto& button = **zone;
        // The tags run opposite to the member numbers: the zone left of the crossfader carries 2
        // and the one on the right 1. The jump handlers receive the button with this tag.
        button.tag = zone == &crossFaderJumpBtn1_ ? 2 : 1;
        button.addTarget (ui::Control::touchDown, [this] (ui::Control& sender, ui::Control::Event) {
            jmvc.DeckSliderCommon.cressFaderJumpBtnDown (static_cast<ui::Button&> (sender));
        });
        button.addTarget (kReleaseEvents, [this] (ui::Control& sender, ui::Control::Event) {
            jmvc.DeckSliderCommon.cressFaderJumpBtnUp (static_cast<ui::Button&> (sender));
        });
    }
    crossFaderEdgeFlag = false;
    // Every control exists by now, which the layout needs because it sets their frames without
    // checking for null.
    resizeObject();
    // The stored transition effect on the button and in the engine.
    TransitionFxViewController::applySavedEffect (jmvc);
}

void JogcView::createDeckButtons (int deckNumber)
{
    // The references stand for the deck's own members, so one body fills either set.
    const bool first = deckNumber == 1;
    auto& play = first ? PlayBtn1_ : PlayBtn2_;
    auto& cue = first ? CueBtn1_ : CueBtn2_;
    auto& sync = first ? SyncBtn1_ : SyncBtn2_;
    play = createBtn (*this, {}, kPlayImage);
    cue = createBtn (*this, {}, "btn_cue_1nrm.png");
    sync = createBtn (*this, {}, "btn_sync_1nrm.png");
    play->identifier = first ? "PlayBtnL" : "PlayBtnR";
    if (first)
        cue->identifier = "CueBtnL";
    sync->identifier = first ? "SyncBtnL" : "SyncBtnR";
    // The handlers take the player index as tag - 1, so a button without its deck number would
    // reach no player.
    for (auto* b : { play.get(), cue.get(), sync.get() })
        b->tag = deckNumber;

    const auto asButton = [] (ui::Control& c) -> ui::Button& { return static_cast<ui::Button&> (c); };
    // Play acts on the press rather than the release, so the deck reacts without waiting for the
    // finger to lift.
    play->addTarget (ui::Control::touchDown, [this, asButton] (ui::Control& c, ui::Control::Event) {
        btnCircleTouchDwon (asButton (c));
        btnPlayDidPush (asButton (c));
    });
    sync->addTarget (ui::Control::touchDown, [this, asButton] (ui::Control& c, ui::Control::Event) {
        btnCircleTouchDwon (asButton (c));
        btnSyncDidPush (asButton (c));
    });
    // Cue is left out here because it has a release handler of its own, which calls btnTouchUp as
    // well.
    for (auto* b : { play.get(), sync.get() })
        b->addTarget (kReleaseEvents, [this, asButton] (ui::Control& c, ui::Control::Event) { btnTouchUp (asButton (c)); });
    // Cue is a held button: the press sends cue on and any kind of release sends cue off, so the
    // cue does not stay on when the finger slides away.
    cue->addTarget (ui::Control::touchDown, [this, asButton] (ui::Control& c, ui::Control::Event) { btnCuePushing (&asButton (c)); });
    cue->addTarget (kReleaseEvents, [this, asButton] (ui::Control& c, ui::Control::Event) { btnCueDidUp (&asButton (c)); });
}

void JogcView::createCrossFader()
{
    for (auto* line : { &CrossFaderCenterLine1_, &CrossFaderCenterLine2_ })
    {
        *line = std::make_shared<ui::View>();
        (*line)->setBackgroundColour (juce::Colour (48, 48, 48));
        (*line)->userInteractionEnabled = false;
        // Added ahead of the track and the knob, so the centre line lies beneath them.
        addSubview (*line);
    }
    CrossFaderView_ = std::make_shared<ui::ImageView>();
    // The second fill spans the track under the first, which grows from the
    // left edge with the value: the track shows the first fill's colour
    // left of the value and the second's right of it.
    CrossFaderChangeView2_ = std::make_shared<ui::ImageView>();
    CrossFaderChangeView1_ = std::make_shared<ui::ImageView>();
    // The order is the stacking order: track, then second fill, then first fill on top. Swapping
    // the fills would hide the growing one.
    for (auto& v : { CrossFaderView_, CrossFaderChangeView2_, CrossFaderChangeView1_ })
    {
        v->userInteractionEnabled = false;
        addSubview (v);
    }
    // The colours are crossed on purpose of the stacking: the first fill, left of the value, takes
    // the second colour. With the value at the far left it has no width, and the track shows the
    // first colour.
    CrossFaderChangeView1_->setBackgroundColour (CrossFaderColor2_);
    CrossFaderChangeView2_->setBackgroundColour (CrossFaderColor1_);

    // The range runs from -1 at the left to 1 at the right with 0 in the middle; the edge test and
    // the tempo glide rely on these limits.
    CrossFader_ = std::make_shared<ui::Slider>();
    CrossFader_->minimumValue = -1.0;
    CrossFader_->maximumValue = 1.0;
    CrossFader_->setValue (0.0);
    CrossFader_->tag = kCrossFaderTag;
    CrossFader_->identifier = "CrossFader";
    // The slider's own track is fully transparent, so that the colour fills beneath it show
    // through.
    CrossFader_->minimumTrackColour = CrossFader_->maximumTrackColour = juce::Colours::white.withAlpha (0.0f);
    CrossFader_->thumbImage = ui::Image::named ("img_slider_knob.png");
    CrossFader_->addTarget (ui::Control::valueChanged, [this] (ui::Control& c, ui::Control::Event) {
        sliderCrossFaderOperation (static_cast<ui::Slider&> (c));
    });
    // The recognizer sits on the slider itself, so the handler finds the crossfader's tag on its
    // view.
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer> ([this] (ui::GestureRecognizer& r) { gestureDidSliderDoubleTap (r); });
    doubleTap->numberOfTapsRequired = 2;
    CrossFader_->addGestureRecognizer (doubleTap);
    addSubview (CrossFader_);
}

void JogcView::createTransitionButtons()
{
    createTransitionButtons (jmvc, *this, TransitionBtn_, TransitionEditBtn_);
}

void JogcView::createTransitionButtons (JogMainViewController& screen, ui::View& parent, std::shared_ptr<ui::Button>& transition,
                                        std::shared_ptr<ui::Button>& edit)
{
    const auto font = [] (float size) {
        return shell::SizeCompatibility::FontSize ("HelveticaNeue-Medium", size).value_or (juce::Font (size));
    };
    // Works only on its arguments, so both JogcView and JogTikocView can fill their own pair of
    // pointers. The touch handlers keep a bare pointer to the screen, which therefore has to
    // outlive the buttons.
    transition = createBtn (parent, {}, {});
    transition->setBackgroundImage (createColorImage (juce::Colour (34, 34, 38)));
    transition->setTitle (platform::UserDefaults::standard().stringForKey ("FILTER MIX"));
    transition->setFont (font (11.0f));
    transition->setTitleColour (shell::Palette::grey112);
    // The accent title belongs to the selected state, so switching the button's selection is
    // enough to recolour it.
    transition->setTitleColour (shell::Palette::accent, ui::Control::selected);
    transition->borderWidth = 1.0;
    transition->borderColour = juce::Colour (46, 46, 50);
    transition->cornerRadius = 1.0;
    transition->identifier = "Transition";

    edit = createBtn (parent, {}, {});
    edit->setBackgroundImage (ui::Image::named ("btn_general_pfm_1nrm"));
    edit->setTitle ("EDIT");
    edit->setFont (font (10.0f));
    edit->setTitleColour (shell::Palette::grey112);
    edit->identifier = "TransitionE";

    // The deck screen's shared objects: the pressed highlight, the switch
    // and the chooser.
    auto* jmvc = &screen;
    // The shared objects are tested at each press and not when the button is made, so the buttons
    // may be created before those objects exist. A missing one skips only its own step.
    transition->addTarget (ui::Control::touchDown, [jmvc] (ui::Control& c, ui::Control::Event) {
        if (jmvc->DeckBtnCommon != nullptr)
            jmvc->DeckBtnCommon->btnTouchDwon (c);
        if (jmvc->DeckBtnVarious != nullptr)
            jmvc->DeckBtnVarious->btnTransitionFxDidPush (c);
    });
    // The chooser opens even without the highlight object; only the pressed look depends on it.
    edit->addTarget (ui::Control::touchDown, [jmvc] (ui::Control& c, ui::Control::Event) {
        if (jmvc->DeckBtnCommon != nullptr)
            jmvc->DeckBtnCommon->btnTouchDwon (c);
        TransitionFxViewController::presentChooser (*jmvc);
    });
    for (auto* b : { transition.get(), edit.get() })
        b->addTarget (kReleaseEvents, [jmvc] (ui::Control& c, ui::Control::Event) {
            if (jmvc->DeckBtnCommon != nullptr)
                jmvc->DeckBtnCommon->btnTouchUp (c);
        });
}

void JogcView::resizeObject()
{
    if (! created)
        return;
    // The decks' places mirror each other around the panel's middle, for example 667 - 142 - 45 =
    // 480 for sync. Cue stays to the left of play on both sides, so play 2 takes the mirrored
    // place of cue 1.
    CueBtn1_->setFrame (onCentrePanel (6, 8, 54, 54));
    PlayBtn1_->setFrame (onCentrePanel (72, 8, 54, 54));
    SyncBtn1_->setFrame (onCentrePanel (142, 17, 45, 45));
    // The slider reaches 10 points beyond the track at either end: 227 to 440 against 237 to 430.
    // Both are centred on 333.5.
    CrossFader_->setFrame (onCentrePanel (227, 41.5f, 213, 20));
    CrossFaderView_->setFrame (onCentrePanel (237, 48.5f, 193, 3));
    // The two halves meet at 237 + 96.5 = 333.5, as for a centred crossfader. The colour meter
    // calls at the end bring them to the real value.
    CrossFaderChangeView1_->setFrame (onCentrePanel (237, 48.5f, 96.5f, 3));
    CrossFaderChangeView2_->setFrame (onCentrePanel (333.5f, 48.5f, 96.5f, 3));
    CrossFaderCenterLine1_->setFrame (onCentrePanel (333, 37, 1, 28));
    CrossFaderCenterLine2_->setFrame (onCentrePanel (333, 37, 1, 28));
    TransitionBtn_->setFrame (onCentrePanel (257, 6.5f, 109, 26, true));
    TransitionEditBtn_->setFrame (onCentrePanel (372, 6.5f, 38, 26, true));
    SyncBtn2_->setFrame (onCentrePanel (480, 17, 45, 45));
    CueBtn2_->setFrame (onCentrePanel (541, 8, 54, 54));
    PlayBtn2_->setFrame (onCentrePanel (607, 8, 54, 54));

    const auto& geometry = jmvc.geometry();
    // Scales with the screen height: 2 points at 375, 4 points at 750.
    for (auto* fill : { CrossFaderChangeView1_.get(), CrossFaderChangeView2_.get() })
        fill->cornerRadius = geometry.mainScreenHeight * 2.0 / 375.0;

    // Jump zones: squares of side B (at most 36 points) at the crossfader's
    // ends, centred 14 points below its top.
    const auto fader = CrossFader_->getFrame();
    // Four fifths of the gap to the sync button keeps the zone clear of it. A gap of 40 gives 32,
    // while a gap of 80 would give 64 and is held at 36.
    const double side = std::min (0.8 * (fader.getX() - SyncBtn1_->right()), 36.0);
    // With a side of 32 the zone starts 2 points above the slider's top, as 14 - 16 = -2.
    const double top = fader.getY() + 14.0 - side / 2.0;
    crossFaderJumpBtn1_->setFrame ({ fader.getX() - side, top, side, side });
    crossFaderJumpBtn2_->setFrame ({ fader.getRight(), top, side, side });

    waveform::ImageMask::sliderBaseColor (*CrossFaderView_, geometry.screenSize.height);
    const auto value = (float) CrossFader_->getValue();
    // The fills have just been set back to equal halves, so both are worked out again from the
    // value the slider still holds.
    jmvc.DeckSliderCommon.sliderColorMeter (3, 0, value);
    jmvc.DeckSliderCommon.sliderColorMeter (3, 1, value);
}

//==============================================================================
// Transport.

void JogcView::btnPlayDidPush (ui::Button& sender)
{
    const int tag = sender.tag;
    // With the tutorial open, the press is announced whether or not the deck has a track, and
    // before the player gets it.
    if (jmvc.tutorialView_ != nullptr && (tag == 1 || tag == 2))
        platform::NotificationCenter::defaultCenter().post (tag == 1 ? "NotificationPlay_1" : "NotificationPlay_2");
    // Nothing is sent to a deck without a player or a loaded track; the order of the tests keeps a
    // missing player from being used.
    if (tag == 1 || tag == 2)
        if (auto* player = jmvc.player (tag - 1); player != nullptr && DeckStateFormat::isLoaded (jmvc.playMode (tag - 1)))
            player->eventPlay();
    // Pressing ends the deck's flashing even when no play event went out.
    if (tag == 1)
        stopFlashingLeftPlayButton();
    else
        stopFlashingRightPlayButton();
}

void JogcView::btnCuePushing (ui::Button* sender)
{
    if (sender == nullptr)
        return;
    // The pressed look comes before the load test, so the button answers the finger on an empty
    // deck too.
    btnCircleTouchDwon (*sender);
    const int tag = sender->tag;
    if (tag == 1 || tag == 2)
        if (auto* player = jmvc.player (tag - 1); player != nullptr && DeckStateFormat::isLoaded (jmvc.playMode (tag - 1)))
            player->eventCueOn();
}

void JogcView::btnCueDidUp (ui::Button* sender)
{
    if (sender == nullptr)
        return;
    btnTouchUp (*sender);
    const int tag = sender->tag;
    if (tag != 1 && tag != 2)
        return;
    // Sent without the load test that guards cue on, so a press is closed even if the track has
    // gone in the meantime.
    if (auto* player = jmvc.player (tag - 1))
        player->eventCueOff();
    if (auto* state = jmvc.deckState (tag - 1))
    {
        // The button is lit when the deck reports a current cue; otherwise its image is left as it
        // was.
        vqxfrm::BasicCueInfo cue;
        if (state->getCurrentCueInfo (cue))
            (tag == 1 ? CueBtn1_ : CueBtn2_)->setImage (ui::Image::named (kCueLitImage));
    }
}

void JogcView::btnSyncDidPush (ui::Button& sender)
{
    const int tag = sender.tag;
    if (jmvc.tutorialView_ != nullptr && tag == 2)
        platform::NotificationCenter::defaultCenter().post ("NotificationSync_2");
    // Unlike play and cue, sync is passed on whatever the load state; only a player is required.
    if (tag == 1 || tag == 2)
        if (auto* player = jmvc.player (tag - 1))
            player->eventSync();
}

//==============================================================================
// Crossfader.

void JogcView::sliderCrossFaderOperation (ui::Slider& slider)
{
    // Taken once as a float, so the steps below all work from the same number even though the
    // slider is set again in between.
    const auto value = (float) slider.getValue();
    // 1. A user's move ends the automix crossfade's hold on the tempo sliders.
    jmvc.isAutoCrossFilter = false;
    auto* facade = jmvc.getDJSystemFunction_();
    // 2. The engine's crossfader (ignored while an automatic crossfade runs).
    if (facade != nullptr)
        if (auto* mixer = facade->getUiManager().getMixer(); mixer != nullptr && mixer->getCrossFader() != nullptr)
            mixer->getCrossFader()->setValue (value, false);
    // 3.
    CrossFader_->setValue (value);
    // 4. The transition effect follows the crossfader.
    if (facade != nullptr)
        if (auto* transition = facade->getUiManager().getTransition())
            transition->crossFaderMoved (value);
    // 5, 6.
    updateCrossFaderEdgeFlag (value);
    jmvc.DeckSliderCommon.sliderColorMeter (3, 0, value);
    // 7. The tutorial's control tracking.
    if (jmvc.tutorialView_ != nullptr && jmvc.tutorialHelper_ != nullptr)
        jmvc.tutorialHelper_->setCtrlValUpd (2, value);
    // 8. The now-playing deck follows a crossfader opened fully to a playing deck.
    jmvc.nowPlayingFollowsCrossFader (value);
}

void JogcView::updateCrossFaderEdgeFlag (float x)
{
    // Reports an edge once per arrival: for 0.9, 1.0, 1.0, 0.8, 1.0 the screen hears of the second
    // and the last value. The call passes the slider's own value rather than x, so the slider has
    // to be set before this runs.
    if (std::abs (x) >= 1.0f)
    {
        if (! crossFaderEdgeFlag)
        {
            jmvc.dragCrossFaderToEdgeWithValue (CrossFader_->getValue());
            crossFaderEdgeFlag = true;
        }
    }
    else
        crossFaderEdgeFlag = false;

    // From here on the tempo glide, which needs a running automix crossfade and an offset to take
    // away. A user's move clears isAutoCrossFilter before it gets here, so it leaves the tempo
    // alone.
    const float offset = jmvc.tempoSliderValuePerAutomix;
    if (! jmvc.isAutoCrossFilter || offset == 0.0f)
        return;
    // The incoming deck is kept as a float index, 0 for deck 1 and 1 for deck 2; the on-screen
    // slider is touched only for these two values.
    const float incoming = jmvc.endPositionofFlader;
    const float v = automixTempoGlide (offset, jmvc.startPositionofFlader, incoming, x);
    if (incoming == 0.0f || incoming == 1.0f)
    {
        const int deckIndex = (int) incoming;
        auto& sliders = jmvc.DeckSliderCommon;
        if (auto* slider = sliders.tempoSlider (deckIndex))
        {
            slider->setValue (v);
            // The colour is worked out from the value read back from the slider, so it agrees with
            // what the slider shows.
            sliders.sliderColorMeter (0, deckIndex, (float) slider->getValue());
        }
    }
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTempoSlider ((int) incoming, v);
}

float JogcView::automixTempoGlide (float offset, float startPosition, float incomingDeck, float x)
{
    // The range is 2 wide, so half the distance is the share travelled. For deck 2 from -1 to 1, s
    // runs from 0 to 1 and an offset of 0.4 goes 0.4, 0.2 at the middle, 0. For deck 1 from 1 to
    // -1, s runs from 0 to -1, hence the opposite sign for the same result.
    const float s = (x - startPosition) * 0.5f;
    if (incomingDeck == 0.0f)
        return offset + offset * s;
    if (incomingDeck == 1.0f)
        return offset - offset * s;
    return 0.0f;
}

void JogcView::gestureDidSliderDoubleTap (ui::GestureRecognizer& recognizer)
{
    if (recognizer.view() == nullptr || recognizer.view()->tag != kCrossFaderTag)
        return;
    // The handler is then called directly, so engine, effect, edge flag and colours take the
    // centre value just as after a drag.
    CrossFader_->setValue (0.0);
    sliderCrossFaderOperation (*CrossFader_);
}

//==============================================================================
// Flashing play buttons.

void JogcView::startFlashingLeftPlayButton() { setFlashing (leftPlayButtonFlashing, true, PlayBtn1_.get()); }
void JogcView::stopFlashingLeftPlayButton() { setFlashing (leftPlayButtonFlashing, false, PlayBtn1_.get()); }
void JogcView::startFlashingRightPlayButton() { setFlashing (rightPlayButtonFlashing, true, PlayBtn2_.get()); }
void JogcView::stopFlashingRightPlayButton() { setFlashing (rightPlayButtonFlashing, false, PlayBtn2_.get()); }

void JogcView::setFlashing (bool& flashingNow, bool on, ui::Button* button)
{
    // A repeated start or stop ends here, so a running flash is not rebuilt. The flag and the
    // layer stay in step only if changes go through this method.
    if (flashingNow == on)
        return;
    flashingNow = on;
    if (on)
        startFlashingButton (button);
    else
        stopFlashingButton (button);
}

JogcView::Flashing* JogcView::flashingOf (const ui::Button* button)
{
    // Needed before the comparisons: until createView has run the play buttons are null as well,
    // and a null argument would match the first of them.
    if (button == nullptr)
        return nullptr;
    if (button == PlayBtn1_.get())
        return &flashing[0];
    if (button == PlayBtn2_.get())
        return &flashing[1];
    return nullptr;
}

const JogcView::Flashing* JogcView::flashingOf (const ui::Button* button) const
{
    // The cast only shares the lookup; nothing is changed and the result is const again.
    return const_cast<JogcView*> (this)->flashingOf (button);
}

void JogcView::startFlashingButton (ui::Button* button)
{
    auto* f = flashingOf (button);
    if (f == nullptr)
        return;
    // Removes a layer left from before, so a button carries at most one. This can also end the
    // timer, which is why the timer is checked only afterwards.
    stopFlashingButton (button);
    // A layer over the button's own image shows the two images in turn;
    // removing it shows the button's image again.
    if (flashTimer == nullptr)
    {
        // A new timer begins with the unlit image. A button that joins a running timer takes the
        // current phase instead, so both flash together.
        flashLit = false;
        // The view outlives its timer: the destructor invalidates it.
        flashTimer = ui::Timer::scheduled (kFlashStep, true, [this] (ui::Timer&) { stepFlashing(); });
    }
    // Uses the button's bounds, not its frame, because the layer is placed in the button's own
    // coordinates.
    f->layer = std::make_shared<ui::ImageView> (button->getBounds());
    f->layer->image = ui::Image::named (flashLit ? kPlayLitImage : kPlayImage);
    // Touches have to go through to the button, or it could not be pressed while flashing.
    f->layer->userInteractionEnabled = false;
    f->layer->identifier = "PlayFlash";
    button->addSubview (f->layer);
}

void JogcView::stepFlashing()
{
    // One flip per timer step serves both buttons; entries without a layer are passed over.
    flashLit = ! flashLit;
    for (auto& f : flashing)
        if (f.layer != nullptr)
        {
            f.layer->image = ui::Image::named (flashLit ? kPlayLitImage : kPlayImage);
            f.layer->setNeedsDisplay();
        }
}

void JogcView::stopFlashingButton (ui::Button* button)
{
    auto* f = flashingOf (button);
    if (f == nullptr)
        return;
    if (f->layer != nullptr)
        f->layer->removeFromSuperview();
    f->layer.reset();
    // The timer is shared, so it ends only when neither button has a layer. With both flashing,
    // stopping the left leaves it running and stopping the right ends it. Clearing the pointer
    // lets the next start make a new one.
    if (flashTimer != nullptr && std::all_of (flashing.begin(), flashing.end(), [] (const Flashing& each) { return each.layer == nullptr; }))
    {
        flashTimer->invalidate();
        flashTimer.reset();
    }
}

ui::ImageView* JogcView::flashingView (int deckNumber) const
{
    // Any number other than 1 means the right button. The result is null while that button is not
    // flashing, and the layer remains owned by this view.
    const auto* f = flashingOf (deckNumber == 1 ? PlayBtn1_.get() : PlayBtn2_.get());
    return f != nullptr ? f->layer.get() : nullptr;
}

//==============================================================================
// The shared button objects' steps (pressed overlays, the transition
// effect's switch and chooser) come with the deck buttons' handler objects.

void JogcView::btnCircleTouchDwon (ui::Button&) {}
void JogcView::btnTouchDwon (ui::Button&) {}
void JogcView::btnTouchUp (ui::Button&) {}

} // namespace deck
