/*
 * Runs one deck's XY effect panel: it builds the views, lays them out on a wide or a narrow base,
 * and turns a finger on the pad into effect parameters. PadFrame passes touches to the padTouch
 * methods, which set the parameters, draw the dot or release the effects. A choice of effect
 * arrives as a notification, and its list position goes to the title, the engine, the per-deck
 * state and the defaults. createView must run before touches, edit mode or choices are handled,
 * because those methods use the views without checking them.
 */
#include "PerformanceFxXyView.h"

#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "DeckCfxFunction.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformancePopupFxXyTableViewController.h"
#include "XyPadDrawing.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <algorithm>

namespace deck
{

namespace
{
// Grey is for captions at rest, lit for the edit caption while edit mode is on, and the third for
// the effect titles outside edit mode; in edit mode the titles turn black to stand on the coloured
// buttons.
const juce::Colour kXyGrey (112, 112, 112), kXyLit (103, 92, 255), kXyTitle (200, 200, 200);

// Gives null when the facade is absent, and may pass on a null effecter, so callers test the
// result before using it.
djplay::UiEffecter* xyEffecter (JogMainViewController& screen)
{
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getUiManager().getEffecter() : nullptr;
}

} // namespace

// The pad's frame: the one view of the panel that takes the pad's touches.
class PerformanceFxXyView::PadFrame : public ui::ImageView
{
public:
    // The frame keeps a plain reference to its panel, so it must not receive touches after the
    // panel is gone.
    explicit PadFrame (PerformanceFxXyView& o) : owner (o) {}
    void touchesBegan (const ui::TouchSet& touches) override
    {
        // Only the first touch of the set counts, so further fingers in it have no effect. Its
        // point is taken in PadView_, the layer the dot is drawn in, so no offset has to be added
        // later.
        if (! touches.empty())
            owner.padTouchBegan (touches.front()->locationIn (owner.PadView_.get()));
    }
    void touchesMoved (const ui::TouchSet& touches) override
    {
        if (! touches.empty())
            owner.padTouchMoved (touches.front()->locationIn (owner.PadView_.get()));
    }
    void touchesEnded (const ui::TouchSet&) override { owner.padTouchEnded (false); }
    // Differs from a normal lift only while hold is on; without hold padTouchEnded ignores the
    // flag.
    void touchesCancelled (const ui::TouchSet&) override { owner.padTouchEnded (true); }

private:
    PerformanceFxXyView& owner;
};

PerformanceFxXyView::~PerformanceFxXyView()
{
    // The observer's callback captures this panel, so it has to be gone before the panel is; a
    // later post would otherwise call into a destroyed object.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

//==============================================================================
// Building and layout.

void PerformanceFxXyView::createView (int headerIndex)
{
    // Set before anything else, since the notification name, the store keys and the engine's deck
    // index are all derived from it. Header indices 0 and 1 give deck 1, index 2 gives deck 2.
    Deck_ = headerIndex < 2 ? 1 : 2;
    const auto loc = [] (const char* key) { return platform::LocalizedString::get (key); };
    using Controls = DeckPanelControls;
    const auto label = [] (ui::View& parent, juce::Colour colour, const juce::String& text) { return Controls::makeLabel (parent, text, colour); };
    const auto image = [] (ui::View& parent, const char* name) {
        auto view = std::make_shared<ui::ImageView>();
        view->image = ui::Image::named (name);
        // These images are decoration over or inside buttons and the pad, so they must not take
        // the touches meant for those.
        view->userInteractionEnabled = false;
        parent.addSubview (view);
        return view;
    };

    PadBackView_ = std::make_shared<PadFrame> (*this);
    PadBackView_->setBackgroundColour (juce::Colour (4, 3, 23));
    PadBackView_->borderWidth = 1.0;
    PadBackView_->borderColour = juce::Colour (93, 93, 130);
    PadBackView_->cornerRadius = 3.0;
    // The halos are up to 100 points wide, so near an edge they would spill over the neighbouring
    // buttons without the clip.
    PadBackView_->clipsToBounds = true;
    PadBackView_->identifier = "ComboFx";
    addSubview (PadBackView_);
    BorderHorizontal_ = image (*PadBackView_, "img_comboarrow_h");
    BorderVertical_ = image (*PadBackView_, "img_comboarrow_v");

    // Added after the pad and lying over its corner, so the hold button is above the pad there.
    // The image comes before the button for the same reason: the button stays on top of its own
    // background.
    HoldView_ = image (*this, "btn_general_pfm_1nrm");
    HoldBtn_ = Controls::makeButton (jmvc, *this, DeckButton_Common::kInsetLeftTag, {}, "ComboFxHold", Controls::Press::square,
                                     [this] (ui::Control&) { btnHoldDidPush(); });
    HoldLabel_ = label (*HoldBtn_, kXyGrey, loc ("ComboFXPnlHold"));

    EditView_ = image (*this, "btn_general_pfm_1nrm");
    EditBtn_ = Controls::makeButton (jmvc, *this, 0, {}, "ComboFxEdit", Controls::Press::square, [this] (ui::Control&) { btnEditDownDidPush(); });
    EditLabel_ = label (*EditBtn_, kXyGrey, loc ("PadFXPnlEdit"));

    // A separate layer for the dot and the trail. It can be emptied or faded as a whole while the
    // pad's border and axis images stay as they are.
    PadView_ = std::make_shared<ui::ImageView>();
    PadView_->userInteractionEnabled = false;
    PadBackView_->addSubview (PadView_);

    FxBtn_ = Controls::makeButton (jmvc, *this, 0, {}, {}, Controls::Press::square, [this] (ui::Control&) { btnFxPullDownDidPush(); });
    // Hidden until edit mode. The title is a child of the panel and not of this button, so it
    // stays visible while the button's alpha is 0.
    FxBtn_->setAlpha (0.0);
    FxSelectArrow_ = image (*FxBtn_, "icon_selectarrow_down10_bk");
    FxTitle_ = label (*this, kXyTitle, {});
    FxTitle_->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    CfxBtn_ = Controls::makeButton (jmvc, *this, 0, {}, {}, Controls::Press::square, [this] (ui::Control&) { btnCfxPullDownDidPush(); });
    CfxBtn_->cornerRadius = 5.0;
    CfxBtn_->setBackgroundColour (juce::Colour (0, 112, 255));
    CfxBtn_->setAlpha (0.0);
    CfxSelectArrow_ = image (*CfxBtn_, "icon_selectarrow_down10_bk");
    CfxTitle_ = label (*this, kXyTitle, {});
    loadTitles();

    Edit_ = false;
    // The deck number is part of the name, for example "updatePerformanceXyFilter2", so a choice
    // made for one deck does not change the other deck's panel.
    platform::NotificationCenter::defaultCenter().addObserver (this, "updatePerformanceXyFilter" + juce::String (Deck_), nullptr,
                                                               [this] (const platform::Notification& n) { updatePerformanceXyFilter (n); });

    // The stored choices reach the engine now; a position that names no
    // entry (a damaged store) is entry 0, stored back.
    SelectFx_ = storedPosition (beatStoreKey (Deck_), kBeatEffects);
    SelectCfx_ = storedPosition (colourStoreKey (Deck_), kColourEffects);
    selectBeat (SelectFx_);
    if (jmvc.DeckCfxFunction_ != nullptr)
        jmvc.DeckCfxFunction_->chgCfxFromOther (SelectCfx_, Deck_);
    // The per-deck values must agree with SelectFx_ and SelectCfx_ from the start;
    // updatePerformanceXyFilter later changes both together.
    beatPosition() = SelectFx_;
    colourPosition() = SelectCfx_;

    DeckLbl_ = label (*this, Deck_ == 1 ? juce::Colour (255, 57, 136) : juce::Colour (27, 196, 252), juce::String (Deck_));
    ComboFxCloseBtn_ = Controls::makeButton (jmvc, *this, Deck_, "btn_general_pfm_1nrm", "HotCueClose", Controls::Press::square, [this] (ui::Control&) {
        // performanceHidden takes 1 for deck 1 and 3 for deck 2; the same pair is used wherever a
        // deck's panel is closed.
        if (jmvc.DeckBtnPerfAndCtrl != nullptr)
            jmvc.DeckBtnPerfAndCtrl->performanceHidden (Deck_ == 1 ? 1 : 3);
    });
    ComboFxCloseLabel_ = label (*ComboFxCloseBtn_, kXyGrey, "CLOSE");
    ComboFxCloseView_ = image (*ComboFxCloseBtn_, "icon_close");

    // Comes after every view exists, because the layout uses them all and checks only
    // PadBackView_.
    resizeObject (true);
    FxTitle_->setText (FxTitleArray_[SelectFx_]);
    fxBtnColor (SelectFx_);
    CfxTitle_->setText (CfxTitleArray_[SelectCfx_]);
    cfxBtnColor (SelectCfx_);
}

void PerformanceFxXyView::selectBeat (int position)
{
    // The engine counts decks from 0, so deck 2 is component 1. beatId turns the list position
    // into the engine's own number. Without an engine nothing is sent, but the callers still keep
    // the position.
    if (auto* effecter = xyEffecter (jmvc))
        if (auto* beat = effecter->getBeatComp (Deck_ - 1))
            beat->selectFxUnit (0, beatId (position));
}

// With full false only frames and fonts are set, which is enough to move the titles when edit mode
// changes. With full true the captions and button images also return to their resting look and the
// pad's content is restored.
void PerformanceFxXyView::resizeObject (bool full)
{
    if (PadBackView_ == nullptr)
        return;
    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { wide ? 482.0 : 240.0, 213.0 };
    const auto rect = [&base] (float x, float y, float w, float h, bool self = true) { return DeckPanelControls::onBase (x, y, w, h, base, self); };
    const auto in = [] (float x, float y, float w, float h, ui::Size inside, bool self = true) {
        return DeckPanelControls::onBase (x, y, w, h, inside, self);
    };
    // The first rectangle belongs to the 482 base and the second to the 240 base, so a change to
    // one layout leaves the other alone.
    const auto pick = [wide] (ui::Rect a, ui::Rect b) { return wide ? a : b; };
    DeckLbl_->setFrame (pick (rect (0.0f, 15.0f, 37.5f, 22.0f), rect (1.5f, 2.5f, 46.0f, 46.0f)));
    DeckLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 17.0f));
    PadBackView_->setFrame (pick (rect (37.5f, 9.0f, 363.0f, 194.0f), rect (10.5f, 49.0f, 221.0f, 114.0f)));
    PadView_->setFrame (pick (rect (0.0f, 0.0f, 363.0f, 194.0f), rect (0.0f, 0.0f, 221.0f, 114.0f)));
    // The axes: 9 points thick, centred on their mapped bands.
    const auto h = pick (rect (17.0f, 93.0f, 340.0f, 9.0f), rect (15.0f, 53.0f, 199.0f, 9.0f));
    // Only the centre and the length follow the scaling. A band mapped to y 186 with height 18 has
    // its centre at 195, so the line runs from 190.5 to 199.5.
    BorderHorizontal_->setFrame ({ h.getX(), h.getCentreY() - 4.5, h.getWidth(), 9.0 });
    const auto v = pick (rect (177.0f, 17.5f, 9.0f, 171.0f), rect (105.0f, 17.5f, 9.0f, 91.0f));
    BorderVertical_->setFrame ({ v.getCentreX() - 4.5, v.getY(), 9.0, v.getHeight() });
    HoldView_->setFrame (pick (rect (41.5f, 13.5f, 38.0f, 32.0f), rect (13.5f, 53.5f, 38.0f, 32.0f)));
    // The button is larger than its image and starts at the pad's own corner, so a tap in the gap
    // counts as hold. Both end at the same right and bottom edge: 37.5 + 42 and 41.5 + 38 are both
    // 79.5.
    HoldBtn_->setFrame (pick (rect (37.5f, 9.0f, 42.0f, 36.5f), rect (10.5f, 49.0f, 41.0f, 36.5f)));
    HoldLabel_->setFrame (wide ? in (4.0f, 4.5f, 38.0f, 32.0f, { 38.0, 32.0 }) : in (3.0f, 4.5f, 38.0f, 32.0f, { 38.0, 32.0 }));
    FxBtn_->setFrame (pick (rect (41.5f, 47.5f, 38.0f, 152.0f), rect (13.5f, 87.5f, 38.0f, 72.0f)));
    FxSelectArrow_->setFrame (pick (rect (14.0f, 134.0f, 10.0f, 10.0f), rect (14.0f, 58.0f, 10.0f, 10.0f)));
    // The rotation is taken off first, so the frame set and read back below is that of the
    // unturned label.
    FxTitle_->setTransform ({});
    FxTitle_->setFrame (Edit_ ? pick (rect (41.5f, 48.0f, 38.0f, 152.0f), rect (13.5f, 87.5f, 38.0f, 58.0f))
                              : pick (rect (28.5f, 30.5f, 38.0f, 152.0f), rect (2.0f, 91.5f, 38.0f, 58.0f)));
    // Turned to read upwards: the label runs along the frame's height.
    {
        const auto f = FxTitle_->getFrame();
        // Width and height are swapped about the same centre: a 38 by 152 area becomes a 152 by 38
        // label, which covers the original area again once it is turned.
        FxTitle_->setFrame (f.withSizeKeepingCentre (f.getHeight(), f.getWidth()));
        FxTitle_->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    }
    CfxBtn_->setFrame (pick (rect (81.5f, 13.5f, 315.0f, 32.0f), rect (53.5f, 53.5f, 173.0f, 32.0f)));
    CfxSelectArrow_->setFrame (pick (rect (296.0f, 11.0f, 10.0f, 10.0f), rect (154.5f, 11.0f, 10.0f, 10.0f)));
    CfxTitle_->setFrame (Edit_ ? pick (rect (82.0f, 13.5f, 315.0f, 32.0f), rect (53.5f, 53.5f, 161.0f, 32.0f))
                               : pick (rect (61.5f, 3.5f, 315.0f, 32.0f), rect (42.0f, 45.0f, 161.0f, 32.0f)));
    const float titleSize = wide ? 12.0f : 10.0f;
    FxTitle_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", titleSize));
    CfxTitle_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", titleSize));
    EditView_->setFrame (rect (wide ? 410.5f : 168.5f, 171.5f, 62.0f, 32.0f));
    EditBtn_->setFrame (EditView_->getFrame());
    const ui::Size button { 62.0, 32.0 };
    EditLabel_->setFrame (in (0.0f, 0.0f, 62.0f, 32.0f, button));
    ComboFxCloseBtn_->setFrame (rect (wide ? 410.5f : 168.5f, 9.5f, 62.0f, 32.0f));
    ComboFxCloseLabel_->setFrame (in (0.0f, 0.0f, 42.0f, 32.0f, button));
    ComboFxCloseView_->setFrame (in (43.5f, 9.0f, 14.0f, 14.0f, button, false));
    for (auto* l : { HoldLabel_.get(), EditLabel_.get(), ComboFxCloseLabel_.get() })
        l->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    // This return also ends a cycle: a full layout calls pointDisplay, which may call
    // btnEditDownDidPush, which calls back here with false.
    if (! full)
        return;
    HoldView_->image = ui::Image::named ("btn_general_pfm_1nrm");
    EditView_->image = ui::Image::named ("btn_general_pfm_1nrm");
    HoldLabel_->setTextColour (kXyGrey);
    EditLabel_->setTextColour (kXyGrey);
    FxBtn_->cornerRadius = 3.0;
    CfxBtn_->cornerRadius = 3.0;
    pointDisplay();
}

