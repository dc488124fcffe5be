/*
 * Turns an entry's index into a file name, then a path, then the file's bytes, each step built on
 * the one before. The names are fixed; the folder is the one piece of shared state, kept behind a
 * lock and read afresh at each lookup, so a change made with setResourcesFolder holds from the
 * next lookup on.
 */
#include "BundleFiles.h"

#include <mutex>

namespace db
{
namespace
{
std::mutex folderLock;
juce::File chosenFolder; // guarded by folderLock; empty: the default
} // namespace

juce::String BundleFiles::fileName (int index)
{
    static const char* const names[kFileCount] = {
        "SoftwareLicenseNotice.txt",
        "EULAjp.txt",
        "EULAen.txt",
        "Demo Track 1_01.mp3",
        "Demo Track 2_01.mp3",
        "Steady Rise - Brenmar Generator.mp3",
        "Low Tide - Brenmar Generator.mp3",
        "ANLZ0001.DAT",
        "ANLZ0001.EXT",
        "ANLZ0002.DAT",
        "ANLZ0002.EXT",
        "ANLZ0003.DAT",
        "ANLZ0003.EXT",
        "ANLZ0004.DAT",
        "ANLZ0004.EXT",
        "DemoTracks.plist",
        "ECHOOUT_CUTIN.mp3",
        "ECHOOUT_MIX.mp3",
        "ECHOSPIN_CUTIN.mp3",
        "ECHOSPIN_MIX.mp3",
        "NOISEECHO_CUTIN.mp3",
        "NOISEECHO_MIX.mp3",
        "NOISESPIN_CUTIN.mp3",
        "NOISESPIN_MIX.mp3",
    };
    return index >= 0 && index < kFileCount ? names[index] : "";
}

juce::File BundleFiles::bundleFilePath (int index)
{
    const auto name = fileName (index);
    return name.isEmpty() ? getResourcesFolder() : getResourcesFolder().getChildFile (name);
}

std::optional<juce::MemoryBlock> BundleFiles::bundleFile (int index)
{
    const auto file = bundleFilePath (index);
    juce::MemoryBlock bytes;
    // An index outside the table gives the folder's own path, which is not a regular file, so it
    // ends here as nothing too.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return std::nullopt;
    return bytes;
}

juce::File BundleFiles::getResourcesFolder()
{
    const std::lock_guard<std::mutex> held (folderLock);
    // Returned by value, so the caller's copy stays usable after the lock is released.
    return chosenFolder != juce::File() ? chosenFolder : juce::File (DJ_DEFAULT_RESOURCES_FOLDER);
}

void BundleFiles::setResourcesFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> held (folderLock);
    chosenFolder = folder;
}

} // namespace db
