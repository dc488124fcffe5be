#include "AudioConverter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace platform
{
namespace
{

constexpr int kMaxChannels = 8;
// Larger compressed packets than this are refused before they reach the
// decoder (the largest MPEG, AAC and ALAC packets are far below it).
constexpr std::uint32_t kMaxPacketBytes = 1u << 20;
// The packet store's size, room for any MPEG or AAC packet and most ALAC ones
// with their padding, so that it is taken once.
constexpr std::size_t kPacketStoreBytes = 16384;

void quietLibraryLog()
{
    // Decoding failures are reported through status codes; the library's
    // own console messages would only repeat them.
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

AVCodecID codecFor (std::uint32_t formatId)
{
    if (isAacFormat (formatId))
        return AV_CODEC_ID_AAC;
    switch (formatId)
    {
        case kAudioFormatMPEGLayer1: return AV_CODEC_ID_MP1;
        case kAudioFormatMPEGLayer2: return AV_CODEC_ID_MP2;
        case kAudioFormatMPEGLayer3: return AV_CODEC_ID_MP3;
        case kAudioFormatAppleLossless: return AV_CODEC_ID_ALAC;
        default: return AV_CODEC_ID_NONE;
    }
}

enum class OutputKind { int16, int24, int32, float32 };

bool outputKindFor (const AudioStreamDescription& d, OutputKind& kind)
{
    if (d.formatId != kAudioFormatLinearPCM || d.channelsPerFrame < 1 || d.channelsPerFrame > kMaxChannels)
        return false;

    if ((d.formatFlags & kLinearPCMFormatFlagIsFloat) != 0)
    {
        kind = OutputKind::float32;
        return d.bitsPerChannel == 32 && d.bytesPerFrame == 4 * d.channelsPerFrame;
    }

    if ((d.formatFlags & kLinearPCMFormatFlagIsSignedInteger) == 0)
        return false;

    switch (d.bitsPerChannel)
    {
        case 16: kind = OutputKind::int16; break;
        case 24: kind = OutputKind::int24; break;
        case 32: kind = OutputKind::int32; break;
        default: return false;
    }
    return d.bytesPerFrame == (d.bitsPerChannel / 8) * d.channelsPerFrame;
}

// Builds the configuration the library's decoder expects from a cookie.
bool makeExtraData (std::uint32_t formatId, const std::uint8_t* cookie, std::uint32_t size,
                    std::vector<std::uint8_t>& extraData)
{
    extraData.clear();
    if (formatId != kAudioFormatAppleLossless)
    {
        extraData.assign (cookie, cookie + size);
        return true;
    }

    // The ALAC configuration may come with a 'frma' atom and the 'alac' atom
    // header (size, type, version and flags) in front of it.
    auto hasAtomType = [&] (std::uint32_t offset, const char* type)
    {
        return size >= offset + 8 && std::memcmp (cookie + offset + 4, type, 4) == 0;
    };

    std::uint32_t offset = 0;
    if (hasAtomType (offset, "frma"))
        offset += 12;
    if (hasAtomType (offset, "alac"))
        offset += 12;

    constexpr std::uint32_t kConfigBytes = 24;
    if (size < offset + kConfigBytes || cookie[offset + 4] != 0) // compatible version 0 only
        return false;

    const std::uint8_t header[12] = { 0, 0, 0, 36, 'a', 'l', 'a', 'c', 0, 0, 0, 0 };
    extraData.assign (header, header + 12);
    extraData.insert (extraData.end(), cookie + offset, cookie + offset + kConfigBytes);
    return true;
}

// Rounds half away from zero and clips.
inline std::int16_t floatToInt16 (float x) noexcept
{
    const float v = std::clamp (x * 32768.0f, -32768.0f, 32767.0f);
    return std::int16_t (v + (v >= 0.0f ? 0.5f : -0.5f));
}

#if defined(__SSE2__)
// floatToInt16 of four samples at once, each result sign-extended in its
// 32-bit lane. Every result is the scalar one: max then min is the clamp (a
// NaN passes both, as it passes the clamp); the half takes the sign bit of
// the clamped value, which is the scalar comparison's choice for every value
// but -0, whose sum with either half truncates to the same 0; the truncating
// conversion gives the same 32-bit value, and its low 16 bits are what the
// scalar conversion keeps.
inline __m128i floatToInt16Lanes (__m128 x) noexcept
{
    const __m128 scaled = _mm_mul_ps (x, _mm_set1_ps (32768.0f));
    const __m128 v = _mm_min_ps (_mm_set1_ps (32767.0f), _mm_max_ps (_mm_set1_ps (-32768.0f), scaled));
    const __m128 half = _mm_or_ps (_mm_and_ps (v, _mm_set1_ps (-0.0f)), _mm_set1_ps (0.5f));
    const __m128i truncated = _mm_cvttps_epi32 (_mm_add_ps (v, half));
    return _mm_srai_epi32 (_mm_slli_epi32 (truncated, 16), 16);
}
#endif

// Writes `count` frames of two float planes (the same plane twice for a mono
// source) as interleaved 16-bit stereo, each sample through floatToInt16.
// The decoders' usual output (planar float) to the readers' block, eight
// frames a step where the processor has SSE2.
void planarFloatToInt16Stereo (const float* left, const float* right, std::int16_t* out, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8)
    {
        const __m128i l = _mm_packs_epi32 (floatToInt16Lanes (_mm_loadu_ps (left + i)), floatToInt16Lanes (_mm_loadu_ps (left + i + 4)));
        const __m128i r = _mm_packs_epi32 (floatToInt16Lanes (_mm_loadu_ps (right + i)), floatToInt16Lanes (_mm_loadu_ps (right + i + 4)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 2 * i), _mm_unpacklo_epi16 (l, r));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 2 * i + 8), _mm_unpackhi_epi16 (l, r));
    }
#endif
    for (; i < count; ++i)
    {
        out[2 * i] = floatToInt16 (left[i]);
        out[2 * i + 1] = floatToInt16 (right[i]);
    }
}

