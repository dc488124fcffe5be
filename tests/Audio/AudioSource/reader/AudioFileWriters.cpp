/*
 * Builds WAV and AIFF files byte by byte in memory and FLAC files through libFLAC, all from the
 * same interleaved integer samples. The container writers assemble the chunks into a body first
 * and put the outer header in front once its size is known. Small helpers append numbers,
 * identifiers and chunks to a growing vector, with the byte order passed in, since RIFF is
 * little-endian and AIFF big-endian. The samples come from a generated signal, and a matching
 * conversion gives the float a reader should return for each of them.
 */
#include "AudioFileWriters.h"

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstring>

namespace testfiles
{

namespace
{
// Keeps the low 16 bits and drops the rest, so values above 65535 wrap.
void put16 (std::vector<std::uint8_t>& out, std::uint32_t v, bool bigEndian)
{
    if (bigEndian)
        out.insert (out.end(), { (std::uint8_t) (v >> 8), (std::uint8_t) v });
    else
        out.insert (out.end(), { (std::uint8_t) v, (std::uint8_t) (v >> 8) });
}

// 44100 is 0x0000AC44: it becomes 44 AC 00 00 in little-endian order and 00 00 AC 44 in big-endian
// order.
void put32 (std::vector<std::uint8_t>& out, std::uint32_t v, bool bigEndian)
{
    if (bigEndian)
        out.insert (out.end(), { (std::uint8_t) (v >> 24), (std::uint8_t) (v >> 16), (std::uint8_t) (v >> 8), (std::uint8_t) v });
    else
        out.insert (out.end(), { (std::uint8_t) v, (std::uint8_t) (v >> 8), (std::uint8_t) (v >> 16), (std::uint8_t) (v >> 24) });
}

// Writes exactly four bytes: a shorter identifier is filled up with spaces and a longer one is
// cut.
void putId (std::vector<std::uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back (i < id.size() ? (std::uint8_t) id[i] : (std::uint8_t) ' ');
}

// The size field counts the data without the pad byte, as RIFF and AIFF require. Five bytes of
// data give a size of 5 but take 8 + 5 + 1 = 14 bytes with padding. Without it the next chunk
// starts at an odd offset, which is how callers get a malformed file.
void putChunk (std::vector<std::uint8_t>& out, const std::string& id, const std::vector<std::uint8_t>& data,
               bool bigEndian, bool pad)
{
    putId (out, id);
    put32 (out, (std::uint32_t) data.size(), bigEndian);
    out.insert (out.end(), data.begin(), data.end());
    if (pad && (data.size() & 1) != 0)
        out.push_back (0);
}

std::vector<std::uint8_t> sampleBytes (const PcmFormat& format, const std::vector<std::int32_t>& samples, bool bigEndian)
{
    // Written by index into a buffer sized once: test tracks run to minutes.
    const auto width = (size_t) (format.bits / 8);
    std::vector<std::uint8_t> bytes (samples.size() * width);
    auto* out = bytes.data();
    for (auto s : samples)
    {
        // As an unsigned value the two's complement bits can be shifted without sign concerns. The
        // bytes above the width are dropped: -2 is FF FF FF FE, and a 16-bit sample keeps FF FE.
        const auto v = (std::uint32_t) s;
        for (size_t i = 0; i < width; ++i)
        {
            // For 24 bits the shifts run 16, 8, 0 in big-endian order and 0, 8, 16 in
            // little-endian order.
            const auto shift = 8 * (bigEndian ? width - 1 - i : i);
            *out++ = (std::uint8_t) (v >> shift);
        }
    }
    return bytes;
}

// 80-bit IEEE 754 extended, big-endian, for whole-number rates.
void putExtended (std::vector<std::uint8_t>& out, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp (value, &exponent); // value = mantissa * 2^exponent, 0.5 <= m < 1
    // The extended format stores the leading one bit explicitly. A positive mantissa of at least
    // 0.5, scaled by 2^64, has its top bit set and still fits 64 bits. 44100 gives AC44 followed
    // by zeros.
    const auto bits = (std::uint64_t) std::ldexp (mantissa, 64);
    // frexp puts the mantissa below 1 while the format wants it from 1 to 2, hence the exponent
    // minus one before the bias. For 44100 = 0.6729 * 2^16 that is 15 + 16383 = 16398, or 0x400E.
    const int biased = exponent - 1 + 16383;
    out.push_back ((std::uint8_t) (biased >> 8));
    out.push_back ((std::uint8_t) biased);
    for (int i = 7; i >= 0; --i)
        out.push_back ((std::uint8_t) (bits >> (i * 8)));
}
} // namespace

std::vector<std::int32_t> testSignal (const PcmFormat& format, int frames, double frequency)
{
    const double full = std::ldexp (1.0, format.bits - 1);
    std::vector<std::int32_t> samples ((size_t) frames * (size_t) format.channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < format.channels; ++c)
        {
            const double phase = 2.0 * M_PI * frequency * (1.0 + 0.5 * c) * f / format.rate;
            // At 70% of full scale the sine stays clear of the extremes, so those come only from
            // the frames set below.
            samples[(size_t) (f * format.channels + c)] = (std::int32_t) std::lround (0.7 * (full - 1) * std::sin (phase));
        }

    // Full-scale extremes, which must survive bit-exactly.
    const auto maxValue = (std::int32_t) full - 1;
    const auto minValue = -(std::int32_t) full;
    // Frame 0 stays at 0, the start of the sine; at 16 bits frame 1 becomes 32767 and frame 2
    // -32768 in each channel. Signals of four frames or fewer are left as the plain tone.
    if (frames > 4)
        for (int c = 0; c < format.channels; ++c)
        {
            samples[(size_t) (1 * format.channels + c)] = maxValue;
            samples[(size_t) (2 * format.channels + c)] = minValue;
        }
    return samples;
}

std::vector<std::uint8_t> makeWav (const PcmFormat& format, const std::vector<std::int32_t>& samples,
                                   const std::vector<ExtraChunk>& extras, bool padOddChunks)
{
    std::vector<std::uint8_t> fmt;
    // Bytes per frame, multiplied before dividing: 2 channels of 16 bits give 4, and the byte rate
    // below is then 44100 * 4 = 176400.
    const int blockAlign = format.channels * format.bits / 8;
    // Format tag 1 stands for integer PCM.
    put16 (fmt, 1, false);
    put16 (fmt, (std::uint32_t) format.channels, false);
    put32 (fmt, (std::uint32_t) format.rate, false);
    put32 (fmt, (std::uint32_t) (format.rate * blockAlign), false);
    put16 (fmt, (std::uint32_t) blockAlign, false);
    put16 (fmt, (std::uint32_t) format.bits, false);

    std::vector<std::uint8_t> body;
    putId (body, "WAVE");
    // The extras are walked twice, once for each side of the format chunk, so those on the same
    // side keep the order the caller gave.
    for (const auto& extra : extras)
        if (extra.beforeFormat)
            putChunk (body, extra.id, extra.data, false, padOddChunks);
    putChunk (body, "fmt ", fmt, false, padOddChunks);
    for (const auto& extra : extras)
        if (! extra.beforeFormat)
            putChunk (body, extra.id, extra.data, false, padOddChunks);
    putChunk (body, "data", sampleBytes (format, samples, false), false, padOddChunks);

    std::vector<std::uint8_t> file;
    putId (file, "RIFF");
    // Counts the form type and the chunks but not these first 8 bytes. Ten stereo 16-bit frames
    // give 4 + 24 + 48 = 76 in a file of 84 bytes.
    put32 (file, (std::uint32_t) body.size(), false);
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::uint8_t> makeAiff (const PcmFormat& format, const std::vector<std::int32_t>& samples,
                                    const std::vector<ExtraChunk>& extras, const char* aifcCompression)
{
    const bool aifc = aifcCompression != nullptr;
    // Only the sample data changes its byte order for "sowt"; chunk sizes and header fields remain
    // big-endian.
    const bool littleEndianSamples = aifc && std::strcmp (aifcCompression, "sowt") == 0;

    std::vector<std::uint8_t> comm;
    put16 (comm, (std::uint32_t) format.channels, true);
    // COMM wants frames, not single samples, so the interleaved count is divided by the channels,
    // which must not be zero.
    put32 (comm, (std::uint32_t) (samples.size() / (size_t) format.channels), true);
    put16 (comm, (std::uint32_t) format.bits, true);
    putExtended (comm, format.rate);
    if (aifc)
    {
        putId (comm, aifcCompression);
        comm.push_back (0); // empty name (a Pascal string padded to even length)
        comm.push_back (0);
    }

    std::vector<std::uint8_t> ssnd;
    // The two zeros are the offset and block size fields that precede the sound data: it starts
    // right after them and is not aligned to blocks.
    put32 (ssnd, 0, true);
    put32 (ssnd, 0, true);
    const auto data = sampleBytes (format, samples, ! littleEndianSamples);
    ssnd.insert (ssnd.end(), data.begin(), data.end());

    std::vector<std::uint8_t> body;
    putId (body, aifc ? "AIFC" : "AIFF");
    for (const auto& extra : extras)
        if (extra.beforeFormat)
            putChunk (body, extra.id, extra.data, true, true);
    putChunk (body, "COMM", comm, true, true);
    for (const auto& extra : extras)
        if (! extra.beforeFormat)
            putChunk (body, extra.id, extra.data, true, true);
    putChunk (body, "SSND", ssnd, true, true);

    std::vector<std::uint8_t> file;
    putId (file, "FORM");
    put32 (file, (std::uint32_t) body.size(), true);
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

bool writeFlac (const juce::File& file, const PcmFormat& format, const std::vector<std::int32_t>& samples,
                unsigned blockSize)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr)
        return false;

    const auto frames = (unsigned) (samples.size() / (size_t) format.channels);
    // The settings take effect only before the encoder is initialised, so they all come ahead of
    // the init call.
    FLAC__stream_encoder_set_channels (encoder, (unsigned) format.channels);
    FLAC__stream_encoder_set_bits_per_sample (encoder, (unsigned) format.bits);
    FLAC__stream_encoder_set_sample_rate (encoder, (unsigned) format.rate);
    FLAC__stream_encoder_set_compression_level (encoder, 5);
    FLAC__stream_encoder_set_blocksize (encoder, blockSize);
    FLAC__stream_encoder_set_total_samples_estimate (encoder, frames);

    bool ok = FLAC__stream_encoder_init_file (encoder, file.getFullPathName().toRawUTF8(), nullptr, nullptr)
              == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // With no frames the encoder is only opened and finished, which leaves a file of headers
    // without audio.
    if (ok && frames > 0)
        ok = FLAC__stream_encoder_process_interleaved (encoder, samples.data(), frames);
    // finish comes first in the condition so that it runs even when an earlier step failed. It
    // writes the last, possibly short, block and completes the stream information, so its failure
    // counts as well.
    ok = FLAC__stream_encoder_finish (encoder) && ok;
    FLAC__stream_encoder_delete (encoder);
    return ok;
}

void writeBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    file.deleteFile();
    if (bytes.empty())
        file.create(); // replaceWithData deletes the file for empty data
    else
        file.replaceWithData (bytes.data(), bytes.size());
}

// A file that cannot be loaded leaves the block empty, and the result is then an empty vector.
std::vector<std::uint8_t> readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return std::vector<std::uint8_t> (data, data + block.getSize());
}

// Divides by 2^(bits - 1): -32768 at 16 bits gives -1, and 32767 gives just under 1. Samples of up
// to 24 bits fit a float's precision, so tests can compare for equality.
float expectedFloat (std::int32_t sample, int bits)
{
    return (float) std::ldexp ((double) sample, -(bits - 1));
}

} // namespace testfiles
