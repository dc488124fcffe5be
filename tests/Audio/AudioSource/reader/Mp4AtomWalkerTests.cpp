/*
 * Builds small MP4 files in memory and checks how the walker records their atoms and reads their
 * tables. Helper functions nest atoms into a byte vector, Walked runs the walker over it, and the
 * tests look records up by type and pass them, with the same stream, to the table readers. Several
 * tests run both variants or contrast them, since they treat 64-bit sizes and track choice
 * differently. Others give sizes and counts larger than the data, which must be bounded by what
 * the enclosing atom holds.
 */
#include "Source/Audio/AudioSource/reader/FileReader/Mp4AtomWalker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using vqxfrm::Mp4AtomWalker;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// Appends the value with the highest byte first, as MP4 stores numbers: 1024 becomes 00 00 04 00.
void put32 (Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (std::uint8_t (v >> (24 - 8 * i)));
}

// The size field counts its own header, so 10 bytes of content give 18. Four characters of type
// are copied, without the terminator.
Bytes atom (const char* type, const Bytes& content)
{
    Bytes b;
    put32 (b, std::uint32_t (content.size() + 8));
    b.insert (b.end(), type, type + 4);
    b.insert (b.end(), content.begin(), content.end());
    return b;
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto& p : parts)
        b.insert (b.end(), p.begin(), p.end());
    return b;
}

// Builds an atom with version and flags of zero, an entry count and the values. The count is in
// entries, not words: { 5, 1024 } with two words per entry is written as count 1. wordsPerEntry
// must not be zero.
Bytes fullAtom (const char* type, std::initializer_list<std::uint32_t> entries, int wordsPerEntry = 1)
{
    Bytes content { 0, 0, 0, 0 };
    put32 (content, std::uint32_t (entries.size() / size_t (wordsPerEntry)));
    for (auto v : entries)
        put32 (content, v);
    return atom (type, content);
}

// A sample description holding one audio sample entry of `type` whose
// fixed fields are zero, followed by `children`.
Bytes stsd (const char* entryType, const Bytes& children)
{
    // An audio sample entry has 28 bytes of fixed fields before its child atoms, so a walker
    // looking for esds must step over them. The outer content holds version and flags, then a
    // count of one.
    Bytes entry (28, 0);
    entry.insert (entry.end(), children.begin(), children.end());
    Bytes content { 0, 0, 0, 0, 0, 0, 0, 1 };
    const auto e = atom (entryType, entry);
    content.insert (content.end(), e.begin(), e.end());
    return atom ("stsd", content);
}

// Wraps a sample table in the parents it needs, since the walker records an atom only below its
// expected parent.
Bytes track (const Bytes& stbl)
{
    return atom ("trak", atom ("mdia", concat ({ atom ("mdhd", Bytes (24, 0)), atom ("minf", atom ("stbl", stbl)) })));
}

// Walks the bytes on construction and keeps walker and stream together, so that tests can read
// table contents through the offsets in the records. The stream makes its own copy, so it does not
// depend on the vector passed in.
struct Walked
{
    Mp4AtomWalker walker;
    juce::MemoryInputStream stream;

    Walked (const Bytes& bytes, Mp4AtomWalker::Variant variant)
        : walker (variant), stream (bytes.data(), bytes.size(), true)
    {
        walker.collectAtoms (stream);
    }

    // The array reference of five characters accepts only four-letter literals with their
    // terminator, so a type of the wrong length does not compile.
    bool has (const char (&type)[5]) const { return walker.find (Mp4AtomWalker::atomType (type)) != nullptr; }
};

// Lists the recorded types in order, each followed by a space, so one string comparison checks
// both the selection and the order. The first letter sits in the highest byte of the type.
std::string types (const Mp4AtomWalker& walker)
{
    std::string s;
    for (const auto& r : walker.getRecords())
    {
        for (int i = 3; i >= 0; --i)
            s += char ((r.type >> (8 * i)) & 0xFF);
        s += ' ';
    }
    return s;
}

