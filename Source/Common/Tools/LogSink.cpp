/*
 * Sends log lines to one process-wide destination and, separately, masks credentials in text. Both
 * write and writef end in write, which holds a single mutex while it checks the enabled flag and
 * passes the line to the installed handler or, without one, to stdout. The setters take the same
 * mutex, so a change never lands in the middle of a line. The redact function works on its own
 * copy, touches none of that state and is not called by write.
 */
#include "Source/Common/Tools/LogSink.h"

#include <algorithm>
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
    // Built on the first call, so logging works even from another static object's constructor.
    static SinkState state;
    return state;
}
} // namespace

void LogSink::write (std::string_view line)
{
    // Drops one trailing newline, because the stdout path adds its own; "a\n\n" keeps one.
    if (! line.empty() && line.back() == '\n')
        line.remove_suffix (1);

    auto& state = sinkState();
    std::lock_guard<std::mutex> guard (state.lock);
    if (! state.enabled)
        return;
    if (state.handler)
    {
        // Runs with the lock held: a handler that calls back into write or a setter would
        // deadlock. The view may point into writef's stack buffer, so a handler must copy what it
        // keeps.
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
    // The length excludes the terminator: 1023 characters still fit, 1024 take the heap path.
    if (static_cast<size_t> (length) < sizeof (buffer))
    {
        write (std::string_view (buffer, static_cast<size_t> (length)));
        return;
    }
    // Longer than the stack buffer: compose it on the heap.
    std::string text (static_cast<size_t> (length) + 1, '\0');
    // The first pass consumed the arguments, so the list is started again.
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
    // An empty handler brings stdout back.
    state.handler = std::move (handler);
}

} // namespace vqxfrm

namespace vqxfrm
{

namespace
{
constexpr std::string_view secretKeys[] = { "access_token", "refresh_token", "client_secret", "oauth_token",
                                            "code",         "state",         "token",         "password" };

bool isKeyCharacter (char c)
{
    // The underscore counts, so "token" does not match inside "access_token", which needs its own
    // entry.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the value that starts at `from`, for a "key=value" pair.
std::size_t endOfFormValue (const std::string& text, std::size_t from)
{
    auto end = from;
    while (end < text.size() && text[end] != '&' && text[end] != ' ' && text[end] != '"' && text[end] != '\''
           && text[end] != '\r' && text[end] != '\n' && text[end] != '#')
        ++end;
    return end;
}
} // namespace

std::string LogSink::redact (std::string_view line)
{
    std::string text (line);

    if (const auto header = text.find ("Authorization:"); header != std::string::npos)
    {
        auto end = text.find_first_of ("\r\n", header);
        text.replace (header, (end == std::string::npos ? text.size() : end) - header, "Authorization: ***");
    }

    for (const auto key : secretKeys)
    {
        for (std::size_t at = text.find (key); at != std::string::npos; at = text.find (key, at + 1))
        {
            // Whole keys only: "code" inside "error_code" or "encode" stays.
            if (at > 0 && isKeyCharacter (text[at - 1]))
                continue;
            auto after = at + key.size();
            if (after < text.size() && isKeyCharacter (text[after]))
                continue;
            if (after < text.size() && text[after] == '=')
            {
                const auto end = endOfFormValue (text, after + 1);
                // Only text behind the key changes, so the search can resume at `at + 1`:
                // "code=abc&x=1" becomes "code=***&x=1".
                text.replace (after + 1, end - after - 1, "***");
                continue;
            }
            // JSON: "key" : "value" (or a bare number).
            if (after < text.size() && text[after] == '"')
                ++after;
            while (after < text.size() && text[after] == ' ')
                ++after;
            if (after >= text.size() || text[after] != ':')
                continue;
            ++after;
            while (after < text.size() && text[after] == ' ')
                ++after;
            if (after < text.size() && text[after] == '"')
            {
                auto end = after + 1;
                // A backslash skips the character after it, so an escaped quote does not end the
                // value. A backslash at the very end steps one past the text, hence the clamp
                // below.
                while (end < text.size() && text[end] != '"')
                    end += text[end] == '\\' ? 2 : 1;
                end = std::min (end, text.size());
                text.replace (after + 1, end - after - 1, "***");
            }
            else
            {
                auto end = after;
                while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ' ')
                    ++end;
                text.replace (after, end - after, "***");
            }
        }
    }
    return text;
}

} // namespace vqxfrm
