/*
 * Opens and closes the performance areas of the two decks and the compact controller's views, and
 * keeps the buttons and waveforms around them in step. One flag per deck says that its area is
 * open; TikoConnect_ decides whether a push works on the deck's header or on its compact panel.
 * Pushes, forced closes and the connected-controller path all end in btnPerformanceDidPush or
 * closeTikoPerformancePanel. Fades run through shared animation helpers whose completions detach
 * or hide the view and give the button its touches back.
 */
#include "DeckButton_PerfAndCtrl.h"

#include "DeckButton_Common.h"
#include "DeckButton_Various.h"
#include "HorizontalWaveView.h"
#include "JogMainViewController.h"
#include "JogbCommonView.h"
#include "PerformanceHeaderView.h"
#include "PerformanceSelectPanele.h"
#include "PerformanceTikoView.h"
#include "VerticalWaveView.h"
#include "layouts/JogbView.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <algorithm>

namespace deck
{

namespace
{
// Adds `view` to the screen's view just below `below` (on top when it is
// not there).
void addPanelBelow (JogMainViewController& screen, const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& below)
{
    auto* root = screen.getView();
    // The view is taken out before the index is looked up, because its own place would shift the
    // count. With children A, view, below the index is then 1, not 2. If below is missing, the
    // search gives the end of the list, which puts the view on top.
    if (view->superview() != nullptr)
        view->removeFromSuperview();
    const auto& stack = root->subviews();
    const auto at = std::find (stack.begin(), stack.end(), below);
    root->insertSubview (view, (int) (at - stack.begin()));
}

// The strip's round button and its icon in their open or closed look.
void showOpen (ui::Button* button, ui::ImageView* icon, const juce::String& iconName, bool open)
{
    const juce::String look = open ? "_2slc.png" : "_1nrm.png";
    if (button != nullptr)
        button->setBackgroundImage (ui::Image::named ("btn_round38" + look));
    if (icon != nullptr)
        icon->image = ui::Image::named (iconName + look);
}

// Returns a reference, so callers both test and set the deck's flag through it. Any number other
// than 1 means deck 2.
bool& performanceAreaOpen (JogMainViewController& screen, int deckNumber)
{
    return deckNumber == 1 ? screen.PerformanceViewDisp1_ : screen.PerformanceViewDisp2_;
}

void postPanelTutorial (const JogMainViewController& screen, const char* name)
{
    if (screen.tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post (name, nullptr, {});
}
} // namespace

void DeckButton_PerfAndCtrl::performanceButtonAction (ui::View& button)
{
    if (connectedCtrlAction)
        btnPerformanceDidPushConnectedCtrl (&button);
    else
        btnPerformanceDidPush (button);
}

void DeckButton_PerfAndCtrl::btnPerformanceDidPush (ui::View& button)
{
    // Deck 2 is reached by any tag other than 1; the callers here use 3 for it.
    const int deckNumber = button.tag == 1 ? 1 : 2;
    const int other = 3 - deckNumber;
    auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_;
    // The pressed look is removed from the strip's own button and not from the sender, which may
    // be the temporary view made by performanceHidden.
    if (strip != nullptr && strip->PerformanceBtn_ != nullptr && jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchUp (*strip->PerformanceBtn_);
    if (jmvc.TikoConnect_)
    {
        auto* panel = jmvc.tikoPanel (deckNumber);
        if (panel == nullptr)
            return;
        if (performanceAreaOpen (jmvc, deckNumber))
        {
            performancePaneleAnimation (deckNumber, *panel, false);
            endTikoTouch (deckNumber);
            performanceAreaOpen (jmvc, deckNumber) = false;
            waveEditViewHidden (false);
        }
        else
        {
            // With the compact controller at most one deck's panel stays open, so opening one
            // closes the other deck's panel and the controller views of both decks.
            if (auto* otherPanel = jmvc.tikoPanel (other); otherPanel != nullptr && performanceAreaOpen (jmvc, other))
            {
                performancePaneleAnimation (other, *otherPanel, false);
                endTikoTouch (other);
                performanceAreaOpen (jmvc, other) = false;
            }
            closeTikoControllerView (1);
            closeTikoControllerView (2);
            panel->HorizontalView_ = jmvc.DisplayMode_ == 1;
            if (panel->Edit_)
                panel->btnEditDownDidPush();
            panel->reSizeView (false);
            performanceAreaOpen (jmvc, deckNumber) = true;
            // Starts transparent so that the fade has something to raise; the panel is put into
            // the view tree only after that.
            panel->setAlpha (0.0);
            addPanelBelow (jmvc, deckNumber == 1 ? jmvc.PerformanceTikoView1_ : jmvc.PerformanceTikoView2_, jmvc.DisplaySelectPullDownBackView_);
            performancePaneleAnimation (deckNumber, *panel, true);
            waveEditViewHidden (true);
        }
        // Both decks are refreshed, since opening one may have closed the other. The wave-edit
        // rule is switched off because the branches above have already shown or hidden those
        // controls.
        refreshPerformanceButton (1, false);
        refreshPerformanceButton (2, false);
        return;
    }
    auto* header = jmvc.performanceHeader (deckNumber);
    if (header == nullptr)
        return;
    auto* otherHeader = jmvc.performanceHeader (other);
    const bool otherOpen = performanceAreaOpen (jmvc, other) && otherHeader != nullptr;
    // A push closes the area only while its chooser is showing. With a chosen panel on display,
    // the push goes to displayPerformanceView instead, which brings the chooser back.
    if (performanceAreaOpen (jmvc, deckNumber) && header->PullDwonListOpen_)
    {
        performancePaneleAnimation (deckNumber, *header, false);
        performanceAreaOpen (jmvc, deckNumber) = false;
        header->PullDwonListOpen_ = false;
        // Tells whether the other deck's area still takes its part of the waveforms. In the
        // horizontal layout a full-height panel with its chooser closed does not count. Closing
        // deck 1 while deck 2 keeps its part gives style 3; otherwise the style returns to 1.
        const bool otherKeepsItsPart = otherOpen
                                       && (jmvc.DisplayMode_ != 1 || otherHeader->PullDwonListOpen_
                                           || ! PerformanceHeaderView::isFullHeight (otherHeader->SelectPerformance_));
        waveStyleChange (otherKeepsItsPart ? (deckNumber == 1 ? 3 : 2) : 1);
    }
    else
    {
        // In the horizontal layout a full-height panel of the other deck has to go before this
        // deck's area opens. The call comes back into this method for the other deck, where it
        // takes the closing branch, so it does not recurse further.
        if (jmvc.DisplayMode_ == 1 && otherOpen && ! otherHeader->PullDwonListOpen_
            && PerformanceHeaderView::isFullHeight (otherHeader->SelectPerformance_))
            performanceHidden (other == 1 ? 1 : 3);
        displayPerformanceView (deckNumber == 1);
    }
    refreshPerformanceButton (deckNumber);
}

void DeckButton_PerfAndCtrl::displayPerformanceView (bool deck1)
{
    if (jmvc.TikoConnect_)
        return;
    const int deckNumber = deck1 ? 1 : 2;
    auto* header = jmvc.performanceHeader (deckNumber);
    if (header == nullptr)
        return;
    auto& holder = deck1 ? jmvc.PerformanceViewArray1_ : jmvc.PerformanceViewArray2_;
    const auto shared = std::static_pointer_cast<ui::View> (holder.front());
    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { 667.0, 375.0 };
    // In the 667 by 375 design space the horizontal layout stacks the areas, both 482 wide, at y
    // 89.5 and 194.5. The other layouts put them side by side, both 240 wide: deck 1 ends at 92.5
    // + 240 = 332.5 and deck 2 starts at 334.5.
    header->setFrame (deck1 ? shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, wide ? 482.0f : 240.0f, wide ? 108.0f : 213.0f, base)
                            : shell::SizeCompatibility::RectMake_SafeArea (wide ? 92.5f : 334.5f, wide ? 194.5f : 89.5f, wide ? 482.0f : 240.0f,
                                                                           wide ? 108.0f : 213.0f, base));
    header->resizeObject();
    const bool open = performanceAreaOpen (jmvc, deckNumber);
    // An area already showing its chooser is only resized. One that is open with a chosen panel
    // swaps that panel for the chooser without a fade, so its alpha is left alone.
    if (! (open && header->PullDwonListOpen_))
    {
        if (! open)
            header->setAlpha (0.0);
        if (! header->PullDwonListOpen_)
            header->resizeBtnPanelObject();
        addPanelBelow (jmvc, shared, jmvc.DisplaySelectPullDownBackView_);
        if (auto* shown = header->currentPanel())
            shown->removeFromSuperview();
        header->BackGroundView_->setAlpha (0.0);
        header->SelectPanelBorderView_->setAlpha (1.0);
        header->PullDownMenu_->setAlpha (1.0);
        header->PullDwonListOpen_ = true;
        if (PerformanceHeaderView::storedPanel (deckNumber) == 1)
            header->performanceHotCueUpdate();

        const int own = deck1 ? 2 : 3;
        auto* otherHeader = jmvc.performanceHeader (3 - deckNumber);
        const bool otherOpen = performanceAreaOpen (jmvc, 3 - deckNumber) && otherHeader != nullptr;
        if (open)
            waveStyleChange (otherOpen ? 1 : own);
        else
        {
            performanceAreaOpen (jmvc, deckNumber) = true;
            performancePaneleAnimation (deckNumber, *header, true);
            // Two open areas normally give style 1. If the other deck shows a full-height panel in
            // the horizontal layout, that area is left out of account and this deck gets its own
            // style, for example 2 when deck 1 opens.
            if (otherOpen)
                waveStyleChange (jmvc.DisplayMode_ != 1 || otherHeader->PullDwonListOpen_
                                         || ! PerformanceHeaderView::isFullHeight (otherHeader->SelectPerformance_)
                                     ? 1
                                     : own);
            else
                waveStyleChange (own);
        }
    }
    postPanelTutorial (jmvc, "NotificationOpenPanel");
}

void DeckButton_PerfAndCtrl::btnPerformanceDidPushConnectedCtrl (ui::View* sender)
{
    if (sender == nullptr)
        return;
    const int deckNumber = sender->tag == 1 ? 1 : 2, other = 3 - deckNumber;
    // Headers and compact panels share the same open flag. An open area therefore counts as a
    // header's when the deck has no compact panel or that panel is fully transparent.
    const auto regular = [this] (int d) {
        auto* panel = jmvc.tikoPanel (d);
        return performanceAreaOpen (jmvc, d) && (panel == nullptr || panel->getAlpha() <= 0.0);
    };
    // performanceClose reads the deck from the sender's tag, so the sender briefly takes the other
    // deck's tag and gets its own deck's back afterwards. A tag of 2 comes back as 3, which still
    // means deck 2 here.
    const auto retag = [sender] (int d) { sender->tag = d == 1 ? 1 : 3; };
    const bool own = regular (deckNumber), others = regular (other);
    if (own || others)
    {
        // With the flag off, the closes below take the header path. It has to be on again before
        // the final push, which is meant to work on the compact panel.
        jmvc.TikoConnect_ = false;
        if (own)
            performanceClose (*sender);
        if (others)
        {
            retag (other);
            performanceClose (*sender);
            retag (deckNumber);
        }
        jmvc.TikoConnect_ = true;
    }
    btnPerformanceDidPush (*sender);
}

void DeckButton_PerfAndCtrl::closeTikoPerformancePanel (int deckNumber)
{
    if ((deckNumber != 1 && deckNumber != 2) || ! performanceAreaOpen (jmvc, deckNumber))
        return;
    if (auto* panel = jmvc.tikoPanel (deckNumber))
        performancePaneleAnimation (deckNumber, *panel, false);
    endTikoTouch (deckNumber);
    performanceAreaOpen (jmvc, deckNumber) = false;
    const auto d = (size_t) (deckNumber - 1);
    // Only the look of the grid and performance buttons is restored here. The wave-edit controls
    // are left to the caller; btnControllerDidPush, for one, sets them itself at its end.
    for (const ZoomWaveLayoutView* layout : { (ZoomWaveLayoutView*) jmvc.zoomWaves.HorizontalWaveView_.get(),
                                              (ZoomWaveLayoutView*) jmvc.zoomWaves.VerticalWaveView_.get() })
        if (layout != nullptr && layout->GridBtn_[d] != nullptr && jmvc.DeckBtnCommon != nullptr)
            jmvc.DeckBtnCommon->btnEnable (*layout->GridBtn_[d]);
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->PerformanceBtn_.get(), strip->PerformanceView_.get(), "icon_performance" + juce::String (deckNumber), false);
}

void DeckButton_PerfAndCtrl::btnControllerDidPush (ui::View& button)
{
    const int deckNumber = button.tag == 1 ? 1 : 2;
    closeTikoPerformancePanel (1);
    closeTikoPerformancePanel (2);
    closeTikoControllerView (3 - deckNumber);
    auto& first = deckNumber == 1 ? jmvc.JogWbView1_ : jmvc.JogWbView2_;
    auto& second = deckNumber == 1 ? jmvc.JogWcView1_ : jmvc.JogWcView2_;
    // The first view alone decides the direction and the second follows it, so the pair cannot
    // drift apart. If the first view is missing, the push counts as a close.
    const bool open = first != nullptr && first->isHidden();
    for (auto* panel : { first.get(), second.get() })
        if (panel != nullptr)
            controllerAnimation (button.tag, *panel, open);
    // btnGridDidPush toggles, so it is called only for decks whose panel is open; a call for a
    // closed one would open it.
    if (open)
        for (int d = 0; d < 2; ++d)
            if (jmvc.zoomWaves.GridViewDisp[(size_t) d])
                jmvc.DeckBtnGrid.btnGridDidPush (d + 1);
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->ControllerBtn_.get(), strip->ControllerView_.get(), "icon_tiko" + juce::String (deckNumber), open);
    waveEditViewHidden (open);
}

