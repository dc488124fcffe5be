/*
 * Takes a day's copy of a database file and thins out the old ones. write() fills a temporary file
 * through the queue, flushes it, renames it to the name from copyFor(), then lists the copies with
 * copiesOf() and deletes the oldest. copyFor() and copiesOf() must agree on the name pattern, or
 * copies would pile up unseen.
 */
#include "LibraryBackup.h"

#include "DatabaseQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace db
{
namespace
{
bool flushToDisk (const juce::File& fileOrFolder)
{
    const int descriptor = ::open (fileOrFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = ::fsync (descriptor) == 0;
    ::close (descriptor);
    return flushed;
}

juce::String stemOf (const juce::String& fileName) { return fileName.upToLastOccurrenceOf (".", false, false); }
} // namespace

juce::File LibraryBackup::copyFor (const juce::File& backupFolder, const juce::String& fileName, const LibraryDate& date)
{
    return backupFolder.getChildFile (stemOf (fileName) + "-" + juce::String (LibraryCalendar::integerOf (date)) + ".db");
}

juce::Array<juce::File> LibraryBackup::copiesOf (const juce::File& backupFolder, const juce::String& fileName)
{
    juce::Array<juce::File> copies;
    const auto prefix = stemOf (fileName) + "-";
    for (const auto& entry : juce::RangedDirectoryIterator (backupFolder, false, prefix + "*.db", juce::File::findFiles))
    {
        // main-20240307.db leaves 20240307 here; main-old.db also fits the wildcard but fails the
        // digit test, so it is neither listed nor deleted.
        const auto day = entry.getFile().getFileNameWithoutExtension().fromFirstOccurrenceOf (prefix, false, false);
        if (day.length() == 8 && day.containsOnly ("0123456789"))
            copies.add (entry.getFile());
    }
    // Names hold the day as YYYYMMDD, so name order is age order.
    copies.sort();
    return copies;
}

bool LibraryBackup::write (DatabaseQueue& queue, const juce::File& backupFolder, const LibraryDate& date)
{
    if (! backupFolder.createDirectory())
        return false;
    const auto target = copyFor (backupFolder, queue.getFile().getFileName(), date);
    const auto temporary = backupFolder.getChildFile ("." + target.getFileName() + ".tmp");
    // Flushing before the rename keeps a half-written file from replacing an earlier copy of the
    // same day.
    if (! queue.backupTo (temporary) || ! flushToDisk (temporary)
        || std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    // Makes the rename itself durable; the result does not depend on it.
    flushToDisk (backupFolder);

    auto copies = copiesOf (backupFolder, queue.getFile().getFileName());
    // With seven copies the bound is 2 and indexes 0 and 1 go; with five or fewer the loop does
    // not run.
    for (int i = 0; i < copies.size() - kCopiesKept; ++i)
        copies[i].deleteFile();
    return true;
}

} // namespace db
