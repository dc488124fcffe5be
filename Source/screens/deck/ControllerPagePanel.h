#pragma once

namespace deck
{

// A performance panel that follows the controller's shift and hot-cue
// buttons: the FX-pad panels (shift) and the controller-mode panels (shift
// and the hot-cue page). A panel view that takes part inherits this; a panel
// that does not is skipped. Decks are numbered 1 and 2.
//
// Threads: the main thread only.
class ControllerPagePanel
{
public:
    virtual ~ControllerPagePanel() = default;
    // The controller's shift button pressed (on) or released.
    virtual void btnShiftDidPush (bool on, int deckNumber) = 0;
    // True: the panel shows its hot-cue page; false: it leaves it (a
    // sampler press and every release).
    virtual void btnTikoHotCueDidPush (bool on, int deckNumber) = 0;
    // The sampler panel changed its page (the controller-mode panels follow
    // it); panels without a sampler page ignore it.
    virtual void samplerUpdate (int deckNumber) { (void) deckNumber; }
    // A hot cue of the deck reported (number 0..7 for A..H, others passed on
    // too; in -1 cleared) and a sampler pad's state (id 23..30 for pads 1..8,
    // 1 on); panels without them ignore them.
    virtual void confirmView (int hotCue, int in, int out) { (void) hotCue; (void) in; (void) out; }
    virtual void samplerState (int padId, int state) { (void) padId; (void) state; }
    // The deck's colour-effect knob left its centre (on) or came back to it;
    // panels without a colour-effect label ignore it.
    virtual void cfxSettingOn (bool on) { (void) on; }
};

} // namespace deck
