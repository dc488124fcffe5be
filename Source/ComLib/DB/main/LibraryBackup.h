#pragma once

#include "LibraryCalendar.h"

#include <juce_core/juce_core.h>

namespace db
{

class DatabaseQueue;

// Copies of the library files in the backup folder, one per file and day
// ("main-20240307.db"), the newest five of each file kept. A copy is taken
// with SQLite's backup API into a temporary file, flushed to the disk and
// renamed into place, so a copy that exists is whole.
//
// Threads: inside a unit of work of the file's queue (backup only reads the
// connection).
struct LibraryBackup
{
    static constexpr int kCopiesKept = 5;

    // The copy of `fileName` ("main.db") for `date`.
    static juce::File copyFor (const juce::File& backupFolder, const juce::String& fileName, const LibraryDate& date);

    // Every copy of `fileName` in the folder, oldest first.
    static juce::Array<juce::File> copiesOf (const juce::File& backupFolder, const juce::String& fileName);

    // Writes (or replaces) the day's copy of the queue's file and removes
    // the oldest copies beyond five. True when the copy was written.
    static bool write (DatabaseQueue& queue, const juce::File& backupFolder, const LibraryDate& date);
};

} // namespace db