#if defined(__SSE2__)
// Four samples of a plane through floatToInt16Lanes, each 16-bit result as a
// float times `scale`: float (floatToInt16 (x)) * scale, lane by lane.
inline __m128 scaledInt16Lanes (const float* in, __m128 scale) noexcept
{
    return _mm_mul_ps (_mm_cvtepi32_ps (floatToInt16Lanes (_mm_loadu_ps (in))), scale);
}
#endif

// Writes `count` frames of two float planes as interleaved stereo floats,
// each sample rounded and clipped to 16 bits by floatToInt16 and the result
// times its side's scale: the 16-bit block of planarFloatToInt16Stereo and
// its conversion to scaled floats in one pass, with the same values.
void planarFloatToScaledStereo (const float* left, const float* right, float* out, int count, float leftScale,
                                float rightScale) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 l = _mm_set1_ps (leftScale);
    const __m128 r = _mm_set1_ps (rightScale);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 a = scaledInt16Lanes (left + i, l);
        const __m128 b = scaledInt16Lanes (right + i, r);
        _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (a, b));
        _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (a, b));
    }
#endif
    for (; i < count; ++i)
    {
        out[2 * i] = float (floatToInt16 (left[i])) * leftScale;
        out[2 * i + 1] = float (floatToInt16 (right[i])) * rightScale;
    }
}

// Reads sample `index` of channel `channel` of a decoded frame as a 32-bit
// full-scale integer (integer sources) or as a float (float sources).
struct SampleSource
{
    const AVFrame* frame;
    int channels;
    AVSampleFormat format;

    const std::uint8_t* plane (int channel) const noexcept
    {
        return frame->extended_data[av_sample_fmt_is_planar (format) ? channel : 0];
    }

    int position (int channel, int index) const noexcept
    {
        return av_sample_fmt_is_planar (format) ? index : index * channels + channel;
    }

    bool isFloat() const noexcept
    {
        return format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_DBL
            || format == AV_SAMPLE_FMT_DBLP;
    }

    std::int32_t integerAt (int channel, int index) const noexcept
    {
        const int p = position (channel, index);
        switch (format)
        {
            case AV_SAMPLE_FMT_U8:
            case AV_SAMPLE_FMT_U8P:
                return (std::int32_t (plane (channel)[p]) - 128) * (1 << 24);
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P:
                return std::int32_t (reinterpret_cast<const std::int16_t*> (plane (channel))[p]) * (1 << 16);
            case AV_SAMPLE_FMT_S32:
            case AV_SAMPLE_FMT_S32P:
                return reinterpret_cast<const std::int32_t*> (plane (channel))[p];
            default:
                return 0;
        }
    }

