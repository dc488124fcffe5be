#pragma once

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// The deck strips' performance and controller buttons. With no controller
// connected a deck's performance button moves the deck's performance header
// between three states: closed, showing its chooser, showing a panel. The
// first press fades the header in (0.2 s) with its chooser, a press while a
// panel shows brings the chooser back, a press while the chooser shows fades
// the header out. While a fade runs the deck's performance button takes no
// touches; it takes them again when the fade ends or is cut short. An open
// area shows the strip's button with "btn_round38_2slc.png" and its icon's
// "_2slc" image ("_1nrm" when closed), dims the deck's beat-grid buttons,
// closes the beat-grid panels and turns the slicers off, hides the
// wave-edit controls, and confines the zoom waveforms to what the panels
// leave free. In the horizontal-waveform layout a deck's full-height panel
// and the other deck's panel never show together.
//
// While a controller is connected (TikoConnect_) the performance button
// fades the deck's compact-controller panel in or out instead (0.2 s), one
// deck's at a time, and closes both decks' controller-mode panels first;
// the controller button fades the deck's two controller-mode panels in or
// out, closing both compact-controller panels and the other deck's
// controller-mode panels first. With the entry controller or another one
// connected the performance button first closes any regular header the
// controller's pad-mode panel opened.
//
// Threads: the main thread only.
class DeckButton_PerfAndCtrl
{
public:
    explicit DeckButton_PerfAndCtrl (JogMainViewController& screen) : jmvc (screen) {}

    // The strips' performance buttons: btnPerformanceDidPush, or while
    // connectedCtrlAction is set (the entry controller's or another
    // controller's layout) btnPerformanceDidPushConnectedCtrl.
    void performanceButtonAction (ui::View& button);
    bool connectedCtrlAction = false;
    // Tag 1 deck 1, any other deck 2.
    void btnPerformanceDidPush (ui::View& button);
    // Closes the regular headers first (the connected flag cleared for the
    // length of the call), then toggles the deck's compact-controller
    // panel; the sender keeps its tag.
    void btnPerformanceDidPushConnectedCtrl (ui::View* sender);
    // Fades the deck's (1 or 2) open compact-controller panel out; other
    // values nothing.
    void closeTikoPerformancePanel (int deckNumber);
    // Tag = deck.
    void btnControllerDidPush (ui::View& button);
    // Fades one controller-mode panel in or out over 0.2 s (deck code 1
    // deck 1, any other deck 2); the deck's controller button takes no
    // touches meanwhile, a closed panel ends hidden.
    void controllerAnimation (int deckCode, ui::View& view, bool open);
    // Closes the deck's (1, any other 2) controller-mode panels when open.
    void closeTikoControllerView (int deckNumber);
    // Opens the deck's chooser (true deck 1, false deck 2); nothing while a
    // controller is connected.
    void displayPerformanceView (bool deck1);
    // Closes the open panel areas (and compact-controller panels) of deck 1
    // (1), deck 2 (3) or both (2); other values nothing.
    void performanceHidden (int decks);
    // A panel's close button: tag 1 closes deck 1's area, any other deck 2's.
    void performanceClose (ui::View& sender);
    // Fades a header in or out (deck code 1 deck 1, any other deck 2).
    void performancePaneleAnimation (int deckCode, ui::View& view, bool open);
    // The zoom waveforms: 1 full size, 2 clear of deck 1's panel area, 3
    // clear of deck 2's.
    void waveStyleChange (int style);
    // Hides (slicers off, beat-grid panels and wave edit closed) or shows
    // the wave-edit controls; showing waits until no slicer is on.
    void waveEditViewHidden (bool hide);
    // The jog layout's performance-hint arrows at rest: no animation, clear,
    // at their resting places.
    void performanceBtnAnimationStop();

private:
    void refreshPerformanceButton (int deckNumber, bool waveEditRule = true);
    // Ends a touch on the deck's compact-controller panel's pad.
    void endTikoTouch (int deckNumber);

    JogMainViewController& jmvc;
};

} // namespace deck
