/*
 * Makes sure a window test program has an X display, if need be by replacing the process with the
 * same command under xvfb-run. An environment marker set before the exec tells the second run not
 * to try again.
 */
#include "XvfbRunner.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace testkit
{
namespace
{
juce::File onPath (const juce::String& program)
{
    for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto candidate = juce::File (folder).getChildFile (program);
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}
} // namespace

bool XvfbRunner::xvfbAvailable()
{
    return onPath ("xvfb-run") != juce::File() && onPath ("Xvfb") != juce::File();
}

XvfbRunner::Outcome XvfbRunner::ensureDisplay (int argc, char** argv)
{
    // Compares the first 18 characters, the length of the flag, so a form with a value after it
    // matches too.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--gtest_list_tests", 18) == 0)
            return Outcome::displayPresent;

    const char* display = std::getenv ("DISPLAY");
    // A marked child still without a display reports noXvfb instead of starting another server.
    if ((display != nullptr && *display != 0) || std::getenv ("DJ_XVFB_CHILD") != nullptr)
        return display != nullptr && *display != 0 ? Outcome::displayPresent : Outcome::noXvfb;
    if (! xvfbAvailable())
        return Outcome::noXvfb;

    setenv ("DJ_XVFB_CHILD", "1", 1);
    const std::string serverArgs = std::string ("-screen 0 ") + screen;
    std::vector<std::string> words { "xvfb-run", "-a", "-s", serverArgs };
    for (int i = 0; i < argc; ++i)
        words.push_back (argv[i]);
    // Pointers are taken only once `words` is complete, because growing that vector could move its
    // strings.
    std::vector<char*> command;
    for (auto& word : words)
        command.push_back (word.data());
    // execvp needs a null pointer to end the argument list.
    command.push_back (nullptr);
    execvp ("xvfb-run", command.data());
    return Outcome::noXvfb; // exec failed
}

} // namespace testkit
