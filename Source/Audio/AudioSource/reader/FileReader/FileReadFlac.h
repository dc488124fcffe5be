#pragma once

#include "../IIndividualReaderFactory.h"
#include "FileReader.h"

#include <FLAC/stream_decoder.h>

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// Reader of native FLAC files with one or two channels, decoded by libFLAC's
// stream decoder fed from this reader's input stream. Random access is the
// decoder's sample-accurate seek to the 512-frame boundary at or before the
// target, then decoding forward.
//
// Threads: as FileReader; the decoder's callbacks run on the reading thread
// inside the decoder calls.
class FileReadFlac : public FileReader
{
public:
    ~FileReadFlac() override;

    bool analyze() override;
    void read (std::int64_t firstFrame, Float2* destination, std::int32_t frameCount) override;

private:
    static constexpr std::int64_t kSeekAlignment = 512;

    static FLAC__StreamDecoderReadStatus flacRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client);
    static FLAC__StreamDecoderSeekStatus flacSeek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client);
    static FLAC__StreamDecoderTellStatus flacTell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client);
    static FLAC__StreamDecoderLengthStatus flacLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* client);
    static FLAC__bool flacEof (const FLAC__StreamDecoder*, void* client);
    static FLAC__StreamDecoderWriteStatus flacWrite (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* client);
    static void flacMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client);
    static void flacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client);

    void deleteDecoder();

    // Seeks to the aligned frame at or before `frame` and skips to `frame`;
    // false when the decoder cannot get there.
    bool seekTo (std::int64_t frame);

    // Makes sure the cursor stands in a decoded block; false at the end of
    // the stream or after a block that failed to decode.
    bool ensureBlock();

    FLAC__StreamDecoder* decoder = nullptr;
    bool holdingDecoder = false;       // analyze succeeded; blocks are stored, not counted
    bool sawStreamInfo = false;
    std::uint64_t totalSamples = 0;    // as STREAMINFO states it
    std::int64_t currentPosition = -1; // frame where the next sequential read continues
    std::int32_t cursor = 0;           // in samples
    std::int32_t blockFill = 0;        // valid samples in sampleBuffer
    std::vector<std::int32_t> sampleBuffer; // latest block, interleaved by frame
};

// Accepts locations ending in ".FLAC" or ".FLA", case ignored.
class FileReadFlacFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
