/*
 * Hosts a deck's performance panels one at a time, with a pull-down chooser above them. The panels
 * come from an array on the deck screen; a selection is recorded, laid out by
 * createPerformanceView and put in below the chooser by putIn. The header's own frame depends on
 * the display mode and on the panel's height, so each layout call resizes the header too. In the
 * horizontal-waveform layout it also closes the other deck's panel when the two cannot share the
 * space. createView must come first, as it sets the screen and the array that the rest work on.
 */
#include "PerformanceHeaderView.h"

#include "DeckButton_PerfAndCtrl.h"
#include "JogMainViewController.h"
#include "PerformanceEQView.h"
#include "PerformanceHotCueView.h"
#include "PerformanceLoopView.h"
#include "PerformancePlateView.h"
#include "PerformanceSamplerView.h"
#include "PerformanceSelectPanele.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <algorithm>

namespace deck
{

namespace
{
using PanelArea = juce::Rectangle<float>;

// One key per deck holds the panel id; a deck number other than 1 uses the second key.
const char* performancePanelKey (int deckNumber) { return deckNumber == 1 ? "DECK1_PERFORMANCE_PANELE1" : "DECK2_PERFORMANCE_PANELE1"; }

ui::Rect headerDesignRect (float x, float y, float w, float h, ui::Size base)
{
    return shell::SizeCompatibility::RectMake_XY (x, y, w, h, base, true, true);
}
} // namespace

// The panels' own art, registered once by name: the header's base, the
// chooser's bases and close item, its check mark, the close icon, the hot-cue
// pads' delete and loop marks, the selected general button.
void PerformanceHeaderView::registerImages()
{
    // The flag is shared by all headers, so the second deck's header does not register the art
    // again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const auto plate = [] (juce::Colour fill, juce::Colour edge) {
        // The colours are captured by value because the drawing function outlives this call.
        return [fill, edge] (juce::Graphics& g, PanelArea a) {
            g.setColour (fill);
            g.fillRoundedRectangle (a, 2.0f);
            g.setColour (edge);
            // The outline is one point wide and centred on its path, so half a point of inset
            // keeps it inside the image.
            g.drawRoundedRectangle (a.reduced (0.5f), 2.0f, 1.0f);
        };
    };
    ui::Image::registerNamed ("img_base_pfm.png", { 476.0, 209.0 }, plate (juce::Colour (22, 22, 26), juce::Colour (40, 40, 46)));
    ui::Image::registerNamed ("img_menubase_HW", { 473.0, 98.0 }, plate (juce::Colour (28, 28, 33), juce::Colour (52, 52, 60)));
    ui::Image::registerNamed ("img_menubase_J_VW", { 230.0, 203.0 }, plate (juce::Colour (28, 28, 33), juce::Colour (52, 52, 60)));
    ui::Image::registerNamed ("img_menubase_close_HW", { 117.5, 48.5 }, plate (juce::Colour (48, 48, 56), juce::Colour (70, 70, 80)));
    ui::Image::registerNamed ("img_menubase_close_J_VW", { 114.5, 50.0 }, plate (juce::Colour (48, 48, 56), juce::Colour (70, 70, 80)));
    ui::Image::registerNamed ("btn_general_pfm_2slc", { 38.0, 26.0 }, plate (juce::Colour (34, 34, 38), juce::Colour (103, 92, 255)));
    ui::Image::registerNamed ("icon_check_pfm.png", { 14.0, 14.0 }, [] (juce::Graphics& g, PanelArea a) {
        juce::Path tick;
        // All points are fractions of the area, so the tick scales with it. At 14 by 14 it runs
        // from (2.1, 7) down to (5.88, 11.2) and up to (12.6, 2.1).
        tick.startNewSubPath (a.getX() + a.getWidth() * 0.15f, a.getCentreY());
        tick.lineTo (a.getX() + a.getWidth() * 0.42f, a.getBottom() - a.getHeight() * 0.2f);
        tick.lineTo (a.getRight() - a.getWidth() * 0.1f, a.getY() + a.getHeight() * 0.15f);
        g.setColour (juce::Colour (103, 92, 255));
        g.strokePath (tick, juce::PathStrokeType (a.getWidth() * 0.14f));
    });
    ui::Image::registerNamed ("icon_close", { 14.0, 14.0 }, [] (juce::Graphics& g, PanelArea a) {
        // A fifth is cut from each side, so at 14 points the cross spans 2.8 to 11.2 and its line
        // ends stay inside.
        const auto r = a.reduced (a.getWidth() * 0.2f);
        g.setColour (juce::Colour (112, 112, 112));
        g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, a.getWidth() * 0.12f);
        g.drawLine ({ r.getTopRight(), r.getBottomLeft() }, a.getWidth() * 0.12f);
    });
    ui::Image::registerNamed ("icon_hotcue_delete_pfm.png", { 21.0, 21.0 }, [] (juce::Graphics& g, PanelArea a) {
        const auto disc = a.reduced (a.getWidth() * 0.15f);
        g.setColour (juce::Colour (230, 40, 40));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white);
        // The bar is sized from the disc and not from the image: at 21 points the disc is 14.7
        // wide and the bar about 8.8 by 2.4.
        g.fillRect (disc.withSizeKeepingCentre (disc.getWidth() * 0.6f, disc.getHeight() * 0.16f));
    });
    ui::Image::registerNamed ("icon_hotloop_pfm.png", { 19.0, 14.0 }, [] (juce::Graphics& g, PanelArea a) {
        g.setColour (juce::Colours::black);
        // Inset, corner and line width all follow the height, the shorter side, which keeps the
        // outline even although the image is wider than tall.
        g.drawRoundedRectangle (a.reduced (a.getHeight() * 0.15f), a.getHeight() * 0.3f, a.getHeight() * 0.12f);
    });
}

