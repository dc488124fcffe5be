#include "LocalInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace vqxfrm
{

LocalInputStream::LocalInputStream (const juce::String& path) : location (path)
{
    struct stat info {};
    if (::stat (location.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        totalLength = (std::int64_t) info.st_size;
}

LocalInputStream::~LocalInputStream()
{
    if (file != nullptr)
        std::fclose (file);
}

bool LocalInputStream::openForReading()
{
    if (file != nullptr)
        return true;

    // Only regular files: opening or reading a pipe or a device could block
    // the caller or the read-ahead thread for ever. Opened without blocking,
    // checked, then handed to stdio in blocking mode.
    const int descriptor = ::open (location.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    struct stat info {};
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode)
        || ::fcntl (descriptor, F_SETFL, ::fcntl (descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close (descriptor);
        return false;
    }

    file = ::fdopen (descriptor, "rb");
    if (file == nullptr)
    {
        ::close (descriptor);
        return false;
    }

    std::setvbuf (file, nullptr, _IONBF, 0);
    needsSeek = true;
    return true;
}

bool LocalInputStream::setPosition (juce::int64 newPosition)
{
    newPosition = std::clamp<std::int64_t> (newPosition, 0, totalLength);
    if (newPosition != position)
    {
        position = newPosition;
        needsSeek = true;
    }
    return true;
}

int LocalInputStream::read (void* destination, int maxBytesToRead)
{
    if (file == nullptr || destination == nullptr || maxBytesToRead <= 0)
        return 0;

    if (needsSeek)
    {
        if (::fseeko (file, (off_t) position, SEEK_SET) != 0)
            return 0;
        needsSeek = false;
    }

    const auto bytesRead = std::fread (destination, 1, (size_t) maxBytesToRead, file);
    if (bytesRead < (size_t) maxBytesToRead)
    {
        // A short read leaves the handle at an unknown place after an error.
        std::clearerr (file);
        needsSeek = true;
    }
    position += (std::int64_t) bytesRead;
    return (int) bytesRead;
}

} // namespace vqxfrm