void DeckButton_PerfAndCtrl::controllerAnimation (int deckCode, ui::View& view, bool open)
{
    const int deckNumber = deckCode == 1 ? 1 : 2;
    // A hidden view would not show its fade, so it is revealed before fading in. When closing,
    // hiding waits for the completion.
    if (open)
        view.setHidden (false);
    std::weak_ptr<ui::View> button;
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_; strip != nullptr && strip->ControllerBtn_ != nullptr)
    {
        // The button takes no touches during the fade, so a second push cannot turn it round
        // halfway. The completion holds button and panel weakly and skips whichever has gone.
        strip->ControllerBtn_->userInteractionEnabled = false;
        button = strip->ControllerBtn_;
    }
    std::weak_ptr<ui::View> shown = view.shared_from_this();
    ui::View::animate (0.2, 0.0, open ? ui::View::Curve::easeIn : ui::View::Curve::easeOut, [&view, open] { view.setAlpha (open ? 1.0 : 0.0); },
                       [shown, button, open] (bool) {
                           if (auto panel = shown.lock(); panel != nullptr && ! open)
                               panel->setHidden (true);
                           if (auto b = button.lock())
                               b->userInteractionEnabled = true;
                       });
}

void DeckButton_PerfAndCtrl::closeTikoControllerView (int deckNumber)
{
    const int d = deckNumber == 1 ? 1 : 2;
    auto& first = d == 1 ? jmvc.JogWbView1_ : jmvc.JogWbView2_;
    auto& second = d == 1 ? jmvc.JogWcView1_ : jmvc.JogWcView2_;
    if (first == nullptr || first->isHidden())
        return;
    for (auto* panel : { first.get(), second.get() })
        if (panel != nullptr)
        {
            // isHidden is what tells whether these views are open, so they are hidden at once
            // instead of at the end of the fade. A test straight after this call already finds
            // them closed.
            controllerAnimation (deckNumber, *panel, false);
            panel->setHidden (true);
        }
    if (auto& strip = d == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->ControllerBtn_.get(), strip->ControllerView_.get(), "icon_tiko" + juce::String (d), false);
    waveEditViewHidden (false);
}

