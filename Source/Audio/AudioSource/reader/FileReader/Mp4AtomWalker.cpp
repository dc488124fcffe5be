#include "Mp4AtomWalker.h"

#include <algorithm>
#include <array>

namespace vqxfrm
{

namespace
{

constexpr std::uint32_t kAnyParent = 0xFFFFFFFFu;
constexpr std::int32_t kLeaf = -1;

struct KnownAtom
{
    std::uint32_t type;
    std::uint32_t parent;       // kAnyParent: recorded at whatever level it is met
    std::int32_t childOffset;   // where children begin within the content; kLeaf: not descended
};

constexpr std::uint32_t t (const char (&code)[5]) noexcept
{
    return Mp4AtomWalker::atomType (code);
}

constexpr std::array<KnownAtom, 22> kKnownAtoms { {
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
    const std::uint64_t fitting = first < end ? std::uint64_t ((end - first) / entryBytes) : 0;
    const std::uint64_t total = std::min (count, fitting);
    entries.reserve (std::size_t (std::min<std::uint64_t> (total, 1u << 20)));

    constexpr int kPieceBytes = 64 * 1024;
    std::vector<std::uint8_t> piece (kPieceBytes);
    std::uint64_t done = 0;
    while (done < total)
    {
        const auto n = int (std::min<std::uint64_t> (total - done, std::uint64_t (kPieceBytes / entryBytes)));
        if (! stream.setPosition (first + std::int64_t (done) * entryBytes))
            break;
        const int got = stream.read (piece.data(), n * entryBytes) / entryBytes;
        for (int i = 0; i < got; ++i)
            entries.push_back (decode (piece.data() + i * entryBytes));
        done += std::uint64_t (got);
        if (got < n)
            break;
    }
    return entries;
}

} // namespace

bool Mp4AtomWalker::readAt (juce::InputStream& stream, std::int64_t offset, void* destination, int n)
{
    if (offset < 0 || n < 0 || ! stream.setPosition (offset))
        return false;
    return stream.read (destination, n) == n;
}

bool Mp4AtomWalker::readBigEndian (juce::InputStream& stream, std::int64_t offset, int bytes, std::uint32_t& value)
{
    std::uint8_t b[4];
    if (bytes < 1 || bytes > 4 || ! readAt (stream, offset, b, bytes))
        return false;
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
    collectAtoms (stream, 0, total, 0);
}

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

        if (size == 0)
            return;

        if (variant == Variant::aac)
        {
            if (std::int32_t (size) < 0)
                return;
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

        if (wanted && size >= header && find (type) == nullptr)
        {
            // Content never reaches past the region that holds the atom.
            const std::int64_t contentSize = std::min (size - header, regionLength - position - header);
            if (contentSize >= 0)
            {
                records.push_back ({ type, contentSize, at + header });
                const std::size_t recordIndex = records.size() - 1;

                if (known->childOffset != kLeaf)
                    collectAtoms (stream, at + header + known->childOffset, contentSize - known->childOffset, type);

                if (variant == Variant::aac && type == atomType ("trak") && find (atomType ("esds")) == nullptr)
                    records.resize (recordIndex);
            }
        }

        position += size;
    }
}

const AtomRecord* Mp4AtomWalker::find (std::uint32_t type) const noexcept
{
    for (const auto& record : records)
        if (record.type == type)
            return &record;
    return nullptr;
}

std::uint32_t Mp4AtomWalker::readEntryCount (juce::InputStream& stream, const AtomRecord& atom)
{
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
    s.hasTable = atom.contentSize > 12;
    if (s.hasTable)
        s.sizes = readEntries<std::uint32_t> (stream, atom, atom.contentOffset + 12, s.sampleCount, 4,
                                              [] (const std::uint8_t* b) { return Mp4AtomWalker::bigEndian32 (b); });
    return s;
}

} // namespace vqxfrm