//==============================================================================
// Touches.

void PerformanceFxXyView::padTouchBegan (ui::Point p)
{
    isTouchCancel_ = false;
    // A fade from the previous lift may still be running; it is stopped and the alpha set back to
    // 1 so that the new dot is not drawn on a vanishing layer.
    PadView_->removeAllAnimations();
    // The loop runs over a copy of the list, since removing a view changes the layer's own list.
    for (auto views = PadView_->subviews(); auto& view : views)
        view->removeFromSuperview();
    PadView_->setAlpha (1.0);
    setXyParameter (p);
    // The flag lives on the screen and is bound by reference. It is cleared after one event and
    // set again by a new choice, so repeated touches with the same pair of effects are counted
    // once.
    if (auto& count = Deck_ == 1 ? jmvc.isGaComboFxSend1_ : jmvc.isGaComboFxSend2_; count)
    {
        gaSend (FxTitle_->getText(), CfxTitle_->getText());
        count = false;
    }
}

void PerformanceFxXyView::padTouchMoved (ui::Point p)
{
    // Once the touch is marked cancelled, further moves are treated as its end, until
    // padTouchBegan clears the mark.
    if (! isTouchCancel_)
    {
        setXyParameter (p);
        fxxyPoint();
    }
    else
    {
        padTouchEnded (true);
    }
}

