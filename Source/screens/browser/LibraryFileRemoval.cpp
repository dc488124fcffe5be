/*
 * Deletes the files behind library rows, at once or at the end of a list's edit. removeRow() takes
 * the row out of the main table and either deletes the file or puts its location on the pending
 * list, since a savepoint can restore a row but not a file. Every deletion passes through
 * fileInFolder(), which decides whether the location may be touched.
 */
#include "LibraryFileRemoval.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Platform/Foundation/AppDirectory.h"

namespace browser
{

LibraryFileRemoval::LibraryFileRemoval (int appDirectory, juce::StringArray siblingExtensions)
    : directory (appDirectory), siblings (std::move (siblingExtensions))
{
}

std::optional<juce::File> LibraryFileRemoval::fileInFolder (const juce::String& storedLocation) const
{
    const juce::File folder (platform::DirectoryPath::directoryPath (directory));
    // Without a slash the whole text is the name. "." and ".." are refused because they mean the
    // folder itself and its parent.
    const auto name = storedLocation.fromLastOccurrenceOf ("/", false, false);
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    const auto file = folder.getChildFile (name);
    // The location must name this very file: as written, or in the stored
    // form relative to the documents folder.
    const auto full = file.getFullPathName();
    // The name alone is not enough: "/other/a.wav" also ends in "a.wav" but names a file
    // elsewhere, so it is left.
    if (storedLocation != full && storedLocation != vqxfrm::normaliseTrackLocation (full))
        return std::nullopt;
    if (file.isSymbolicLink() || ! file.existsAsFile() || file.getParentDirectory() != folder)
        return std::nullopt;
    return file;
}

void LibraryFileRemoval::removeNow (const juce::String& storedLocation) const
{
    const auto file = fileInFolder (storedLocation);
    if (! file.has_value())
        return;
    // For "mix.wav" and the extension ".cue" this deletes "mix.cue". If the main file does not
    // qualify, its siblings stay too.
    for (const auto& extension : siblings)
    {
        const auto sibling = file->withFileExtension (extension);
        if (! sibling.isSymbolicLink() && sibling.existsAsFile())
            sibling.deleteFile();
    }
    file->deleteFile();
}

void LibraryFileRemoval::removeRow (const juce::String& storedLocation, bool editing)
{
    if (editing)
        defer (storedLocation);
    else
        removeNow (storedLocation);
    db::removeFileByPath (db::LBDBManager::sharedManager(), { storedLocation });
}

void LibraryFileRemoval::startEdit() { db::LBDBManager::sharedManager().startSavepoint (db::kTableMain); }

void LibraryFileRemoval::endEdit()
{
    // The row deletions are made final before any file goes.
    db::LBDBManager::sharedManager().releaseSavepoint (db::kTableMain);
    commit();
}

void LibraryFileRemoval::cancelEdit()
{
    discard();
    db::LBDBManager::sharedManager().rollbackSavepoint (db::kTableMain);
}

void LibraryFileRemoval::commit()
{
    // The list is emptied before the files are deleted. A location deferred twice does no harm, as
    // its second turn finds no file.
    const auto locations = pending;
    pending.clear();
    for (const auto& location : locations)
        removeNow (location);
}

} // namespace browser