int PerformanceHeaderView::storedPanel (int deckNumber)
{
    const auto stored = platform::UserDefaults::standard().integerForKey (performancePanelKey (deckNumber));
    // An id outside 0 to 6 falls back to panel 0, so a stored 9 opens the first panel.
    return stored >= 0 && stored <= 6 ? (int) stored : 0;
}

void PerformanceHeaderView::createView (JogMainViewController& screen, int index, int id)
{
    jmvc = &screen;
    registerImages();
    // The size here is only a start; resizeObject later gives the plate the header's real width
    // and height.
    BackGroundView_ = std::make_shared<PerformancePlateView> (ui::Rect (0.0, 0.0, 476.0, 209.0));
    BackGroundView_->image = ui::Image::named ("img_base_pfm.png");
    // The plate cuts its own corners; the border inside it needs no clip.
    BackGroundView_->cornerRadius = 3.0;
    addSubview (BackGroundView_);
    BorderView_ = std::make_shared<ui::View> (ui::Rect (3.0, 3.0, BackGroundView_->width() - 6.0, BackGroundView_->height() - 6.0));
    BorderView_->cornerRadius = 5.0;
    BorderView_->borderWidth = 2.0;
    BorderView_->identifier = "PadFxPanel";
    BorderView_->userInteractionEnabled = false;
    BackGroundView_->addSubview (BorderView_);

    // Must be set before the layout calls below, since createPerformanceView puts in only the
    // panel whose id equals it.
    SelectPerformance_ = id >= 0 && id <= 6 ? id : 0;
    // The header points at the screen's own array and does not copy it, so a panel placed there
    // later is found too, and the screen has to outlive the header.
    PerformanceViewArray_ = index == 0 ? &screen.PerformancePanelArray1_ : &screen.PerformancePanelArray2_;
    // The array only grows. New slots are null, which panelOf passes on and the layout code
    // accepts.
    if (PerformanceViewArray_->size() < 8)
        PerformanceViewArray_->resize (8);

    PullDownMenu_ = std::make_shared<PerformanceSelectPanele>();
    PullDownMenu_->createView ((std::size_t) index);
    PullDownMenu_->delegate = this;
    addSubview (PullDownMenu_);
    SelectPanelBorderView_ = std::make_shared<ui::View>();
    SelectPanelBorderView_->setAlpha (0.0);
    SelectPanelBorderView_->cornerRadius = 5.0;
    SelectPanelBorderView_->borderWidth = 2.0;
    SelectPanelBorderView_->identifier = "PerformP_Frame";
    SelectPanelBorderView_->userInteractionEnabled = false;
    // The chooser was added last, so it sits at size minus 1 and the frame goes in directly
    // beneath it: plate and chooser become plate, frame, chooser.
    insertSubview (SelectPanelBorderView_, (int) subviews().size() - 1);

    ThisView_ = index;
    // Every panel laid out once; the selected one goes in. ("Panel Close"
    // is an action, not a panel; the loop panel is prepared once, in the
    // mode of its selected id or else auto.)
    for (int panel = 0; panel < kPanelClose; ++panel)
        if (panel != 3)
            createPerformanceView (index, panel);
    // The selected panel is done last because each call sets the header's frame for its own id,
    // and the last one stands. It also settles the loop panel's mode: with id 3 selected, the loop
    // above left the mode of id 2, and this call changes it.
    createPerformanceView (index, SelectPerformance_);
}