const auto both = { Mp4AtomWalker::Variant::aac, Mp4AtomWalker::Variant::appleLossless };

} // namespace

// Parents come before their children, and the unknown "free" atom leaves no record. Content
// offsets lie behind the 8-byte header, so the first content byte of esds is 0xEE and the mdat
// content ends where the file does.
TEST (Mp4AtomWalker, RecordsKnownAtomsDepthFirstWithTheirContent)
{
    const auto esds = atom ("esds", Bytes (10, 0xEE));
    const auto bytes = concat ({ atom ("ftyp", Bytes (8, 0)), atom ("free", Bytes (5, 0)),
                                 atom ("moov", concat ({ atom ("mvhd", Bytes (4, 0)), track (stsd ("mp4a", esds)) })),
                                 atom ("mdat", Bytes (100, 0)) });
    Walked w (bytes, Mp4AtomWalker::Variant::aac);
    EXPECT_EQ (types (w.walker), "ftyp moov mvhd trak mdia mdhd minf stbl stsd mp4a esds mdat ");

    const auto* e = w.walker.find (Mp4AtomWalker::atomType ("esds"));
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->contentSize, 10);
    EXPECT_EQ (bytes[size_t (e->contentOffset)], 0xEE);
    const auto* mdat = w.walker.find (Mp4AtomWalker::atomType ("mdat"));
    EXPECT_EQ (mdat->contentOffset + mdat->contentSize, std::int64_t (bytes.size()));
}

// The unknown "wide" atom is stepped over by its 11 bytes to reach ftyp. The size of zero then
// stops the walk, so neither that mdat nor the well-formed one after it is recorded.
TEST (Mp4AtomWalker, SizeZeroEndsTheRegionAndUnknownAtomsAreSkippedBySize)
{
    for (auto variant : both)
    {
        const auto bytes = concat ({ atom ("wide", Bytes (3, 0)), atom ("ftyp", {}), Bytes { 0, 0, 0, 0, 'm', 'd', 'a', 't' },
                                     atom ("mdat", {}) });
        Walked w (bytes, variant);
        EXPECT_EQ (types (w.walker), "ftyp ");
    }
}

// The stts lies directly in moov and not in a sample table, so it is ignored, while the stsz
// inside a proper track is found.
TEST (Mp4AtomWalker, AtomsAreRecordedOnlyUnderTheirParent)
{
    const auto bytes = atom ("moov", concat ({ fullAtom ("stts", { 1, 1024 }, 2), track (fullAtom ("stsz", { 0 })) }));
    Walked w (bytes, Mp4AtomWalker::Variant::appleLossless);
    const auto* stts = w.walker.find (Mp4AtomWalker::atomType ("stts"));
    EXPECT_EQ (stts, nullptr);
    EXPECT_TRUE (w.has ("stsz"));
}

// The same file with a video track before the audio track gives different results. The AAC variant
// must end up with the audio track's stts, recognisable by its delta of 1024 where the video has
// 1. The other variant stays with the first track, so it finds a trak but neither mp4a nor esds.
TEST (Mp4AtomWalker, AacVariantSkipsTracksWithoutEsdsTheOtherKeepsTheFirstTrack)
{
    const auto video = track (concat ({ stsd ("avc1", {}), fullAtom ("stts", { 1, 1 }, 2) }));
    const auto audio = track (concat ({ stsd ("mp4a", atom ("esds", Bytes (4, 0))), fullAtom ("stts", { 5, 1024 }, 2) }));
    const auto bytes = concat ({ atom ("moov", concat ({ video, audio })), atom ("mdat", {}) });

    Walked aac (bytes, Mp4AtomWalker::Variant::aac);
    EXPECT_TRUE (aac.has ("esds"));
    ASSERT_TRUE (aac.has ("stts"));
    const auto entries = Mp4AtomWalker::readTimeToSample (aac.stream, *aac.walker.find (Mp4AtomWalker::atomType ("stts")));
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].sampleDelta, 1024u);

    Walked alac (bytes, Mp4AtomWalker::Variant::appleLossless);
    EXPECT_FALSE (alac.has ("esds"));
    EXPECT_FALSE (alac.has ("mp4a"));
    EXPECT_TRUE (alac.has ("trak"));
}

