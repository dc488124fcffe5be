/*
 * Reads a sectioned big-endian analysis file into an AnalysisDatRecord and builds the byte image
 * of such a file from a record. Reading takes the file header and path, then six sections in fixed
 * order, each reader checking its own section and leaving the stream where the next one starts.
 * Writing emits the same order, but works out all section lengths first because the file header at
 * the front carries the total. Memory cues are put into chain order on reading and their links
 * renumbered in both directions, so the stored links always follow the order of the lists.
 */
#include "AnalysisDatFile.h"

#include "AnalysisFileCodes.h"
#include "AnalysisFileSections.h"

#include <memory>

namespace analyzer_
{
using namespace bigendian;

namespace
{
constexpr std::uint32_t kWaveBody = 400;
constexpr std::uint32_t kSmallWaveBody = 100;

// Reads a section's fixed header: tag and header length as expected, a total
// no smaller than the header, and the whole section inside the file.
int readFixedHeader (Reader& in, std::uint32_t expectedTag, std::uint8_t* bytes, std::uint32_t headerLength, std::int64_t& sectionEnd)
{
    // The section's total counts from its tag, so the start must be taken before the header is
    // read. A total of 1620 with a 16-byte header leaves a body of 1604.
    const auto start = in.position();
    if (! in.read (bytes, headerLength))
        return kAnalysisShortIo;
    if (get32 (bytes) != expectedTag || get32 (bytes + 4) != headerLength)
        return kAnalysisBadValue;
    const auto total = get32 (bytes + 8);
    if (total < headerLength)
        return kAnalysisBadValue;
    // Widened to 64 bits so that a large 32-bit total cannot wrap around and pass the file size
    // check.
    sectionEnd = start + static_cast<std::int64_t> (total);
    if (sectionEnd > in.size())
        return kAnalysisShortIo;
    return kAnalysisOk;
}

// Accepts four body forms: empty, the further value alone (4 bytes), 400 values (1600 bytes) or
// both (1604). The length found is kept in the record so that writing reproduces the same form.
int readQvbr (Reader& in, AnalysisDatRecord& record)
{
    std::uint8_t bytes[16];
    std::int64_t end = 0;
    if (const auto result = readFixedHeader (in, tag ("QVBR"), bytes, 16, end); result != kAnalysisOk)
        return result;
    auto& qvbr = record.qvbr;
    qvbr.value12 = get16 (bytes + 12);
    const auto body = static_cast<std::uint32_t> (end - in.position());
    // Cleared first, because the shorter forms fill only part of the record or none of it.
    qvbr.values.fill (0);
    qvbr.further = 0;

    std::vector<std::uint8_t> values;
    if (body == 1604 || body == 1600)
    {
        if (! in.readInto (values, 1600))
            return kAnalysisShortIo;
        for (std::size_t i = 0; i < 400; ++i)
            qvbr.values[i] = get32 (values.data() + 4 * i);
    }
    if (body == 1604 || body == 4)
    {
        std::uint8_t further[4];
        if (! in.read (further, 4))
            return kAnalysisShortIo;
        qvbr.further = get32 (further);
    }
    if (body == 0 || body == 4 || body == 1600 || body == 1604)
    {
        // These forms have been read to their last byte, so the stream already stands at the
        // section's end.
        qvbr.bodyLength = body;
        return kAnalysisOk;
    }
    // Any other body is held as zeros and written back in the full form.
    qvbr.bodyLength = 1604;
    return in.seek (end) ? kAnalysisOk : kAnalysisShortIo;
}

int readBeatGrid (Reader& in, AnalysisDatRecord& record)
{
    std::uint8_t bytes[24];
    std::int64_t end = 0;
    if (const auto result = readFixedHeader (in, tag ("QQTZ"), bytes, 24, end); result != kAnalysisOk)
        return result;
    auto& grid = record.beatGrid;
    grid.value12 = get16 (bytes + 12);
    grid.value14 = get16 (bytes + 14);
    grid.value18 = get16 (bytes + 18);
    const auto entrySize = get16 (bytes + 16);
    // Held in 64 bits so that multiplying by the entry size cannot overflow. Checking the product
    // against the section before reserving keeps a damaged count from asking for far more memory
    // than the file could fill.
    const std::uint64_t count = get32 (bytes + 20);
    // The count must fit the section it belongs to.
    if (entrySize != grid.kEntrySize || count * grid.kEntrySize > static_cast<std::uint64_t> (end - in.position()))
        return kAnalysisBadValue;

    try
    {
        std::vector<std::uint8_t> chunk;
        grid.entries.clear();
        grid.entries.reserve (static_cast<std::size_t> (count));
        for (std::uint64_t done = 0; done < count;)
        {
            // Reads at most 256 entries, or 2048 bytes, at a time: 600 entries arrive as 256, 256
            // and 88.
            const auto n = std::min<std::uint64_t> (count - done, 256);
            if (! in.readInto (chunk, n * 8))
                return kAnalysisShortIo;
            for (std::size_t i = 0; i < n; ++i)
                grid.entries.push_back ({ get16 (chunk.data() + 8 * i), get16 (chunk.data() + 8 * i + 2), get32 (chunk.data() + 8 * i + 4) });
            done += n;
        }
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }
    // Skips whatever the section holds beyond the counted entries.
    return in.seek (end) ? kAnalysisOk : kAnalysisShortIo;
}

// Reads one overview section. The section's real length, not its stored size field, decides
// whether the body is used; a body of another length is skipped and replaced by zeros, so `body`
// has exactly `bodySize` bytes on success.
int readOverview (Reader& in, std::uint32_t expectedTag, std::uint32_t bodySize, OverviewBlock& block)
{
    std::uint8_t bytes[20];
    std::int64_t end = 0;
    if (const auto result = readFixedHeader (in, expectedTag, bytes, 20, end); result != kAnalysisOk)
        return result;
    block.value12 = get16 (bytes + 12);
    block.bodySize = get16 (bytes + 14);
    block.value16 = get16 (bytes + 16);
    if (end - in.position() == bodySize)
        return in.readInto (block.body, bodySize) ? kAnalysisOk : kAnalysisShortIo;
    block.body.assign (bodySize, 0);
    return in.seek (end) ? kAnalysisOk : kAnalysisShortIo;
}

// Reads the hot cue list and splits it by number: 1 to 3 go to hotCues, the others to otherCues.
// Entries are appended, so the record must arrive with both lists empty. File order is kept within
// each group but not between them.
int readHotCueList (Reader& in, AnalysisDatRecord& record)
{
    std::int64_t end = 0;
    if (const auto result = sections::readCueListHeader (in, record.hotHeader, end); result != kAnalysisOk)
        return result;
    if (record.hotHeader.listType != 1)
        return kAnalysisFailed;

    for (int i = 0; i < record.hotHeader.count; ++i)
    {
        CueEntry entry;
        if (const auto result = sections::readCueEntry (in, end, entry); result != kAnalysisOk)
            return result;
        const bool isHot = entry.hotCueNumber >= 1 && entry.hotCueNumber <= 3;
        auto& group = isHot ? record.hotCues : record.otherCues;
        // The record has room for three of each; a longer list is refused.
        if (static_cast<int> (group.size()) >= (isHot ? AnalysisDatRecord::kMaxHotCues : AnalysisDatRecord::kMaxOtherHotEntries))
            return kAnalysisBadValue;
        group.push_back (entry);
    }
    return in.seek (end) ? kAnalysisOk : kAnalysisShortIo;
}

// Renumbers the links as one chain running through `list` and then `overflow`: three entries get
// next links 1, 2 and none. Callers must fill `list` before `overflow`.
void relinkMemoryCues (std::vector<CueEntry>& list, std::vector<CueEntry>& overflow)
{
    const auto total = list.size() + overflow.size();
    std::size_t index = 0;
    for (auto* group : { &list, &overflow })
        for (auto& entry : *group)
        {
            entry.previousIndex = index == 0 ? kNoCueIndex : static_cast<std::uint16_t> (index - 1);
            entry.nextIndex = static_cast<std::uint16_t> (index + 1);
            ++index;
        }
    // A list that fits the ten places ends with no next entry; one with
    // overflow entries links its last one on to the count.
    if (total > 0 && total <= AnalysisDatRecord::kMemoryListLength)
        list.back().nextIndex = kNoCueIndex;
}

// Reads the memory cue list and puts its first ten entries into chain order. The entries may be
// stored in any order, so they are read as they lie and then followed from firstIndex through
// nextIndex. Entries past the tenth go to the overflow in file order, whatever their links say. As
// with the hot cues, the record's lists must be empty beforehand.
int readMemoryCueList (Reader& in, AnalysisDatRecord& record)
{
    std::int64_t end = 0;
    auto& header = record.memoryHeader;
    if (const auto result = sections::readCueListHeader (in, header, end); result != kAnalysisOk)
        return result;
    if (header.listType != 0)
        return kAnalysisFailed;

    const int count = header.count;
    // No seek to the section's end is needed, here or below, because no section is read after this
    // one.
    if (count == 0)
        return kAnalysisOk;

    const int m = std::min (count, AnalysisDatRecord::kMemoryListLength);
    std::vector<CueEntry> inFileOrder (static_cast<std::size_t> (m));
    for (auto& entry : inFileOrder)
        if (const auto result = sections::readCueEntry (in, end, entry); result != kAnalysisOk)
            return result;

    int index = header.firstIndex;
    // With three entries, firstIndex 2 and links 2 to 0 to 1, the list becomes entries 2, 0, 1.
    // Exactly m steps are taken, so the walk ends even if the links form a loop, and the last
    // entry's own link is not followed.
    for (int placed = 0; placed < m; ++placed)
    {
        // A link out of the entries read so far would index past inFileOrder.
        if (index >= m)
            return kAnalysisNotOpen;
        record.memoryCues.push_back (inFileOrder[static_cast<std::size_t> (index)]);
        index = inFileOrder[static_cast<std::size_t> (index)].nextIndex;
    }

    for (int k = m; k < count; ++k)
    {
        CueEntry entry;
        if (const auto result = sections::readCueEntry (in, end, entry); result != kAnalysisOk)
            return result;
        record.memoryOverflow.push_back (entry);
    }

    // The old links referred to places in the file, so they are renumbered for the new order and
    // the header is set to match.
    relinkMemoryCues (record.memoryCues, record.memoryOverflow);
    header.firstIndex = 0;
    header.lastIndex = static_cast<std::uint16_t> (count - 1);
    return kAnalysisOk;
}
} // namespace

// Builds an empty record that writeDatImage accepts: it requires these two list types, and the
// overview bodies have the sizes it writes.
AnalysisDatRecord AnalysisDatRecord::makeNew (const juce::String& filePath)
{
    AnalysisDatRecord record;
    record.filePath = filePath;
    record.wave.bodySize = kWaveBody;
    record.wave.body.assign (kWaveBody, 0);
    record.smallWave.bodySize = kSmallWaveBody;
    record.smallWave.body.assign (kSmallWaveBody, 0);
    record.hotHeader.listType = 1;
    record.memoryHeader.listType = 0;
    return record;
}

// Looks only at the list's own places; overflow entries are not included.
int AnalysisDatRecord::keptMemoryCueCount() const noexcept
{
    int kept = 0;
    for (const auto& entry : memoryCues)
        kept += entry.isUncountedMemoryCue() ? 0 : 1;
    return kept;
}

// Fills `record` from the file and stops at the first section that fails, so after any result but
// kAnalysisOk the record may be partly filled.
int readDatFile (const juce::File& file, AnalysisDatRecord& record, bool headerOnly)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return kAnalysisShortIo;
    // Wraps `stream` without owning it, so `stream` has to be declared first and outlive it.
    juce::BufferedInputStream buffered (stream, 2048);
    Reader in (buffered);

