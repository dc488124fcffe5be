#pragma once

#include "AnalysisExtFile.h"

// The colour overview "QWV4" of an .EXT file, read and replaced directly on
// the file (not through the store's records).
namespace analyzer_
{

// Rewrites the .EXT file with a new 1200-column "QWV4" section: an existing
// one (other than a 600-column one, which is kept) is replaced, otherwise a
// new section is inserted. Trailing copies of the image are dropped. The new
// file replaces the old one atomically; on any failure the old file stays.
// `written` receives the section as it now stands in the file.
// Returns 0, or -1 for a malformed file, a failed write or too little space.
int replaceColourOverviewInFile (const juce::File& extFile, const db::sWholeWaveInfo* columns, ColourOverviewSection& written);

} // namespace analyzer_

namespace db
{

// Reads the 1200 colour-overview columns of an .EXT file for display.
// `columns` may be null; `count` is set to 1200 once the columns are copied.
// 0 when the file is sound (its length field equals its size and its
// sections end exactly there) and holds a 1200-column "QWV4", else -1.
int readAnalyzeFileHeader (const juce::String& extPath, sWholeWaveInfo* columns, int& count);

} // namespace db
