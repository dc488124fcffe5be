#pragma once

#include "PerformanceSelectPaneleDelegate.h"

#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/View.h"

#include <memory>
#include <vector>

namespace deck
{

class JogMainViewController;
class PerformanceSelectPanele;

// The header of a deck's performance panels: it floats over the deck's side
// of the deck screen (in the horizontal-waveform layout over the deck's row
// below the waveforms), shows either its chooser or the chosen panel of the
// deck's panel array, and keeps the choice per deck ("DECK1_PERFORMANCE_
// PANELE1", "DECK2_PERFORMANCE_PANELE1"; a stored id outside 0..6 reads as
// the EQ panel). Panel ids: 0 EQ, 1 hot cue, 2 auto loop, 3 manual loop
// (the loop panel of slot 2 in its other mode), 4 XY effect, 5 pad effect,
// 6 sampler, 7 "Panel Close" (closes the deck's panel area). A slot still
// empty shows nothing. The panel shown is the header's subview tagged -1.
// The performance button's object opens, fades and closes the header.
//
// Threads: the main thread only.
class PerformanceHeaderView : public ui::View, public PerformanceSelectPaneleDelegate
{
public:
    using ui::View::View;

    static constexpr int kPanelTag = -1, kPanelClose = 7;

    // Builds the background, border and chooser; the panels are the
    // screen's (its PerformancePanelArray1_ for index 0, 2_ for index 2).
    // The panel `id` is selected and put in.
    void createView (JogMainViewController& screen, int index, int id);
    // Places the header and the panel of `id` for the display mode and, if
    // it is the selected one, puts it in; 7 closes the deck's panel area.
    void createPerformanceView (int index, int id);
    // An item of the chooser: the chooser fades, the panel shows.
    void selectPerformancePanele (int id) override;
    // The background and border follow the header's size.
    void resizeObject();
    // The chooser laid out for the display mode, its check on the stored
    // panel.
    void resizeBtnPanelObject();
    // The hot-cue panel's pads, refreshed (shown or not).
    void performanceHotCueUpdate();
    // An engine report of a hot cue, for the hot-cue panel while it is the
    // selected one (dropped otherwise: the pads refresh when shown).
    void confirmHotCue (int hotCue, int inTime, int outTime);

    // The panel on show (tag -1), or null.
    ui::View* currentPanel() const;
    // The deck's stored panel id (0..6; anything else reads 0).
    static int storedPanel (int deckNumber);
    // Ids 0, 4, 5, 6 cover both decks' rows in the horizontal-waveform
    // layout; 1, 2, 3 one row.
    static bool isFullHeight (int id) { return id == 0 || id == 4 || id == 5 || id == 6; }
    // The panels' own art by name (once; the panels take it when built).
    static void registerImages();

    // 0 EQ, 1 hot cue, 2 auto loop, 3 manual loop, 4 combo FX, 5 pad FX,
    // 6 sampler: the panel shown, or shown next when the chooser closes.
    int SelectPerformance_ = 0;
    bool PullDwonListOpen_ = false;
    std::shared_ptr<ui::ImageView> BackGroundView_;
    std::shared_ptr<ui::View> BorderView_, SelectPanelBorderView_;
    std::shared_ptr<PerformanceSelectPanele> PullDownMenu_;

    juce::String typeName() const override { return "PerformanceHeaderView"; }

private:
    // The panel of `id` in the deck's array (slot 2 for ids 2 and 3), or null.
    std::shared_ptr<ui::View> panelOf (int id) const;
    void putIn (const std::shared_ptr<ui::View>& panel);
    int deckNumber() const { return ThisView_ == 0 ? 1 : 2; }

    JogMainViewController* jmvc = nullptr;
    int ThisView_ = 0;
    std::vector<std::shared_ptr<ui::View>>* PerformanceViewArray_ = nullptr;
};

} // namespace deck