    try
    {
        if (const auto result = sections::readHeaderAndPath (in, record.header, record.path); result != kAnalysisOk)
            return result;
        // Remembered so that writeDatImage can refuse to build a full image from this record.
        record.headerOnly = headerOnly;
        if (headerOnly)
            return kAnalysisOk;

        // The order is the file's order, since each reader expects its own tag right where the
        // previous one stopped. The unary plus turns each lambda into a plain function pointer;
        // without it the six would have different types and could not share one list.
        for (auto step : { +[] (Reader& r, AnalysisDatRecord& d) { return readQvbr (r, d); },
                           +[] (Reader& r, AnalysisDatRecord& d) { return readBeatGrid (r, d); },
                           +[] (Reader& r, AnalysisDatRecord& d) { return readOverview (r, tag ("QWAV"), kWaveBody, d.wave); },
                           +[] (Reader& r, AnalysisDatRecord& d) { return readOverview (r, tag ("QWV2"), kSmallWaveBody, d.smallWave); },
                           +[] (Reader& r, AnalysisDatRecord& d) { return readHotCueList (r, d); },
                           +[] (Reader& r, AnalysisDatRecord& d) { return readMemoryCueList (r, d); } })
        {
            if (const auto result = step (in, record); result != kAnalysisOk)
                return result;
        }
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }
    return kAnalysisOk;
}

