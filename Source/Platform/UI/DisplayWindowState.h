#pragma once

namespace juce
{
class ComponentPeer;
}

namespace ui
{

// What the display server knows of a desktop window: whether it is mapped
// and viewable, so that what is drawn into it reaches the screen. A window
// drawn before the server has mapped it keeps none of it: the drawing goes
// nowhere.
//
// The question goes to the server on the window's own connection, after the
// requests already sent on it (a round trip): the answer holds for drawing
// sent before the call, and the call sends that drawing on its way.
//
// Threads: the main thread only.
class DisplayWindowState
{
public:
    // True when the peer's window is viewable on the display; false for no
    // peer or no display.
    static bool isViewable (juce::ComponentPeer* peer);
    // Takes in what the server says of the peer's frames that it has put on
    // the screen, waiting for the server when one is still on its way: the
    // peer then paints at once when asked, instead of at its own refresh.
    static void takeFinishedPaints (juce::ComponentPeer* peer);
};

} // namespace ui
