/*
 * Encodes interleaved 16-bit samples to AAC and passes the result, as fragmented MPEG-4, to a sink
 * callback. Samples collect in one planar float frame; when it is full it goes through the
 * encoder, the packets go to the muxer, and the muxer's bytes reach the sink through a custom I/O
 * buffer. An open must succeed first, and finishing drains the encoder, writes the trailer and
 * closes the writer. A refusal by the sink is remembered in a flag that the later steps check.
 */
#include "Mpeg4AacWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>

namespace platform
{

// Its address is registered as the I/O callback's opaque pointer, so an instance must stay where
// it was allocated while `io` exists.
struct Mpeg4AacWriter::Impl
{
    Sink sink;
    bool sinkFailed = false;
    AVFormatContext* container = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int channels = 2;
    int frameSize = 1024;
    int filled = 0;              // samples in `frame` so far
    // Counted in samples, as the encoder's time base is 1 / sampleRate: full frames of 1024 get 0,
    // 1024, 2048.
    std::int64_t nextPts = 0;
    std::int64_t framesSinceFragment = 0;
    int sampleRate = 44100;
    bool finished = false;

    static int writeToSink (void* opaque, std::uint8_t* data, int size)
    {
        auto* self = static_cast<Impl*> (opaque);
        // Failure is sticky: after one refusal the sink is not called again, so it never receives
        // bytes that follow a gap.
        if (self->sinkFailed || ! self->sink (data, (std::size_t) size))
        {
            self->sinkFailed = true;
            return AVERROR (EIO);
        }
        return size;
    }

    // Also runs on a half-built instance when open fails midway, so members may still be null
    // here.
    ~Impl()
    {
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&encoder);
        if (container != nullptr)
            avformat_free_context (container);
        if (io != nullptr)
        {
            // The buffer is freed through `io` because libavformat may have replaced the one
            // allocated in open; avio_context_free does not release it.
            av_freep (&io->buffer);
            avio_context_free (&io);
        }
    }