// Builds the file in memory only and leaves storing it to the caller. The image is usable only
// when the result is kAnalysisOk, as running out of memory can leave it half written.
int writeDatImage (const AnalysisDatRecord& record, bool headerOnly, std::vector<std::uint8_t>& image)
{
    image.clear();
    Writer out (image);

    if (headerOnly)
    {
        // The length written in the header covers just the header and path in this form.
        sections::writeHeaderAndPath (out, record.header, FileHeaderSection::kHeaderLength + record.path.totalLength(), record.path);
        return kAnalysisOk;
    }

    // A record read header-only would overwrite the file's sections with
    // empty ones.
    if (record.headerOnly || record.hotHeader.listType != 1 || record.memoryHeader.listType != 0)
        return kAnalysisFailed;
    // The same limits as in readHotCueList, so an image that passes can be read back.
    if (record.hotCues.size() > AnalysisDatRecord::kMaxHotCues || record.otherCues.size() > AnalysisDatRecord::kMaxOtherHotEntries)
        return kAnalysisBadValue;

    // Memory cues the reader does not count are not written, from the list
    // or its overflow: the counted cues keep their order, the first ten fill
    // the list's places and the rest overflow, as the reader splits them, so
    // a saved image reads back and saves again unchanged.
    std::vector<CueEntry> memoryList, overflow;
    for (const auto* group : { &record.memoryCues, &record.memoryOverflow })
        for (const auto& entry : *group)
            if (! entry.isUncountedMemoryCue())
                (memoryList.size() < static_cast<std::size_t> (AnalysisDatRecord::kMemoryListLength) ? memoryList : overflow).push_back (entry);
    // Leaving out entries makes the stored links wrong, so the copies are renumbered while the
    // record itself stays unchanged.
    relinkMemoryCues (memoryList, overflow);
    const auto memoryCount = memoryList.size() + overflow.size();
    const auto gridCount = record.beatGrid.entries.size();
    // The cue count is stored in 16 bits, and the grid section's length, 24 plus 8 bytes per
    // entry, must fit in 32.
    if (memoryCount > 0xFFFF || gridCount > (0xFFFFFFFFu - 24) / 8)
        return kAnalysisBadValue;

    const std::uint32_t qvbrTotal = 16 + record.qvbr.bodyLength;
    const auto gridTotal = static_cast<std::uint32_t> (24 + 8 * gridCount);
    const auto hotCount = static_cast<std::uint16_t> (record.hotCues.size() + record.otherCues.size());
    const std::uint32_t hotTotal = 24 + CueEntry::kTotalLength * hotCount;
    const auto memoryTotal = static_cast<std::uint32_t> (24 + CueEntry::kTotalLength * memoryCount);
    // Summed in 64 bits so that an oversized file is detected instead of wrapping. Any change to
    // what is written below must be matched here, because the header stores this length.
    const std::uint64_t fileLength = std::uint64_t { FileHeaderSection::kHeaderLength } + record.path.totalLength() + qvbrTotal + gridTotal
                                   + (20 + kWaveBody) + (20 + kSmallWaveBody) + hotTotal + memoryTotal;
    if (fileLength > 0xFFFFFFFFu)
        return kAnalysisBadValue;

    try
    {
        image.reserve (static_cast<std::size_t> (fileLength));
        sections::writeHeaderAndPath (out, record.header, static_cast<std::uint32_t> (fileLength), record.path);

        out.u32 (tag ("QVBR"));
        out.u32 (16);
        out.u32 (qvbrTotal);
        out.u16 (record.qvbr.value12);
        out.u16 (0);
        // Writes exactly bodyLength bytes, in agreement with qvbrTotal: 1604 takes both branches,
        // 1600 only the first, 4 only the second and 0 neither.
        if (record.qvbr.bodyLength >= 1600)
            for (auto value : record.qvbr.values)
                out.u32 (value);
        if (record.qvbr.bodyLength == 1604 || record.qvbr.bodyLength == 4)
            out.u32 (record.qvbr.further);

        out.u32 (tag ("QQTZ"));
        out.u32 (24);
        out.u32 (gridTotal);
        out.u16 (record.beatGrid.value12);
        out.u16 (record.beatGrid.value14);
        out.u16 (record.beatGrid.kEntrySize);
        out.u16 (record.beatGrid.value18);
        out.u32 (static_cast<std::uint32_t> (gridCount));
        for (const auto& entry : record.beatGrid.entries)
        {
            out.u16 (entry.beatInBar);
            out.u16 (entry.bpmX100);
            out.u32 (entry.timeMs);
        }

        for (const auto* block : { &record.wave, &record.smallWave })
        {
            const auto bodySize = block == &record.wave ? kWaveBody : kSmallWaveBody;
            out.u32 (block == &record.wave ? tag ("QWAV") : tag ("QWV2"));
            out.u32 (20);
            out.u32 (20 + bodySize);
            out.u16 (block->value12);
            out.u16 (block->bodySize);
            out.u16 (block->value16);
            out.u16 (0);
            // A body of unexpected size is replaced by zeros so that the section keeps the length
            // already announced.
            if (block->body.size() == bodySize)
                out.raw (block->body.data(), bodySize);
            else
                out.zeros (bodySize);
        }

        sections::writeCueListHeader (out, record.hotHeader, hotCount, hotTotal);
        for (const auto* group : { &record.hotCues, &record.otherCues })
            for (const auto& entry : *group)
                sections::writeCueEntry (out, entry);

        // Works on a copy because the record is const. With no cues to write, the first and last
        // index go out as they were stored.
        auto memoryHeader = record.memoryHeader;
        if (memoryCount > 0)
        {
            memoryHeader.firstIndex = 0;
            memoryHeader.lastIndex = static_cast<std::uint16_t> (memoryCount - 1);
        }
        sections::writeCueListHeader (out, memoryHeader, static_cast<std::uint16_t> (memoryCount), memoryTotal);
        for (const auto* group : { &memoryList, &overflow })
            for (const auto& entry : *group)
                sections::writeCueEntry (out, entry);
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }

    jassert (image.size() == fileLength);
    return kAnalysisOk;
}

} // namespace analyzer_
