/*
 * Holds one process-wide folder path behind a mutex; while none is chosen, each get() works out
 * the default afresh from the environment.
 */
#include "DocumentsFolder.h"

#include <mutex>

namespace platform
{
namespace
{
std::mutex folderLock;
juce::String chosenFolder; // empty: the default

juce::String absolutePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}
} // namespace

juce::String DocumentsFolder::getDefault()
{
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset variable arrives as an empty text, which is not absolute either, so it takes the
    // same fallback.
    if (! juce::File::isAbsolutePath (dataHome))
        dataHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share").getFullPathName();

    return juce::File (dataHome).getChildFile ("BrenmarDJ").getChildFile ("Documents").getFullPathName();
}

juce::String DocumentsFolder::get()
{
    {
        const std::lock_guard<std::mutex> lock (folderLock);
        if (chosenFolder.isNotEmpty())
            return chosenFolder;
    }
    return getDefault();
}

void DocumentsFolder::set (const juce::String& path)
{
    // Resolved once, here, so a later change of working folder does not move the chosen folder.
    const auto folder = path.isEmpty() ? juce::String() : absolutePath (path);
    const std::lock_guard<std::mutex> lock (folderLock);
    chosenFolder = folder;
}

} // namespace platform
