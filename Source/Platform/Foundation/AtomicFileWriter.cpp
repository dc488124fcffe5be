#include "AtomicFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>

#include <string>
#include <vector>

namespace platform
{
namespace
{
bool writeAll (int descriptor, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
    return true;
}

void syncFolder (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync (descriptor);
    ::close (descriptor);
}
constexpr std::size_t kRandomSuffix = 6; // mkostemp's "XXXXXX"

// The temporary file name's start for `target`: "." + name + ".".
std::string temporaryStem (const juce::File& target)
{
    return (juce::String (AtomicFileWriter::temporaryPrefix) + target.getFileName() + ".").toStdString();
}

bool isTemporaryOf (const char* name, const std::string& stem)
{
    if (std::strncmp (name, stem.c_str(), stem.size()) != 0 || std::strlen (name) != stem.size() + kRandomSuffix)
        return false;
    for (const char* c = name + stem.size(); *c != '\0'; ++c)
        if (! ((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')))
            return false;
    return true;
}

// A new temporary file beside `target`, created and locked; -1 when none can
// be made. A stale-file sweep may remove a file between its creation and its
// lock: such a file is unlinked when the lock is had, and another is made.
int createLockedTemporary (const juce::File& target, std::vector<char>& path)
{
    const std::string pattern = target.getParentDirectory().getFullPathName().toStdString() + "/" + temporaryStem (target) + "XXXXXX";
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        path.assign (pattern.begin(), pattern.end());
        path.push_back ('\0');
        const int descriptor = ::mkostemp (path.data(), O_CLOEXEC);
        if (descriptor < 0)
            return -1;
        struct stat facts {};
        if (::flock (descriptor, LOCK_EX) == 0 && ::fstat (descriptor, &facts) == 0 && facts.st_nlink > 0)
            return descriptor;
        ::close (descriptor);
    }
    return -1;
}
} // namespace

int AtomicFileWriter::removeStaleTemporaries (const juce::File& target)
{
    const auto folder = target.getParentDirectory().getFullPathName().toStdString();
    const auto stem = temporaryStem (target);
    DIR* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const auto* entry = ::readdir (listing))
    {
        if (! isTemporaryOf (entry->d_name, stem))
            continue;
        const auto path = folder + "/" + entry->d_name;
        const int descriptor = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Removed only while its lock is held here: its writer is gone, and
        // one that has just made the file finds it unlinked once it locks.
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink (path.c_str()) == 0)
            ++removed;
        ::close (descriptor);
    }
    ::closedir (listing);
    return removed;
}

bool AtomicFileWriter::write (const juce::File& target, const void* data, std::size_t size, unsigned mode)
{
    const auto folder = target.getParentDirectory();
    removeStaleTemporaries (target);

    std::vector<char> temporaryPath;
    const int descriptor = createLockedTemporary (target, temporaryPath);
    if (descriptor < 0)
        return false;

    bool ok = writeAll (descriptor, data, size) && ::fsync (descriptor) == 0;
    // mkostemp made the file 0600; it takes its final mode before it is
    // renamed into place.
    ok = ok && ::fchmod (descriptor, static_cast<mode_t> (mode & 07777)) == 0;

    // The file stays open, and so locked, until it is renamed or removed.
    if (ok)
        ok = ::rename (temporaryPath.data(), target.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
        ::unlink (temporaryPath.data());
    ::close (descriptor);
    if (! ok)
        return false;

    syncFolder (folder);
    return true;
}

} // namespace platform