void DeckButton_PerfAndCtrl::endTikoTouch (int deckNumber)
{
    if (auto* panel = jmvc.tikoPanel (deckNumber))
        panel->endTouch();
}

void DeckButton_PerfAndCtrl::performanceHidden (int decks)
{
    // The codes are 1 for deck 1, 3 for deck 2 and 2 for both; any other value does nothing, not
    // even the notification.
    if (decks != 1 && decks != 2 && decks != 3)
        return;
    for (int deckNumber : { 1, 2 })
    {
        if ((decks == 1 && deckNumber == 2) || (decks == 3 && deckNumber == 1))
            continue;
        if (performanceAreaOpen (jmvc, deckNumber) && ! jmvc.TikoConnect_)
            if (auto* header = jmvc.performanceHeader (deckNumber))
            {
                // Marked as showing its chooser, the button takes its closing
                // path whatever the header shows.
                header->PullDwonListOpen_ = true;
                // The push handler reads only the tag of its sender, so a temporary view is enough
                // to name the deck.
                ui::View button;
                button.tag = deckNumber == 1 ? 1 : 3;
                btnPerformanceDidPush (button);
            }
        if (jmvc.TikoConnect_)
            closeTikoPerformancePanel (deckNumber);
    }
    postPanelTutorial (jmvc, "NotificationClosePanel");
}

