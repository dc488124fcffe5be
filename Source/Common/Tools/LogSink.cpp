#include "Source/Common/Tools/LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace vqxfrm
{

namespace
{
struct SinkState
{
    std::mutex lock;
    bool enabled = true;
    LogSink::Handler handler;
};

SinkState& sinkState()
{
    static SinkState state;
    return state;
}
} // namespace

void LogSink::write (std::string_view line)
{
    if (! line.empty() && line.back() == '\n')
        line.remove_suffix (1);

    auto& state = sinkState();
    std::lock_guard<std::mutex> guard (state.lock);
    if (! state.enabled)
        return;
    if (state.handler)
    {
        state.handler (line);
        return;
    }
    std::fwrite (line.data(), 1, line.size(), stdout);
    std::fputc ('\n', stdout);
    std::fflush (stdout);
}

void LogSink::writef (const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start (args, format);
    const int length = std::vsnprintf (buffer, sizeof (buffer), format, args);
    va_end (args);
    if (length < 0)
        return;
    if (static_cast<size_t> (length) < sizeof (buffer))
    {
        write (std::string_view (buffer, static_cast<size_t> (length)));
        return;
    }
    // Longer than the stack buffer: compose it on the heap.
    std::string text (static_cast<size_t> (length) + 1, '\0');
    va_start (args, format);
    std::vsnprintf (text.data(), text.size(), format, args);
    va_end (args);
    text.pop_back();
    write (text);
}

void LogSink::setEnabled (bool enabled)
{
    auto& state = sinkState();
    std::lock_guard<std::mutex> guard (state.lock);
    state.enabled = enabled;
}

bool LogSink::isEnabled()
{
    auto& state = sinkState();
    std::lock_guard<std::mutex> guard (state.lock);
    return state.enabled;
}

void LogSink::setHandler (Handler handler)
{
    auto& state = sinkState();
    std::lock_guard<std::mutex> guard (state.lock);
    state.handler = std::move (handler);
}

} // namespace vqxfrm
