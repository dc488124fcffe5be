// The X headers come with JUCE's own view of the display (its connection and
// its loaded X library); this file is kept out of the unity batches so that
// the X macros reach no other code.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DisplayWindowState.h"

namespace juce
{
// JUCE's hidden window for its own messages: it drops the events sent to it.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace ui
{
namespace
{
// A round trip reads the events that came before the answer into the X
// library's queue, where the message loop, which waits for the connection to
// become readable, does not see them: a click could wait there until some
// other event arrives. An event sent to the message window makes the
// connection readable, and the loop then takes everything queued.
void wakeTheLoopForQueuedEvents (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    if (x->xEventsQueued (display, QueuedAlready) == 0 || juce::juce_messageWindowHandle == 0)
        return;
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.format = 32;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
}
} // namespace

bool DisplayWindowState::isViewable (juce::ComponentPeer* peer)
{
#if JUCE_LINUX || JUCE_BSD
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return false;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock hold;
    XWindowAttributes attributes {};
    const bool viewable = juce::X11Symbols::getInstance()->xGetWindowAttributes (
                              display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes)
                              != 0
                          && attributes.map_state == IsViewable;
    wakeTheLoopForQueuedEvents (display);
    return viewable;
#else
    return peer != nullptr && peer->getComponent().isShowing();
#endif
}

void DisplayWindowState::takeFinishedPaints (juce::ComponentPeer* peer)
{
#if JUCE_LINUX || JUCE_BSD
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    system->processPendingPaintsForWindow (window);
#else
    juce::ignoreUnused (peer);
#endif
}

} // namespace ui
