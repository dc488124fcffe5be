#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

namespace db
{
class DatabaseIF;
}

namespace share
{

// What the sharing screens read and write of a recording's library row,
// always read afresh through the database facade (nothing is cached).
//
// Threads: the main thread only.
struct ShareLibrary
{
    // The facade to use instead of the process's (tests); null goes back.
    static void setDatabase (db::DatabaseIF* database);

    static juce::String filePath (const AudioID& recording);
    // The recording's file: the library keeps recordings relative to the
    // application's home folder (the documents folder's parent).
    static juce::File recordingFile (const AudioID& recording);
    static juce::String title (const AudioID& recording);
    // The stored address of an upload: 0 Mixcloud (the mix's path on the
    // site), 1 SoundCloud (the page address); empty for other targets.
    static juce::String uploadedAddress (const AudioID& recording, int target);
    // Stores the address in the row's column of the target; false without a
    // row or for another target.
    static bool storeUploadedAddress (const AudioID& recording, int target, const juce::String& address);

    // The Mixcloud site's address to which a stored path is appended.
    static juce::String mixcloudPageUrl (const juce::String& storedPath);
};

} // namespace share
