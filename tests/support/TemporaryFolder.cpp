/*
 * Creates a uniquely named folder on construction and deletes it with its contents on destruction;
 * a folder that cannot be created makes the constructor throw.
 */
#include "TemporaryFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <vector>

namespace testkit
{

namespace
{
juce::File makeUniqueFolder (TemporaryFolder::Backing backing)
{
    const juce::File memory ("/dev/shm");
    // Memory backing is a preference: without a writable /dev/shm directory the folder goes to the
    // system's temporary folder.
    const auto base = backing == TemporaryFolder::Backing::memory && memory.isDirectory() && memory.hasWriteAccess()
                        ? memory
                        : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto pattern = base.getChildFile ("dj-test-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');
    if (mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder from " + pattern);
    return juce::File (juce::String (path.data()));
}
} // namespace

TemporaryFolder::TemporaryFolder (Backing backing)
    : folder (makeUniqueFolder (backing))
{
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

} // namespace testkit