    // Sends the frame (or null to drain) and writes the packets that come out.
    bool encode (AVFrame* input)
    {
        if (avcodec_send_frame (encoder, input) < 0)
            return false;
        for (;;)
        {
            const int result = avcodec_receive_packet (encoder, packet);
            // EAGAIN means the encoder wants more input, EOF that draining is complete; both are
            // normal ends of the loop.
            if (result == AVERROR (EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            // The muxer may have changed the stream's time base while writing the header, so
            // timestamps are converted rather than assumed equal.
            av_packet_rescale_ts (packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_write_frame (container, packet);
            av_packet_unref (packet);
            if (written < 0)
                return false;
        }
    }

    bool sendFilled()
    {
        if (filled == 0)
            return true;
        frame->nb_samples = filled;
        frame->pts = nextPts;
        nextPts += filled;
        filled = 0;
        // The encoder may still hold a reference to the samples just sent, so the frame needs a
        // writable buffer before write fills it again.
        return encode (frame) && av_frame_make_writable (frame) >= 0;
    }

    bool fragment()
    {
        framesSinceFragment = 0;
        // A null packet completes the fragment under construction.
        if (av_write_frame (container, nullptr) < 0)
            return false;
        // Pushes out what is still buffered. avio_flush returns nothing, so a refusal by the sink
        // shows only in `sinkFailed`.
        avio_flush (io);
        return ! sinkFailed;
    }
};

Mpeg4AacWriter::Mpeg4AacWriter() = default;

Mpeg4AacWriter::~Mpeg4AacWriter()
{
    finish();
}

bool Mpeg4AacWriter::isOpen() const noexcept
{
    return impl != nullptr && ! impl->finished;
}

// Destroys the Impl, so references into it are dead afterwards. A failed open therefore leaves the
// writer closed, with only the reason kept.
bool Mpeg4AacWriter::fail (const std::string& reason)
{
    error = reason;
    impl.reset();
    return false;
}

bool Mpeg4AacWriter::open (Sink sink, int sampleRate, int channels, int bitRate)
{
    impl = std::make_unique<Impl>();
    auto& s = *impl;
    s.sink = std::move (sink);
    s.channels = channels;
    s.sampleRate = sampleRate;

    const AVCodec* codec = avcodec_find_encoder (AV_CODEC_ID_AAC);
    if (codec == nullptr)
        return fail ("no AAC encoder");
    if (avformat_alloc_output_context2 (&s.container, nullptr, "mp4", nullptr) < 0 || s.container == nullptr)
        return fail ("no MPEG-4 muxer");

    constexpr int bufferSize = 32768;
    auto* buffer = static_cast<unsigned char*> (av_malloc (bufferSize));
    s.io = avio_alloc_context (buffer, bufferSize, 1, &s, nullptr, &Impl::writeToSink, nullptr);
    if (s.io == nullptr)
    {
        // Without an I/O context the destructor cannot reach this buffer, so it is released here.
        av_free (buffer);
        return fail ("out of memory");
    }
    // The sink only takes bytes in sequence, so the muxer must not go back to patch earlier
    // output.
    s.io->seekable = 0;
    s.container->pb = s.io;
    s.container->flags |= AVFMT_FLAG_CUSTOM_IO;

    s.encoder = avcodec_alloc_context3 (codec);
    if (s.encoder == nullptr)
        return fail ("out of memory");
    s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.encoder->sample_rate = sampleRate;
    av_channel_layout_default (&s.encoder->ch_layout, channels);
    s.encoder->bit_rate = bitRate;
    s.encoder->profile = FF_PROFILE_AAC_LOW;
    s.encoder->time_base = AVRational { 1, sampleRate };
    // MP4 keeps the AAC configuration in its header, not in the packets. The flag must be set
    // before avcodec_open2, so that the configuration exists when the parameters are copied to the
    // stream.
    if ((s.container->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2 (s.encoder, codec, nullptr) < 0)
        return fail ("the AAC encoder refused the format");

    s.stream = avformat_new_stream (s.container, nullptr);
    if (s.stream == nullptr || avcodec_parameters_from_context (s.stream->codecpar, s.encoder) < 0)
        return fail ("no stream");
    s.stream->time_base = AVRational { 1, sampleRate };

    AVDictionary* options = nullptr;
    // The header goes out at once without samples, and fragments are cut only on request, which is
    // what fragment() does.
    av_dict_set (&options, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
    const int header = avformat_write_header (s.container, &options);
    av_dict_free (&options);
    if (header < 0)
        return fail ("the MPEG-4 header could not be written");
    avio_flush (s.io);

    s.frameSize = s.encoder->frame_size > 0 ? s.encoder->frame_size : 1024;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.frame == nullptr || s.packet == nullptr)
        return fail ("out of memory");
    s.frame->format = AV_SAMPLE_FMT_FLTP;
    s.frame->sample_rate = sampleRate;
    s.frame->nb_samples = s.frameSize;
    if (av_channel_layout_copy (&s.frame->ch_layout, &s.encoder->ch_layout) < 0 || av_frame_get_buffer (s.frame, 0) < 0)
        return fail ("out of memory");
    return ! s.sinkFailed || fail ("the output could not be written");
}

bool Mpeg4AacWriter::write (const std::int16_t* interleaved, int frames)
{
    if (! isOpen())
        return false;
    auto& s = *impl;
    for (int i = 0; i < frames;)
    {
        // With a frame size of 1024, 1000 samples waiting and 100 arriving, the first pass takes
        // 24 and sends the frame; the second stores the other 76.
        const int n = std::min (frames - i, s.frameSize - s.filled);
        for (int c = 0; c < s.channels; ++c)
        {
            auto* lane = reinterpret_cast<float*> (s.frame->data[c]) + s.filled;
            // Scales to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
            for (int k = 0; k < n; ++k)
                lane[k] = (float) interleaved[(std::size_t) (i + k) * (std::size_t) s.channels + (std::size_t) c] / 32768.0f;
        }
        s.filled += n;
        i += n;
        if (s.filled == s.frameSize && ! s.sendFilled())
            return false;
    }
    framesIn += frames;
    s.framesSinceFragment += frames;
    // Checked once per call, so fragments last at least about half a second: at 44100 Hz, calls of
    // 1024 frames cut one after the 22nd (22528 >= 22050). One large call still makes a single
    // cut.
    if (s.framesSinceFragment >= s.sampleRate / 2)
        return s.fragment();
    return ! s.sinkFailed;
}

bool Mpeg4AacWriter::flush()
{
    if (! isOpen())
        return false;
    // Only whole encoder frames go out; the rest waits for more samples.
    return impl->fragment();
}

bool Mpeg4AacWriter::finish()
{
    if (! isOpen())
        return false;
    auto& s = *impl;
    s.finished = true;
    // The last frame may be short; only here is a partial frame sent, since nothing may follow it.
    // The null frame then drains the encoder's delayed packets.
    bool ok = s.sendFilled() && s.encode (nullptr);
    // The trailer call comes first in the expression so that it runs even when encoding failed.
    ok = av_write_trailer (s.container) >= 0 && ok;
    avio_flush (s.io);
    ok = ok && ! s.sinkFailed;
    impl.reset();
    return ok;
}

} // namespace platform
