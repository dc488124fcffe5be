/*
 * Decodes FLAC through libFLAC's callback interface and hands out scaled left and right samples.
 * analyze creates the decoder, reads the metadata and, when the low 32 bits of the stated total
 * are zero, counts the frames by decoding the whole stream. read then takes frames from
 * sampleBuffer, refilled by ensureBlock, and calls seekTo first when a request does not continue
 * the previous one. holdingDecoder switches flacWrite from counting to storing, and cursor and
 * blockFill bound the unread part of the block. read gives silence until analyze has succeeded.
 */
#include "FileReadFlac.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vqxfrm
{

FileReadFlac::~FileReadFlac()
{
    deleteDecoder();
}

// Clearing holdingDecoder together with the pointer makes read fall back to silence until analyze
// succeeds again. Calling this twice is harmless, since a null decoder is skipped.
void FileReadFlac::deleteDecoder()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
    decoder = nullptr;
    holdingDecoder = false;
}

FLAC__StreamDecoderReadStatus FileReadFlac::flacRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    if (self.stream == nullptr || *bytes == 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    // The stream takes an int count, so a larger request is cut down; the decoder calls again for
    // the rest.
    const int wanted = (int) std::min<size_t> (*bytes, (size_t) std::numeric_limits<int>::max());
    const int got = self.stream->read (buffer, wanted);
    *bytes = (size_t) std::max (got, 0);
    // Reporting "continue" with no bytes makes the decoder ask again for
    // ever; no bytes means the end of the input.
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FileReadFlac::flacSeek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    if (self.stream == nullptr)
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    // Stream positions are signed, so an offset above the signed 64-bit maximum is capped instead
    // of turning negative.
    self.stream->setPosition ((juce::int64) std::min<FLAC__uint64> (offset, (FLAC__uint64) std::numeric_limits<juce::int64>::max()));
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FileReadFlac::flacTell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    if (self.stream == nullptr)
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *offset = (FLAC__uint64) self.stream->getPosition();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FileReadFlac::flacLength (const FLAC__StreamDecoder*, FLAC__uint64* streamLength, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    if (self.stream == nullptr)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    *streamLength = (FLAC__uint64) self.stream->getTotalLength();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FileReadFlac::flacEof (const FLAC__StreamDecoder*, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    return self.stream == nullptr || self.stream->isExhausted();
}

// Runs inside the decoder's process and seek calls. Until holdingDecoder is set it only adds up
// block sizes; afterwards it replaces sampleBuffer with the new block, which ensureBlock and
// seekTo then consume.
FLAC__StreamDecoderWriteStatus FileReadFlac::flacWrite (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    const auto frames = (std::int32_t) frame->header.blocksize;

    if (! self.holdingDecoder)
    {
        // The counting pass is entered only with length at zero, so blocks of 4096, 4096 and 1000
        // frames give 9192.
        self.length += (std::uint32_t) frames;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Lanes come from the frame's own channels (a damaged stream may disagree
    // with STREAMINFO); the layout uses the stream's channel count.
    const int channels = std::max<int> (self.numChannels, 1);
    const int frameChannels = (int) frame->header.channels;
    if (frameChannels < 1)
    {
        self.blockFill = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    const size_t needed = (size_t) frames * (size_t) channels;
    // The buffer grows when a block is longer than STREAMINFO announced and never shrinks here.
    if (needed > self.sampleBuffer.size())
        self.sampleBuffer.resize (needed);

    const FLAC__int32* first = buffer[0];
    // First and last channel are the same lane in a mono frame, so a mono frame inside a stereo
    // stream fills both slots of each output frame.
    const FLAC__int32* last = buffer[frameChannels - 1];
    for (std::int32_t k = 0; k < frames; ++k)
    {
        self.sampleBuffer[(size_t) (k * channels)] = first[k];
        self.sampleBuffer[(size_t) (k * channels + channels - 1)] = last[k];
    }
    // Counted in samples, not frames: 4096 stereo frames give 8192.
    self.blockFill = (std::int32_t) needed;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FileReadFlac::flacMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    auto& self = *static_cast<FileReadFlac*> (client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;

    const auto& info = metadata->data.stream_info;
    self.samplingRate = (std::int32_t) info.sample_rate;
    self.numChannels = (std::uint16_t) info.channels;
    self.bitsPerSample = (std::uint16_t) info.bits_per_sample;

    // analyze reads the metadata a second time after a counting pass. holdingDecoder is set by
    // then, which keeps the counted length from being overwritten with the zero taken from
    // STREAMINFO.
    if (! self.holdingDecoder)
    {
        self.sawStreamInfo = true;
        self.totalSamples = info.total_samples;
        self.length = (std::uint32_t) (info.total_samples & 0xFFFFFFFFu);
        self.sampleBuffer.assign ((size_t) info.max_blocksize * info.channels, 0);
    }

    // Maps full scale to 1.0: 16-bit samples are multiplied by 1/32768, so -32768 becomes -1.0.
    self.scale = Float2 ((float) (1.0 / std::ldexp (1.0, (int) info.bits_per_sample - 1)));
}

void FileReadFlac::flacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Undecodable frames become silence; nothing is reported.
}

bool FileReadFlac::analyze()
{
    deleteDecoder();
    sawStreamInfo = false;
    totalSamples = 0;
    length = 0;
    currentPosition = -1;
    cursor = 0;
    blockFill = 0;

    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;

    if (FLAC__stream_decoder_init_stream (decoder, flacRead, flacSeek, flacTell, flacLength, flacEof,
                                          flacWrite, flacMetadata, flacError, this)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        deleteDecoder();
        return false;
    }

    // A stated total of zero means "unknown" in FLAC and is refused here, so the counting pass
    // below serves only nonzero totals whose low 32 bits are zero.
    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder)
        || ! sawStreamInfo || totalSamples == 0 || numChannels < 1 || numChannels > 2
        || samplingRate <= 0)
    {
        deleteDecoder();
        return false;
    }

    if (length != 0)
    {
        holdingDecoder = true;
        return true;
    }

    // The low 32 bits of the total are 0: count the frames by decoding.
    if (! FLAC__stream_decoder_process_until_end_of_stream (decoder))
    {
        deleteDecoder();
        return false;
    }
    // Must be set before the reset, because the metadata callback runs again and would otherwise
    // replace the counted length. The second metadata pass leaves the decoder in front of the
    // first audio frame.
    holdingDecoder = true;
    FLAC__stream_decoder_reset (decoder);
    FLAC__stream_decoder_process_until_end_of_metadata (decoder);
    return true;
}

bool FileReadFlac::ensureBlock()
{
    if (cursor < blockFill)
        return true;

    cursor = 0;
    blockFill = 0;
    const auto state = FLAC__stream_decoder_get_state (decoder);
    if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
        return false;

    // Decodes at most one frame, and flacWrite sets blockFill if it succeeds. A block that fails
    // leaves blockFill at zero; the next call carries on from where the decoder then stands.
    FLAC__stream_decoder_process_single (decoder);
    return blockFill > 0;
}

bool FileReadFlac::seekTo (std::int64_t frame)
{
    // Emptied before the seek, since the seek itself delivers the target block through flacWrite.
    cursor = 0;
    blockFill = 0;

    // Rounds down to a multiple of 512: frame 1000 seeks to 512 and leaves 488 frames to skip.
    // Negative frames seek to 0 and skip nothing.
    const std::int64_t target = frame < 0 ? 0 : frame & ~(kSeekAlignment - 1);
    if (! FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) target))
    {
        // A failed seek leaves the decoder unusable until it is flushed.
        if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
            FLAC__stream_decoder_flush (decoder);
        cursor = 0;
        blockFill = 0;
        return false;
    }

    // The seek delivers the block from the target on; skip to the frame,
    // across block boundaries when the first block is shorter.
    const int channels = std::max<int> (numChannels, 1);
    std::int64_t toSkip = frame < 0 ? 0 : frame - target;
    while (toSkip > 0)
    {
        if (! ensureBlock())
            return false;
        // ensureBlock returned true, so at least one whole frame is available and the loop always
        // advances.
        const std::int64_t available = (blockFill - cursor) / channels;
        const std::int64_t step = std::min (toSkip, available);
        cursor += (std::int32_t) (step * channels);
        toSkip -= step;
    }
    return true;
}