TEST (Mp4AtomWalker, SixtyFourBitSizesAreReadByTheAacVariant)
{
    // A size of 1 means that the real size follows the type as 64 bits. Its two top bytes are set
    // to 0xAB and 0xCD, yet the expected size is the 40 in the low part: 16 header bytes and 24 of
    // content. Finding moov behind it shows that the walk also advances by 40.
    Bytes large { 0, 0, 0, 1, 'm', 'd', 'a', 't', 0xAB, 0xCD, 0, 0, 0, 0, 0, 40 };
    large.resize (40, 0);
    const auto bytes = concat ({ large, atom ("moov", {}) });

    Walked aac (bytes, Mp4AtomWalker::Variant::aac);
    const auto* mdat = aac.walker.find (Mp4AtomWalker::atomType ("mdat"));
    ASSERT_NE (mdat, nullptr);
    EXPECT_EQ (mdat->contentOffset, 16);
    EXPECT_EQ (mdat->contentSize, 24);
    EXPECT_TRUE (aac.has ("moov"));

    // The other variant takes the atom as one byte long, which is less than
    // its header: not recorded.
    Walked alac (bytes, Mp4AtomWalker::Variant::appleLossless);
    EXPECT_FALSE (alac.has ("mdat"));
}

TEST (Mp4AtomWalker, AbsurdSizesAreRefusedOrClampedToTheEnclosingAtom)
{
    for (auto variant : both)
    {
        SCOPED_TRACE (variant == Mp4AtomWalker::Variant::aac ? "aac" : "alac");
        // A child that claims far more than its parent holds.
        Bytes stbl;
        put32 (stbl, 0x7FFFFF00u);
        // The stsz claims nearly 2 GB but its parent holds only 12 more bytes of content: version
        // and flags, a common size of zero and a count of 9. Clamping leaves exactly these, so the
        // count is readable and no table follows.
        stbl.insert (stbl.end(), { 's', 't', 's', 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 });
        const auto audio = concat ({ stsd ("mp4a", atom ("esds", {})), stbl });
        const auto bytes = concat ({ atom ("moov", atom ("trak", atom ("mdia", atom ("minf", atom ("stbl", audio))))), atom ("mdat", {}) });
        Walked w (bytes, variant);
        const auto* stsz = w.walker.find (Mp4AtomWalker::atomType ("stsz"));
        ASSERT_NE (stsz, nullptr);
        EXPECT_EQ (stsz->contentSize, 12);
        const auto sizes = Mp4AtomWalker::readSampleSizes (w.stream, *stsz);
        EXPECT_EQ (sizes.sampleCount, 9u);
        EXPECT_FALSE (sizes.hasTable);

        // Sizes below the header length.
        for (std::uint32_t tiny : { 1u, 4u, 7u })
        {
            // For the AAC variant a size of 1 announces a 64-bit size, which is zero in this
            // padding, so the atom is refused as well.
            Bytes b;
            put32 (b, tiny);
            b.insert (b.end(), { 'm', 'o', 'o', 'v' });
            b.resize (64, 0);
            Walked t (b, variant);
            EXPECT_FALSE (t.has ("moov"));
        }
    }

    // Negative sizes end the AAC variant's walk.
    Bytes negative;
    // Read as a signed number this is negative, while its low bits give 16, the atom's true
    // length. A walker that dropped the top bit would carry on and find moov.
    put32 (negative, 0x80000010u);
    negative.insert (negative.end(), { 'f', 'r', 'e', 'e' });
    negative.resize (16, 0);
    const auto bytes = concat ({ negative, atom ("moov", {}) });
    Walked aac (bytes, Mp4AtomWalker::Variant::aac);
    EXPECT_FALSE (aac.has ("moov"));
}

