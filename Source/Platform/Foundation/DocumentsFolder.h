#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// The application's documents folder (where ".BrenmarDJ", "Recording" and
// "Files" live). A setting whose default is $XDG_DATA_HOME (or
// ~/.local/share) / "BrenmarDJ" / "Documents"; tests point it at a temporary
// folder that also ends in "/Documents".
//
// Threads: any thread except the audio thread (it takes a lock).
class DocumentsFolder
{
public:
    // The absolute path, without a trailing separator.
    static juce::String get();

    // A relative path is taken from the working folder; an empty path goes
    // back to the default.
    static void set (const juce::String& path);

    static juce::String getDefault();
};

} // namespace platform