    double floatAt (int channel, int index) const noexcept
    {
        const int p = position (channel, index);
        if (format == AV_SAMPLE_FMT_DBL || format == AV_SAMPLE_FMT_DBLP)
            return reinterpret_cast<const double*> (plane (channel))[p];
        return reinterpret_cast<const float*> (plane (channel))[p];
    }
};

template <typename T>
T roundAndClip (double value, double scale)
{
    const double scaled = std::nearbyint (value * scale);
    constexpr double lo = double (std::numeric_limits<T>::min());
    constexpr double hi = double (std::numeric_limits<T>::max());
    return T (std::clamp (scaled, lo, hi));
}

void writeSample (std::uint8_t* out, OutputKind kind, const SampleSource& source, int channel, int index)
{
    const bool fromFloat = source.isFloat();
    switch (kind)
    {
        case OutputKind::int16:
        {
            const std::int16_t v = fromFloat ? floatToInt16 (float (source.floatAt (channel, index)))
                                             : std::int16_t (source.integerAt (channel, index) >> 16);
            std::memcpy (out, &v, 2);
            break;
        }
        case OutputKind::int24:
        {
            std::int32_t v = fromFloat ? std::int32_t (std::clamp (std::nearbyint (source.floatAt (channel, index) * 8388608.0),
                                                                   -8388608.0, 8388607.0))
                                       : (source.integerAt (channel, index) >> 8);
            out[0] = std::uint8_t (v & 0xFF);
            out[1] = std::uint8_t ((v >> 8) & 0xFF);
            out[2] = std::uint8_t ((v >> 16) & 0xFF);
            break;
        }
        case OutputKind::int32:
        {
            const std::int32_t v = fromFloat ? roundAndClip<std::int32_t> (source.floatAt (channel, index), 2147483648.0)
                                             : source.integerAt (channel, index);
            std::memcpy (out, &v, 4);
            break;
        }
        case OutputKind::float32:
        {
            const float v = fromFloat ? float (source.floatAt (channel, index))
                                      : float (double (source.integerAt (channel, index)) * (1.0 / 2147483648.0));
            std::memcpy (out, &v, 4);
            break;
        }
    }
}

// Writes `count` frames of one channel from `source` (stride in samples) to
// every `outChannels`-th sample of `out`, for the pairs of source and output
// formats that the decoders produce; false for any other pair.
bool convertChannelFast (AVSampleFormat format, const std::uint8_t* source, int sourceStride, OutputKind kind,
                         std::uint8_t* out, int outChannels, int count) noexcept
{
    switch (format)
    {
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
            if (kind != OutputKind::int16)
                return false;
            {
                const auto* in = reinterpret_cast<const float*> (source);
                auto* dst = reinterpret_cast<std::int16_t*> (out);
                for (int i = 0; i < count; ++i)
                    dst[i * outChannels] = floatToInt16 (in[i * sourceStride]);
            }
            return true;

        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            if (kind != OutputKind::int16)
                return false;
            {
                const auto* in = reinterpret_cast<const std::int16_t*> (source);
                auto* dst = reinterpret_cast<std::int16_t*> (out);
                for (int i = 0; i < count; ++i)
                    dst[i * outChannels] = in[i * sourceStride];
            }
            return true;

        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
            if (kind != OutputKind::int24)
                return false;
            {
                const auto* in = reinterpret_cast<const std::int32_t*> (source);
                for (int i = 0; i < count; ++i)
                {
                    const std::int32_t v = in[i * sourceStride] >> 8;
                    std::uint8_t* d = out + size_t (i) * size_t (outChannels) * 3;
                    d[0] = std::uint8_t (v & 0xFF);
                    d[1] = std::uint8_t ((v >> 8) & 0xFF);
                    d[2] = std::uint8_t ((v >> 16) & 0xFF);
                }
            }
            return true;

        default:
            return false;
    }
}

} // namespace

struct AudioConverter::Decoder
{
    AudioStreamDescription input;
    AudioStreamDescription output;
    OutputKind outputKind = OutputKind::int16;
    std::uint32_t outputBytesPerSample = 2;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    std::vector<std::uint8_t> extraData;

    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The packet handed to the decoder, with its padding, in a reference-
    // counted buffer: the library keeps a reference to a packet it is given
    // instead of copying it, as it copies one that has none. Reused while no
    // one else holds a reference to it.
    AVBufferRef* packetStore = nullptr;

