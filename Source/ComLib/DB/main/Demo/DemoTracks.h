#pragma once

#include "Source/ComLib/DB/main/LBDBManager.h"

#include <juce_core/juce_core.h>

namespace db
{

// The first-start installation of the four demo tracks the application
// ships (BundleFiles 3 to 6, their analysis files 7 to 14 and the property
// list 15): each audio file is copied into the imported-files folder, gets
// a main row of audio type 8 with the list's library fields, analysed
// (status 9), and its two analysis files are copied into its analysis
// folder with their path sections naming the copy. The tracks then load
// with beat grid, key and waveforms without an analysis.
//
// Every failure (a missing or unreadable bundle file, a short or missing
// property list, a file already in place) leaves that track out, never the
// others; files are written under a temporary name and renamed
// (platform::AtomicFileWriter), so a kill leaves no partial copy.
//
// Threads: one thread at a time (the main thread at start-up).
class DemoTracks
{
public:
    explicit DemoTracks (LBDBManager& library);

    // Installs the four tracks when the library holds no demo track and
    // this object has not done so yet; true when it ran.
    bool installIfNeeded();

    // The copy of bundle file `index` in the imported-files folder; the
    // empty text when the file is missing, the copy fails or a file of that
    // name is there already.
    static juce::String copyDemoTrackFile (int index);

    // Registers the demo track of bundle index 3..6 whose audio was copied
    // to `location`, and puts its analysis files in place.
    void installDemoTracks (int index, const juce::String& location);

    // Copies bundle file `index` to the analysis folder joined with
    // `relativePath`, making missing folders; an existing file stays.
    static void copyBundleFileToAnalyze (int index, const juce::String& relativePath);

private:
    LBDBManager& library;
    bool doneThisRun = false;
};

} // namespace db