void DeckButton_PerfAndCtrl::performanceClose (ui::View& sender)
{
    const int value = sender.tag == 1 ? 1 : 3;
    if (! jmvc.TikoConnect_)
    {
        performanceHidden (value);
        return;
    }
    // Turned off for the length of the call so that performanceHidden closes the header area and
    // not the compact panel, then turned on again for the connected controller.
    jmvc.TikoConnect_ = false;
    performanceHidden (value);
    jmvc.TikoConnect_ = true;
}

void DeckButton_PerfAndCtrl::performancePaneleAnimation (int deckCode, ui::View& view, bool open)
{
    const int deckNumber = deckCode == 1 ? 1 : 2;
    // Applies to headers only; a compact panel fails the cast and just fades. The background takes
    // the header's present size and the border sits 3 inside it on each side, so a 240 by 213
    // header gets a 234 by 207 border.
    if (auto* header = dynamic_cast<PerformanceHeaderView*> (&view); header != nullptr && header->BackGroundView_ != nullptr)
    {
        auto& background = *header->BackGroundView_;
        background.setFrame ({ background.x(), background.y(), view.width(), view.height() });
        header->BorderView_->setFrame ({ background.x() + 3.0, background.y() + 3.0, view.width() - 6.0, view.height() - 6.0 });
    }
    auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_;
    std::weak_ptr<ui::View> button;
    if (strip != nullptr && strip->PerformanceBtn_ != nullptr)
    {
        strip->PerformanceBtn_->userInteractionEnabled = false;
        button = strip->PerformanceBtn_;
    }
    auto* screen = &jmvc;
    ui::View::animate (0.2, 0.0, open ? ui::View::Curve::easeIn : ui::View::Curve::easeOut, [&view, open] { view.setAlpha (open ? 1.0 : 0.0); },
                       [screen, &view, open, deckNumber, button] (bool) {
                           // Also when the fade was cut short: the button
                           // never stays dead. A closed area's view leaves,
                           // so does one faded out while another view took
                           // the open area (a header giving way to a
                           // compact-controller panel).
                           if (! open && view.superview() != nullptr
                               && (! performanceAreaOpen (*screen, deckNumber) || view.getAlpha() <= 0.0))
                               view.removeFromSuperview();
                           if (auto shown = button.lock())
                               shown->userInteractionEnabled = true;
                       });
}