// Each atom declares a huge count but holds only one or two entries. The readers must stop where
// the content ends, without allocating or looping by the declared count.
TEST (Mp4AtomWalker, SampleTablesStopAtTheEndOfTheirContent)
{
    // Entry counts far above what the atoms hold.
    Bytes stts { 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF };
    put32 (stts, 3);
    put32 (stts, 1024);
    Bytes co64 { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00 };
    Bytes stsz { 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    put32 (stsz, 10);
    put32 (stsz, 11);
    const auto bytes = atom ("moov", track (concat ({ atom ("stts", stts), atom ("co64", co64), atom ("stsz", stsz) })));
    Walked w (bytes, Mp4AtomWalker::Variant::appleLossless);

    const auto t = Mp4AtomWalker::readTimeToSample (w.stream, *w.walker.find (Mp4AtomWalker::atomType ("stts")));
    ASSERT_EQ (t.size(), 1u);
    EXPECT_EQ (t[0].sampleCount, 3u);

    const auto offsets = Mp4AtomWalker::readChunkOffsets (w.stream, *w.walker.find (Mp4AtomWalker::atomType ("co64")));
    ASSERT_EQ (offsets.size(), 1u);
    EXPECT_EQ (offsets[0], 0x00001000u); // the low 32 bits of 0x0000000100001000

    // sampleCount keeps the declared value while sizes holds only the two entries present, so code
    // using both must not index sizes by sampleCount.
    const auto sizes = Mp4AtomWalker::readSampleSizes (w.stream, *w.walker.find (Mp4AtomWalker::atomType ("stsz")));
    EXPECT_EQ (sizes.sampleCount, 0xFFFFFFFFu);
    EXPECT_EQ (sizes.sizes, (std::vector<std::uint32_t> { 10, 11 }));
}

TEST (Mp4AtomWalker, ChunkWalkFollowsTheSampleToChunkEntries)
{
    // {1, 10, 1}, {5, 3, 1} over 6 chunks: 10 samples in chunks 1 to 4, 3 in
    // chunks 5 and 6, then the walk ends.
    const std::vector<std::uint32_t> chunks { 1000, 2000, 3000, 4000, 5000, 6000 };
    // Each entry applies from its first chunk up to the next entry's. That makes 4 * 10 + 2 * 3 =
    // 46 samples, and the last entry names a chunk beyond the six that exist.
    const std::vector<Mp4AtomWalker::SampleToChunk> stsc { { 1, 10, 1 }, { 5, 3, 1 }, { 7, 0, 0 } };
    std::vector<std::int64_t> offsets;
    Mp4AtomWalker::walkChunks (chunks, stsc, 1000, 1 << 20, [] (std::uint64_t) { return std::int64_t (7); },
                               [&] (std::uint64_t, std::int64_t offset, std::int64_t) { offsets.push_back (offset); });
    ASSERT_EQ (offsets.size(), 46u);
    // Samples of 7 bytes lie back to back within a chunk: the tenth starts at 1063, the eleventh
    // at the next chunk's 2000. Index 40 is the first sample of chunk 5, index 43 the first of
    // chunk 6.
    EXPECT_EQ (offsets[0], 1000);
    EXPECT_EQ (offsets[9], 1000 + 9 * 7);
    EXPECT_EQ (offsets[10], 2000);
    EXPECT_EQ (offsets[40], 5000);
    EXPECT_EQ (offsets[43], 6000);
    EXPECT_EQ (offsets[45], 6014);

    // Samples reaching past the end of the stream end the walk.
    offsets.clear();
    Mp4AtomWalker::walkChunks (chunks, stsc, 1000, 2020, [] (std::uint64_t) { return std::int64_t (7); },
                               [&] (std::uint64_t, std::int64_t offset, std::int64_t) { offsets.push_back (offset); });
    // Chunk 1 gives ten samples. In chunk 2 the third sample would cover 2014 to 2021, past the
    // end at 2020, so only two more are delivered.
    EXPECT_EQ (offsets.size(), 12u);

    // Without chunk offsets or sample-to-chunk entries there are no samples.
    offsets.clear();
    Mp4AtomWalker::walkChunks ({}, stsc, 1000, 1 << 20, [] (std::uint64_t) { return std::int64_t (7); },
                               [&] (std::uint64_t, std::int64_t offset, std::int64_t) { offsets.push_back (offset); });
    EXPECT_TRUE (offsets.empty());
}

namespace
{

// Content for atoms made of plain 32-bit fields, version and flags included as the first word.
Bytes words (std::initializer_list<std::uint32_t> values)
{
    Bytes b;
    for (auto v : values)
        put32 (b, v);
    return b;
}

} // namespace

// Fragment atoms repeat, so trex, moof, traf and trun each appear as often as the file has them,
// and a trun can be matched to the traf recorded before it. In contrast mfhd is not recorded and
// mdat appears only the first time.
TEST (Mp4AtomWalker, FragmentAtomsAreRecordedEveryTimeInFileOrder)
{
    const auto traf = [] (std::uint32_t track) {
        return atom ("traf", concat ({ atom ("tfhd", words ({ 0x020000, track })), atom ("tfdt", words ({ 0, 0 })),
                                       atom ("trun", words ({ 0, 0 })), atom ("trun", words ({ 0, 0 })) }));
    };
    const auto bytes = concat ({ atom ("ftyp", Bytes (8, 0)),
                                 atom ("moov", concat ({ track (stsd ("mp4a", atom ("esds", Bytes (10, 0)))),
                                                         atom ("mvex", concat ({ atom ("trex", words ({ 0, 1, 1, 1024, 0, 0 })),
                                                                                 atom ("trex", words ({ 0, 2, 1, 512, 0, 0 })) })) })),
                                 atom ("moof", concat ({ atom ("mfhd", words ({ 0, 1 })), traf (1), traf (2) })), atom ("mdat", Bytes (4, 0)),
                                 atom ("moof", traf (1)), atom ("mdat", Bytes (4, 0)) });
    Walked w (bytes, Mp4AtomWalker::Variant::aac);
    EXPECT_EQ (types (w.walker), "ftyp moov trak mdia mdhd minf stbl stsd mp4a esds mvex trex trex "
                                 "moof traf tfhd tfdt trun trun traf tfhd tfdt trun trun mdat "
                                 "moof traf tfhd tfdt trun trun ");
    // Each record knows where its atom starts.
    for (const auto& r : w.walker.getRecords())
        EXPECT_EQ (r.atomOffset + 8, r.contentOffset);
}

TEST (Mp4AtomWalker, FragmentHeadersAndRunsTakeTheFieldsTheirFlagsAnnounce)
{
    using Walker = Mp4AtomWalker;
    // A record spanning the whole byte vector, so the field readers can be tried on bare content
    // without an atom header or a walk.
    auto record = [] (const Bytes& bytes) { return vqxfrm::AtomRecord { 0, std::int64_t (bytes.size()), 0, 0 }; };

    struct HeaderCase
    {
        const char* name;
        Bytes content;
        bool ok;
        std::int64_t base;
        bool baseIsMoof;
        std::uint32_t duration, size; // 0: not given
    };
    // The flags decide which fields follow the track id. 0x3B announces all five: a 64-bit base of
    // 4096, index 1, duration 1024, size 371 and the sample flags. 0x020010 announces only a size
    // and makes the moof the base. A base of -1 means none was given, and an announced field that
    // is cut off makes the read fail.
    const HeaderCase headers[] = {
        { "track only", words ({ 0, 7 }), true, -1, false, 0, 0 },
        { "base, index, duration, size, flags", words ({ 0x3B, 7, 0, 4096, 1, 1024, 371, 0x02000000 }), true, 4096, false, 1024, 371 },
        { "default base is moof, size", words ({ 0x020010, 7, 300 }), true, -1, true, 0, 300 },
        { "duration announced but cut", words ({ 0x08, 7 }), false, -1, false, 0, 0 },
        { "no track id", words ({ 0 }), false, -1, false, 0, 0 },
    };
    for (const auto& c : headers)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream stream (c.content.data(), c.content.size(), false);
        Walker::FragmentHeader h;
        ASSERT_EQ (Walker::readFragmentHeader (stream, record (c.content), h), c.ok);
        if (! c.ok)
            continue;
        EXPECT_EQ (h.trackId, 7u);
        EXPECT_EQ (h.baseDataOffset, c.base);
        EXPECT_EQ (h.baseIsMoof, c.baseIsMoof);
        // The table has no announced value of zero, so zero can stand for "not given" here.
        EXPECT_EQ (h.hasDuration, c.duration != 0);
        EXPECT_EQ (h.defaultDuration, c.duration);
        EXPECT_EQ (h.hasSize, c.size != 0);
        EXPECT_EQ (h.defaultSize, c.size);
    }

    struct RunCase
    {
        const char* name;
        Bytes content;
        bool ok;
        bool hasDataOffset;
        std::int32_t dataOffset;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> samples; // duration, size
    };
    // In 0x305, bit 0x1 announces the data offset, 0x4 the first-sample flags, 0x100 durations and
    // 0x200 sizes. After the count of 2 come offset 8 and flags 0, then the pairs 1024, 300 and
    // 900, 290. The offset is signed, so 0xFFFFFF00 is -256. A run with fewer entries than its
    // count fails as a whole.
    const RunCase runs[] = {
        { "sizes, data offset", words ({ 0x201, 2, 120, 300, 310 }), true, true, 120, { { 1024, 300 }, { 1024, 310 } } },
        { "durations and sizes, first-sample flags", words ({ 0x305, 2, 8, 0, 1024, 300, 900, 290 }), true, true, 8, { { 1024, 300 }, { 900, 290 } } },
        { "all four fields, no data offset", words ({ 0xF00, 1, 1024, 333, 0, 0 }), true, false, 0, { { 1024, 333 } } },
        { "defaults only", words ({ 0, 3 }), true, false, 0, { { 1024, 200 }, { 1024, 200 }, { 1024, 200 } } },
        { "negative data offset", words ({ 0x201, 1, 0xFFFFFF00u, 5 }), true, true, -256, { { 1024, 5 } } },
        { "fewer entries than its count", words ({ 0x200, 3, 300, 310 }), false, false, 0, {} },
        { "count only half there", words ({ 0x200 }), false, false, 0, {} },
    };
    for (const auto& c : runs)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream stream (c.content.data(), c.content.size(), false);
        Walker::TrackRun run;
        // The defaults 1024 and 200 fill in whichever of duration and size the run does not carry,
        // which is why "defaults only" gives three equal samples.
        ASSERT_EQ (Walker::readTrackRun (stream, record (c.content), 1024, 200, run), c.ok);
        if (! c.ok)
            continue;
        EXPECT_EQ (run.hasDataOffset, c.hasDataOffset);
        EXPECT_EQ (run.dataOffset, c.dataOffset);
        ASSERT_EQ (run.samples.size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
        {
            EXPECT_EQ (run.samples[i].duration, c.samples[i].first);
            EXPECT_EQ (run.samples[i].size, c.samples[i].second);
        }
    }

    // The third word, a description index of 1, has to be stepped over: track 2, then duration
    // 1024 and size 371.
    const auto trex = words ({ 0, 2, 1, 1024, 371, 0 });
    juce::MemoryInputStream stream (trex.data(), trex.size(), false);
    Walker::TrackExtends defaults;
    ASSERT_TRUE (Walker::readTrackExtends (stream, record (trex), defaults));
    EXPECT_EQ (defaults.trackId, 2u);
    EXPECT_EQ (defaults.defaultDuration, 1024u);
    EXPECT_EQ (defaults.defaultSize, 371u);
}
