/*
 * Turns touches on a deck's XY pad into two effect values and draws their trace. setXyParameter is
 * the live path: a dot goes onto the pad, its final centre gives x and y, and these go to the deck
 * screen's fields and to the effecter. Because x, y, hold, the chosen positions and the trail live
 * on the screen, restorePad can rebuild a pad from them. The button colours feed a gradient
 * picture that the halos sample, so a colour change has to come before halos are drawn.
 */
#include "XyPadPanel.h"

#include "JogMainViewController.h"
#include "PerformancePopupFxXyTableViewController.h"
#include "XyPadDrawing.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Screen.h"

namespace deck
{

namespace
{
// Runs parallel to kXyBeatIds and to the beat labels in gaSend, so an entry has to be moved or
// added in the three lists together. Position 2 is FXReverb here, engine id 3 below and REVERB in
// the usage event.
const char* const kXyBeatKeys[XyPadPanel::kBeatEffects] = { "FXEcho", "FXSpiral", "FXReverb", "FXTrans", "FXFilterLFO", "FXFlanger", "FXPhaser", "FXRoll" };
const int kXyBeatIds[XyPadPanel::kBeatEffects] = { 2, 4, 3, 7, 0, 1, 5, 6 };
const char* const kXyColourKeys[XyPadPanel::kColourEffects] = { "CFXFilter", "CFXJet", "FXCrush", "FXNoise", "CFXPitch" };
const juce::Colour kXyGrey (112, 112, 112), kXyLit (103, 92, 255);
} // namespace

//==============================================================================
// The catalogue.

const char* XyPadPanel::beatKey (int position) { return position >= 0 && position < kBeatEffects ? kXyBeatKeys[position] : ""; }
const char* XyPadPanel::colourKey (int position) { return position >= 0 && position < kColourEffects ? kXyColourKeys[position] : ""; }
// -1 matches no case in beatColour, so a position outside the list leaves the button's colour
// alone. Position 0 gives id 2 and with it the colour (0, 112, 255).
int XyPadPanel::beatId (int position) { return position >= 0 && position < kBeatEffects ? kXyBeatIds[position] : -1; }
// Colour effects need no id table, as the id is the position itself; reordering kXyColourKeys
// would therefore change the ids.
int XyPadPanel::colourId (int position) { return position >= 0 && position < kColourEffects ? position : -1; }

std::optional<juce::Colour> XyPadPanel::beatColour (int engineId)
{
    switch (engineId)
    {
        case 2: return juce::Colour (0, 112, 255);
        case 3: case 4: return juce::Colour (26, 255, 0);
        case 6: case 7: return juce::Colour (0, 224, 255);
        case 0: case 1: case 5: return juce::Colour (0, 255, 163);
        default: return std::nullopt;
    }
}

std::optional<juce::Colour> XyPadPanel::colourColour (int engineId)
{
    if (engineId >= 2 && engineId <= 4)
        return juce::Colour (168, 0, 255);
    if (engineId == 0 || engineId == 1)
        return juce::Colour (0, 255, 163);
    return std::nullopt;
}

// The range is tested before the value is narrowed to int. With a count of 5, a stored 4 is
// returned, while a stored 5 is overwritten with 0.
int XyPadPanel::storedPosition (const char* key, int count)
{
    auto& defaults = platform::UserDefaults::standard();
    const auto position = defaults.integerForKey (key);
    if (position >= 0 && position < count)
        return (int) position;
    defaults.setInteger (0, key);
    return 0;
}

// Empties both lists first, so a second call replaces the titles instead of doubling them.
// restorePad and gaSend rely on a title's index being its catalogue position.
void XyPadPanel::loadTitles()
{
    FxTitleArray_.clear();
    CfxTitleArray_.clear();
    for (const char* key : kXyBeatKeys)
        FxTitleArray_.add (platform::LocalizedString::get (key));
    for (const char* key : kXyColourKeys)
        CfxTitleArray_.add (platform::LocalizedString::get (key));
}

//==============================================================================
// The deck screen's per-deck state.

float& XyPadPanel::xValue() const { return Deck_ == 1 ? jmvc.XyPadXval1_ : jmvc.XyPadXval2_; }
float& XyPadPanel::yValue() const { return Deck_ == 1 ? jmvc.XyPadYval1_ : jmvc.XyPadYval2_; }
bool& XyPadPanel::holdFlag() const { return Deck_ == 1 ? jmvc.XyPadHold1_ : jmvc.XyPadHold2_; }
int& XyPadPanel::beatPosition() const { return Deck_ == 1 ? jmvc.XyPadFx1_ : jmvc.XyPadFx2_; }
int& XyPadPanel::colourPosition() const { return Deck_ == 1 ? jmvc.XyPadCfx1_ : jmvc.XyPadCfx2_; }
std::vector<std::shared_ptr<ui::View>>& XyPadPanel::trail() const { return Deck_ == 1 ? jmvc.XyPadPointArray1_ : jmvc.XyPadPointArray2_; }

// Deck_ counts from 1, the effecter's decks from 0. Without a facade or an effecter nothing
// happens.
void XyPadPanel::releaseEffects()
{
    auto* facade = jmvc.getDJSystemFunction_();
    if (auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr)
        effecter->releaseXy (Deck_ - 1);
}

//==============================================================================
// The dot, its halos, the trail.

void XyPadPanel::setXyParameter (ui::Point p)
{
    const auto& geometry = jmvc.geometry();
    const auto W = (float) geometry.mainScreenWidth, H = (float) geometry.mainScreenHeight;
    // The dot may be moved in from the edge, so the colour and the values below are read from its
    // centre and not from p.
    auto dot = XyPadDrawing::addDot (*PadView_, p, dotSize(), Edit_, W, H);
    xyPointGradation (*dot);
    const auto [x, y] = XyPadDrawing::valuesAt (dot->getCenter(), PadBackView_->size(), W, H);
    // Kept even when there is no effecter, so that restorePad can put the dot back.
    xValue() = x;
    yValue() = y;
    auto* facade = jmvc.getDJSystemFunction_();
    if (auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr)
        effecter->setXyParameter (Deck_ - 1, x, y);
}

void XyPadPanel::xyPointGradation (ui::View& dot)
{
    XyPadDrawing::replaceHalos (*PadView_, dot, haloSizes(), xyPointGradationColor (dot.getCenter()), [this] (int tag) { return haloAlpha (tag); });
    dot.setBackgroundColour (juce::Colours::white.withAlpha (0.85f));
    // The trail shares ownership of the dot, which must already be held by a shared_ptr. The
    // newest dot is the last entry, as restorePad expects.
    trail().push_back (dot.shared_from_this());
}

juce::Colour XyPadPanel::xyPointGradationColor (ui::Point centre) const
{
    return XyPadDrawing::colourAt (XyColorImg_, XyColorScale_, centre);
}

void XyPadPanel::fxxyPoint()
{
    XyPadDrawing::fadeTrail (trail());
}

void XyPadPanel::restorePad (float alpha, const std::vector<double>& heldSizes)
{
    const float x = xValue(), y = yValue();
    Hold_ = holdFlag();
    // Pulls a position outside the catalogue to the nearest entry, without writing it back as
    // storedPosition does: a beat position of 9 shows index 7.
    const int fx = juce::jlimit (0, kBeatEffects - 1, beatPosition()), cfx = juce::jlimit (0, kColourEffects - 1, colourPosition());
    FxTitle_->setText (FxTitleArray_[fx]);
    // This and cfxBtnColor also rebuild the gradient picture, so both have to run before it is
    // sampled for the halo colour below.
    fxBtnColor (fx);
    CfxTitle_->setText (CfxTitleArray_[cfx]);
    cfxBtnColor (cfx);
    if (! Hold_)
    {
        // Walks a copy of the child list, since removing a view changes the list itself.
        for (auto views = PadView_->subviews(); auto& view : views)
            view->removeFromSuperview();
        trail().clear();
        HoldView_->image = ui::Image::named ("btn_general_pfm_1nrm");
        HoldLabel_->setTextColour (kXyGrey);
        return;
    }
    const double pw = PadView_->width(), ph = PadView_->height();
    // Maps the kept values back to a point, leaving 15 at the edges. On a pad 330 wide and 230
    // high, x 0.5 and y 0.5 give 1.5 / 2 × 300 + 15 = 240 and 0.5 / 2 × 200 + 15 = 65; y is turned
    // round because +1 is the top.
    const ui::Point p { (x + 1.0) / 2.0 * (pw - 30.0) + 15.0, (1.0 - y) / 2.0 * (ph - 30.0) + 15.0 };
    const auto colour = xyPointGradationColor (p);
    // Noted before the dot is added below; afterwards the pad would not be empty and the halos
    // would not be made.
    const bool empty = PadView_->subviews().empty();
    for (const auto& view : PadView_->subviews())
    {
        view->setCenter (p);
        // Halos carry non-zero tags; a view with tag 0 is moved but keeps its colour.
        if (view->tag != 0)
            view->setBackgroundColour (colour.withAlpha (alpha));
    }
    if (auto& dots = trail(); ! dots.empty())
    {
        auto dot = dots.back();
        dot->setCenter (p);
        PadView_->addSubview (dot);
        if (empty)
            XyPadDrawing::replaceHalos (*PadView_, *dot, heldSizes, colour, [alpha] (int) { return alpha; });
    }
    PadView_->setAlpha (1.0);
    HoldView_->image = ui::Image::named ("btn_general_pfm_2slc");
    HoldLabel_->setTextColour (kXyLit);
}

//==============================================================================
// Colours.

void XyPadPanel::fxBtnColor (int position)
{
    // With no colour for the id the button keeps its present one, and the picture is still rebuilt
    // from both buttons.
    if (const auto colour = beatColour (beatId (position)))
        FxBtn_->setBackgroundColour (*colour);
    viewGradationBfx (FxBtn_->getBackgroundColour(), CfxBtn_->getBackgroundColour());
}

void XyPadPanel::cfxBtnColor (int position)
{
    if (const auto colour = colourColour (colourId (position)))
        CfxBtn_->setBackgroundColour (*colour);
    viewGradationBfx (FxBtn_->getBackgroundColour(), CfxBtn_->getBackgroundColour());
}

void XyPadPanel::viewGradationBfx (juce::Colour beat, juce::Colour colour)
{
    // Kept with the picture, because colourAt needs the scale it was drawn at to find the pixel
    // under a point.
    XyColorScale_ = ui::Screen::scale();
    XyColorImg_ = XyPadDrawing::gradient (PadView_->size(), XyColorScale_, beat, colour);
}

//==============================================================================
// Hold, choosing, counting.

void XyPadPanel::btnHoldDidPush()
{
    if (Hold_)
    {
        holdRelease();
        return;
    }
    HoldView_->image = ui::Image::named ("btn_general_pfm_2slc");
    HoldView_->setNeedsDisplay();
    HoldLabel_->setTextColour (kXyLit);
    // restorePad copies holdFlag() into Hold_, so the two have to change together, here and in
    // holdRelease.
    Hold_ = true;
    holdFlag() = true;
}

void XyPadPanel::holdRelease()
{
    XyPadDrawing::fadePadOut (PadView_);
    HoldView_->image = ui::Image::named ("btn_general_pfm_1nrm");
    HoldView_->setNeedsDisplay();
    HoldLabel_->setTextColour (kXyGrey);
    Hold_ = false;
    xValue() = 0.0f;
    yValue() = 0.0f;
    releaseEffects();
    // The list is cleared at once while the pad is still fading, so the next touch starts a fresh
    // trail.
    trail().clear();
    holdFlag() = false;
}

void XyPadPanel::btnFxPullDownDidPush()
{
    PerformancePopupFxXyTableViewController::present (jmvc, Deck_, true, SelectFx_);
}

void XyPadPanel::btnCfxPullDownDidPush()
{
    SelectCfx_ = colourPosition();
    PerformancePopupFxXyTableViewController::present (jmvc, Deck_, false, SelectCfx_);
}

void XyPadPanel::gaSend (const juce::String& beatTitle, const juce::String& colourTitle)
{
    const char* const beatLabels[kBeatEffects] = { "ECHO", "SPIRAL", "REVERB", "TRANS", "FILTERLFO", "FLANGER", "PHASER", "ROLL" };
    const char* const colourLabels[kColourEffects] = { "FILTER", "JET", "CRUSH", "NOISE", "PITCH" };
    // The titles are localised but the labels are fixed, so the index links the two and events
    // read alike in different languages. A title not in the list gives -1 and an empty label.
    const int beat = FxTitleArray_.indexOf (beatTitle), colour = CfxTitleArray_.indexOf (colourTitle);
    jmvc.saveUsageEvent ("COMBO FX", beat >= 0 ? beatLabels[beat] : "", colour >= 0 ? colourLabels[colour] : "", 0);
}

} // namespace deck
