/*
 * Decodes the best audio stream of a file from start to end and counts its frames. Packets read
 * from the container go to the decoder, and each frame that comes out is converted to stereo
 * floats in a buffer the next frame overwrites. The samples are not kept: the conversion is there
 * so the timed work includes delivering stereo floats, as our readers do. Every path after a
 * successful open runs through the one cleanup at the end.
 */
#include "FFmpegDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <vector>

namespace decodebench
{

namespace
{
// Converts one decoded frame to interleaved stereo floats, first channel
// left and last channel right, as our readers deliver them.
void toStereoFloat (const AVFrame& frame, int channels, std::vector<float>& out)
{
    const int n = frame.nb_samples;
    out.resize ((size_t) n * 2);
    // For mono this is 0, so both sides take the same channel.
    const int last = channels - 1;
    const auto format = (AVSampleFormat) frame.format;
    for (int i = 0; i < n; ++i)
    {
        float l = 0.0f;
        float r = 0.0f;
        // Packed formats interleave all channels in data[0]: with two channels, frame 3 is at
        // samples 6 and 7. Planar formats, ending in P, hold one channel per plane and are indexed
        // by frame alone. Integers are divided by their negative full scale, so 16-bit -32768
        // becomes -1.0 and 16384 becomes 0.5.
        switch (format)
        {
            case AV_SAMPLE_FMT_S16:
                l = reinterpret_cast<const std::int16_t*> (frame.data[0])[i * channels] / 32768.0f;
                r = reinterpret_cast<const std::int16_t*> (frame.data[0])[i * channels + last] / 32768.0f;
                break;
            case AV_SAMPLE_FMT_S16P:
                l = reinterpret_cast<const std::int16_t*> (frame.data[0])[i] / 32768.0f;
                r = reinterpret_cast<const std::int16_t*> (frame.data[last])[i] / 32768.0f;
                break;
            case AV_SAMPLE_FMT_S32:
                l = (float) reinterpret_cast<const std::int32_t*> (frame.data[0])[i * channels] / 2147483648.0f;
                r = (float) reinterpret_cast<const std::int32_t*> (frame.data[0])[i * channels + last] / 2147483648.0f;
                break;
            case AV_SAMPLE_FMT_S32P:
                l = (float) reinterpret_cast<const std::int32_t*> (frame.data[0])[i] / 2147483648.0f;
                r = (float) reinterpret_cast<const std::int32_t*> (frame.data[last])[i] / 2147483648.0f;
                break;
            case AV_SAMPLE_FMT_FLT:
                l = reinterpret_cast<const float*> (frame.data[0])[i * channels];
                r = reinterpret_cast<const float*> (frame.data[0])[i * channels + last];
                break;
            case AV_SAMPLE_FMT_FLTP:
                l = reinterpret_cast<const float*> (frame.data[0])[i];
                r = reinterpret_cast<const float*> (frame.data[last])[i];
                break;
            default:
                break;
        }
        out[(size_t) i * 2] = l;
        out[(size_t) i * 2 + 1] = r;
    }
}
} // namespace

std::int64_t decodeWithFFmpeg (const juce::File& file)
{
    AVFormatContext* format = nullptr;
    // A failed open frees the context itself, so there is nothing to release here.
    if (avformat_open_input (&format, file.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        return -1;

    std::int64_t frames = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    std::vector<float> stereo;

    const AVCodec* decoder = nullptr;
    const int streamIndex = avformat_find_stream_info (format, nullptr) >= 0
                                ? av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0)
                                : -1;
    // The order matters, as each step needs the one before it. If any fails, frames stays -1 and
    // the cleanup still runs.
    if (streamIndex >= 0 && decoder != nullptr && (codec = avcodec_alloc_context3 (decoder)) != nullptr
        && avcodec_parameters_to_context (codec, format->streams[streamIndex]->codecpar) >= 0
        && avcodec_open2 (codec, decoder, nullptr) >= 0)
    {
        frames = 0;
        const int channels = codec->ch_layout.nb_channels;
        // One packet can yield no frame or several, so this receives until the decoder wants more
        // input or has ended.
        auto drain = [&]
        {
            while (avcodec_receive_frame (codec, decoded) == 0)
            {
                toStereoFloat (*decoded, channels, stereo);
                frames += decoded->nb_samples;
            }
        };

        while (av_read_frame (format, packet) >= 0)
        {
            if (packet->stream_index == streamIndex && avcodec_send_packet (codec, packet) >= 0)
                drain();
            av_packet_unref (packet);
        }
        // A null packet marks the end of the stream, and the decoder then releases the frames it
        // was still holding back. Without it the last frames of a codec with delay would be
        // missing from the count.
        avcodec_send_packet (codec, nullptr);
        drain();
    }

    // These calls accept null pointers, so a codec context that was never allocated needs no
    // check.
    av_frame_free (&decoded);
    av_packet_free (&packet);
    avcodec_free_context (&codec);
    avformat_close_input (&format);
    return frames;
}

} // namespace decodebench
