#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// One MP4 atom (box) found by the walker.
struct AtomRecord
{
    std::uint32_t type = 0;         // four type bytes read big-endian: 'stts' is 0x73747473
    std::int64_t contentSize = 0;   // bytes after the header, never beyond the enclosing atom
    std::int64_t contentOffset = 0; // file offset of the first byte after the header
    std::int64_t atomOffset = 0;    // file offset of the atom's size field
};

// Finds the few MP4 atoms the packet-decoding readers need, without a general
// MP4 parser: it reads atom headers from the reader's stream, descends only
// into the container atoms of a fixed table (moov, trak, mdia, minf, stbl,
// stsd and the audio sample entry; mvex, moof and traf of fragmented files)
// and records the first occurrence of each known atom type, except the
// fragment atoms (trex, moof, traf, tfhd, tfdt, trun), which are recorded
// every time, in file order. Then it reads the sample tables of the recorded
// atoms and walks the chunk tables, or the track runs of the fragments, to
// find every packet's byte offset.
//
// Sizes are checked as they are read: an atom whose size is smaller than its
// header is skipped unrecorded, a recorded atom's content never reaches past
// the atom that contains it (nor the file's end), and the sample tables stop
// at the end of their atom's content.
//
// Threads: used by the thread that opens the reader, inside analyze or open.
class Mp4AtomWalker
{
public:
    enum class Variant
    {
        // 32-bit sizes only; keeps the first track whatever it holds.
        appleLossless,
        // Also 64-bit sizes (size field 1) and negative sizes end a walk; a
        // track without an 'esds' atom leaves no record, so the walk goes on
        // to the next track.
        aac
    };

    // The big-endian 32-bit value at `b`.
    static constexpr std::uint32_t bigEndian32 (const std::uint8_t* b) noexcept
    {
        return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | std::uint32_t (b[3]);
    }

    static constexpr std::uint32_t atomType (const char (&t)[5]) noexcept
    {
        return (std::uint32_t (std::uint8_t (t[0])) << 24) | (std::uint32_t (std::uint8_t (t[1])) << 16)
             | (std::uint32_t (std::uint8_t (t[2])) << 8) | std::uint32_t (std::uint8_t (t[3]));
    }

    explicit Mp4AtomWalker (Variant variant) : variant (variant) {}

    // Clears the list and walks the whole stream.
    void collectAtoms (juce::InputStream& stream);

    // Walks the atoms of one region of the stream whose parent has type
    // `parentType` (0 at the top level), appending to the list.
    void collectAtoms (juce::InputStream& stream, std::int64_t regionStart, std::int64_t regionLength,
                       std::uint32_t parentType);

    const std::vector<AtomRecord>& getRecords() const noexcept { return records; }

    // The record of `type`, or null when the walk met none.
    const AtomRecord* find (std::uint32_t type) const noexcept;

    // Reads `n` bytes at `offset`; false on a short read.
    static bool readAt (juce::InputStream& stream, std::int64_t offset, void* destination, int n);

    // Reads a big-endian unsigned value of `bytes` (1 to 4) bytes at
    // `offset`; false on a short read.
    static bool readBigEndian (juce::InputStream& stream, std::int64_t offset, int bytes, std::uint32_t& value);

    // --- Sample tables (all values big-endian) -----------------------------

    struct TimeToSample
    {
        std::uint32_t sampleCount = 0;
        std::uint32_t sampleDelta = 0;
    };

    struct SampleToChunk
    {
        std::uint32_t firstChunk = 0; // counted from 1
        std::uint32_t samplesPerChunk = 0;
        std::uint32_t descriptionIndex = 0;
    };

    struct SampleSizes
    {
        std::uint32_t constantSize = 0;
        std::uint32_t sampleCount = 0;
        bool hasTable = false;              // per-sample sizes follow the sample count
        std::vector<std::uint32_t> sizes;   // up to sampleCount entries, as far as the content goes
    };

    // The entry count of a full atom (the 32-bit value at content + 4); 0 when
    // it cannot be read.
    static std::uint32_t readEntryCount (juce::InputStream& stream, const AtomRecord& atom);

    // 'stts' entries.
    static std::vector<TimeToSample> readTimeToSample (juce::InputStream& stream, const AtomRecord& atom);

    // 'stco' (32-bit) or 'co64' entries; of a 64-bit offset only the low 32
    // bits are kept.
    static std::vector<std::uint32_t> readChunkOffsets (juce::InputStream& stream, const AtomRecord& atom);

