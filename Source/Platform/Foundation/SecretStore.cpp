/*
 * Keeps each secret in a file of its own inside a folder that only its owner may enter. Names go
 * through isValidName before a path is built from them, and write also creates or checks the
 * folder on each call before replacing the file through AtomicFileWriter. A failed open and an
 * empty secret look the same to a caller of read: both give an empty string.
 */
#include "SecretStore.h"

#include "AtomicFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

bool SecretStore::isValidName (const std::string& name)
{
    // Refusing a leading dot rules out "." and ".."; the loop below refuses slashes, so a name
    // stays one entry of the folder.
    if (name.empty() || name.front() == '.' || name.size() > 128)
        return false;
    for (unsigned char c : name)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

juce::File SecretStore::folderBeside (const juce::File& settingsFile)
{
    // For "app.xml" this is "app.secrets" in the same directory.
    return settingsFile.getSiblingFile (settingsFile.getFileNameWithoutExtension() + ".secrets");
}

bool SecretStore::makePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    if (! folder.getParentDirectory().createDirectory())
        return false;
    // mkdir makes one level only, hence the parent first. An existing entry passes here and is
    // judged by lstat below.
    if (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // A link or a file in its place is not our folder.
    if (::lstat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        return false;
    // The umask may have removed bits from a new folder, and an existing one may have other modes,
    // so anything but 0700 is reset.
    return (info.st_mode & 0777) == 0700 || ::chmod (path.c_str(), 0700) == 0;
}

bool SecretStore::write (const std::string& name, const std::string& value) const
{
    if (! isValidName (name) || ! makePrivateFolder (folder))
        return false;
    return AtomicFileWriter::write (folder.getChildFile (name), value.data(), value.size(), AtomicFileWriter::kSecretMode);
}

std::string SecretStore::read (const std::string& name) const
{
    if (! isValidName (name))
        return {};
    const auto path = folder.getChildFile (name).getFullPathName().toStdString();
    // O_NOFOLLOW makes the open fail when the entry is a symbolic link; O_CLOEXEC closes the
    // descriptor in programs this process executes.
    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    std::string value;
    char chunk[4096];
    for (;;)
    {
        const auto got = ::read (descriptor, chunk, sizeof (chunk));
        if (got <= 0 || value.size() > (1u << 20))
            break;
        value.append (chunk, (size_t) got);
    }
    ::close (descriptor);
    return value;
}

bool SecretStore::remove (const std::string& name) const
{
    if (! isValidName (name))
        return false;
    const auto path = folder.getChildFile (name).getFullPathName().toStdString();
    // A file that is already gone counts as removed, so a repeated call succeeds.
    return ::unlink (path.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