// Fills all frameCount entries whatever happens: frames that cannot be decoded become silence and
// are passed to noteUnreadable.
void FileReadFlac::read (std::int64_t firstFrame, Float2* destination, std::int32_t frameCount)
{
    if (destination == nullptr || frameCount <= 0)
        return;

    if (stream == nullptr || decoder == nullptr || ! holdingDecoder)
    {
        noteUnreadable (firstFrame, frameCount);
        writeSilence (destination, frameCount);
        return;
    }

    bool decodable = true;
    // A read that starts where the last one ended keeps the decoder running and needs no seek.
    if (firstFrame != currentPosition)
    {
        currentPosition = firstFrame;
        // A start at or past the end skips the seek; the loop then writes plain silence without
        // noting anything as unreadable.
        decodable = firstFrame < (std::int64_t) length && seekTo (firstFrame);
    }

    const int channels = std::max<int> (numChannels, 1);
    std::int64_t firstMissing = -1, missing = 0;
    for (std::int32_t i = 0; i < frameCount; ++i)
    {
        const std::int64_t frame = firstFrame + i;
        // Frames outside the file do not move the cursor. A read from -10 writes ten silent
        // frames, then takes frame 0 from the start of the block.
        if (frame < 0 || frame >= (std::int64_t) length)
        {
            destination[i] = Float2();
            continue;
        }
        if (! decodable || ! ensureBlock())
        {
            if (firstMissing < 0)
                firstMissing = frame;
            ++missing;
            destination[i] = Float2();
            continue;
        }

        // With one channel both indexes name the same sample, so mono goes to both sides.
        destination[i] = Float2 ((float) sampleBuffer[(size_t) cursor] * scale.left,
                                 (float) sampleBuffer[(size_t) (cursor + channels - 1)] * scale.right);
        cursor += channels;
    }

    if (missing > 0)
        noteUnreadable (firstMissing, missing);

    // After a failed seek the decoder's place is unknown: the next read seeks.
    currentPosition = decodable ? firstFrame + frameCount : -1;
}

AbstractReader* FileReadFlacFactory::createReader (const juce::String& location)
{
    if (locationEndsWith (location, ".FLAC") || locationEndsWith (location, ".FLA"))
        return new FileReadFlac();
    return nullptr;
}

} // namespace vqxfrm
