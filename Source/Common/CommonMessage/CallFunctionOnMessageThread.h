#pragma once

#include <functional>

namespace djplay
{

// Runs `function` on the message thread: at once when the caller is the
// message thread, otherwise posted to it as a message (the call then returns
// at once). When no message loop runs, the function is dropped unrun. An
// empty function has nothing to run and is ignored. Any thread, but never
// the audio thread (posting allocates).
void CallFunctionOnMessageThread (std::function<void()> function);

// Whether the caller is the message thread (false while no message manager
// exists). Any thread.
bool isMessageThread() noexcept;

} // namespace djplay
