/*
 * Parses an analysis file into an AnalysisExtRecord and builds the bytes of such a file from a
 * record. On reading, readExtFile takes the header and path, then walkSections steps from section
 * to section by total length and hands known tags to their own readers. Sections with unknown
 * tags, and repeats of several known ones, are copied raw into keptSections so that a save does
 * not lose them. The section readers share one stream whose position carries over between calls,
 * so the header must be read before the entries. On writing, writeExtImage first checks the record
 * and adds up the length, then emits the sections in a fixed order with the kept ones last.
 */
#include "AnalysisExtFile.h"

#include "AnalysisFileCodes.h"
#include "AnalysisFileSections.h"

namespace analyzer_
{
using namespace bigendian;

namespace
{
constexpr std::uint32_t kSectionPrefix = 12; // tag, header length, total length

// One section as found by walkSections: its 12-byte prefix in host form plus its absolute position
// in the file. A section starting at 60 with a total length of 44 ends at 104, where the next one
// starts.
struct SectionFrame
{
    std::uint32_t tag = 0;
    // Counted from the start of the section, so it includes the 12-byte prefix: a header length of
    // 24 leaves 12 bytes of the section's own fields.
    std::uint32_t headerLength = 0;
    std::uint32_t totalLength = 0;
    std::int64_t start = 0;
    // Added in 64 bits, so a total length near 2^32 cannot wrap round and pass the check against
    // the file size.
    std::int64_t end() const noexcept { return start + totalLength; }
};

// Reads a section's whole fixed header (its header length, at least `minimum`
// bytes) into `bytes`; the header must lie within the section.
int readSectionHeader (Reader& in, const SectionFrame& frame, std::uint32_t expectedLength, std::vector<std::uint8_t>& bytes)
{
    // The callers read fields at fixed offsets in `bytes`, so the length has to match exactly
    // before they may do so. The second test also keeps the subtraction in readEntries from going
    // below zero.
    if (frame.headerLength != expectedLength || frame.headerLength > frame.totalLength)
        return kAnalysisBadValue;
    // The walk has already read past the prefix, so this goes back to take the header whole.
    // Afterwards the stream stands on the first byte after the header, which is where readEntries
    // starts.
    if (! in.seek (frame.start) || ! in.readInto (bytes, frame.headerLength))
        return kAnalysisShortIo;
    if (get32 (bytes.data()) != frame.tag)
        return kAnalysisBadValue;
    return kAnalysisOk;
}

// count x size bytes that must fit the section after its header.
int readEntries (Reader& in, const SectionFrame& frame, std::uint64_t count, std::uint64_t size, std::vector<std::uint8_t>& out)
{
    // Some sections give both factors as 32-bit numbers, so a 32-bit product could wrap to a small
    // value and pass the size check below.
    const auto bytes = count * size; // both below 2^32: no overflow in 64 bits
    // Checked before reading, so a false count can neither demand a huge buffer nor draw in bytes
    // of the next section. Bytes left over after the entries are allowed; the walk skips them.
    if (bytes > frame.totalLength - frame.headerLength)
        return kAnalysisBadValue;
    return in.readInto (out, bytes) ? kAnalysisOk : kAnalysisShortIo;
}

// Keeps the 24-byte header and the body as raw bytes. The number at offset 16 is used directly as
// the body's length in bytes, hence an entry size of 1.
int readQwv3 (Reader& in, const SectionFrame& frame, CarriedSection& section)
{
    if (const auto result = readSectionHeader (in, frame, 24, section.header); result != kAnalysisOk)
        return result;
    return readEntries (in, frame, get32 (section.header.data() + 16), 1, section.body);
}

// Serves both "QWV4" and "QWV5", which share one layout here. The header is split into fields and
// not kept, so writeColourOverview rebuilds it, while the entries stay as raw bytes.
int readColourOverview (Reader& in, const SectionFrame& frame, ColourOverviewSection& section)
{
    std::vector<std::uint8_t> header;
    if (const auto result = readSectionHeader (in, frame, ColourOverviewSection::kHeaderLength, header); result != kAnalysisOk)
        return result;
    if (get16 (header.data() + 12) != 0)
        return kAnalysisBadValue;
    section.entrySize = get16 (header.data() + 14);
    section.entryCount = get32 (header.data() + 16);
    section.value20 = get16 (header.data() + 20);
    section.value22 = get16 (header.data() + 22);
    return readEntries (in, frame, section.entryCount, section.entrySize, section.entries);
}

// Two header lengths are accepted, so the frame's own length is passed on as the expected one once
// it is known to be 48 or 56. The entry count at offset 40 lies inside the shorter header too.
int readQqt2 (Reader& in, const SectionFrame& frame, CarriedSection& section)
{
    if (frame.headerLength != 48 && frame.headerLength != 56)
        return kAnalysisBadValue;
    if (const auto result = readSectionHeader (in, frame, frame.headerLength, section.header); result != kAnalysisOk)
        return result;
    if (get16 (section.header.data() + 12) != 0)
        return kAnalysisBadValue;
    return readEntries (in, frame, get32 (section.header.data() + 40), get16 (section.header.data() + 18), section.body);
}

// Carried raw like "QQT2", but count and entry size are both 32-bit numbers, at offsets 24 and 28.
int readQvb2 (Reader& in, const SectionFrame& frame, CarriedSection& section)
{
    if (const auto result = readSectionHeader (in, frame, 32, section.header); result != kAnalysisOk)
        return result;
    if (get16 (section.header.data() + 12) != 0)
        return kAnalysisBadValue;
    return readEntries (in, frame, get32 (section.header.data() + 24), get32 (section.header.data() + 28), section.body);
}

// Reads a "QCOB" list through the helpers in `sections`. These read the list header themselves,
// prefix included, so the stream first goes back to the start of the section.
int readCueList (Reader& in, const SectionFrame& frame, ExtCueList& list)
{
    std::int64_t end = 0;
    if (! in.seek (frame.start))
        return kAnalysisShortIo;
    if (const auto result = sections::readCueListHeader (in, list.header, end); result != kAnalysisOk)
        return result;
    for (int i = 0; i < list.header.count; ++i)
    {
        CueEntry entry;
        // A fault in an entry is reported as kAnalysisFailed whatever its own code was, while a
        // fault in the list header keeps its code.
        if (sections::readCueEntry (in, end, entry) != kAnalysisOk)
            return kAnalysisFailed;
        list.entries.push_back (entry);
    }
    return kAnalysisOk;
}

// Reads one "QCP2" entry from the current position: fixed part, comment, colour block, then
// whatever is left. The parts read add up to exactly totalLength, so on success the stream stands
// on the next entry and readCue2List needs no seek.
int readCueExtEntry (Reader& in, std::int64_t sectionEnd, CUE_EXT_DATA& entry)
{
    std::uint8_t fixed[CUE_EXT_DATA::kFixedLength];
    // The file may well go on after this section, so a plain read would succeed and take bytes of
    // the next section for an entry.
    if (in.position() + CUE_EXT_DATA::kFixedLength > sectionEnd)
        return kAnalysisBadValue;
    if (! in.read (fixed, sizeof (fixed)))
        return kAnalysisShortIo;
    if (get32 (fixed) != tag ("QCP2") || get32 (fixed + 4) != 16 || get16 (fixed + 12) != 0)
        return kAnalysisBadValue;
    entry.totalLength = get32 (fixed + 8);
    // The stream is already past the fixed part, so that length is taken off again to get the
    // entry's start before its total is added.
    if (entry.totalLength < CUE_EXT_DATA::kFixedLength
        || in.position() - CUE_EXT_DATA::kFixedLength + static_cast<std::int64_t> (entry.totalLength) > sectionEnd)
        return kAnalysisBadValue;

    entry.headerLength = 16;
    entry.value12 = 0;
    entry.hotCueNumber = get16 (fixed + 14);
    entry.cueType = fixed[16];
    entry.byte17 = fixed[17];
    entry.timeBase = get16 (fixed + 18);
    entry.inTime = get32 (fixed + 20);
    entry.outTime = get32 (fixed + 24);
    entry.colourNumber = fixed[28];
    entry.byte29 = fixed[29];
    for (int i = 0; i < 6; ++i)
        entry.values30[static_cast<std::size_t> (i)] = get16 (fixed + 30 + 2 * i);

    // Counts down the bytes of the entry not yet read. Each optional part is checked against it
    // before reading and then taken off.
    auto rest = entry.totalLength - CUE_EXT_DATA::kFixedLength;
    const std::uint32_t c = get16 (fixed + 42);
    entry.comment.clear();
    entry.commentLength = 0;
    if (c != 0)
    {
        // A length of 1 could not hold even one 16-bit unit.
        if (c > rest || c == 1)
            return kAnalysisBadValue;
        std::vector<std::uint8_t> bytes;
        if (! in.readInto (bytes, c))
            return kAnalysisShortIo;
        // Takes whole units and drops an odd last byte. A length of 5 gives the two units at
        // offsets 0 and 2, and commentLength becomes 6, so the writer fills the third unit with
        // zero.
        for (std::uint32_t i = 0; i + 1 < c; i += 2)
            entry.comment.push_back (get16 (bytes.data() + i));
        // An odd length is held as the next even one.
        entry.commentLength = static_cast<std::uint16_t> ((c + 1) & ~1u);
        // Takes off the length as stored, not the rounded one, since that is how many bytes were
        // read from the stream.
        rest -= c;
    }

    entry.colourBlockLength = 0;
    if (rest > 0)
    {
        // What follows a comment must hold at least the four colour bytes, so 1 to 3 left-over
        // bytes are refused.
        if (rest < 4)
            return kAnalysisBadValue;
        std::uint8_t block[44];
        // The block is either the full 44 bytes or just its first four. With 50 bytes left, 44 go
        // to the block and 6 to extraBytes; with 10 left, 4 go to the block and 6 to extraBytes.
        const std::uint32_t length = rest >= 44 ? 44 : 4;
        if (! in.read (block, length))
            return kAnalysisShortIo;
        std::copy (block, block + 4, entry.colourBytes.begin());
        if (length == 44)
        {
            // The full block is 4 colour bytes, four 64-bit values from offset 4 and two 32-bit
            // values from offset 36: 4 + 32 + 8 = 44.
            for (int i = 0; i < 4; ++i)
                entry.colourValues64[static_cast<std::size_t> (i)] = get64 (block + 4 + 8 * i);
            entry.colourValues32[0] = get32 (block + 36);
            entry.colourValues32[1] = get32 (block + 40);
        }
        entry.colourBlockLength = static_cast<std::uint8_t> (length);
        rest -= length;
    }
    // The remaining bytes are held uninterpreted, and writeCue2List puts them back at the end of
    // the entry.
    if (! in.readInto (entry.extraBytes, rest))
        return kAnalysisShortIo;
    return kAnalysisOk;
}

// Reads a "QCO2" list: a 20-byte header, then as many variable-length entries as its count says.
// On a fault the entries read so far stay in the list, but the error ends the whole read.
int readCue2List (Reader& in, const SectionFrame& frame, ExtCue2List& list)
{
    std::vector<std::uint8_t> header;
    if (const auto result = readSectionHeader (in, frame, 20, header); result != kAnalysisOk)
        return result;
    if (get16 (header.data() + 12) != 0)
        return kAnalysisBadValue;
    list.value12 = 0;
    list.listType = get16 (header.data() + 14);
    list.value18 = get16 (header.data() + 18);
    const auto count = get16 (header.data() + 16);
    // Entries vary in length but none is shorter than the fixed part, so a count that could not
    // fit is refused before any entry is read.
    if (static_cast<std::uint64_t> (count) * CUE_EXT_DATA::kFixedLength > frame.totalLength - frame.headerLength)
        return kAnalysisBadValue;
    for (int i = 0; i < count; ++i)
    {
        CUE_EXT_DATA entry;
        if (const auto result = readCueExtEntry (in, frame.end(), entry); result != kAnalysisOk)
            return result;
        list.entries.push_back (std::move (entry));
    }
    return kAnalysisOk;
}

// A malformed "QSSI" is dropped (result true with nothing stored).
int readSongStructure (Reader& in, const SectionFrame& frame, std::optional<SongStructureSection>& out)
{
    if (frame.headerLength != SongStructureSection::kHeaderLength)
        return kAnalysisOk;
    std::vector<std::uint8_t> header;
    if (const auto result = readSectionHeader (in, frame, SongStructureSection::kHeaderLength, header); result != kAnalysisOk)
        return result;
    // The total must match the count exactly: three phrases mean 72 bytes after the header. A
    // mismatch counts as malformed, so the section is neither stored nor added to keptSections and
    // will be missing from a later save.
    const auto count = get16 (header.data() + 16);
    if (get16 (header.data() + 12) != 0 || get16 (header.data() + 14) != SongStructureSection::kEntrySize
        || frame.totalLength != SongStructureSection::kHeaderLength + 24u * count)
        return kAnalysisOk;

    // Filled apart from `out` and moved in at the end, so a failed read leaves an earlier
    // structure as it was.
    SongStructureSection section;
    section.genre = get16 (header.data() + 18);
    section.songEndPosition = get16 (header.data() + 26);
    section.intonation = header[28];
    section.majorScale = header[29];
    std::vector<std::uint8_t> body;
    if (! in.readInto (body, 24u * count))
        return kAnalysisShortIo;
    section.phrases.resize (count);
    // A phrase is twelve 16-bit words, 24 bytes. Word 2 of phrase 1 is therefore read from offset
    // 24 + 4 = 28 of the body.
    for (std::size_t p = 0; p < count; ++p)
        for (std::size_t w = 0; w < 12; ++w)
            section.phrases[p][w] = get16 (body.data() + 24 * p + 2 * w);
    out = std::move (section);
    return kAnalysisOk;
}

// Appends the whole section, prefix included, exactly as it stands in the file. The walk has
// already checked that the section ends within the file, which bounds how far `kept` can grow.
int keepSection (Reader& in, const SectionFrame& frame, std::vector<std::uint8_t>& kept)
{
    if (! in.seek (frame.start))
        return kAnalysisShortIo;
    const auto offset = kept.size();
    kept.resize (offset + frame.totalLength);
    return in.read (kept.data() + offset, frame.totalLength) ? kAnalysisOk : kAnalysisShortIo;
}

// Starts where the stream stands, so readHeaderAndPath must have run just before. The position `p`
// is kept separately because the section readers move the stream and need not stop at the
// section's end.
int walkSections (Reader& in, AnalysisExtRecord& record)
{
    std::int64_t p = in.position();
    // Fewer than 12 bytes at the end cannot hold a prefix; they end the walk without an error and
    // are not kept.
    while (in.size() - p >= kSectionPrefix)
    {
        std::uint8_t prefix[kSectionPrefix];
        if (! in.seek (p) || ! in.read (prefix, sizeof (prefix)))
            return kAnalysisShortIo;
        SectionFrame frame { get32 (prefix), get32 (prefix + 4), get32 (prefix + 8), p };
        // A section must at least hold its own prefix and header, or the
        // walk would stand still.
        if (frame.totalLength < kSectionPrefix || frame.headerLength > frame.totalLength || frame.end() > in.size())
            return kAnalysisBadValue;

        int result = kAnalysisOk;
        // Set when a section is to be carried as raw bytes instead of being parsed; the copy is
        // made after the switch.
        bool kept = false;
        switch (frame.tag)
        {
            case tag ("QWV3"):
                // The first section fills the slot and a repeat is kept raw. The slot is filled by
                // emplace before the reader runs, so after a failed read it may hold a partly read
                // section.
                if (record.qwv3) kept = true;
                else result = readQwv3 (in, frame, record.qwv3.emplace());
                break;
            case tag ("QKEY"):
                // An empty vector means that no such section was seen yet. That works because a
                // stored section includes its prefix and so has at least 12 bytes.
                if (! record.qkey.empty()) kept = true;
                else result = keepSection (in, frame, record.qkey);
                break;
            case tag ("QQT2"):
                if (record.qqt2) kept = true;
                else result = readQqt2 (in, frame, record.qqt2.emplace());
                break;
            case tag ("QWV5"):
            case tag ("QWV4"):
            {
                auto& slot = frame.tag == tag ("QWV4") ? record.qwv4 : record.qwv5;
                if (slot) kept = true;
                else result = readColourOverview (in, frame, slot.emplace());
                break;
            }
            case tag ("QCOB"):
            case tag ("QCO2"):
            {
                // The list type lies at offset 14 in both kinds of list.
                std::uint8_t type[4];
                // The prefix takes 12 bytes and the next four hold the list type, so a shorter
                // section would have its type read from its neighbour.
                if (frame.totalLength < 16)
                    return kAnalysisBadValue;
                // The stream still stands at offset 12, right after the prefix, so the type at
                // offset 14 is the second half of these four bytes.
                if (! in.read (type, 4))
                    return kAnalysisShortIo;
                const auto listType = get16 (type + 2);
                // Type 1 selects the hot cue slot and 0 the memory cue slot. Another type fails
                // the whole file; it is not kept like an unknown tag.
                if (listType > 1)
                    return kAnalysisFailed;
                if (frame.tag == tag ("QCOB"))
                {
                    auto& slot = listType == 1 ? record.hotCues : record.memoryCues;
                    if (slot) kept = true;
                    else result = readCueList (in, frame, slot.emplace());
                }
                else
                {
                    auto& slot = listType == 1 ? record.hotCues2 : record.memoryCues2;
                    if (slot) kept = true;
                    else result = readCue2List (in, frame, slot.emplace());
                }
                break;
            }
            case tag ("QVB2"):
                // A repeated "QVB2" replaces the one before it and is not added to keptSections.
                record.qvb2.emplace();
                result = readQvb2 (in, frame, *record.qvb2);
                break;
            case tag ("QSSI"):
                // A later well-formed "QSSI" replaces an earlier one; a malformed one leaves the
                // earlier one in place.
                result = readSongStructure (in, frame, record.songStructure);
                break;
            default:
                kept = true;
                break;
        }
        if (result != kAnalysisOk)
            return result;
        if (kept)
            if (const auto keptResult = keepSection (in, frame, record.keptSections); keptResult != kAnalysisOk)
                return keptResult;
        // Moves on by the section's stated length, not by what its reader used, so unread bytes at
        // a section's end do not upset the walk.
        p = frame.end();
    }
    return kAnalysisOk;
}

// Writes a section held as raw header and body. Tag, header length and the other fields go out as
// read; the total at offset 8 is replaced in a copy, since bytes after the body were not kept and
// the old total may be too large.
void writeCarried (Writer& out, const CarriedSection& section, std::uint32_t total)
{
    auto header = section.header;
    set32 (header.data() + 8, total);
    out.raw (header.data(), header.size());
    out.raw (section.body.data(), section.body.size());
}

// Rebuilds the 24-byte header that readColourOverview took apart. Count and size come from the
// fields, not from the bytes, so writeExtImage checks that they agree before calling this.
void writeColourOverview (Writer& out, std::uint32_t sectionTag, const ColourOverviewSection& section)
{
    out.u32 (sectionTag);
    out.u32 (ColourOverviewSection::kHeaderLength);
    out.u32 (static_cast<std::uint32_t> (ColourOverviewSection::kHeaderLength + section.entries.size()));
    out.u16 (0);
    out.u16 (section.entrySize);
    out.u32 (section.entryCount);
    out.u16 (section.value20);
    out.u16 (section.value22);
    out.raw (section.entries.data(), section.entries.size());
}

// The 20-byte list header plus the written length of its entries: two entries of 88 and 92 bytes
// give 200. It is summed in 64 bits so that writeExtImage can test the size before it is narrowed.
std::uint64_t cue2ListTotal (const ExtCue2List& list)
{
    std::uint64_t total = 20;
    for (const auto& entry : list.entries)
        total += entry.writtenLength();
    return total;
}

void writeCue2List (Writer& out, const ExtCue2List& list)
{
    out.u32 (tag ("QCO2"));
    out.u32 (20);
    out.u32 (static_cast<std::uint32_t> (cue2ListTotal (list)));
    out.u16 (0);
    out.u16 (list.listType);
    out.u16 (static_cast<std::uint16_t> (list.entries.size()));
    out.u16 (list.value18);
    for (const auto& entry : list.entries)
    {
        out.u32 (tag ("QCP2"));
        out.u32 (16);
        // Must equal the number of bytes this loop puts out for the entry. The reader finds the
        // next entry by this length, so a new field has to be added to writtenLength as well.
        out.u32 (static_cast<std::uint32_t> (entry.writtenLength()));
        out.u16 (0);
        out.u16 (entry.hotCueNumber);
        out.u8 (entry.cueType);
        out.u8 (entry.byte17);
        out.u16 (entry.timeBase);
        out.u32 (entry.inTime);
        out.u32 (entry.outTime);
        out.u8 (entry.colourNumber);
        out.u8 (entry.byte29);
        for (auto value : entry.values30)
            out.u16 (value);
        out.u16 (entry.commentLength);
        // The comment takes exactly its stored length: its units, then zero
        // units (the terminator of an odd-length comment read earlier).
        for (std::size_t i = 0; i < entry.commentLength / 2u; ++i)
            out.u16 (i < entry.comment.size() ? entry.comment[i] : 0);
        // The two tests build the block in steps: length 0 writes nothing, 4 writes the colour
        // bytes alone, and 44 adds the 40 bytes of values after them.
        if (entry.colourBlockLength >= 4)
            out.raw (entry.colourBytes.data(), 4);
        if (entry.colourBlockLength == 44)
        {
            for (auto value : entry.colourValues64)
                out.u64 (value);
            for (auto value : entry.colourValues32)
                out.u32 (value);
        }
        out.raw (entry.extraBytes.data(), entry.extraBytes.size());
    }
}

// Stands in for a list the record lacks. Apart from the type the header keeps its defaults, so
// both cue indexes are kNoCueIndex.
ExtCueList emptyCueList (std::uint16_t type)
{
    ExtCueList list;
    list.header.listType = type;
    return list;
}

ExtCue2List emptyCue2List (std::uint16_t type)
{
    ExtCue2List list;
    list.listType = type;
    return list;
}
} // namespace

AnalysisExtRecord AnalysisExtRecord::makeNew (const juce::String& filePath)
{
    // The cue lists are left unset here; writeExtImage adds empty ones when the record is saved.
    AnalysisExtRecord record;
    record.filePath = filePath;
    return record;
}

// Expects a fresh record: nothing is cleared here, and a slot that is already filled would make
// the file's own section count as a repeat. After an error the record may be partly filled and
// should not be used.
int readExtFile (const juce::File& file, AnalysisExtRecord& record)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return kAnalysisShortIo;
    juce::BufferedInputStream buffered (stream, 2048);
    Reader in (buffered);
    // Buffers are sized from numbers in the file, so running out of memory is turned into a result
    // code here for all the section readers.
    try
    {
        record.filePath = file.getFullPathName();
        if (const auto result = sections::readHeaderAndPath (in, record.header, record.path); result != kAnalysisOk)
            return result;
        // A file cut where a section ends holds only whole sections; its
        // header's length is what tells that the rest is missing.
        if ((std::int64_t) record.header.fileLength > in.size())
            return kAnalysisBadValue;
        return walkSections (in, record);
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }
}

