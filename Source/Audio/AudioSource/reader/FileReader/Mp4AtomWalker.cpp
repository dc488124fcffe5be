/*
 * Walks the nested atoms of an MP4 file and decodes the sample tables and fragment headers a
 * reader needs from them. collectAtoms makes one pass that fills a flat list with the type, place
 * and clipped content size of each atom the table below asks for. find then looks an atom up by
 * type, and the read functions take such a record and go back to the stream for its content. The
 * list is the state kept between calls, so find has nothing to return before a walk. Every read
 * moves the stream's position, so one stream cannot serve two calls at once.
 */
#include "Mp4AtomWalker.h"

#include <algorithm>
#include <array>

namespace vqxfrm
{

namespace
{

// No code made of four ASCII letters has this value, so it cannot be mistaken for a real parent.
constexpr std::uint32_t kAnyParent = 0xFFFFFFFFu;
// Negative because 0 is a valid child offset: it means the children begin right at the content.
constexpr std::int32_t kLeaf = -1;

// One rule of the walk: which atom to record, under which parent, and whether and where to look
// inside it.
struct KnownAtom
{
    std::uint32_t type;
    std::uint32_t parent;       // kAnyParent: recorded at whatever level it is met
    std::int32_t childOffset;   // where children begin within the content; kLeaf: not descended
    bool everyOccurrence = false; // recorded each time (fragments), not only the first
};

constexpr std::uint32_t t (const char (&code)[5]) noexcept
{
    return Mp4AtomWalker::atomType (code);
}

// Each type may stand here once, since findKnown stops at the first match. A container must be
// marked for every occurrence if its children are: were traf recorded only once, the later ones
// would not be entered and their trun atoms would be missed. The array size has to follow the
// number of rows, as a larger one would add zeroed entries.
constexpr std::array<KnownAtom, 31> kKnownAtoms { {
    { t ("ftyp"), kAnyParent, kLeaf },
    { t ("moov"), kAnyParent, 0 },
    { t ("mvhd"), t ("moov"), kLeaf },
    { t ("trak"), t ("moov"), 0 },
    { t ("tkhd"), t ("trak"), kLeaf },
    { t ("mdia"), t ("trak"), 0 },
    { t ("mdhd"), t ("mdia"), kLeaf },
    { t ("hdlr"), t ("mdia"), kLeaf },
    { t ("minf"), t ("mdia"), 0 },
    { t ("smhd"), t ("minf"), kLeaf },
    { t ("stbl"), t ("minf"), 0 },
    { t ("stsd"), t ("stbl"), 8 },  // after version, flags and entry count
    { t ("mp4a"), t ("stsd"), 28 }, // after the audio sample entry's fixed fields
    { t ("esds"), t ("mp4a"), kLeaf },
    { t ("alac"), t ("stsd"), kLeaf },
    { t ("drms"), t ("stsd"), kLeaf },
    { t ("stts"), t ("stbl"), kLeaf },
    { t ("stsc"), t ("stbl"), kLeaf },
    { t ("stsz"), t ("stbl"), kLeaf },
    { t ("stco"), t ("stbl"), kLeaf },
    { t ("co64"), t ("stbl"), kLeaf },
    { t ("mdat"), kAnyParent, kLeaf },
    { t ("mvex"), t ("moov"), 0 },
    { t ("mehd"), t ("mvex"), kLeaf },
    { t ("trex"), t ("mvex"), kLeaf, true },
    { t ("moof"), kAnyParent, 0, true },
    { t ("traf"), t ("moof"), 0, true },
    { t ("tfhd"), t ("traf"), kLeaf, true },
    { t ("tfdt"), t ("traf"), kLeaf, true },
    { t ("trun"), t ("traf"), kLeaf, true },
    { t ("sidx"), kAnyParent, kLeaf },
} };

const KnownAtom* findKnown (std::uint32_t type) noexcept
{
    for (const auto& known : kKnownAtoms)
        if (known.type == type)
            return &known;
    return nullptr;
}

// 32-bit value at `offset`, 0 on a short read.
std::uint32_t read32 (juce::InputStream& stream, std::int64_t offset)
{
    // A failed read looks the same as a stored 0. The callers rely on that: a size of 0 ends the
    // walk and a count of 0 gives an empty table.
    std::uint8_t b[4];
    return Mp4AtomWalker::readAt (stream, offset, b, 4) ? Mp4AtomWalker::bigEndian32 (b) : 0;
}

// Reads fixed-size entries of a table that begins at `first` and ends at the
// end of the atom's content, at most `count` of them, in pieces small enough
// for the page-buffered stream.
template <typename Entry, typename Decode>
std::vector<Entry> readEntries (juce::InputStream& stream, const AtomRecord& atom, std::int64_t first,
                                std::uint64_t count, int entryBytes, Decode&& decode)
{
    std::vector<Entry> entries;
    const std::int64_t end = atom.contentOffset + atom.contentSize;
    // Only whole entries that fit are counted, whatever the file claims. With 24 bytes of content,
    // a table starting at byte 8 and 8-byte entries, two fit, even if the stored count is 1000.
    const std::uint64_t fitting = first < end ? std::uint64_t ((end - first) / entryBytes) : 0;
    const std::uint64_t total = std::min (count, fitting);
    // Reserves for at most 1,048,576 entries up front, so a huge count cannot claim its memory
    // before the data has been read; beyond that the vector grows as entries arrive.
    entries.reserve (std::size_t (std::min<std::uint64_t> (total, 1u << 20)));

    constexpr int kPieceBytes = 64 * 1024;
    std::vector<std::uint8_t> piece (kPieceBytes);
    std::uint64_t done = 0;
    while (done < total)
    {
        // Rounds the piece down to whole entries so that none straddles two reads: 12-byte entries
        // go 5461 at a time, which is 65532 bytes. The entry size must not be 0 here.
        const auto n = int (std::min<std::uint64_t> (total - done, std::uint64_t (kPieceBytes / entryBytes)));
        if (! stream.setPosition (first + std::int64_t (done) * entryBytes))
            break;
        const int got = stream.read (piece.data(), n * entryBytes) / entryBytes;
        for (int i = 0; i < got; ++i)
            entries.push_back (decode (piece.data() + i * entryBytes));
        done += std::uint64_t (got);
        // A short read ends the table with the entries decoded so far; callers that need all of
        // them must compare the sizes.
        if (got < n)
            break;
    }
    return entries;
}

} // namespace

bool Mp4AtomWalker::readAt (juce::InputStream& stream, std::int64_t offset, void* destination, int n)
{
    // Seeks first, so callers need not care where an earlier read left the stream. A partial read
    // counts as failure, though it may already have written to the destination.
    if (offset < 0 || n < 0 || ! stream.setPosition (offset))
        return false;
    return stream.read (destination, n) == n;
}

bool Mp4AtomWalker::readBigEndian (juce::InputStream& stream, std::int64_t offset, int bytes, std::uint32_t& value)
{
    std::uint8_t b[4];
    if (bytes < 1 || bytes > 4 || ! readAt (stream, offset, b, bytes))
        return false;
    // Shifts in one byte at a time, so the bytes 01 02 03 give 0x010203. The value is left
    // untouched when the read fails.
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | b[i];
    return true;
}

void Mp4AtomWalker::collectAtoms (juce::InputStream& stream)
{
    records.clear();
    std::int64_t total = stream.getTotalLength();
    // The AAC reader's records are 32-bit: a file of 2 GiB or more is not walked.
    if (variant == Variant::aac && total > std::int64_t (INT32_MAX))
        total = 0;
    // Parent type 0 matches no row of the table, so at the top level only atoms allowed under any
    // parent are recorded. A total of 0 leaves the list empty.
    collectAtoms (stream, 0, total, 0);
}

// Steps through the sibling atoms of one region and calls itself for the content of containers.
// Atoms that are unknown, under the wrong parent or already recorded are stepped over whole, so
// nothing inside them is seen.
void Mp4AtomWalker::collectAtoms (juce::InputStream& stream, std::int64_t regionStart, std::int64_t regionLength,
                                  std::uint32_t parentType)
{
    if (regionLength <= 0)
        return;

    std::int64_t position = 0;
    while (position < regionLength)
    {
        const std::int64_t at = regionStart + position;
        std::int64_t size = read32 (stream, at);
        const std::uint32_t type = read32 (stream, at + 4);
        std::int64_t header = 8;

        // Also stops at the end of the stream, where the size reads as 0. Past this check each
        // step moves forward, so the loop ends.
        if (size == 0)
            return;

        if (variant == Variant::aac)
        {
            // Sizes are kept to 32 signed bits in this variant, so one with the top bit set ends
            // the walk of this region.
            if (std::int32_t (size) < 0)
                return;
            // Size 1 means that the real size follows the type as a 64-bit value, which makes the
            // header 16 bytes instead of 8.
            if (size == 1)
            {
                std::uint8_t large[8];
                if (! readAt (stream, at + 8, large, 8))
                    return;
                size = std::int32_t (Mp4AtomWalker::bigEndian32 (large + 4)); // the low 32 bits
                if (size <= 0)
                    return;
                header = 16;
            }
        }

        const KnownAtom* known = findKnown (type);
        const bool wanted = known != nullptr && (known->parent == kAnyParent || known->parent == parentType);

        // The look-up covers all records so far, not just this region: once one trak is kept,
        // later ones are skipped with their children.
        if (wanted && size >= header && (known->everyOccurrence || find (type) == nullptr))
        {
            // Content never reaches past the region that holds the atom.
            const std::int64_t contentSize = std::min (size - header, regionLength - position - header);
            if (contentSize >= 0)
            {
                records.push_back ({ type, contentSize, at + header, at });
                // An index rather than a pointer, because the recursion below appends to the
                // vector and may move its elements.
                const std::size_t recordIndex = records.size() - 1;

                // If the content is shorter than the child offset, the region length passed down
                // is not positive and the call returns at once.
                if (known->childOffset != kLeaf)
                    collectAtoms (stream, at + header + known->childOffset, contentSize - known->childOffset, type);

                // Drops a track without an esds atom along with everything recorded inside it,
                // since its children follow it in the list. Its types are then free again, so the
                // next trak can be recorded in its place.
                if (variant == Variant::aac && type == atomType ("trak") && find (atomType ("esds")) == nullptr)
                    records.resize (recordIndex);
            }
        }

        position += size;
    }
}

// Returns the first match in walk order, in which a parent comes before its children. For types
// recorded every time, later ones are reached only by going through the records. The pointer is
// valid until the next walk changes the list.
const AtomRecord* Mp4AtomWalker::find (std::uint32_t type) const noexcept
{
    for (const auto& record : records)
        if (record.type == type)
            return &record;
    return nullptr;
}

std::uint32_t Mp4AtomWalker::readEntryCount (juce::InputStream& stream, const AtomRecord& atom)
{
    // Version and flags take four bytes and the count the next four, so shorter content has no
    // count.
    if (atom.contentSize < 8)
        return 0;
    return read32 (stream, atom.contentOffset + 4);
}

std::vector<Mp4AtomWalker::TimeToSample> Mp4AtomWalker::readTimeToSample (juce::InputStream& stream,
                                                                          const AtomRecord& atom)
{
    return readEntries<TimeToSample> (stream, atom, atom.contentOffset + 8, readEntryCount (stream, atom), 8,
                                      [] (const std::uint8_t* b) { return TimeToSample { Mp4AtomWalker::bigEndian32 (b), Mp4AtomWalker::bigEndian32 (b + 4) }; });
}

std::vector<std::uint32_t> Mp4AtomWalker::readChunkOffsets (juce::InputStream& stream, const AtomRecord& atom)
{
    // A co64 entry takes eight bytes and its low half starts at the fifth; either kind of table
    // comes back as 32-bit values.
    const bool wide = atom.type == atomType ("co64");
    return readEntries<std::uint32_t> (stream, atom, atom.contentOffset + 8, readEntryCount (stream, atom), wide ? 8 : 4,
                                       [wide] (const std::uint8_t* b) { return Mp4AtomWalker::bigEndian32 (wide ? b + 4 : b); });
}

std::vector<Mp4AtomWalker::SampleToChunk> Mp4AtomWalker::readSampleToChunk (juce::InputStream& stream,
                                                                            const AtomRecord& atom,
                                                                            std::size_t chunkCount)
{
    auto entries = readEntries<SampleToChunk> (stream, atom, atom.contentOffset + 8, readEntryCount (stream, atom), 12,
                                               [] (const std::uint8_t* b) {
                                                   return SampleToChunk { Mp4AtomWalker::bigEndian32 (b), Mp4AtomWalker::bigEndian32 (b + 4), Mp4AtomWalker::bigEndian32 (b + 8) };
                                               });
    // Adds a closing entry one past the last chunk, chunks being numbered from 1, so that each
    // real run ends where the next entry begins. With 10 chunks the closing entry starts at 11.
    // The clamp keeps the addition from wrapping to 0, and an empty table stays empty.
    if (! entries.empty())
        entries.push_back ({ std::uint32_t (std::min<std::size_t> (chunkCount, UINT32_MAX - 1) + 1), 0, 0 });
    return entries;
}

Mp4AtomWalker::SampleSizes Mp4AtomWalker::readSampleSizes (juce::InputStream& stream, const AtomRecord& atom)
{
    SampleSizes s;
    if (atom.contentSize < 12)
        return s;
    s.constantSize = read32 (stream, atom.contentOffset + 4);
    s.sampleCount = read32 (stream, atom.contentOffset + 8);
    // Content that ends after the two counts has no table, and the constant size stands for all
    // samples. With a table, the list may still be shorter than the sample count if the atom is
    // cut off.
    s.hasTable = atom.contentSize > 12;
    if (s.hasTable)
        s.sizes = readEntries<std::uint32_t> (stream, atom, atom.contentOffset + 12, s.sampleCount, 4,
                                              [] (const std::uint8_t* b) { return Mp4AtomWalker::bigEndian32 (b); });
    return s;
}

std::uint32_t Mp4AtomWalker::readTrackId (juce::InputStream& stream, const AtomRecord& tkhd)
{
    std::uint32_t version = 0, id = 0;
    const std::int64_t at = tkhd.contentOffset + 4 + 8; // past version, flags and the two times
    if (! readBigEndian (stream, tkhd.contentOffset, 1, version))
        return 0;
    // Version 1 stores both times as 64 bits, which moves the id from byte 12 of the content to
    // byte 20. A result of 0 means that no id could be read.
    const std::int64_t idAt = version == 1 ? at + 8 : at;
    if (idAt + 4 > tkhd.contentOffset + tkhd.contentSize || ! readBigEndian (stream, idAt, 4, id))
        return 0;
    return id;
}

bool Mp4AtomWalker::readTrackExtends (juce::InputStream& stream, const AtomRecord& trex, TrackExtends& defaults)
{
    std::uint8_t b[20];
    // Skips version and flags, then reads five 32-bit fields in one go. The second, the sample
    // description index, and the last, the sample flags, are not kept.
    if (trex.contentSize < 24 || ! readAt (stream, trex.contentOffset + 4, b, 20))
        return false;
    defaults.trackId = bigEndian32 (b);
    defaults.defaultDuration = bigEndian32 (b + 8);
    defaults.defaultSize = bigEndian32 (b + 12);
    return true;
}

bool Mp4AtomWalker::readFragmentHeader (juce::InputStream& stream, const AtomRecord& tfhd, FragmentHeader& header)
{
    std::uint8_t b[4];
    if (tfhd.contentSize < 8 || ! readAt (stream, tfhd.contentOffset, b, 4))
        return false;
    const std::uint32_t flags = bigEndian32 (b) & 0xFFFFFFu;
    const std::int64_t end = tfhd.contentOffset + tfhd.contentSize;
    std::int64_t at = tfhd.contentOffset + 4;
    header = {};
    // Reads the next optional field and moves on by four bytes. The flags say which fields are
    // present, in a fixed order, so the calls below must keep that order. With flags 0x0A the
    // track id is at byte 4, the description index at 8 and the default duration at 12.
    auto take = [&] (std::uint32_t& value)
    {
        const bool ok = at + 4 <= end && readBigEndian (stream, at, 4, value);
        at += 4;
        return ok;
    };
    if (! take (header.trackId))
        return false;
    if ((flags & 0x01) != 0)
    {
        std::uint32_t high = 0, low = 0;
        // A high half above this limit would make the signed 64-bit offset negative.
        if (! take (high) || ! take (low) || high > 0x7FFFFFFFu)
            return false;
        header.baseDataOffset = (std::int64_t (high) << 32) | low;
    }
    std::uint32_t ignored = 0;
    // The value is not used, but it must be taken so that the fields after it are read from the
    // right place.
    if ((flags & 0x02) != 0 && ! take (ignored)) // sample description index
        return false;
    header.hasDuration = (flags & 0x08) != 0;
    if (header.hasDuration && ! take (header.defaultDuration))
        return false;
    header.hasSize = (flags & 0x10) != 0;
    if (header.hasSize && ! take (header.defaultSize))
        return false;
    header.baseIsMoof = (flags & 0x20000) != 0;
    return true;
}

bool Mp4AtomWalker::readTrackRun (juce::InputStream& stream, const AtomRecord& trun, std::uint32_t defaultDuration,
                                  std::uint32_t defaultSize, TrackRun& run)
{
    std::uint8_t b[8];
    if (trun.contentSize < 8 || ! readAt (stream, trun.contentOffset, b, 8))
        return false;
    const std::uint32_t flags = bigEndian32 (b) & 0xFFFFFFu;
    const std::uint32_t count = bigEndian32 (b + 4);
    std::int64_t first = trun.contentOffset + 8;

    run = {};
    run.hasDataOffset = (flags & 0x01) != 0;
    if (run.hasDataOffset)
    {
        std::uint32_t offset = 0;
        if (! readBigEndian (stream, first, 4, offset))
            return false;
        // The offset is signed: 0xFFFFFFF8 becomes -8.
        run.dataOffset = std::int32_t (offset);
        first += 4;
    }
    if ((flags & 0x04) != 0) // first-sample flags
        first += 4;

    const bool hasDuration = (flags & 0x100) != 0, hasSize = (flags & 0x200) != 0;
    // Each of the four flags adds one 32-bit field per sample. The last two fields are not decoded
    // but still count towards the stride: flags 0xB00 give 12 bytes, with duration at 0, size at 4
    // and a skipped field at 8.
    const int entryBytes = 4 * (int (hasDuration) + int (hasSize) + int ((flags & 0x400) != 0) + int ((flags & 0x800) != 0));
    if (entryBytes == 0)
    {
        // Every sample takes the defaults; the count alone says how many.
        if (count > (1u << 20))
            return false;
        run.samples.assign (count, { defaultDuration, defaultSize });
        return first <= trun.contentOffset + trun.contentSize;
    }

    run.samples = readEntries<RunSample> (stream, trun, first, count, entryBytes,
                                             [&] (const std::uint8_t* e)
                                             {
                                                 const std::uint32_t duration = hasDuration ? bigEndian32 (e) : defaultDuration;
                                                 // The size comes first in the entry when there is no
                                                 // duration before it.
                                                 const std::uint32_t size = hasSize ? bigEndian32 (e + (hasDuration ? 4 : 0)) : defaultSize;
                                                 return RunSample { duration, size };
                                             });
    // A table cut short makes the whole run fail, although the samples read so far remain in it.
    return run.samples.size() == count;
}

} // namespace vqxfrm