std::shared_ptr<ui::View> PerformanceHeaderView::panelOf (int id) const
{
    if (PerformanceViewArray_ == nullptr || id < 0 || id > 6)
        return nullptr;
    // Ids 2 and 3 are two modes of one loop panel, so both lead to slot 2.
    const auto slot = (std::size_t) (id == 3 ? 2 : id);
    return slot < PerformanceViewArray_->size() ? (*PerformanceViewArray_)[slot] : nullptr;
}

ui::View* PerformanceHeaderView::currentPanel() const
{
    // The tag set by putIn marks the panel. A removed panel keeps the tag but is no longer a
    // subview, so it is not found.
    for (const auto& view : subviews())
        if (view->tag == kPanelTag)
            return view.get();
    return nullptr;
}

void PerformanceHeaderView::putIn (const std::shared_ptr<ui::View>& panel)
{
    if (panel == nullptr || PullDownMenu_ == nullptr)
        return;
    // One panel at a time, just below the chooser.
    if (auto* shown = currentPanel(); shown != nullptr && shown != panel.get())
        shown->removeFromSuperview();
    panel->tag = kPanelTag;
    // Taken out before the chooser's index is looked up, because the removal shifts the views
    // above it. With plate, panel, frame, chooser the right index afterwards is 2, not 3.
    if (panel->superview() != nullptr)
        panel->removeFromSuperview();
    const auto& stack = subviews();
    const auto chooser = std::find (stack.begin(), stack.end(), PullDownMenu_);
    insertSubview (panel, (int) (chooser - stack.begin()));
}

