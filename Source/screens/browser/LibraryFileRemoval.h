#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace browser
{

// Deletes the files that library rows name, in one application folder only
// ("Files" for imported tracks, "Recording" for recordings), with the
// siblings of the same name that belong to them (a recording's ".cue"
// sheet). A stored location can name anything (a row of an older build, a
// hand-edited library): only a regular file whose location lies directly in
// the folder is deleted; anything else is left on disk.
//
// Deletions made during a list's edit (a savepoint of the main table) wait
// in the pending list: Done deletes them, Cancel forgets them. Failures to
// delete are ignored.
//
// Threads: the main thread.
class LibraryFileRemoval
{
public:
    // `appDirectory` is a platform::AppDirectory index.
    explicit LibraryFileRemoval (int appDirectory, juce::StringArray siblingExtensions = {});

    // The file the stored location names inside the folder, when it is a
    // regular file there (not a link, not a folder); none otherwise.
    std::optional<juce::File> fileInFolder (const juce::String& storedLocation) const;

    // Deletes the location's file and its siblings now.
    void removeNow (const juce::String& storedLocation) const;
    // Keeps the location for commit.
    void defer (const juce::String& storedLocation) { pending.add (storedLocation); }
    // Deletes every pending location's file, then empties the list.
    void commit();
    // Empties the list; nothing is deleted.
    void discard() { pending.clear(); }
    const juce::StringArray& pendingLocations() const noexcept { return pending; }

    // A list's delete of the library row at that stored location: its file
    // goes now, or waits for the edit's end while `editing`; the row leaves
    // the main table (inside the edit's savepoint while editing).
    void removeRow (const juce::String& storedLocation, bool editing);
    // The list's edit: a savepoint of the main table. Done releases it and
    // deletes the waiting files; Cancel forgets them first (no reload that
    // follows can delete a restored row's file), then rolls back.
    void startEdit();
    void endEdit();
    void cancelEdit();

private:
    int directory;
    juce::StringArray siblings;
    juce::StringArray pending;
};

} // namespace browser
