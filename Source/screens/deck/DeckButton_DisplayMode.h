#pragma once

namespace deck
{

class JogMainViewController;

// Switches the deck area between the jog layout (0), the horizontal
// waveforms (1) and the vertical waveforms (2): shows that mode's view and
// hides the others, starts the zoom feed for the waveform layouts (stops it
// for the jog layout), marks the mode on the header and its pull-down, and
// stores it under STANDALONE_DISPLAY_MODE.
//
// Threads: the main thread only.
class DeckButton_DisplayMode
{
public:
    explicit DeckButton_DisplayMode (JogMainViewController& screen) : jmvc (screen) {}

    void btnJogDidPush() { switchTo (0); }
    void btnHorizontalWaveDidPush() { switchTo (1); }
    void btnVerticalWaveDidPush() { switchTo (2); }
    void switchTo (int mode);

private:
    JogMainViewController& jmvc;
};

} // namespace deck