// As the callers here choose it, style 2 goes with deck 1's area alone, 3 with deck 2's alone, and
// 1 with both or neither. The value goes to both waveform layouts, so the one not on show is
// already right when it is switched to.
void DeckButton_PerfAndCtrl::waveStyleChange (int style)
{
    // The entry controller's pop-up panels ask for their own style.
    if (jmvc.isPanelAction != 0 && PreferenceManager::sharedManager().inShowKZTpopup())
        style = jmvc.isPanelAction;
    for (auto* layout : { (ZoomWaveLayoutView*) jmvc.zoomWaves.HorizontalWaveView_.get(), (ZoomWaveLayoutView*) jmvc.zoomWaves.VerticalWaveView_.get() })
        if (layout != nullptr && layout->ZoomTwinView_ != nullptr)
            layout->ZoomTwinView_->setZoomHalf (style);
}

void DeckButton_PerfAndCtrl::waveEditViewHidden (bool hide)
{
    auto* horizontal = jmvc.zoomWaves.HorizontalWaveView_.get();
    const ZoomWaveLayoutView* layouts[] = { horizontal, jmvc.zoomWaves.VerticalWaveView_.get() };
    const bool slicerOn = jmvc.SlicerOn1_ || jmvc.SlicerOn2_;
    if (hide)
    {
        // Hiding first switches off what depends on these controls. A running slicer is ended by
        // pushing its button, taken from the horizontal layout whichever layout is showing, then
        // open grid panels are toggled shut and the edit panels closed.
        for (int d = 0; d < 2; ++d)
            if ((d == 0 ? jmvc.SlicerOn1_ : jmvc.SlicerOn2_) && jmvc.DeckBtnVarious != nullptr && horizontal != nullptr
                && horizontal->SlicerBtn_[(size_t) d] != nullptr)
                jmvc.DeckBtnVarious->btnSlicerDidPush (*horizontal->SlicerBtn_[(size_t) d]);
        for (int d = 0; d < 2; ++d)
            if (jmvc.zoomWaves.GridViewDisp[(size_t) d])
                jmvc.DeckBtnGrid.btnGridDidPush (d + 1);
        for (auto* layout : { (ZoomWaveLayoutView*) horizontal, (ZoomWaveLayoutView*) jmvc.zoomWaves.VerticalWaveView_.get() })
            if (layout != nullptr)
                layout->closeWaveEdit();
    }
    else if (slicerOn)
        return;
    // Reached when hiding, or when showing with both slicers off. While either deck's slicer is
    // on, a request to show changes nothing for both decks.
    for (const auto* layout : layouts)
        if (layout != nullptr)
            for (size_t d = 0; d < 2; ++d)
                for (ui::View* control : { (ui::View*) layout->WaveEditView_[d].get(), (ui::View*) layout->WaveEditBtn_[d].get() })
                    if (control != nullptr)
                        control->setHidden (hide);
}

