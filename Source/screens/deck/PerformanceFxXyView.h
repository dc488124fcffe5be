#pragma once

#include "Source/Platform/Foundation/NotificationCenter.h"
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

// A deck's XY effect panel among its performance panels (id 4): one touch
// pad that plays a beat effect across (x picks its beat length from five
// steps) and a colour effect up and down (y is its parameter). The finger
// shows as a white dot with four translucent halos in the colour of the
// effects' gradient under it, and a trail of fading dots. Lifting the
// finger releases both effects unless hold is on; then the dot, its two
// smaller halos and the effects stay until hold is pressed again. In edit
// mode the two effect buttons open the XY effect chooser; a choice is
// selected in the engine and stored (DECK1_XY_FX / DECK1_XY_CFX, deck 2
// likewise) as a list position.
//
// The per-deck state (x, y, hold, positions, trail) lives on the deck
// screen, so it outlives this view.
//
// Threads: the main thread only.
class PerformanceFxXyView : public ui::View
{
public:
    static constexpr int kBeatEffects = 8, kColourEffects = 5;
    static constexpr int kHaloTags[4] = { -88, -87, -86, -85 };

    explicit PerformanceFxXyView (JogMainViewController& screen) : jmvc (screen) {}
    ~PerformanceFxXyView() override;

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

    // Builds the panel once (header index below 2 deck 1, else deck 2) and
    // selects the stored effects in the engine.
    void createView (int headerIndex);
    void resizeObject (bool full);
    void pointDisplay();

    // The pad's touches (points in PadView_'s coordinates).
    void padTouchBegan (ui::Point p);
    void padTouchMoved (ui::Point p);
    void padTouchEnded (bool cancelled);
    // Places a new dot for a touch at `p` and sends x and y to the engine.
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
    void holdRelease();
    void btnEditDownDidPush();
    void btnFxPullDownDidPush();
    void btnCfxPullDownDidPush();
    void updatePerformanceXyFilter (const platform::Notification& notification);
    // Counts a "COMBO FX" usage event for the two titles (labels by their
    // places in the title lists; none for a title not there).
    void gaSend (const juce::String& beatTitle, const juce::String& colourTitle);
    static void countComboFx (JogMainViewController& screen, const juce::StringArray& beatTitles, const juce::StringArray& colourTitles,
                              const juce::String& beatTitle, const juce::String& colourTitle);

    int Deck_ = 1;
    int SelectFx_ = 0, SelectCfx_ = 0;
    bool Hold_ = false, Edit_ = false, isTouchCancel_ = false;
    juce::StringArray FxTitleArray_, CfxTitleArray_;
    std::shared_ptr<ui::ImageView> PadBackView_, PadView_, BorderHorizontal_, BorderVertical_;
    juce::Image XyColorImg_;
    double XyColorScale_ = 1.0;
    std::shared_ptr<ui::Button> FxBtn_, CfxBtn_, HoldBtn_, EditBtn_, ComboFxCloseBtn_;
    std::shared_ptr<ui::ImageView> FxSelectArrow_, CfxSelectArrow_, HoldView_, EditView_, ComboFxCloseView_;
    std::shared_ptr<ui::Label> FxTitle_, CfxTitle_, HoldLabel_, EditLabel_, ComboFxCloseLabel_, DeckLbl_;

    juce::String typeName() const override { return "PerformanceFxXyView"; }

private:
    class PadFrame;
    float& xValue();
    float& yValue();
    bool& holdFlag();
    int& beatPosition();
    int& colourPosition();
    std::vector<std::shared_ptr<ui::View>>& trail();
    void releaseEffects();
    void fadePad();
    double haloAlpha (int tag) const;
    void selectBeat (int position);

    JogMainViewController& jmvc;
};

} // namespace deck
