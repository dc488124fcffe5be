#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "LBDBManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace db
{

// Putting tracks into the library's main table and keeping their analysis
// state there. Locations and analysis paths are stored normalised
// (vqxfrm::normaliseTrackLocation).
//
// Threads: the caller's (any but the audio thread); every write is one
// transaction on the main file.

// Fills title, artist, album, duration and genre category of `row` from the
// track's source: the music library item for audio type 1; other types (and
// streamed tracks the streaming manager has not cached) leave it unchanged.
void registerIPodTrack (const AudioID& track, LBDBData& row);

// Inserts a not-yet-analysed row for the track unless one exists.
void registerTrack (LBDBManager& library, const AudioID& track, const juce::String& location,
                    const juce::String& analyzePath, const juce::String& keyName, bool notify);

// Inserts a row for a file under a new unique id (taken and used in one
// transaction); its title is the file name without extension. The id, or 0.
// A file that already has a row of this audio type (found in the same
// transaction) keeps it: its id is given and `existing`, when given, is set.
std::uint64_t registerFile (LBDBManager& library, const juce::String& location, const juce::String& analyzePath,
                            std::int64_t audioType, double durationSeconds, bool* existing = nullptr);

// Marks an analysis starting (bits 2 and 4 set), ended (bit 2 cleared, 4
// set) or voided (result -129: bits 2 and 4 cleared) on the track's row, in
// one statement that touches only those bits; a track without a row gets
// one with status 6, 4 or 0.
void markTrackAnalyzeState (LBDBManager& library, const AudioID& track, const juce::String& location,
                            const juce::String& analyzePath, bool starting, bool voided);

// Deletes the main rows whose stored location equals each path's.
void removeFileByPath (LBDBManager& library, const juce::StringArray& paths);

} // namespace db
