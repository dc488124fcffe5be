/*
 * Maps a folder kind to a path under the documents folder through a table, and creates that folder
 * on request.
 */
#include "AppDirectory.h"

#include "DocumentsFolder.h"

namespace platform
{

juce::String DirectoryPath::directoryPath (int kind)
{
    // Indexed by kind, so the order must match AppDirectoryKind: kind 5 gives the documents path
    // plus "/Recording".
    static constexpr const char* relativePaths[] = {
        "", ".BrenmarDJ/DB", ".BrenmarDJ/DB/Backup", ".BrenmarDJ/Analyze", ".DL", "Recording", ".BrenmarDJ/copy", "Files"
    };

    if (kind < 0 || kind >= static_cast<int> (std::size (relativePaths)))
        return {};

    const auto documents = DocumentsFolder::get();
    if (kind == appDirDocuments)
        return documents;
    return documents + "/" + relativePaths[kind];
}

void createAppDirectory (int kind)
{
    if (kind == appDirDocuments)
        return;

    const auto path = DirectoryPath::directoryPath (kind);
    if (path.isEmpty())
        return;

    juce::File (path).createDirectory();
}

} // namespace platform
