#pragma once

#include "LBDBManager.h"
#include "TrackInfo.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace db
{

// Assembles one library track's record: the fields of its main-table row,
// and from its analysis files the beat grid, the hot cues (1 to 3 from the
// .DAT, 5 to 9 from the .EXT's numbers 4 to 8) with their extended colour and
// comment, the colour overview and the song structure. What the files cannot
// give (missing, damaged, sections of the wrong size) is left out; the record
// is returned all the same. Nothing is written: a loop whose out equals its
// in is reported as a cue point, the files stay as they are.
//
// Threads: any thread except the audio thread. The process-wide analysis
// lock is held around every sequence on one track's files.

// The beat grid and hot cues of a track's .DAT file (with the .EXT's hot
// cues and the extended entries of both). With completeFileOnly a file
// without its index and overview sections counts as unreadable. False (and
// no grid) when the file cannot be read.
bool readGridAndHotCues (const juce::String& datPath, std::vector<sBeatInfo>& grid, std::vector<CueInfo>& cues,
                         bool completeFileOnly);
// The song structure of a track's .EXT file; null when the file is missing,
// unreadable or holds no phrases.
std::unique_ptr<SongStructInfo> readSongStructure (const juce::String& extPath);
// The record of the row (which table 0 gave).
std::unique_ptr<TrackInfo> makeTrackInfo (const LBDBData& row, bool withCues, bool withOverview, bool withSongStructure);

// The record of the identity's row; none unless exactly one row holds it.
std::unique_ptr<TrackInfo> readTrackInfo (LBDBManager& library, const AudioID& track, bool withCues = true,
                                          bool withOverview = true, bool withSongStructure = true);

// The same with the row's fields only (no analysis file is read).
std::unique_ptr<TrackInfo> readTrackInfoRow (LBDBManager& library, const AudioID& track);

// The record of the one row whose filePath is the location's stored form.
std::unique_ptr<TrackInfo> getTrackInfoByPath (LBDBManager& library, const juce::String& location);

// The library that getTrackInfo reads (not owned; null for none). Set by
// whoever opens the process's library before the decks and the analysis
// ask; cleared before that library goes.
void setTrackInfoLibrary (LBDBManager* library);

// A stored location as a full path: a stored path that begins with the
// documents folder's own name is put back under the documents folder's
// parent; any other text is returned as it is.
juce::String expandStoredLocation (const juce::String& stored);

} // namespace db
