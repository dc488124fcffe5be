#pragma once

#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace analyzer
{

// The process-wide analysis lock (recursive, priority-inheriting). It
// serialises the writing of analysis files and every file helper below;
// code that runs a sequence of store operations on one track's files
// (open ... save ... close) holds it around the whole sequence.
vqxfrm::PriorityInheritanceMutex& analysisLock();

// Finding, opening and creating a track's analysis files in its per-track
// folder. Each call takes the analysis lock itself.
//
// Several tracks can share a per-track folder (their locations hash to the
// same folder); every file records the location it belongs to, and a file of
// another location is never taken for the track's own.
//
// Threads: any thread except the audio thread.
struct AnalysisFileHelpers
{
    // The first file of the track's folder that matches "*.DAT" (or "*.EXT"),
    // in name order, that can be read and belongs to this location. A file
    // held open in the store counts as found when it belongs to it.
    static bool findAnalyzeFile (const juce::String& location, juce::String& path, bool ext);

    // Opens the file into the store's .DAT table and returns its key; 0 when
    // it cannot be opened, also when it is open already.
    static std::uint32_t openAnalyzeFile (const juce::String& path, bool headerOnly);

    // The path of the track's .DAT file, made when it has none: a new file
    // takes the next free "ANLZ" number of the folder. A readable file is
    // never deleted. False with an empty path when no file can be had.
    static bool createAnalyzeFiles (const juce::String& location, juce::String& datPath);

    // Creates the .EXT file (header and path only) beside an openable .DAT
    // file. 1 on success, 0 otherwise.
    static int createExtFile (const juce::String& location, const juce::String& datPath);
};

} // namespace analyzer
