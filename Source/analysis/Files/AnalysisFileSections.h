#pragma once

#include "AnalysisDatFile.h"
#include "BigEndian.h"

// Section readers and writers shared by the .DAT and .EXT formats.
namespace analyzer_::sections
{

// Reads "QMAI" and "QPTH" from the start of the file.
int readHeaderAndPath (bigendian::Reader& in, FileHeaderSection& header, PathSection& path);
void writeHeaderAndPath (bigendian::Writer& out, const FileHeaderSection& header, std::uint32_t fileLength, const PathSection& path);

// Reads one "QCPT" entry that must lie within the section ending at sectionEnd.
int readCueEntry (bigendian::Reader& in, std::int64_t sectionEnd, CueEntry& entry);
void writeCueEntry (bigendian::Writer& out, const CueEntry& entry);

// Reads a "QCOB" header at the reader's position; sectionEnd receives where
// the section ends. The header length must be 24 and the section lie within
// the file.
int readCueListHeader (bigendian::Reader& in, CueListHeader& header, std::int64_t& sectionEnd);
void writeCueListHeader (bigendian::Writer& out, const CueListHeader& header, std::uint16_t count, std::uint32_t totalLength);

} // namespace analyzer_::sections
