/*
 * Checks a text character by character and, if it passes as a URL, spawns the chosen command with
 * it as the last argument. open() ties the parts together: isUrl() decides, getCommand() gives a
 * copy of the command taken under the lock, and a detached thread collects the child's exit.
 */
#include "UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform
{
namespace
{
std::mutex commandLock;
juce::StringArray chosenCommand; // empty: xdg-open

bool isSchemeCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '+' || c == '-' || c == '.';
}

bool isHexDigit (juce::juce_wchar c) { return juce::CharacterFunctions::getHexDigitValue (c) >= 0; }

bool isUrlCharacter (juce::juce_wchar c)
{
    if (c <= ' ' || c >= 0x7f)
        return false;
    return juce::String ("<>\"\\^`{|}").indexOfChar (c) < 0;
}
} // namespace

bool UrlOpener::isUrl (const juce::String& text)
{
    const auto colon = text.indexOfChar (':');
    // Covers a missing colon (-1), an empty scheme (0) and a colon with nothing after it.
    if (colon < 1 || colon == text.length() - 1)
        return false;

    // isLetter also accepts letters outside ASCII, so the upper bound is tested separately, here
    // and in the loop below.
    if (! juce::CharacterFunctions::isLetter (text[0]) || text[0] >= 0x7f)
        return false;
    for (int i = 1; i < colon; ++i)
        if (! isSchemeCharacter (text[i]) || text[i] >= 0x7f)
            return false;

    for (int i = colon + 1; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (! isUrlCharacter (c))
            return false;
        // Both digits must lie inside the text: in "a:%4" the '%' is at 2 and the length is 4, so
        // 2 + 2 < 4 fails and the text is refused.
        if (c == '%' && ! (i + 2 < text.length() && isHexDigit (text[i + 1]) && isHexDigit (text[i + 2])))
            return false;
    }
    return true;
}

void UrlOpener::setCommand (const juce::StringArray& command)
{
    const std::lock_guard<std::mutex> guard (commandLock);
    chosenCommand = command;
}

juce::StringArray UrlOpener::getCommand()
{
    const std::lock_guard<std::mutex> guard (commandLock);
    return chosenCommand.isEmpty() ? juce::StringArray ("xdg-open") : chosenCommand;
}

bool UrlOpener::open (const juce::String& text)
{
    if (! isUrl (text))
        return false;

    std::vector<std::string> arguments;
    for (auto& argument : getCommand())
        arguments.push_back (argument.toStdString());
    arguments.push_back (text.toStdString());

    // The pointers refer to the strings' own storage, so they are taken only after the last
    // push_back; a later reallocation could move the strings and leave them dangling.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // The opener reads nothing from the application's standard input.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t child = 0;
    // posix_spawnp returns the error number itself, so the message below uses that value and not
    // errno.
    const auto error = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (error != 0)
    {
        juce::Logger::writeToLog ("Cannot start the URL opener \"" + juce::String (argv[0]) + "\": "
                                  + juce::String (std::strerror (error)));
        return false;
    }

    // An opener may run as long as the program it starts; it is reaped on a
    // thread of its own so that it never lingers as a zombie.
    std::thread ([child]
    {
        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

} // namespace platform
