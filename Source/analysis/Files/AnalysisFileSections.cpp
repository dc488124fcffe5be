/*
 * Converts the sections shared by both analysis formats between their big-endian file layout and
 * host structs. The readers check tag and lengths before they trust a size, and return a result
 * code: kAnalysisBadValue for contents out of range, kAnalysisShortIo when bytes are lacking. A
 * cue list is read by taking its header first, which yields the section end, and then passing that
 * end to each entry read. The writers check nothing and take file length, section length and cue
 * count from the caller, who must work them out beforehand.
 */
#include "AnalysisFileSections.h"

#include "AnalysisFileCodes.h"

namespace analyzer_
{
using namespace bigendian;

// Stores the location twice, as text and as the bytes that go into the file: big-endian UTF-16
// with a terminating zero unit, so "A" becomes 00 41 00 00. The limit includes the terminator. The
// bytes are built aside, so a location that is too long returns false and leaves the old one in
// place.
bool PathSection::setLocation (const juce::String& newLocation)
{
    std::vector<std::uint8_t> bytes;
    const auto utf16 = newLocation.toUTF16();
    for (auto p = utf16.getAddress(); *p != 0; ++p)
    {
        bytes.push_back (static_cast<std::uint8_t> (*p >> 8));
        bytes.push_back (static_cast<std::uint8_t> (*p));
    }
    bytes.push_back (0);
    bytes.push_back (0);
    if (bytes.size() > kMaxPathBytes)
        return false;

    pathBytes = std::move (bytes);
    location = newLocation;
    return true;
}

namespace sections
{
namespace
{
// Text of big-endian UTF-16 units, ending at the first zero unit; an odd
// last byte is ignored.
juce::String textFromUtf16 (const std::uint8_t* bytes, std::size_t size)
{
    std::vector<juce::CharPointer_UTF16::CharType> units;
    units.reserve (size / 2 + 1);
    for (std::size_t i = 0; i + 1 < size; i += 2)
    {
        const auto unit = get16 (bytes + i);
        if (unit == 0)
            break;
        units.push_back (unit);
    }
    // CharPointer_UTF16 finds the end of the text by a zero unit, so one is added even when the
    // section had none.
    units.push_back (0);
    return juce::String (juce::CharPointer_UTF16 (units.data()));
}
} // namespace

// Must run with the reader at the start of the file and leaves it just after the path, at the
// first further section. The outputs are filled along the way, so after a failure they may be
// partly set and should not be used.
int readHeaderAndPath (Reader& in, FileHeaderSection& header, PathSection& path)
{
    std::uint8_t bytes[FileHeaderSection::kHeaderLength];
    if (! in.read (bytes, sizeof (bytes)))
        return kAnalysisShortIo;
    if (get32 (bytes) != tag ("QMAI") || get32 (bytes + 4) != FileHeaderSection::kHeaderLength)
        return kAnalysisBadValue;
    header.fileLength = get32 (bytes + 8);
    for (int i = 0; i < 6; ++i)
        header.values[static_cast<std::size_t> (i)] = get16 (bytes + 12 + 2 * i);
    header.value24 = get32 (bytes + 24);

    std::uint8_t pathHeader[PathSection::kHeaderLength];
    if (! in.read (pathHeader, sizeof (pathHeader)))
        return kAnalysisShortIo;
    if (get32 (pathHeader) != tag ("QPTH") || get32 (pathHeader + 4) != PathSection::kHeaderLength)
        return kAnalysisBadValue;
    const auto total = get32 (pathHeader + 8);
    const auto pathLength = get16 (pathHeader + 14);
    // The length is stated twice, as section total and as path bytes, and the two must agree
    // exactly; otherwise the next section would be looked for in the wrong place.
    if (pathLength > PathSection::kMaxPathBytes || total != PathSection::kHeaderLength + pathLength)
        return kAnalysisBadValue;
    path.value12 = get16 (pathHeader + 12);
    if (! in.readInto (path.pathBytes, pathLength))
        return kAnalysisShortIo;
    path.location = textFromUtf16 (path.pathBytes.data(), path.pathBytes.size());
    return kAnalysisOk;
}

// The length written is the fileLength argument; header.fileLength, the value once read, is
// ignored.
void writeHeaderAndPath (Writer& out, const FileHeaderSection& header, std::uint32_t fileLength, const PathSection& path)
{
    out.u32 (tag ("QMAI"));
    out.u32 (FileHeaderSection::kHeaderLength);
    out.u32 (fileLength);
    for (auto value : header.values)
        out.u16 (value);
    out.u32 (header.value24);

    out.u32 (tag ("QPTH"));
    out.u32 (PathSection::kHeaderLength);
    out.u32 (path.totalLength());
    out.u16 (path.value12);
    out.u16 (static_cast<std::uint16_t> (path.pathBytes.size()));
    out.raw (path.pathBytes.data(), path.pathBytes.size());
}

int readCueEntry (Reader& in, std::int64_t sectionEnd, CueEntry& entry)
{
    // Ensures that a minimal entry fits before anything is read, so a damaged list cannot make the
    // reader run into the next section.
    if (in.position() + CueEntry::kTotalLength > sectionEnd)
        return kAnalysisBadValue;
    std::uint8_t bytes[CueEntry::kTotalLength];
    if (! in.read (bytes, CueEntry::kHeaderLength))
        return kAnalysisShortIo;
    if (get32 (bytes) != tag ("QCPT") || get32 (bytes + 4) != CueEntry::kHeaderLength)
        return kAnalysisBadValue;
    const auto total = get32 (bytes + 8);
    // The position is already 28 bytes into the entry, so the header length is taken off to
    // measure from its start. A longer entry is accepted if it ends within the section: a total of
    // 60 is read as 56 bytes, and the last 4 are skipped below.
    if (total < CueEntry::kTotalLength || in.position() - CueEntry::kHeaderLength + static_cast<std::int64_t> (total) > sectionEnd)
        return kAnalysisBadValue;
    if (! in.read (bytes + CueEntry::kHeaderLength, CueEntry::kTotalLength - CueEntry::kHeaderLength))
        return kAnalysisShortIo;
    // Bytes past the 56 that the entry's fields occupy are not carried.
    if (total > CueEntry::kTotalLength && ! in.seek (in.position() + (total - CueEntry::kTotalLength)))
        return kAnalysisShortIo;

    entry.value12 = get16 (bytes + 12);
    entry.hotCueNumber = get16 (bytes + 14);
    entry.status = get32 (bytes + 16);
    entry.value20 = get16 (bytes + 20);
    entry.value22 = get16 (bytes + 22);
    entry.previousIndex = get16 (bytes + 24);
    entry.nextIndex = get16 (bytes + 26);
    entry.cueType = bytes[28];
    entry.byte29 = bytes[29];
    entry.timeBase = get16 (bytes + 30);
    entry.inTime = get32 (bytes + 32);
    entry.outTime = get32 (bytes + 36);
    for (int i = 0; i < 4; ++i)
        entry.further[static_cast<std::size_t> (i)] = get32 (bytes + 40 + 4 * i);
    return kAnalysisOk;
}

// Writes exactly 56 bytes, also for an entry that was longer when read, so section lengths must
// count 56 per entry.
void writeCueEntry (Writer& out, const CueEntry& entry)
{
    out.u32 (tag ("QCPT"));
    out.u32 (CueEntry::kHeaderLength);
    out.u32 (CueEntry::kTotalLength);
    out.u16 (entry.value12);
    out.u16 (entry.hotCueNumber);
    out.u32 (entry.status);
    out.u16 (entry.value20);
    out.u16 (entry.value22);
    out.u16 (entry.previousIndex);
    out.u16 (entry.nextIndex);
    out.u8 (entry.cueType);
    // Byte 29 goes out as 0 whatever entry.byte29 holds.
    out.u8 (0);
    out.u16 (entry.timeBase);
    out.u32 (entry.inTime);
    out.u32 (entry.outTime);
    for (auto value : entry.further)
        out.u32 (value);
}

int readCueListHeader (Reader& in, CueListHeader& header, std::int64_t& sectionEnd)
{
    const auto start = in.position();
    std::uint8_t bytes[CueListHeader::kHeaderLength];
    if (! in.read (bytes, sizeof (bytes)))
        return kAnalysisShortIo;
    if (get32 (bytes) != tag ("QCOB") || get32 (bytes + 4) != CueListHeader::kHeaderLength)
        return kAnalysisBadValue;
    const auto total = get32 (bytes + 8);
    // Besides rejecting a bad header, this keeps the unsigned subtraction in the count check below
    // from wrapping around.
    if (total < CueListHeader::kHeaderLength)
        return kAnalysisBadValue;
    // Computed in 64 bits, so a huge stated length cannot wrap and pass the file-size check that
    // follows.
    sectionEnd = start + static_cast<std::int64_t> (total);
    if (sectionEnd > in.size())
        return kAnalysisShortIo;

    header.value12 = get16 (bytes + 12);
    header.listType = get16 (bytes + 14);
    header.value16 = get16 (bytes + 16);
    header.count = get16 (bytes + 18);
    header.firstIndex = get16 (bytes + 20);
    header.lastIndex = get16 (bytes + 22);
    // Every entry takes at least 56 bytes of the section.
    if (static_cast<std::uint64_t> (header.count) * CueEntry::kTotalLength > total - CueListHeader::kHeaderLength)
        return kAnalysisBadValue;
    return kAnalysisOk;
}

// The count comes from the argument, not from header.count, so a list changed since reading needs
// no update of that field.
void writeCueListHeader (Writer& out, const CueListHeader& header, std::uint16_t count, std::uint32_t totalLength)
{
    out.u32 (tag ("QCOB"));
    out.u32 (CueListHeader::kHeaderLength);
    out.u32 (totalLength);
    out.u16 (header.value12);
    out.u16 (header.listType);
    out.u16 (header.value16);
    out.u16 (count);
    out.u16 (header.firstIndex);
    out.u16 (header.lastIndex);
}

} // namespace sections
} // namespace analyzer_
