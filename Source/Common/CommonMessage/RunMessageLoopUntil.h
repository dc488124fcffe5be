#pragma once

#include <functional>

namespace djplay
{

// Runs the message loop (posted messages, timer callbacks) until `done`
// returns true or `timeoutMs` passed; true when `done` became true. For a
// program or test whose main thread is the message thread and waits there
// for work other threads hand it. Message thread only.
bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs);

} // namespace djplay
