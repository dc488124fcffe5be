#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vqxfrm
{

// One process-wide sink for the engine's diagnostic text lines: decoder
// failures ("ERROR : file open ..."), analysis progress and similar lines that
// the system writes to standard output.
//
// By default lines go to standard output. A tool switches the sink off (and
// on again with --verbose), a test or a log file installs its own handler.
//
// Threads: any thread but the audio thread (writing takes a lock and does
// I/O). Lines arrive whole, without their trailing newline; a handler is
// called under the sink's lock, so it must not write to the sink itself.
class LogSink
{
public:
    using Handler = std::function<void (std::string_view line)>;

    // Writes one line (a trailing newline in `line` is dropped).
    static void write (std::string_view line);

    // printf-style convenience for the fixed-format lines of the engine.
    static void writef (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 1, 2)))
#endif
        ;

    // Enables or disables the sink; a disabled sink drops every line.
    static void setEnabled (bool enabled);
    static bool isEnabled();

    // Replaces where lines go; an empty handler restores standard output.
    static void setHandler (Handler handler);

    // `line` with the values of credentials masked as "***": the values of
    // the keys access_token, refresh_token, client_secret, code, state,
    // oauth_token, token and password, in query and form text
    // ("key=value") and in JSON ("key":"value"), and everything after
    // "Authorization:". Lines that may carry a request or a reply go through
    // it before they are written.
    static std::string redact (std::string_view line);
};

} // namespace vqxfrm
