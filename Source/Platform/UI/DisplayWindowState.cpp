// The X headers come with JUCE's own view of the display (its connection and
// its loaded X library); this file is kept out of the unity batches so that
// the X macros reach no other code.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's hook for running the message loop's handler of a file descriptor
// as if it had become readable (its plug-in wrappers use it for hosts that
// poll the descriptors themselves).
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "DisplayWindowState.h"

namespace ui
{
namespace
{
// A round trip (and the X library's search for a frame's completion) reads
// every event that came before the answer off the connection into the X
// library's queue, where the message loop, which looks at the connection
// only when it becomes readable, does not see them: a click, a drag's step
// or a release read there waits until some other event arrives. Waking the
// loop with an event of our own is not enough: while the window paints each
// tick, the next round trip reads that event too before the loop looks.
// A message posted to the loop's own queue runs JUCE's handler for the
// connection instead, which takes every queued event in order, as it would
// have done had the connection become readable. The count is asked after
// reading (it never waits): events the X library still keeps in its
// transport's queue count too.
void handQueuedEventsToTheLoop (::Display* display)
{
    static bool posted = false;
    if (posted || juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAfterReading) == 0)
        return;
    posted = true;
    const int connection = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    juce::MessageManager::callAsync ([connection] {
        posted = false;
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    });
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
    handQueuedEventsToTheLoop (display);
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
    // Looking for the server's word on the frames reads whatever else has
    // come on the connection into the X library's queue too, as does the
    // peer's own refresh timer: a click or a release read there would wait,
    // unseen by the message loop, until some other event arrived; while the
    // window draws a frame each tick, this call could take every event in
    // before the loop saw the connection readable, and input waited for
    // seconds. Whatever is queued is handed to the loop.
    system->processPendingPaintsForWindow (window);
    const juce::XWindowSystemUtilities::ScopedXLock hold;
    handQueuedEventsToTheLoop (display);
#else
    juce::ignoreUnused (peer);
#endif
}

} // namespace ui