void PerformanceFxXyView::padTouchEnded (bool cancelled)
{
    // Under hold x, y and the effects are left as they are; only the drawing is handed to
    // releaseHeld. The rest of the method is for a lift without hold, which zeroes the position,
    // empties the trail and then releases the effects.
    if (Hold_)
    {
        XyPadDrawing::releaseHeld (*PadView_, trail(), cancelled);
        return;
    }
    xValue() = 0.0f;
    yValue() = 0.0f;
    trail().clear();
    releaseEffects();
    fadePad();
}

void PerformanceFxXyView::fadePad()
{
    XyPadDrawing::fadePadOut (PadView_);
}

float PerformanceFxXyView::haloAlpha (int tag) const
{
    // In the wide layout all tags get 0.2. In the other layout the view tagged -88 is fully
    // transparent and the rest get 0.25.
    if (jmvc.DisplayMode_ == 1)
        return 0.2f;
    return tag == -88 ? 0.0f : 0.25f;
}

//==============================================================================
// Hold, edit, choosing.

void PerformanceFxXyView::btnEditDownDidPush()
{
    // A toggle: everything below is derived from the new value, so a second call restores the
    // former look. pointDisplay relies on this to leave edit mode.
    Edit_ = ! Edit_;
    for (auto* title : { FxTitle_.get(), CfxTitle_.get() })
        title->setTextColour (Edit_ ? juce::Colours::black : kXyTitle);
    FxBtn_->setAlpha (Edit_ ? 1.0 : 0.0);
    CfxBtn_->setAlpha (Edit_ ? 1.0 : 0.0);
    EditView_->image = ui::Image::named (Edit_ ? "btn_general_pfm_2slc" : "btn_general_pfm_1nrm");
    EditView_->setNeedsDisplay();
    EditLabel_->setText (platform::LocalizedString::get (Edit_ ? "LoopPnlExit" : "PadFXPnlEdit"));
    EditLabel_->setTextColour (Edit_ ? kXyLit : kXyGrey);
    // The titles move to their rectangles of the new mode.
    resizeObject (false);
}