    bool frameHeld = false;      // `frame` holds decoded frames not yet delivered
    int frameOffset = 0;         // frames of `frame` already delivered or dropped
    std::uint32_t leadingFrames = 0;
    std::uint32_t framesToDrop = 0;

    ~Decoder()
    {
        closeContext();
        av_frame_free (&frame);
        av_packet_free (&packet);
        av_buffer_unref (&packetStore);
    }

    void closeContext()
    {
        avcodec_free_context (&context);
        frameHeld = false;
    }

    AudioStatus openContext()
    {
        closeContext();
        const AVCodec* codec = avcodec_find_decoder (codecId);
        if (codec == nullptr)
            return kAudioFormatUnsupportedError;

        context = avcodec_alloc_context3 (codec);
        if (context == nullptr)
            return kAudioCodecUnspecifiedError;

        if (input.sampleRate > 0.0 && input.sampleRate < 1.0e6)
            context->sample_rate = int (input.sampleRate);
        if (input.channelsPerFrame >= 1 && input.channelsPerFrame <= kMaxChannels)
            av_channel_layout_default (&context->ch_layout, int (input.channelsPerFrame));

        if (! extraData.empty())
        {
            context->extradata = static_cast<std::uint8_t*> (av_mallocz (extraData.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (context->extradata == nullptr)
                return kAudioCodecUnspecifiedError;
            std::memcpy (context->extradata, extraData.data(), extraData.size());
            context->extradata_size = int (extraData.size());
        }

        if (avcodec_open2 (context, codec, nullptr) < 0)
        {
            closeContext();
            return kAudioBadPropertyError;
        }
        framesToDrop = leadingFrames;
        return kAudioNoError;
    }

    AudioStatus ensureOpen()
    {
        return context != nullptr ? kAudioNoError : openContext();
    }

    AudioStatus send (const void* data, std::uint32_t size)
    {
        if (size == 0 || size > kMaxPacketBytes || data == nullptr)
            return kAudioCodecBadDataError;

        // The decoder may read a little past the end of a packet: the padding
        // must be there and zeroed. A store the decoder still holds (a packet
        // it has not used up) is left to it and a new one taken.
        const std::size_t needed = std::size_t (size) + AV_INPUT_BUFFER_PADDING_SIZE;
        if (packetStore == nullptr || std::size_t (packetStore->size) < needed || av_buffer_is_writable (packetStore) == 0)
        {
            av_buffer_unref (&packetStore);
            packetStore = av_buffer_alloc (std::max<std::size_t> (needed, kPacketStoreBytes));
            if (packetStore == nullptr)
                return kAudioCodecUnspecifiedError;
        }
        std::memcpy (packetStore->data, data, size);
        std::memset (packetStore->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);

        av_packet_unref (packet);
        packet->buf = av_buffer_ref (packetStore);
        if (packet->buf == nullptr)
            return kAudioCodecUnspecifiedError;
        packet->data = packetStore->data;
        packet->size = int (size);
        const int result = avcodec_send_packet (context, packet);
        av_packet_unref (packet);
        return result < 0 ? kAudioCodecBadDataError : kAudioNoError;
    }

    // 1: a frame was received; 0: the decoder needs input; <0: failure.
    int receive()
    {
        const int result = avcodec_receive_frame (context, frame);
        if (result == 0)
        {
            frameHeld = true;
            frameOffset = 0;
            return 1;
        }
        return result == AVERROR (EAGAIN) ? 0 : -1;
    }

    // Drops what is left of the leading frames from the held frame; returns
    // how many of its frames remain to deliver.
    std::uint32_t framesReady() noexcept
    {
        const int available = frame->nb_samples - frameOffset;
        if (framesToDrop > 0)
        {
            const int dropped = int (std::min<std::uint32_t> (framesToDrop, std::uint32_t (std::max (available, 0))));
            framesToDrop -= std::uint32_t (dropped);
            frameOffset += dropped;
        }
        return std::uint32_t (std::max (frame->nb_samples - frameOffset, 0));
    }

    // Marks `count` more frames of the held frame delivered, releasing it
    // once all are.
    void consume (std::uint32_t count) noexcept
    {
        frameOffset += int (count);
        if (frameOffset >= frame->nb_samples)
        {
            frameHeld = false;
            av_frame_unref (frame);
        }
    }

    // Copies up to `maxFrames` held frames to `out`; returns the count.
    std::uint32_t deliver (std::uint8_t* out, std::uint32_t maxFrames)
    {
        const std::uint32_t count = std::min (maxFrames, framesReady());

        const SampleSource source { frame, frame->ch_layout.nb_channels, AVSampleFormat (frame->format) };
        const int outChannels = int (output.channelsPerFrame);
        const int lastSourceChannel = std::max (source.channels, 1) - 1;
        const bool planar = av_sample_fmt_is_planar (source.format) != 0;
        const int sampleBytes = av_get_bytes_per_sample (source.format);

        bool converted = true;
        if (planar && source.format == AV_SAMPLE_FMT_FLTP && outputKind == OutputKind::int16 && outChannels == 2)
        {
            const auto* left = reinterpret_cast<const float*> (source.plane (0)) + frameOffset;
            const auto* right = reinterpret_cast<const float*> (source.plane (std::min (1, lastSourceChannel))) + frameOffset;
            planarFloatToInt16Stereo (left, right, reinterpret_cast<std::int16_t*> (out), int (count));
        }
        else
        {
            for (int c = 0; c < outChannels && converted; ++c)
            {
                const int sc = std::min (c, lastSourceChannel);
                const std::uint8_t* first = source.plane (sc) + size_t (source.position (sc, frameOffset)) * size_t (sampleBytes);
                converted = convertChannelFast (source.format, first, planar ? 1 : source.channels, outputKind,
                                                out + size_t (c) * outputBytesPerSample, outChannels, int (count));
            }
        }

        if (! converted)
            for (std::uint32_t i = 0; i < count; ++i)
                for (int c = 0; c < outChannels; ++c)
                    writeSample (out + (size_t (i) * size_t (outChannels) + size_t (c)) * outputBytesPerSample, outputKind,
                                 source, std::min (c, lastSourceChannel), frameOffset + int (i));

        consume (count);
        return count;
    }

    // Writes up to `maxFrames` held frames to `out` as stereo floats, each
    // 16-bit sample that deliver writes as a float times its side's scale (a
    // mono output's sample on both sides); returns the count. The decoders'
    // planar float output goes there in one pass; any other source through
    // deliver's 16-bit block, a stretch at a time.
    std::uint32_t deliverScaledStereo (float* out, std::uint32_t maxFrames, float leftScale, float rightScale)
    {
        const int outChannels = int (output.channelsPerFrame);
        if (frame->format == AV_SAMPLE_FMT_FLTP)
        {
            const std::uint32_t count = std::min (maxFrames, framesReady());
            const int lastSourceChannel = std::max (frame->ch_layout.nb_channels, 1) - 1;
            const auto* left = reinterpret_cast<const float*> (frame->extended_data[0]) + frameOffset;
            const int rightChannel = outChannels == 1 ? 0 : std::min (1, lastSourceChannel);
            const auto* right = reinterpret_cast<const float*> (frame->extended_data[rightChannel]) + frameOffset;
            planarFloatToScaledStereo (left, right, out, int (count), leftScale, rightScale);
            consume (count);
            return count;
        }

        constexpr std::uint32_t kStretch = 256;
        std::int16_t block[kStretch * 2];
        const std::uint32_t count = deliver (reinterpret_cast<std::uint8_t*> (block), std::min (maxFrames, kStretch));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            out[2 * i] = float (block[size_t (i) * size_t (outChannels)]) * leftScale;
            out[2 * i + 1] = float (block[size_t (i) * size_t (outChannels) + size_t (outChannels - 1)]) * rightScale;
        }
        return count;
    }

    // Delivers frames through `deliverTo` (given the frames delivered so far
    // and the room left; returns how many it wrote) until `wanted` are
    // delivered, receiving decoded frames and sending the packets that
    // `inputProc` supplies as needed. Returns the status that ended it;
    // `produced` is the frames delivered.
    template <typename DeliverTo>
    AudioStatus pull (AudioConverter& converter, InputDataProc inputProc, void* userData, std::uint32_t wanted,
                      std::uint32_t& produced, DeliverTo&& deliverTo)
    {
        produced = 0;
        while (produced < wanted)
        {
            if (frameHeld)
            {
                produced += deliverTo (produced, wanted - produced);
                continue;
            }

            const int received = receive();
            if (received > 0)
                continue;
            if (received < 0)
                return kAudioCodecBadDataError;

            std::uint32_t packets = 1;
            InputBuffer buffer;
            const AudioPacketDescription* description = nullptr;
            if (const AudioStatus status = inputProc (converter, packets, buffer, &description, userData);
                status != kAudioNoError || packets == 0)
                return status;
            if (packets != 1)
                return kAudioBadPropertyError;

            const auto* data = static_cast<const std::uint8_t*> (buffer.data);
            std::uint32_t size = buffer.byteSize;
            if (description != nullptr)
            {
                // The description must lie inside the buffer handed over.
                if (description->startOffset < 0 || std::uint64_t (description->startOffset) + description->dataByteSize > buffer.byteSize)
                    return kAudioBadPropertyError;
                data += description->startOffset;
                size = description->dataByteSize;
            }

            if (const AudioStatus status = send (data, size); status != kAudioNoError)
                return status;
        }
        return kAudioNoError;
    }
};

AudioConverter::AudioConverter (std::unique_ptr<Decoder> d) : decoder (std::move (d)) {}

AudioConverter::~AudioConverter() = default;

AudioStatus AudioConverter::create (const AudioStreamDescription& input, const AudioStreamDescription& output,
                                    std::unique_ptr<AudioConverter>& converter)
{
    quietLibraryLog();
    converter.reset();

    auto d = std::make_unique<Decoder>();
    d->input = input;
    d->output = output;
    d->codecId = codecFor (input.formatId);
    if (d->codecId == AV_CODEC_ID_NONE || ! outputKindFor (output, d->outputKind))
        return kAudioFormatUnsupportedError;

    d->outputBytesPerSample = output.bitsPerChannel / 8;
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (d->frame == nullptr || d->packet == nullptr)
        return kAudioCodecUnspecifiedError;

    // Apple Lossless cannot start without its configuration; the others
    // are opened now so that an unusable decoder shows at once.
    if (d->codecId != AV_CODEC_ID_ALAC)
        if (const AudioStatus status = d->openContext(); status != kAudioNoError)
            return status == kAudioBadPropertyError ? kAudioFormatUnsupportedError : status;

    converter.reset (new AudioConverter (std::move (d)));
    return kAudioNoError;
}

AudioStatus AudioConverter::setDecompressionMagicCookie (const void* cookie, std::uint32_t byteSize)
{
    if (cookie == nullptr || byteSize == 0 || byteSize > kMaxPacketBytes
        || ! makeExtraData (decoder->input.formatId, static_cast<const std::uint8_t*> (cookie), byteSize,
                            decoder->extraData))
        return kAudioBadPropertyError;

    return decoder->openContext();
}

AudioStatus AudioConverter::setPrimeInfo (std::uint32_t leadingFrames, std::uint32_t trailingFrames)
{
    (void) trailingFrames;
    decoder->leadingFrames = leadingFrames;
    decoder->framesToDrop = leadingFrames;
    return kAudioNoError;
}

AudioStatus AudioConverter::reset()
{
    decoder->frameHeld = false;
    av_frame_unref (decoder->frame);
    decoder->framesToDrop = decoder->leadingFrames;
    // A flush keeps some state (the AAC decoder keeps the previous window
    // shape), so the first packet after it would not decode as it does in a
    // fresh decoder. Reopening forgets everything.
    if (decoder->context != nullptr)
        return decoder->openContext();
    return kAudioNoError;
}

AudioStatus AudioConverter::fillComplexBuffer (InputDataProc inputProc, void* userData, std::uint32_t& ioFrameCount,
                                               void* output, std::uint32_t outputByteCapacity,
                                               std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    const std::uint32_t bytesPerFrame = decoder->output.bytesPerFrame;
    const std::uint32_t wanted = std::min (ioFrameCount, outputByteCapacity / bytesPerFrame);
    ioFrameCount = 0;

    if (inputProc == nullptr || output == nullptr)
        return kAudioBadPropertyError;
    if (const AudioStatus status = decoder->ensureOpen(); status != kAudioNoError)
        return status;

    auto* out = static_cast<std::uint8_t*> (output);
    std::uint32_t produced = 0;
    const AudioStatus status = decoder->pull (*this, inputProc, userData, wanted, produced,
                                              [&] (std::uint32_t done, std::uint32_t room)
                                              { return decoder->deliver (out + done * bytesPerFrame, room); });

    ioFrameCount = produced;
    bytesWritten = produced * bytesPerFrame;
    return status;
}

AudioStatus AudioConverter::fillComplexBufferAsScaledStereo (InputDataProc inputProc, void* userData,
                                                             std::uint32_t& ioFrameCount, float* stereoOutput,
                                                             std::uint32_t frameCapacity, float leftScale,
                                                             float rightScale)
{
    const std::uint32_t wanted = std::min (ioFrameCount, frameCapacity);
    ioFrameCount = 0;

    if (inputProc == nullptr || stereoOutput == nullptr)
        return kAudioBadPropertyError;
    if (decoder->outputKind != OutputKind::int16 || decoder->output.channelsPerFrame > 2)
        return kAudioFormatUnsupportedError;
    if (const AudioStatus status = decoder->ensureOpen(); status != kAudioNoError)
        return status;

    std::uint32_t produced = 0;
    const AudioStatus status = decoder->pull (*this, inputProc, userData, wanted, produced,
                                              [&] (std::uint32_t done, std::uint32_t room)
                                              {
                                                  return decoder->deliverScaledStereo (stereoOutput + 2 * size_t (done), room,
                                                                                       leftScale, rightScale);
                                              });
    ioFrameCount = produced;
    return status;
}

AudioStatus AudioConverter::decodePacket (const void* packet, std::uint32_t byteSize, void* output,
                                          std::uint32_t frameCapacity, std::uint32_t& framesDecoded)
{
    framesDecoded = 0;
    if (output == nullptr)
        return kAudioBadPropertyError;
    if (const AudioStatus status = decoder->ensureOpen(); status != kAudioNoError)
        return status;

    // Frames of an earlier packet that were not taken are forgotten.
    decoder->frameHeld = false;
    av_frame_unref (decoder->frame);

    if (const AudioStatus status = decoder->send (packet, byteSize); status != kAudioNoError)
        return status;

    auto* out = static_cast<std::uint8_t*> (output);
    for (;;)
    {
        const int received = decoder->receive();
        if (received == 0)
            return kAudioNoError;
        if (received < 0)
            return kAudioCodecBadDataError;

        while (decoder->frameHeld)
        {
            const std::uint32_t room = frameCapacity - framesDecoded;
            if (room == 0)
            {
                decoder->frameHeld = false;
                av_frame_unref (decoder->frame);
                break;
            }
            framesDecoded += decoder->deliver (out + framesDecoded * decoder->output.bytesPerFrame, room);
        }
    }
}

const AudioStreamDescription& AudioConverter::getInputDescription() const noexcept
{
    return decoder->input;
}

const AudioStreamDescription& AudioConverter::getOutputDescription() const noexcept
{
    return decoder->output;
}

AudioStatus AudioConverter::describeDecodedStream (const AudioStreamDescription& input, const void* cookie,
                                                   std::uint32_t cookieSize, const void* packet,
                                                   std::uint32_t packetSize, AudioStreamDescription& decoded)
{
    quietLibraryLog();
    Decoder d;
    d.input = input;
    d.codecId = codecFor (input.formatId);
    if (d.codecId == AV_CODEC_ID_NONE)
        return kAudioFormatUnsupportedError;
    if (cookie != nullptr && cookieSize > 0
        && (cookieSize > kMaxPacketBytes
            || ! makeExtraData (input.formatId, static_cast<const std::uint8_t*> (cookie), cookieSize, d.extraData)))
        return kAudioBadPropertyError;

    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (d.frame == nullptr || d.packet == nullptr)
        return kAudioCodecUnspecifiedError;
    if (const AudioStatus status = d.openContext(); status != kAudioNoError)
        return status;
    if (const AudioStatus status = d.send (packet, packetSize); status != kAudioNoError)
        return status;
    if (d.receive() <= 0)
        return kAudioCodecBadDataError;

    decoded = input;
    decoded.sampleRate = double (d.frame->sample_rate);
    decoded.channelsPerFrame = std::uint32_t (d.frame->ch_layout.nb_channels);
    decoded.framesPerPacket = std::uint32_t (d.frame->nb_samples);
    return kAudioNoError;
}

AudioStreamDescription AudioConverter::makeIntegerPcmDescription (double sampleRate, std::uint32_t channels,
                                                                  std::uint32_t bitsPerChannel)
{
    AudioStreamDescription d;
    d.sampleRate = sampleRate;
    d.formatId = kAudioFormatLinearPCM;
    d.formatFlags = kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked;
    d.framesPerPacket = 1;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bitsPerChannel;
    d.bytesPerFrame = channels * (bitsPerChannel / 8);
    d.bytesPerPacket = d.bytesPerFrame;
    return d;
}

} // namespace platform
