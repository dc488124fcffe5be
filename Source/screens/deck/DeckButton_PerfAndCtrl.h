#pragma once

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// The deck strips' performance and controller buttons. A press opens the
// deck's panel when it is closed and closes it when it is open; while open
// the strip's button shows "btn_round38_2slc.png" with its icon's "_2slc"
// image, when closed the "_1nrm" images. The performance panel is the
// deck's chosen panel of those made (the EQ panel unless the sampler panel
// is stored), placed where the deck's performance panels lie in the
// current layout; while a compact-family controller is connected
// (TikoConnect_) the performance button opens or closes the deck's
// compact-controller panel instead, as the controller button does.
//
// Threads: the main thread only.
class DeckButton_PerfAndCtrl
{
public:
    explicit DeckButton_PerfAndCtrl (JogMainViewController& screen) : jmvc (screen) {}

    // Tag 1 deck 1, 3 deck 2.
    void btnPerformanceDidPush (ui::View& button);
    // Tag = deck.
    void btnControllerDidPush (ui::View& button);
    // Closes the open performance and controller panels of deck 1 (1),
    // deck 2 (3) or both (2).
    void performanceHidden (int decks);

private:
    void setPerformanceOpen (int deckNumber, bool open);
    void setControllerOpen (int deckNumber, bool open);

    JogMainViewController& jmvc;
};

} // namespace deck