// `columns` must point to kWholeWaveColumns elements. They are copied as they lie in memory, with
// no change of byte order, so the layout of the struct is the layout of the entries in the file.
ColourOverviewSection makeColourOverview (const db::sWholeWaveInfo* columns, std::uint16_t value20, std::uint16_t value22)
{
    ColourOverviewSection section;
    section.entrySize = sizeof (db::sWholeWaveInfo);
    section.entryCount = db::kWholeWaveColumns;
    section.value20 = value20;
    section.value22 = value22;
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (columns);
    section.entries.assign (bytes, bytes + db::kWholeWaveColumns * sizeof (db::sWholeWaveInfo));
    return section;
}

// Works in two passes, because the file header comes first and already holds the full length. The
// checks are all in the first pass, so a refused record leaves `image` empty. The record is not
// const because missing cue lists are added to it.
int writeExtImage (AnalysisExtRecord& record, std::vector<std::uint8_t>& image)
{
    image.clear();
    Writer out (image);
    try
    {
        // The four cue lists are written even when empty, and the loops below dereference them
        // without a test, so they must exist from here on.
        if (! record.hotCues) record.hotCues = emptyCueList (1);
        if (! record.memoryCues) record.memoryCues = emptyCueList (0);
        if (! record.hotCues2) record.hotCues2 = emptyCue2List (1);
        if (! record.memoryCues2) record.memoryCues2 = emptyCue2List (0);

        std::uint64_t length = FileHeaderSection::kHeaderLength + record.path.totalLength();
        if (record.qwv3) length += record.qwv3->header.size() + record.qwv3->body.size();
        length += record.qkey.size();
        for (const auto* list : { &*record.hotCues, &*record.memoryCues })
        {
            // The count field has 16 bits; 65536 entries would be written as a count of 0.
            if (list->entries.size() > 0xFFFF)
                return kAnalysisBadValue;
            length += CueListHeader::kHeaderLength + CueEntry::kTotalLength * list->entries.size();
        }
        for (const auto* list : { &*record.hotCues2, &*record.memoryCues2 })
        {
            if (list->entries.size() > 0xFFFF)
                return kAnalysisBadValue;
            // writeCue2List can write just these three block lengths, and it writes comments in
            // whole units. An odd length of 5 would be stated as 5 but followed by only 4 bytes.
            for (const auto& entry : list->entries)
                if ((entry.colourBlockLength != 0 && entry.colourBlockLength != 4 && entry.colourBlockLength != 44)
                    || entry.commentLength % 2 != 0)
                    return kAnalysisBadValue;
            length += cue2ListTotal (*list);
        }
        if (record.qqt2) length += record.qqt2->header.size() + record.qqt2->body.size();
        for (const auto* section : { &record.qwv5, &record.qwv4 })
            if (*section)
            {
                // The header states count and size while the bytes are held separately. If they
                // disagreed, readEntries would refuse the saved section or read too little of it.
                if ((*section)->entries.size() != std::uint64_t { (*section)->entryCount } * (*section)->entrySize)
                    return kAnalysisBadValue;
                length += ColourOverviewSection::kHeaderLength + (*section)->entries.size();
            }
        if (record.qvb2) length += record.qvb2->header.size() + record.qvb2->body.size();
        if (record.songStructure)
        {
            if (record.songStructure->phrases.size() > 0xFFFF)
                return kAnalysisBadValue;
            length += SongStructureSection::kHeaderLength + 24 * record.songStructure->phrases.size();
        }
        length += record.keptSections.size();
        // Lengths in the file have 32 bits. As no section is longer than the whole, this one test
        // also covers the narrowing of the section totals below.
        if (length > 0xFFFFFFFFu)
            return kAnalysisBadValue;

        image.reserve (static_cast<std::size_t> (length));
        sections::writeHeaderAndPath (out, record.header, static_cast<std::uint32_t> (length), record.path);
        if (record.qwv3)
            writeCarried (out, *record.qwv3, static_cast<std::uint32_t> (record.qwv3->header.size() + record.qwv3->body.size()));
        out.raw (record.qkey.data(), record.qkey.size());
        for (const auto* list : { &*record.hotCues, &*record.memoryCues })
        {
            const auto count = static_cast<std::uint16_t> (list->entries.size());
            // Count and total are taken from the entries actually held, so a list changed since it
            // was read is still described correctly.
            sections::writeCueListHeader (out, list->header, count, CueListHeader::kHeaderLength + CueEntry::kTotalLength * count);
            for (const auto& entry : list->entries)
                sections::writeCueEntry (out, entry);
        }
        writeCue2List (out, *record.hotCues2);
        writeCue2List (out, *record.memoryCues2);
        if (record.qqt2)
            writeCarried (out, *record.qqt2, static_cast<std::uint32_t> (record.qqt2->header.size() + record.qqt2->body.size()));
        if (record.qwv5)
            writeColourOverview (out, tag ("QWV5"), *record.qwv5);
        if (record.qwv4)
            writeColourOverview (out, tag ("QWV4"), *record.qwv4);
        if (record.qvb2)
            writeCarried (out, *record.qvb2, static_cast<std::uint32_t> (record.qvb2->header.size() + record.qvb2->body.size()));
        if (record.songStructure)
        {
            const auto& song = *record.songStructure;
            const auto count = static_cast<std::uint16_t> (song.phrases.size());
            out.u32 (tag ("QSSI"));
            out.u32 (SongStructureSection::kHeaderLength);
            out.u32 (SongStructureSection::kHeaderLength + 24u * count);
            out.u16 (0);
            out.u16 (SongStructureSection::kEntrySize);
            out.u16 (count);
            out.u16 (song.genre);
            // Offsets 20 to 25, and the last two bytes of the header, are not read by
            // readSongStructure and are written as zero.
            out.u32 (0);
            out.u16 (0);
            out.u16 (song.songEndPosition);
            out.u8 (song.intonation);
            out.u8 (song.majorScale);
            out.u16 (0);
            for (const auto& phrase : song.phrases)
                for (auto word : phrase)
                    out.u16 (word);
        }
        // These bytes are complete sections with their own prefixes, so they can be appended as
        // they are. They come last so that on the next read a repeat still follows the section
        // that fills the slot.
        out.raw (record.keptSections.data(), record.keptSections.size());
        // Ties the two passes together in debug builds: a section added to the writing part must
        // also be added to the length above, or the file header would state a wrong length.
        jassert (out.size() == length);
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }
    return kAnalysisOk;
}

} // namespace analyzer_
