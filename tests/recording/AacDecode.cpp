/*
 * Decodes an audio file through FFmpeg into two float vectors, along with what the container says
 * about the stream. The result fills up as the steps succeed, so a failure part way returns what
 * was learned until then. Packets go from the demuxer to the decoder, and the frames that come
 * back are appended to the result.
 */
#include "AacDecode.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace rectest
{

DecodedAac decodeAac (const juce::File& file)
{
    DecodedAac out;
    AVFormatContext* container = nullptr;
    if (avformat_open_input (&container, file.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        return out;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Shared exit once the container is open. FFmpeg's free functions accept pointers that are
    // still null, so this works before the decoder exists.
    const auto finish = [&] {
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&decoder);
        avformat_close_input (&container);
        return out;
    };

    if (avformat_find_stream_info (container, nullptr) < 0)
        return finish();
    const int index = av_find_best_stream (container, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return finish();
    const auto* parameters = container->streams[index]->codecpar;
    // Set before a decoder is opened, so true can come with empty sample vectors.
    out.opened = true;
    out.isAac = parameters->codec_id == AV_CODEC_ID_AAC;
    out.isLowComplexity = parameters->profile == FF_PROFILE_AAC_LOW;
    out.channels = parameters->ch_layout.nb_channels;
    out.sampleRate = parameters->sample_rate;

    const AVCodec* codec = avcodec_find_decoder (parameters->codec_id);
    decoder = avcodec_alloc_context3 (codec);
    if (codec == nullptr || decoder == nullptr || avcodec_parameters_to_context (decoder, parameters) < 0
        || avcodec_open2 (decoder, codec, nullptr) < 0)
        return finish();

    const auto take = [&] {
        // A negative code means more input is needed, the end, or an error.
        while (avcodec_receive_frame (decoder, frame) >= 0)
        {
            const bool planar = av_sample_fmt_is_planar ((AVSampleFormat) frame->format);
            if (frame->format == AV_SAMPLE_FMT_FLTP && planar)
            {
                const auto* l = reinterpret_cast<const float*> (frame->data[0]);
                // Mono fills both sides from plane 0.
                const auto* r = reinterpret_cast<const float*> (frame->data[frame->ch_layout.nb_channels > 1 ? 1 : 0]);
                out.left.insert (out.left.end(), l, l + frame->nb_samples);
                out.right.insert (out.right.end(), r, r + frame->nb_samples);
            }
            av_frame_unref (frame);
        }
    };
    while (av_read_frame (container, packet) >= 0)
    {
        if (packet->stream_index == index && avcodec_send_packet (decoder, packet) >= 0)
            take();
        av_packet_unref (packet);
    }
    // A null packet starts draining; without it the last buffered frames would be lost.
    avcodec_send_packet (decoder, nullptr);
    take();
    return finish();
}

} // namespace rectest
