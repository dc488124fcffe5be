// The MP4 frame map of a Beatport download over small box structures made
// here: box size forms, chunk offset tables, constant sample sizes, chunk
// runs and a second track.

#include "Source/streaming/SoundCloud/SoundCloudFrameMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Bytes = std::string;

// Builds tiny MP4 files as strings and compares the frame map that soundcloud::analyseMp4FrameMap
// reads from them with one worked out by hand. Boxes are made from the inside out, since each one
// starts with the size of its finished payload. A Track holds the values of one sample table,
// which become a trak box and then a moov box with one or two tracks. The resulting map is
// flattened into pairs of byte offset and sample position, one per sample plus a closing pair
// where the last sample ends.
Bytes u32 (std::uint32_t v)
{
    // Most significant byte first, as MP4 stores numbers: 5000 is 0x1388 and becomes 00 00 13 88.
    // The list of chars keeps zero bytes, which a C string would end at.
    return { char (v >> 24), char (v >> 16), char (v >> 8), char (v) };
}

Bytes u64 (std::uint64_t v)
{
    return u32 (std::uint32_t (v >> 32)) + u32 (std::uint32_t (v));
}

Bytes box (const char* type, const Bytes& payload)
{
    // The size counts its own 8 header bytes, so 2000 bytes of media give 2008. The type is
    // appended as a C string and has to be exactly four characters.
    return u32 (std::uint32_t (8 + payload.size())) + type + payload;
}

// Version and flags 0, then the payload.
Bytes fullBox (const char* type, const Bytes& payload)
{
    return box (type, u32 (0) + payload);
}

// A sample table's parts; each case changes some.
struct Track
{
    // Every variant has to describe four samples, because the time table written in trak always
    // says four.
    std::vector<std::uint32_t> sizes { 100, 200, 300, 400 }; // empty: constant size
    std::uint32_t constantSize = 0;
    // A run holds from its first chunk, counted from 1, until the next run begins.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs { { 1, 4 } }; // first chunk, samples per chunk
    // File offsets as the table states them. They lie beyond the end of these small files, so the
    // expected maps rest on the tables and not on the media bytes.
    std::vector<std::uint64_t> chunks { 5000 };
    bool wideOffsets = false; // "co64"
    std::uint32_t delta = 1024;
};

Bytes trak (const Track& t)
{
    // The constant size comes first, then the sample count, then one size per sample. With an
    // empty list the count is still 4 and no sizes follow.
    Bytes stsz = u32 (t.constantSize) + u32 (t.sizes.empty() ? 4 : (std::uint32_t) t.sizes.size());
    for (auto s : t.sizes)
        stsz += u32 (s);
    Bytes stsc = u32 ((std::uint32_t) t.runs.size());
    // The third number of each entry is the sample description, here the first.
    for (const auto& [first, perChunk] : t.runs)
        stsc += u32 (first) + u32 (perChunk) + u32 (1);
    Bytes offsets = u32 ((std::uint32_t) t.chunks.size());
    for (auto o : t.chunks)
        offsets += t.wideOffsets ? u64 (o) : u32 ((std::uint32_t) o);
    // The sample entry's 28 bytes of fields stay zero and esds is empty apart from its version and
    // flags, so no sample rate can be read from here.
    const auto mp4a = box ("mp4a", Bytes (28, '\0') + box ("esds", u32 (0)));
    const auto stbl = box ("stbl", fullBox ("stsd", u32 (1) + mp4a) + fullBox ("stts", u32 (1) + u32 (4) + u32 (t.delta))
                                       + fullBox ("stsc", stsc) + fullBox ("stsz", stsz)
                                       + fullBox (t.wideOffsets ? "co64" : "stco", offsets));
    // The time scale, 44100, is the rate the test expects back. The duration is 4 * 1024 = 4096.
    const auto mdhd = fullBox ("mdhd", u32 (0) + u32 (0) + u32 (44100) + u32 (4096) + u32 (0));
    return box ("trak", box ("mdia", mdhd + box ("minf", stbl)));
}

Bytes moov (const Track& t, const Track* second = nullptr)
{
    return box ("moov", trak (t) + (second != nullptr ? trak (*second) : Bytes()));
}

const Bytes media (2000, 'm');

