#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// The application's data folders under the documents folder, by the kind
// numbers the rest of the system passes around.
enum AppDirectoryKind
{
    appDirDocuments = 0,   // the documents folder itself
    appDirDatabase = 1,    // ".BrenmarDJ/DB"
    appDirDatabaseBackup = 2,
    appDirAnalyze = 3,     // ".BrenmarDJ/Analyze": per-track analysis folders
    appDirDownloads = 4,   // ".DL"
    appDirRecording = 5,   // "Recording"
    appDirCopy = 6,        // ".BrenmarDJ/copy"
    appDirFiles = 7        // "Files": imported and demo tracks
};

// Threads: any thread except the audio thread (reads the documents setting).
struct DirectoryPath
{
    // The folder's absolute path; the empty text for a kind outside 0..7.
    static juce::String directoryPath (int kind);
};

// Creates the folder of that kind with every missing parent. Kind 0 (the
// documents folder), unknown kinds, an existing folder and failures change
// nothing and are not reported.
//
// Threads: any thread except the audio thread.
void createAppDirectory (int kind);

} // namespace platform
