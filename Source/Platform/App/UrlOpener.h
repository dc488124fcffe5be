#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// Hands a URL to the desktop (the browser, the mail program) the way the
// application opens links: by starting a command, "xdg-open" by default, with
// the URL as its one last argument. The command is started directly (no
// shell), so nothing in the URL is interpreted; the call does not wait for it.
//
// Only text that is a URL is handed on: a scheme (a letter, then letters,
// digits, '+', '-' or '.') followed by ':' and at least one more character,
// all of it printable ASCII without spaces or the characters a URL never
// holds unescaped ("<>\"\\^`{|}"), every '%' followed by two hex digits. So
// the argument can never start with '-' and be taken as an option.
//
// Threads: any thread except the audio thread (starts a process).
class UrlOpener
{
public:
    // True when the command was started for the URL. Empty or non-URL text
    // does nothing and gives false, as does a command that cannot be started.
    static bool open (const juce::String& text);

    static bool isUrl (const juce::String& text);

    // The program (looked up on PATH) and any leading arguments; the URL is
    // appended. An empty array goes back to "xdg-open". Tests point it at a
    // script of their own.
    static void setCommand (const juce::StringArray& command);
    static juce::StringArray getCommand();
};

} // namespace platform
