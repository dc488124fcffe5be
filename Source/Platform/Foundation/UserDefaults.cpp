#include "UserDefaults.h"

#include "AtomicFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
bool isNoValue (const juce::var& value) { return value.isVoid() || value.isUndefined(); }

// Kinds the file can hold and read back as the same kind and value.
bool isStorable (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isBool())
        return true;
    if (value.isDouble())
        return std::isfinite ((double) value);
    if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            if (! isStorable (element))
                return false;
        return true;
    }
    if (auto* object = value.getDynamicObject())
    {
        for (auto& property : object->getProperties())
            if (! isStorable (property.value))
                return false;
        return true;
    }
    return false;
}

// The shortest text that reads back as the same double, with a decimal
// point or exponent so that it reads back as a double and not an integer.
juce::String doubleText (double number)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 3, number);
    auto* end = result.ptr;
    if (std::find_if (buffer, end, [] (char c) { return c == '.' || c == 'e'; }) == end)
    {
        *end++ = '.';
        *end++ = '0';
    }
    return juce::String (buffer, (size_t) (end - buffer));
}

void writeValue (juce::MemoryOutputStream& out, const juce::var& value, int indent);

void writeMembers (juce::MemoryOutputStream& out, const juce::NamedValueSet& members, int indent)
{
    if (members.isEmpty())
    {
        out << "{}";
        return;
    }
    const auto inner = juce::String::repeatedString (" ", indent + 2);
    out << "{\n";
    for (int i = 0; i < members.size(); ++i)
    {
        out << inner << juce::JSON::toString (members.getName (i).toString()) << ": ";
        writeValue (out, *members.getVarPointerAt (i), indent + 2);
        out << (i + 1 < members.size() ? ",\n" : "\n");
    }
    out << juce::String::repeatedString (" ", indent) << "}";
}

void writeValue (juce::MemoryOutputStream& out, const juce::var& value, int indent)
{
    if (value.isDouble())
    {
        out << doubleText ((double) value);
    }
    else if (auto* array = value.getArray())
    {
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ", ";
            writeValue (out, array->getReference (i), indent);
        }
        out << "]";
    }
    else if (auto* object = value.getDynamicObject())
    {
        writeMembers (out, object->getProperties(), indent);
    }
    else
    {
        out << juce::JSON::toString (value, true);
    }
}

// Holds an exclusive lock (flock) on a folder while alive: every store over
// a file of that folder, in any process, changes the file under it.
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folder)
        : fd (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
                ;
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close (fd); // releases the lock
    }
    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

private:
    int fd;
};

struct StandardFile
{
    std::mutex lock;
    juce::File chosen;
};

StandardFile& standardFileSetting()
{
    static StandardFile setting;
    return setting;
}

juce::File defaultStandardFile()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (! juce::File::isAbsolutePath (configHome))
        configHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config").getFullPathName();
    return juce::File (configHome).getChildFile ("BrenmarDJ").getChildFile ("UserDefaults.json");
}
} // namespace

UserDefaults::UserDefaults (juce::File fileToUse) : file (std::move (fileToUse)) {}

UserDefaults& UserDefaults::standard()
{
    // Stored dictionaries are juce::DynamicObjects, which JUCE's leak check
    // counts in a static of its own: that count must be made before this
    // instance (statics go in the reverse order of their making), or a
    // program that ends with a dictionary stored reports it as leaked.
    static const bool objectCountFirst = juce::DynamicObject::Ptr (new juce::DynamicObject()) != nullptr;
    juce::ignoreUnused (objectCountFirst);
    static UserDefaults defaults (standardFile());
    return defaults;
}

juce::File UserDefaults::standardFile()
{
    auto& setting = standardFileSetting();
    const std::lock_guard<std::mutex> guard (setting.lock);
    return setting.chosen == juce::File() ? defaultStandardFile() : setting.chosen;
}

void UserDefaults::setStandardFile (const juce::File& newFile)
{
    {
        auto& setting = standardFileSetting();
        const std::lock_guard<std::mutex> guard (setting.lock);
        setting.chosen = newFile;
    }
    standard().retarget (standardFile());
}

void UserDefaults::retarget (const juce::File& newFile)
{
    const std::lock_guard<std::mutex> guard (lock);
    file = newFile;
    loaded = false;
    values.clear();
    problem.clear();
}

juce::File UserDefaults::getFile()
{
    const std::lock_guard<std::mutex> guard (lock);
    return file;
}

void UserDefaults::loadIfNeeded()
{
    if (loaded)
        return;
    loaded = true;
    values.clear();
    problem.clear();
    aside = juce::File();
    writeBlocked = false;

    seen = stampOfFile();
    if (! file.existsAsFile())
        return;

    const auto text = file.loadFileAsString();
    juce::var parsed;
    const auto result = juce::JSON::parse (text, parsed);
    if (result.wasOk() && parsed.getDynamicObject() != nullptr)
    {
        values = parsed.getDynamicObject()->getProperties();
        return;
    }

    // The user's settings are never overwritten: the file is moved aside
    // under a name of its own (an earlier one stays), and the store starts
    // empty. When it cannot be moved, nothing is written over it.
    aside = file.getSiblingFile (file.getFileName() + ".unreadable");
    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::String (n));
    const bool moved = file.moveFileTo (aside);
    seen = stampOfFile();
    if (! moved)
        aside = juce::File();
    writeBlocked = ! moved;
    problem = "Settings file " + file.getFullPathName() + " is not readable as settings ("
              + (result.failed() ? result.getErrorMessage() : juce::String ("not a JSON object"))
              + (moved ? "); kept as " + aside.getFullPathName() + ", starting with default settings."
                       : juce::String ("); it could not be moved aside and is left as it is; settings are not saved."));
    juce::Logger::writeToLog (problem);
}

