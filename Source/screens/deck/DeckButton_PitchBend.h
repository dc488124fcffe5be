#pragma once

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// The pitch-bend + and - buttons of both tempo panels (tag = deck). A press
// shows the large pressed image over the button and bends the deck by +0.1
// or -0.1 while held; a press of one button ends the other's hold (its
// overlay goes), so the later press takes over and the earlier button's
// release then changes nothing. A release ends the bend only while its
// button still shows the pressed image.
//
// The opposite button is the one with the identifier "BendMinus" or
// "BendPlus" in the deck's tempo panel (TempoEditView1_ for tag 1, else
// TempoEditView2_).
//
// Threads: the main thread only.
class DeckButton_PitchBend
{
public:
    static constexpr float kBendStep = 0.1f;

    explicit DeckButton_PitchBend (JogMainViewController& screen) : jmvc (screen) {}

    void btnPitchBendPlusDidPush (ui::View& button) { press (button, true); }
    void btnPitchBendMinusDidPush (ui::View& button) { press (button, false); }
    void btnPitchBendPlusDidUp (ui::View& button) { release (button); }
    void btnPitchBendMinusDidUp (ui::View& button) { release (button); }

private:
    void press (ui::View& button, bool plus);
    void release (ui::View& button);
    void setBend (int tag, float bend);

    JogMainViewController& jmvc;
};

} // namespace deck