void PerformanceFxXyView::updatePerformanceXyFilter (const platform::Notification& notification)
{
    // Any title other than "FX" is taken as a colour effect, and the range check below uses the
    // length of the list so chosen.
    const bool beat = notification.userInfo["title"].toString() == "FX";
    const int select = (int) notification.userInfo["select"];
    // A row outside the list names no effect.
    if (select < 0 || select >= (beat ? kBeatEffects : kColourEffects))
        return;
    if (beat)
    {
        SelectFx_ = select;
        FxTitle_->setText (FxTitleArray_[select]);
        fxBtnColor (select);
        // The hold is released before the new effect is selected, so a held pad does not carry
        // over to an effect the user has only just picked. The colour branch keeps the same order.
        holdRelease();
        selectBeat (select);
        beatPosition() = select;
        // The list position is stored, not the engine's number, so a change in the list's order
        // would change what a stored value means.
        platform::UserDefaults::standard().setInteger (select, beatStoreKey (Deck_));
    }
    else
    {
        SelectCfx_ = select;
        CfxTitle_->setText (CfxTitleArray_[select]);
        cfxBtnColor (select);
        holdRelease();
        if (jmvc.DeckCfxFunction_ != nullptr)
            jmvc.DeckCfxFunction_->chgCfxFromOther (select, Deck_);
        colourPosition() = select;
        platform::UserDefaults::standard().setInteger (select, colourStoreKey (Deck_));
    }
    (Deck_ == 1 ? jmvc.isGaComboFxSend1_ : jmvc.isGaComboFxSend2_) = true;
}

void PerformanceFxXyView::pointDisplay()
{
    const float alpha = jmvc.DisplayMode_ == 1 ? 0.2f : 0.25f;
    // Only the two smaller halo sizes are passed, 60 and 40 of the four in haloSizes, with the
    // alpha that haloAlpha gives them in this layout unless their tag is -88.
    restorePad (alpha, { 60.0, 40.0 });
    if (Edit_)
        btnEditDownDidPush();
}

} // namespace deck
