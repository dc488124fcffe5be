#pragma once

#include <functional>

namespace djstream
{

// The tool's wait on its main thread, which is the message thread: the
// messages the services post there (pages to open, completions) run while
// it waits.
class MessagePump
{
public:
    // Runs the message loop until `done` or `timeoutMs` passed; true when done.
    static bool until (const std::function<bool()>& done, int timeoutMs);
};

} // namespace djstream
