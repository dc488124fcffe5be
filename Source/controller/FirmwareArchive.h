#pragma once

#include <juce_core/juce_core.h>

namespace djplay
{

// Extraction of a downloaded firmware archive into the download folder,
// refusing before anything is written an archive that could reach outside
// it or fill the disk: absolute entry names, ".." parts, symbolic links,
// more than kMaxEntries entries or more than kMaxTotalBytes in all. Each
// entry is also cut off at what the bound leaves, whatever its header says.
//
// Threads: any thread but the audio thread (file I/O).
struct FirmwareArchive
{
    static constexpr int kMaxEntries = 64;
    static constexpr juce::int64 kMaxTotalBytes = 16 << 20;

    // True when every entry was written below `folder`. A file that is not
    // a zip archive has no entries and extracts as nothing.
    static bool extract (const juce::File& archive, const juce::File& folder);

    // Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeEntryName (const juce::String& name);

    // Removes every top-level item of the folder (folders with contents);
    // failures are ignored.
    static void emptyFolder (const juce::File& folder);

    // The first regular file directly in the folder (by name) whose name
    // holds `identifier`, case-sensitive; folders and links are passed
    // over. A non-existent file when none.
    static juce::File findImage (const juce::File& folder, const juce::String& identifier);
};

} // namespace djplay
