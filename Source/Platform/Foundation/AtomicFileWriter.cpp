#include "AtomicFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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
} // namespace

bool AtomicFileWriter::write (const juce::File& target, const void* data, std::size_t size)
{
    const auto folder = target.getParentDirectory();
    const std::string pattern = (folder.getFullPathName() + "/" + temporaryPrefix + target.getFileName() + ".XXXXXX").toStdString();
    std::vector<char> temporaryPath (pattern.begin(), pattern.end());
    temporaryPath.push_back ('\0');

    const int descriptor = ::mkostemp (temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;

    bool ok = writeAll (descriptor, data, size) && ::fsync (descriptor) == 0;
    // Files are readable by the user like any other file the application
    // writes; mkostemp's 0600 would differ from the file being replaced.
    ::fchmod (descriptor, 0644);
    ok = (::close (descriptor) == 0) && ok;

    if (ok)
        ok = ::rename (temporaryPath.data(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (temporaryPath.data());
        return false;
    }

    syncFolder (folder);
    return true;
}

} // namespace platform
