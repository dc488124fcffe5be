#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

#include <memory>

namespace deck
{

class JogMainViewController;

// What the deck's two XY effect pads share (the XY effect panel and the
// compact-controller panel): the XY effect catalogue, the deck's XY state
// on the deck screen (x, y, hold, the chosen positions, the trail), a
// touch's dot with its halos and x and y to the engine, the trail, the
// button colours and the gradient picture, hold, the effect choosers and
// the usage event. Each panel builds and lays out its own views, and says
// its dot and halo sizes and the halos' alpha.
//
// Threads: the main thread only.
class XyPadPanel : public ui::View
{
public:
    static constexpr int kBeatEffects = 8, kColourEffects = 5;
    static constexpr int kHaloTags[4] = { -88, -87, -86, -85 };

    explicit XyPadPanel (JogMainViewController& screen) : jmvc (screen) {}

    // The catalogue: titles' localisation keys and engine ids by list
    // position; the buttons' colours by engine id (none: left unchanged).
    static const char* beatKey (int position);
    static const char* colourKey (int position);
    static int beatId (int position);
    static int colourId (int position);
    static std::optional<juce::Colour> beatColour (int engineId);
    static std::optional<juce::Colour> colourColour (int engineId);
    static const char* beatStoreKey (int deckNumber) { return deckNumber == 1 ? "DECK1_XY_FX" : "DECK2_XY_FX"; }
    static const char* colourStoreKey (int deckNumber) { return deckNumber == 1 ? "DECK1_XY_CFX" : "DECK2_XY_CFX"; }
    // A stored list position, or 0 (stored back) when it names no entry.
    static int storedPosition (const char* key, int count);

    // Places a new dot for a touch at `p` (PadView_ points), draws its
    // halos and sends x and y to the engine.
    void setXyParameter (ui::Point p);
    void xyPointGradation (ui::View& dot);
    // The colour of the gradient picture under a point of the pad (alpha
    // 1); row and column are kept inside the picture.
    juce::Colour xyPointGradationColor (ui::Point centre) const;
    void fxxyPoint();
    void fxBtnColor (int position);
    void cfxBtnColor (int position);
    void viewGradationBfx (juce::Colour beat, juce::Colour colour);
    void btnHoldDidPush();
    // Ends hold and releases both effects (also when hold was off).
    void holdRelease();
    void btnFxPullDownDidPush();
    void btnCfxPullDownDidPush();
    // Counts a "COMBO FX" usage event for the two titles (labels by their
    // places in the title lists; none for a title not there).
    void gaSend (const juce::String& beatTitle, const juce::String& colourTitle);

    int Deck_ = 1;
    int SelectFx_ = 0, SelectCfx_ = 0;
    bool Hold_ = false, Edit_ = false, isTouchCancel_ = false;
    juce::StringArray FxTitleArray_, CfxTitleArray_;
    std::shared_ptr<ui::ImageView> PadBackView_, PadView_, HoldView_, EditView_;
    juce::Image XyColorImg_;
    double XyColorScale_ = 1.0;
    std::shared_ptr<ui::Button> FxBtn_, CfxBtn_, HoldBtn_, EditBtn_;
    std::shared_ptr<ui::Label> FxTitle_, CfxTitle_, HoldLabel_, EditLabel_;

protected:
    // The dot's and the halos' sizes (design points, halos largest first)
    // and a halo's alpha by its tag.
    virtual double dotSize() const = 0;
    virtual std::vector<double> haloSizes() const = 0;
    virtual float haloAlpha (int tag) const = 0;
    // The title lists in catalogue order.
    void loadTitles();
    // The pad from the deck's XY state: titles and button colours of the
    // deck's positions; held, every view of the pad centred on the kept x
    // and y (halos in the colour there at `alpha`), the newest dot on top
    // (on an empty pad with halos of `heldSizes`); not held, the pad and
    // the trail emptied.
    void restorePad (float alpha, const std::vector<double>& heldSizes);
    float& xValue() const;
    float& yValue() const;
    bool& holdFlag() const;
    int& beatPosition() const;
    int& colourPosition() const;
    std::vector<std::shared_ptr<ui::View>>& trail() const;
    void releaseEffects();

    JogMainViewController& jmvc;
};

} // namespace deck