void DeckButton_PerfAndCtrl::performanceBtnAnimationStop()
{
    auto* jog = dynamic_cast<JogbView*> (jmvc.JogbView_.get());
    if (jog == nullptr)
        return;
    const double y = jmvc.TikoConnect_ ? 167.0 : 149.0;
    const std::pair<ui::ImageView*, double> arrows[] = { { jog->PrfmLeftArrowView_.get(), 475.0 }, { jog->PrfmRightArrowView_.get(), 533.0 } };
    for (const auto& [arrow, x] : arrows)
        if (arrow != nullptr)
        {
            // Ending the animations is not enough to reset the arrows, so alpha and frame are set
            // as well. Their resting place is 18 lower with the compact controller connected (167
            // against 149).
            arrow->removeAllAnimations();
            arrow->setAlpha (0.0);
            arrow->setFrame ({ x, y, 16.0, 24.0 });
        }
}

// Brings the buttons in line with the deck's area flag, so it must run after the flag has changed.
// With waveEditRule set, opening hides the wave-edit controls, and closing shows them again only
// if the other deck's area is closed too: closing deck 1 while deck 2 is open leaves them hidden.
void DeckButton_PerfAndCtrl::refreshPerformanceButton (int deckNumber, bool waveEditRule)
{
    const bool open = performanceAreaOpen (jmvc, deckNumber);
    const auto d = (size_t) (deckNumber - 1);
    for (const ZoomWaveLayoutView* layout : { (ZoomWaveLayoutView*) jmvc.zoomWaves.HorizontalWaveView_.get(),
                                              (ZoomWaveLayoutView*) jmvc.zoomWaves.VerticalWaveView_.get() })
        if (layout != nullptr && layout->GridBtn_[d] != nullptr && jmvc.DeckBtnCommon != nullptr)
        {
            if (open)
                jmvc.DeckBtnCommon->btnDisable (*layout->GridBtn_[d]);
            else
                jmvc.DeckBtnCommon->btnEnable (*layout->GridBtn_[d]);
        }
    if (open)
    {
        // An open area closes the grid panels of both decks, not just its own, again by toggling
        // only those that are open.
        for (int other = 0; other < 2; ++other)
            if (jmvc.zoomWaves.GridViewDisp[(size_t) other])
                jmvc.DeckBtnGrid.btnGridDidPush (other + 1);
        if (waveEditRule)
            waveEditViewHidden (true);
    }
    else if (waveEditRule && ! performanceAreaOpen (jmvc, 3 - deckNumber))
        waveEditViewHidden (false);
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->PerformanceBtn_.get(), strip->PerformanceView_.get(), "icon_performance" + juce::String (deckNumber), open);
}

} // namespace deck