// Creates no panel: it sizes the header and an existing panel for the id, and shows that panel
// only if it is the selected one. An id that is not selected still changes the header's frame, so
// a caller should finish with the one to be shown.
void PerformanceHeaderView::createPerformanceView (int index, int id)
{
    if (jmvc == nullptr)
        return;
    BackGroundView_->setAlpha (1.0);
    const bool wide = jmvc->DisplayMode_ == 1;
    const bool deck1 = index == 0;
    const bool selected = SelectPerformance_ == id;
    if (id >= 0 && id < kPanelClose)
    {
        // The header's place for the display mode and the panel's height.
        const ui::Size screenBase { 667.0, 375.0 };
        const auto place = [&screenBase] (float x, float y, float w, float h) {
            return shell::SizeCompatibility::RectMake_SafeArea (x, y, w, h, screenBase);
        };
        // Side by side, each deck gets 240 points: deck 1 ends at 332.5 and deck 2 begins at
        // 334.5. In the wide layout a low panel is 108 high, and deck 2's ends at 302.5, the same
        // edge as a full-height one.
        if (! wide)
            setFrame (place (deck1 ? 92.5f : 334.5f, 89.5f, 240.0f, 213.0f));
        else if (isFullHeight (id))
            setFrame (place (92.5f, 89.5f, 482.0f, 213.0f));
        else
            setFrame (place (92.5f, deck1 ? 89.5f : 194.5f, 482.0f, 108.0f));
        auto panel = panelOf (id);
        // The panel fills the header, so its frame is taken from the bounds only after the
        // header's own frame is set.
        if (panel != nullptr)
            panel->setFrame (getBounds());
        resizeObject();
        // An empty slot gives a null pointer, for which each of these casts also gives null, so no
        // branch is entered.
        if (auto* eq = dynamic_cast<PerformanceEQView*> (panel.get()))
        {
            if (selected)
            {
                eq->resizeObject (false);
                putIn (panel);
            }
        }
        else if (auto* hotCue = dynamic_cast<PerformanceHotCueView*> (panel.get()))
        {
            if (hotCue->HotCueDelete_)
                hotCue->btnHotCueDeleteDidPush (nullptr);
            // Done even when the panel is not selected, so its pads are already up to date when it
            // is shown.
            hotCue->updateHotCue();
            if (selected)
            {
                putIn (panel);
                hotCue->resizeObject (false);
            }
        }
        else if (auto* loop = dynamic_cast<PerformanceLoopView*> (panel.get()))
        {
            // True for id 2, false for id 3. It is set on every pass because both ids share this
            // one view, which may still be in the other mode.
            loop->loopModeChange (id == 2);
            if (selected)
            {
                putIn (panel);
                loop->resizeObject (false);
            }
        }
        else if (selected && panel != nullptr)
        {
            if (auto* sampler = dynamic_cast<PerformanceSamplerView*> (panel.get()))
            {
                sampler->resizeObject (false);
                // Shown again: out of edit mode, the pads as they are.
                sampler->updateSampler();
            }
            putIn (panel);
        }
    }
    else if (id == kPanelClose)
    {
        // Closing leaves SelectPerformance_ as it was, so the header still knows its last panel.
        if (jmvc->DeckBtnPerfAndCtrl != nullptr)
            jmvc->DeckBtnPerfAndCtrl->performanceHidden (deck1 ? 1 : 3);
    }

    if (jmvc->tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post ("NotificationPanelMenuSel", nullptr, {});
    if (auto* shown = currentPanel())
        shown->setAlpha (1.0);

    // The horizontal-waveform layout: both decks share the rows below the
    // waveforms, so a full-height panel of one deck closes the other's.
    if (! wide || id < 0 || id >= kPanelClose || jmvc->DeckBtnPerfAndCtrl == nullptr)
        return;
    if (isFullHeight (id))
        jmvc->DeckBtnPerfAndCtrl->waveStyleChange (1);
    const bool otherOpen = deck1 ? jmvc->PerformanceViewDisp2_ : jmvc->PerformanceViewDisp1_;
    // performanceHeader takes a deck number, 1 or 2, while index here is 0 or 1.
    auto* other = jmvc->performanceHeader (deck1 ? 2 : 1);
    if (! otherOpen || other == nullptr)
        return;
    // Two low panels can stay open together. If deck 1 picks a low panel while deck 2 shows a
    // full-height one, deck 2 is closed, unless its chooser is open, which in this layout is
    // itself laid out at the low height.
    if (isFullHeight (id) || (! other->PullDwonListOpen_ && isFullHeight (other->SelectPerformance_)))
        jmvc->DeckBtnPerfAndCtrl->performanceHidden (deck1 ? 3 : 1);
}

void PerformanceHeaderView::selectPerformancePanele (int id)
{
    if (id < 0 || id > kPanelClose)
        return;
    // Recorded before the layout call, which compares the id with it; the close action is not a
    // panel and must not replace the last choice.
    if (id != kPanelClose)
        SelectPerformance_ = id;
    if (PullDwonListOpen_)
    {
        ui::View::animate (0.15, 0.0, ui::View::Curve::linear, [this] {
            SelectPanelBorderView_->setAlpha (0.0);
            PullDownMenu_->setAlpha (0.0);
        });
        // Cleared at once and not when the fade ends, so the other header's check in
        // createPerformanceView already sees this list as closed.
        PullDwonListOpen_ = false;
    }
    // The old panel goes first. For the close action nothing is put in afterwards, so the header
    // is left without a panel.
    if (auto* shown = currentPanel())
        shown->removeFromSuperview();
    createPerformanceView (ThisView_, id);
    // Only real panels are stored, which keeps the value within the range that storedPanel
    // accepts.
    if (id != kPanelClose)
        platform::UserDefaults::standard().setInteger (id, performancePanelKey (deckNumber()));
}

void PerformanceHeaderView::resizeObject()
{
    if (BackGroundView_ == nullptr)
        return;
    // The plate keeps its position and takes the header's size; the border then follows with 3
    // points of margin, so a 482 by 213 header gives a border of 476 by 207.
    BackGroundView_->setFrame ({ BackGroundView_->x(), BackGroundView_->y(), width(), height() });
    BackGroundView_->image = ui::Image::named ("img_base_pfm.png");
    BorderView_->setFrame ({ 3.0, 3.0, BackGroundView_->width() - 6.0, BackGroundView_->height() - 6.0 });
}

void PerformanceHeaderView::resizeBtnPanelObject()
{
    if (PullDownMenu_ == nullptr || jmvc == nullptr)
        return;
    const auto mode = (int) jmvc->DisplayMode_;
    if (mode == 1)
    {
        // The bases are the header's own sizes in the two layouts. The frame leaves 3 points on
        // each side, as 3 + 476 + 3 is 482, and the chooser lies just inside it.
        PullDownMenu_->setFrame (headerDesignRect (4.5f, 5.0f, 473.0f, 98.0f, { 482.0, 108.0 }));
        SelectPanelBorderView_->setFrame (headerDesignRect (3.0f, 3.0f, 476.0f, 102.0f, { 482.0, 108.0 }));
    }
    else
    {
        PullDownMenu_->setFrame (headerDesignRect (5.0f, 5.0f, 230.0f, 203.0f, { 240.0, 213.0 }));
        SelectPanelBorderView_->setFrame (headerDesignRect (3.0f, 3.0f, 234.0f, 207.0f, { 240.0, 213.0 }));
    }
    PullDownMenu_->resizeObject (mode);
    // The check mark follows the stored id, which selectPerformancePanele writes after each choice
    // of a panel.
    PullDownMenu_->showCheck (storedPanel (deckNumber()));
}

void PerformanceHeaderView::performanceHotCueUpdate()
{
    // Reaches the hot-cue panel through the array, so it is refreshed whether or not it is on
    // show. The raw pointer stays valid because the array keeps its own reference.
    if (auto* hotCue = dynamic_cast<PerformanceHotCueView*> (panelOf (1).get()))
        hotCue->updateHotCue();
}

void PerformanceHeaderView::confirmHotCue (int hotCue, int inTime, int outTime)
{
    // Unlike the update above, this needs the panel to be selected and actually in the header;
    // otherwise the confirmation is dropped.
    if (SelectPerformance_ != 1)
        return;
    if (auto* panel = dynamic_cast<PerformanceHotCueView*> (currentPanel()))
        panel->confirmHotCue (hotCue, inTime, outTime);
}

} // namespace deck