    // 'stsc' entries followed, when at least one was read, by the sentinel
    // {chunkCount + 1, 0, 0}.
    static std::vector<SampleToChunk> readSampleToChunk (juce::InputStream& stream, const AtomRecord& atom,
                                                         std::size_t chunkCount);

    // 'stsz': constant size, sample count and the per-sample sizes.
    static SampleSizes readSampleSizes (juce::InputStream& stream, const AtomRecord& atom);

    // --- Fragments (moov/mvex/trex defaults, moof/traf/tfhd/trun) ----------

    // 'tkhd': the track id; 0 when it cannot be read.
    static std::uint32_t readTrackId (juce::InputStream& stream, const AtomRecord& tkhd);

    // 'trex': the defaults of one track's fragment samples.
    struct TrackExtends
    {
        std::uint32_t trackId = 0;
        std::uint32_t defaultDuration = 0;
        std::uint32_t defaultSize = 0;
    };
    static bool readTrackExtends (juce::InputStream& stream, const AtomRecord& trex, TrackExtends& defaults);

    // 'tfhd': the track of a fragment, where its data is counted from and
    // the defaults it overrides.
    struct FragmentHeader
    {
        std::uint32_t trackId = 0;
        std::int64_t baseDataOffset = -1; // -1: not given
        bool baseIsMoof = false;          // default-base-is-moof
        bool hasDuration = false, hasSize = false;
        std::uint32_t defaultDuration = 0, defaultSize = 0;
    };
    static bool readFragmentHeader (juce::InputStream& stream, const AtomRecord& tfhd, FragmentHeader& header);

    // 'trun': the samples of one run, each with its duration and size (the
    // defaults where the run gives none). False when the run's table does
    // not fit its atom or cannot be read whole (bytes still to come).
    struct RunSample
    {
        std::uint32_t duration = 0; // in media time units
        std::uint32_t size = 0;     // bytes
    };
    struct TrackRun
    {
        bool hasDataOffset = false;
        std::int32_t dataOffset = 0; // from the fragment's base
        std::vector<RunSample> samples;
    };
    static bool readTrackRun (juce::InputStream& stream, const AtomRecord& trun, std::uint32_t defaultDuration,
                              std::uint32_t defaultSize, TrackRun& run);

    // Walks the chunk tables: for each sample k = 0, 1, ... below
    // `maxSamples`, asks `sampleSize (k)` for its size (a negative answer
    // ends the walk) and calls `emit (k, offset, size)` with the byte offset
    // at which the sample begins. The walk also ends when the chunk tables
    // run out and at the first sample that would reach beyond `streamLength`.
    template <typename SizeFunction, typename EmitFunction>
    static void walkChunks (const std::vector<std::uint32_t>& chunkOffsets,
                            const std::vector<SampleToChunk>& sampleToChunk, std::uint64_t maxSamples,
                            std::int64_t streamLength, SizeFunction&& sampleSize, EmitFunction&& emit)
    {
        if (chunkOffsets.empty() || sampleToChunk.size() < 2)
            return;

        std::size_t chunk = 0;
        std::size_t entry = 0;
        std::uint32_t samplesPerChunk = sampleToChunk[0].samplesPerChunk;
        std::uint64_t nextBoundary = sampleToChunk[1].firstChunk;
        std::uint32_t inChunk = 0;
        std::int64_t offset = chunkOffsets[0];

        for (std::uint64_t k = 0; k < maxSamples; ++k)
        {
            if (inChunk >= samplesPerChunk)
            {
                if (chunk + 1 >= chunkOffsets.size())
                    return;
                offset = chunkOffsets[chunk + 1];
                if (chunk + 2 >= nextBoundary)
                {
                    if (entry + 2 >= sampleToChunk.size())
                        return;
                    nextBoundary = sampleToChunk[entry + 2].firstChunk;
                    samplesPerChunk = sampleToChunk[entry + 1].samplesPerChunk;
                    ++entry;
                }
                ++chunk;
                inChunk = 0;
            }

            const std::int64_t size = sampleSize (k);
            if (size < 0 || offset + size > streamLength)
                return;
            emit (k, offset, size);
            offset += size;
            ++inChunk;
        }
    }

private:
    Variant variant;
    std::vector<AtomRecord> records;
};

} // namespace vqxfrm
