/*
 * Picks a tool's settings file and writes the command line's assignments into it, or into a
 * secret's own store. The options must be parsed before open() runs, and open() creates the store
 * that defaults() hands out.
 */
#include "ToolSettings.h"

namespace vqxfrm::tools
{

void ToolSettings::addOptions (CommandGroup app)
{
    app.addOption ("--settings", settingsPath, "Settings file to use instead of the application's");
    app.addOption ("--set", assignments, "Store a setting before running: KEY=VALUE (repeatable)");
}

juce::File ToolSettings::file() const
{
    if (settingsPath.empty())
        return platform::UserDefaults::standardFile();
    // A relative path is taken from the working directory; an absolute one stands as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (settingsPath.c_str()));
}

std::string ToolSettings::open (const SecretKeys& secrets)
{
    store = std::make_unique<platform::UserDefaults> (file());
    // The first failure ends the loop, but assignments before it stay stored.
    for (const auto& assignment : assignments)
    {
        // Only the first "=" splits: "a=b=c" stores "b=c" under "a", and "a=" stores an empty
        // value.
        const auto equals = assignment.find ('=');
        if (equals == std::string::npos || equals == 0)
            return "--set needs KEY=VALUE: " + assignment;
        if (const auto secret = secrets.find (assignment.substr (0, equals)); secret != secrets.end())
        {
            if (! secret->second (assignment.substr (equals + 1)))
                return "cannot store the secret " + secret->first;
            continue;
        }
        const auto key = juce::String::fromUTF8 (assignment.substr (0, equals).c_str());
        const auto value = juce::String::fromUTF8 (assignment.substr (equals + 1).c_str());
        if (! store->setObject (value, key))
            return "cannot store " + key.toStdString() + " in " + file().getFullPathName().toStdString();
    }
    return {};
}

} // namespace vqxfrm::tools
