#pragma once

#include "XyPadPanel.h"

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
class PerformanceFxXyView : public XyPadPanel
{
public:
    explicit PerformanceFxXyView (JogMainViewController& screen) : XyPadPanel (screen) {}
    ~PerformanceFxXyView() override;

    // Builds the panel once (header index below 2 deck 1, else deck 2) and
    // selects the stored effects in the engine.
    void createView (int headerIndex);
    void resizeObject (bool full);
    void pointDisplay();

    // The pad's touches (points in PadView_'s coordinates).
    void padTouchBegan (ui::Point p);
    void padTouchMoved (ui::Point p);
    void padTouchEnded (bool cancelled);

    void btnEditDownDidPush();
    void updatePerformanceXyFilter (const platform::Notification& notification);

    std::shared_ptr<ui::ImageView> BorderHorizontal_, BorderVertical_;
    std::shared_ptr<ui::Button> ComboFxCloseBtn_;
    std::shared_ptr<ui::ImageView> FxSelectArrow_, CfxSelectArrow_, ComboFxCloseView_;
    std::shared_ptr<ui::Label> ComboFxCloseLabel_, DeckLbl_;

    juce::String typeName() const override { return "PerformanceFxXyView"; }

protected:
    double dotSize() const override { return 20.0; }
    std::vector<double> haloSizes() const override { return { 100.0, 80.0, 60.0, 40.0 }; }
    float haloAlpha (int tag) const override;

private:
    class PadFrame;
    void fadePad();
    void selectBeat (int position);
};

} // namespace deck
