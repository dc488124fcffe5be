#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace platform
{

// Key-value settings kept in one JSON file. Every change is written through at
// once: the whole file is replaced atomically (AtomicFileWriter), so a crash
// leaves the previous or the new settings, never a mixture.
//
// Values are juce::var: strings, 64-bit integers, doubles, booleans, and
// arrays or objects of those. A void (or undefined) var is "no value": storing
// it removes the key. An empty key stands for no key: every call with it does
// nothing and reads give no value.
//
// A missing file is an empty store (the first launch). A file that cannot be
// read as settings is moved aside, never overwritten: it is renamed to the
// file's name + ".unreadable" (+ "-2", "-3", ... when that exists already), the
// store starts empty, and that is reported once, through juce::Logger and
// loadProblem(); the next change writes a new file. When it cannot be moved,
// it is left as it is and no change is written over it.
//
// Several stores may share one file (two processes of the application, or a
// command run beside the window): a change is made under an exclusive lock
// (flock) on the file's folder and applied to the file as it is then, so a
// store never writes back stale values over another's change; a read sees
// another store's change once that one wrote it.
//
// Threads: any thread except the audio thread. One lock guards the values and
// the file: a change and its write happen under it, so the file always holds
// the values of the latest change, in the order the changes were made.
class UserDefaults
{
public:
    // A store over `file`; nothing is read until the first call.
    explicit UserDefaults (juce::File file);

    UserDefaults (const UserDefaults&) = delete;
    UserDefaults& operator= (const UserDefaults&) = delete;

    // The application's store, over standardFile().
    static UserDefaults& standard();

    // $XDG_CONFIG_HOME (or ~/.config) / "BrenmarDJ" / "UserDefaults.json",
    // unless setStandardFile chose another.
    static juce::File standardFile();

    // Points the application's store at another file (tests use a temporary
    // folder); the values are read from it at the next call. An empty
    // juce::File goes back to the default.
    static void setStandardFile (const juce::File& file);

    juce::File getFile();

    // The stored value, or a void var.
    juce::var objectForKey (const juce::String& key);

    // With no value under the key, stores `defaultValue` first (through
    // setObject, so it is written at once); then returns what the key holds.
    // So a later call with another default still returns the first one.
    juce::var objectForKey (const juce::String& key, const juce::var& defaultValue);

    // Stores the value (a void var removes the key) and writes the file.
    // False when nothing was stored (an empty key, a value of a kind the file
    // cannot hold) or the file could not be written (the value stays stored
    // in memory and goes out with the next successful write).
    bool setObject (const juce::var& value, const juce::String& key);
    bool setInteger (juce::int64 value, const juce::String& key);
    bool setFloat (float value, const juce::String& key);
    bool setDouble (double value, const juce::String& key);
    bool setBool (bool value, const juce::String& key);
    bool removeObjectForKey (const juce::String& key);

    // Typed reads; a missing key reads as 0, 0.0, false or the empty text.
    juce::int64 integerForKey (const juce::String& key);
    float floatForKey (const juce::String& key);
    double doubleForKey (const juce::String& key);
    bool boolForKey (const juce::String& key);
    juce::String stringForKey (const juce::String& key);

    // Values answered for keys with nothing stored (kept in memory only,
    // never written); a later registration of a key replaces its value.
    void registerDefaults (const juce::NamedValueSet& defaults);

    // Writes the file again; false when that fails.
    bool synchronize();

    // Forgets the values in memory; the file is read again at the next call.
    void reload();

    // Why the file was taken as empty, or the empty text.
    juce::String loadProblem();
    // Where an unreadable file was moved at the last load; none otherwise.
    juce::File setAsideFile();

    // The file's text for these values (used for the write; exposed for tests).
    static juce::String toFileText (const juce::NamedValueSet& values);

private:
    void loadIfNeeded();   // caller holds the lock
    bool writeLocked();    // caller holds the lock
    juce::var valueLocked (const juce::String& key);
    bool storeLocked (const juce::var& value, const juce::String& key);

    void retarget (const juce::File& newFile);

    // What identifies one version of the file: each atomic replace makes a
    // new inode.
    struct FileStamp
    {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedNs = 0;
        bool operator== (const FileStamp& o) const
        {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
        bool operator!= (const FileStamp& o) const { return ! (*this == o); }
    };
    FileStamp stampOfFile() const;
    // Reads the file again when it was replaced since it was last read or
    // written here (caller holds the lock).
    void refreshIfReplacedLocked();

    std::mutex lock;
    juce::File file;
    bool loaded = false;
    juce::NamedValueSet values;
    juce::NamedValueSet registered;
    juce::String problem;
    juce::File aside;
    bool writeBlocked = false;
    FileStamp seen; // the file as last read or written here
};

} // namespace platform
