// Feeds arbitrary bytes to the MP4 atom walker, the sample-table readers and
// the fragment readers (both walker variants), then to the AAC and ALAC readers built on them: any
// input must be refused or read without hanging or touching memory outside
// the readers' buffers.

#include "FuzzInput.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadAlac.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadMp4.h"
#include "Source/Audio/AudioSource/reader/FileReader/Mp4AtomWalker.h"

namespace
{

// Runs the whole parse chain on one in-memory copy of the input. The order matters: collectAtoms
// fills the records that find searches, the chunk offsets give readSampleToChunk its count, and
// walkChunks needs both tables. Results are dropped, since only a crash, a hang or a bad memory
// access counts here.
void walk (const std::uint8_t* data, std::size_t size, vqxfrm::Mp4AtomWalker::Variant variant)
{
    using W = vqxfrm::Mp4AtomWalker;
    juce::MemoryInputStream stream (data, size, false);
    W walker (variant);
    walker.collectAtoms (stream);

    std::vector<std::uint32_t> offsets;
    // The 64-bit offsets are looked up only when there is no 32-bit table. With neither, offsets
    // stays empty and the later steps run with a chunk count of zero.
    if (const auto* stco = walker.find (W::atomType ("stco")))
        offsets = W::readChunkOffsets (stream, *stco);
    else if (const auto* co64 = walker.find (W::atomType ("co64")))
        offsets = W::readChunkOffsets (stream, *co64);

    std::vector<W::SampleToChunk> stsc;
    if (const auto* atom = walker.find (W::atomType ("stsc")))
        stsc = W::readSampleToChunk (stream, *atom, offsets.size());
    if (const auto* atom = walker.find (W::atomType ("stts")))
        (void) W::readTimeToSample (stream, *atom);

    if (const auto* atom = walker.find (W::atomType ("stsz")))
    {
        const auto sizes = W::readSampleSizes (stream, *atom);
        std::size_t samples = 0;
        // The sample count is whatever the input claims, so it is capped at 65,536: with a
        // constant size and no table, a tiny file could otherwise ask for billions of steps. The
        // size callback answers -1 for a sample past the end of a short table.
        W::walkChunks (offsets, stsc, std::min<std::uint64_t> (sizes.sampleCount, 1u << 16), std::int64_t (size),
                       [&sizes] (std::uint64_t k) -> std::int64_t
                       { return sizes.hasTable ? (k < sizes.sizes.size() ? std::int64_t (sizes.sizes[k]) : -1) : sizes.constantSize; },
                       [&samples] (std::uint64_t, std::int64_t, std::int64_t) { ++samples; });
    }

    // The fragment atoms, each time they occur.
    for (const auto& record : walker.getRecords())
    {
        // Declared inside the loop so that a record never starts from values an earlier one left
        // behind.
        W::FragmentHeader header;
        W::TrackExtends defaults;
        W::TrackRun run;
        if (record.type == W::atomType ("tfhd"))
            (void) W::readFragmentHeader (stream, record, header);
        else if (record.type == W::atomType ("trex"))
            (void) W::readTrackExtends (stream, record, defaults);
        else if (record.type == W::atomType ("trun"))
            (void) W::readTrackRun (stream, record, 1024, 0, run);
        else if (record.type == W::atomType ("tkhd"))
            (void) W::readTrackId (stream, record);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    walk (data, size, vqxfrm::Mp4AtomWalker::Variant::aac);
    walk (data, size, vqxfrm::Mp4AtomWalker::Variant::appleLossless);

    // The readers open a location rather than a memory block, so the bytes go through an input
    // object, which must outlive both readers.
    const fuzzing::InputFile input (data, size);
    if (! input.isValid())
        return 0;

    vqxfrm::FileReadMp4 aac;
    if (aac.open (input.location()))
        fuzzing::exerciseReader (aac);

    vqxfrm::FileReadAlac alac;
    if (alac.open (input.location()))
        fuzzing::exerciseReader (alac);
    return 0;
}