using Map = std::vector<std::pair<std::uint64_t, std::int64_t>>;

// Pairs can be compared and printed by the test macros as they are. A file without a usable map
// shows up as an empty result.
Map mapOf (const Bytes& file, int* rate = nullptr)
{
    soundcloud::FrameMap map;
    int sampleRate = 0;
    soundcloud::analyseMp4FrameMap (file.data(), (juce::int64) file.size(), map, sampleRate);
    if (rate != nullptr)
        *rate = sampleRate;
    Map pairs;
    for (const auto& e : map)
        pairs.emplace_back (e.byteOffset, e.samplePosition);
    return pairs;
}

TEST (BeatportFrameMap, BoxFormsAndSampleTablesGiveTheMapOfTheFirstTrack)
{
    const Track plain;
    // Each offset adds the size before it: 5000, then +100, +200, +300 and +400 up to 6000.
    // Positions rise by the delta of 1024.
    const Map plainMap { { 5000, 0 }, { 5100, 1024 }, { 5300, 2048 }, { 5600, 3072 }, { 6000, 4096 } };

    Track wide;
    wide.wideOffsets = true;
    wide.chunks = { 0x100001388ull }; // above 32 bits: the low 32 bits (5000) are taken
    Track constant;
    constant.sizes.clear();
    constant.constantSize = 250;
    // The single run covers both chunks. Samples 1 and 2 start at 5000 and 5100, then the offset
    // jumps to 7000 and goes on by 300 and 400 to 7300 and 7700.
    Track twoChunks;
    twoChunks.runs = { { 1, 2 } };
    twoChunks.chunks = { 5000, 7000 };
    // Chunk 1 holds one sample at 5000. Chunk 2 holds the other three from 8000, giving 8200, 8500
    // and the end at 8900.
    Track runs;
    runs.runs = { { 1, 1 }, { 2, 3 } };
    runs.chunks = { 5000, 8000 };
    // All its values differ from the plain track's, so anything taken from the second track would
    // change the map.
    Track other;
    other.sizes = { 10, 10, 10, 10 };
    other.chunks = { 90000 };
    other.delta = 512;

    // A 64-bit size: size field 1, the size in the 8 bytes after the type.
    const auto wideMdat = u32 (1) + "mdat" + u64 (16 + media.size()) + media;
    // Size 0: the last box runs to the end of the bytes.
    const auto openMdat = u32 (0) + "mdat" + media;

    struct Case
    {
        const char* what;
        Bytes file;
        Map map;
    };
    // The last two files expect no map. The cut at 120 bytes falls inside stsd, which spans bytes
    // 72 to 136, so the time, chunk, size and offset tables are all gone, and so is the mdat.
    const Case cases[] = {
        { "sample table first", moov (plain) + box ("mdat", media), plainMap },
        { "64-bit mdat size, sample table behind it", wideMdat + moov (plain), plainMap },
        { "mdat of size 0 last", moov (plain) + openMdat, plainMap },
        { "co64 chunk offsets", moov (wide) + box ("mdat", media), plainMap },
        { "constant sample size", moov (constant) + box ("mdat", media),
          { { 5000, 0 }, { 5250, 1024 }, { 5500, 2048 }, { 5750, 3072 }, { 6000, 4096 } } },
        { "two chunks of two samples", moov (twoChunks) + box ("mdat", media),
          { { 5000, 0 }, { 5100, 1024 }, { 7000, 2048 }, { 7300, 3072 }, { 7700, 4096 } } },
        { "a run of one chunk of one, then chunks of three", moov (runs) + box ("mdat", media),
          { { 5000, 0 }, { 8000, 1024 }, { 8200, 2048 }, { 8500, 3072 }, { 8900, 4096 } } },
        { "two tracks: the first", moov (plain, &other) + box ("mdat", media), plainMap },
        { "no mdat yet", moov (plain), {} },
        { "the sample table cut short", (moov (plain) + box ("mdat", media)).substr (0, 120), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int rate = 0;
        EXPECT_EQ (mapOf (c.file, &rate), c.map);
        // The rate is checked just where a map is expected; without one, no value is promised.
        if (! c.map.empty())
        {
            EXPECT_EQ (rate, 44100);
        }
    }
}

} // namespace
