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
    // Takes in what the server has said so far of the peer's frames that it
    // has put on the screen (the last round trip brought it in): a peer whose
    // last frame the server has taken paints at once when asked, instead of
    // at its own refresh. Nothing waits for the server: a frame still on its
    // way leaves the paint to the peer's refresh (waiting for it would make
    // the window paint every tick and take the message thread from the rest).
    // Events that this or the peer's own refresh read into the X library's
    // queue on the way are handed to the message loop's handler of the
    // connection.
    static void takeFinishedPaints (juce::ComponentPeer* peer);
};

} // namespace ui
