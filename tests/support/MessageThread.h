#pragma once

#include <functional>

namespace testkit
{

// The test's main thread is the JUCE message thread (the test main sets it
// up). Runs the message loop for `milliseconds`, delivering posted messages
// and timer callbacks.
void pumpMessages (int milliseconds);

// Runs the message loop until `done` returns true or `timeoutMs` passes;
// true when `done` became true.
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace testkit