juce::File UserDefaults::setAsideFile()
{
    const std::lock_guard<std::mutex> guard (lock);
    loadIfNeeded();
    return aside;
}

juce::String UserDefaults::toFileText (const juce::NamedValueSet& toWrite)
{
    juce::MemoryOutputStream out;
    writeMembers (out, toWrite, 0);
    out << "\n";
    return out.toString();
}

bool UserDefaults::writeLocked()
{
    if (writeBlocked)
        return false;
    const auto text = toFileText (values).toStdString();
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;
    const bool written = AtomicFileWriter::write (file, text.data(), text.size());
    if (written)
        seen = stampOfFile();
    return written;
}

juce::var UserDefaults::valueLocked (const juce::String& key)
{
    refreshIfReplacedLocked();
    if (key.isEmpty())
        return {};
    if (auto* value = values.getVarPointer (juce::Identifier (key)))
        return *value;
    if (auto* value = registered.getVarPointer (juce::Identifier (key)))
        return *value;
    return {};
}

void UserDefaults::registerDefaults (const juce::NamedValueSet& defaults)
{
    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& entry : defaults)
        registered.set (entry.name, entry.value.clone());
}

UserDefaults::FileStamp UserDefaults::stampOfFile() const
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return { true, (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino, (std::int64_t) info.st_size,
             (std::int64_t) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec };
}

void UserDefaults::refreshIfReplacedLocked()
{
    // Each write replaces the file with a new one (a new inode): a stamp
    // other than the one of the last read or write means another store (in
    // this or another process) wrote since.
    if (loaded && ! writeBlocked && stampOfFile() != seen)
        loaded = false;
    loadIfNeeded();
}

bool UserDefaults::storeLocked (const juce::var& value, const juce::String& key)
{
    if (key.isEmpty() || ! (isNoValue (value) || isStorable (value)))
        return false;
    // A change applies to the file as it is now, under the folder's lock:
    // what other stores wrote since this one read it is kept.
    file.getParentDirectory().createDirectory();
    const FolderLock held (file.getParentDirectory());
    refreshIfReplacedLocked();
    if (isNoValue (value))
        values.remove (juce::Identifier (key));
    else
        values.set (juce::Identifier (key), value.clone());
    return writeLocked();
}

juce::var UserDefaults::objectForKey (const juce::String& key)
{
    const std::lock_guard<std::mutex> guard (lock);
    return valueLocked (key).clone();
}

juce::var UserDefaults::objectForKey (const juce::String& key, const juce::var& defaultValue)
{
    if (key.isEmpty())
        return {};
    const std::lock_guard<std::mutex> guard (lock);
    // One look at the file per read: the value is looked up again only
    // after the default was stored.
    auto value = valueLocked (key);
    if (isNoValue (value))
    {
        storeLocked (defaultValue, key);
        value = valueLocked (key);
    }
    return value.clone();
}

bool UserDefaults::setObject (const juce::var& value, const juce::String& key)
{
    const std::lock_guard<std::mutex> guard (lock);
    return storeLocked (value, key);
}

bool UserDefaults::setInteger (juce::int64 value, const juce::String& key) { return setObject (juce::var (value), key); }
bool UserDefaults::setFloat (float value, const juce::String& key) { return setObject (juce::var ((double) value), key); }
bool UserDefaults::setDouble (double value, const juce::String& key) { return setObject (juce::var (value), key); }
bool UserDefaults::setBool (bool value, const juce::String& key) { return setObject (juce::var (value), key); }
bool UserDefaults::removeObjectForKey (const juce::String& key) { return setObject (juce::var(), key); }

juce::int64 UserDefaults::integerForKey (const juce::String& key) { return (juce::int64) objectForKey (key); }
float UserDefaults::floatForKey (const juce::String& key) { return (float) (double) objectForKey (key); }
double UserDefaults::doubleForKey (const juce::String& key) { return (double) objectForKey (key); }
bool UserDefaults::boolForKey (const juce::String& key) { return (bool) objectForKey (key); }

juce::String UserDefaults::stringForKey (const juce::String& key)
{
    const auto value = objectForKey (key);
    return value.isString() ? value.toString() : juce::String();
}

bool UserDefaults::synchronize()
{
    const std::lock_guard<std::mutex> guard (lock);
    loadIfNeeded();
    return writeLocked();
}

void UserDefaults::reload()
{
    const std::lock_guard<std::mutex> guard (lock);
    loaded = false;
}

juce::String UserDefaults::loadProblem()
{
    const std::lock_guard<std::mutex> guard (lock);
    loadIfNeeded();
    return problem;
}

} // namespace platform
