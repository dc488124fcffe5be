/*
 * Makes compressed audio for tests and reads it back with FFmpeg as the reference. Synthetic
 * integer PCM goes into a WAV file, the ffmpeg program encodes that in a child process, and the
 * result can be split into packets by libavformat and decoded to floats by libavcodec. Demuxed
 * streams carry copies of the codec setup and the payloads, so they stay valid after the file is
 * closed and any selection of packets can be decoded on its own. Failures come back as false or as
 * an empty result.
 */
#include "CodecFixtures.h"

// FFmpeg's headers declare plain C functions without a linkage guard; unwrapped, the linker would
// look for C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdio>
#include <random>

namespace testkit
{

Pcm makeTonePcm (int sampleRate, int channels, int bits, std::size_t frames, double frequency)
{
    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = channels;
    pcm.bits = bits;
    pcm.samples.resize (frames * std::size_t (channels));

    const double fullScale = bits == 24 ? 8388607.0 : 32767.0;
    // The fixed seed repeats the same noise on every run. The tone peaks at half scale, so the
    // noise cannot clip: at 16 bits the largest value is 16384 + 8 = 16392.
    std::mt19937 noise (1234);
    std::uniform_int_distribution<int> small (-8, 8);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double f = frequency * (c == 0 ? 1.0 : 1.5);
            const double v = 0.5 * std::sin (2.0 * M_PI * f * double (i) / sampleRate);
            // Frame 3, channel 1 of a stereo signal lands at index 3 * 2 + 1 = 7.
            pcm.samples[i * std::size_t (channels) + std::size_t (c)] = std::int32_t (std::lround (v * fullScale)) + small (noise);
        }
    return pcm;
}

bool writeWav (const juce::File& file, const Pcm& pcm)
{
    const int bytesPerSample = pcm.bits / 8;
    const auto dataBytes = std::uint32_t (pcm.samples.size() * std::size_t (bytesPerSample));
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The 36 counts the header bytes after this field: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's head. One second of 16-bit stereo at 44100 Hz has 176400 data bytes, so
    // 176436 is written.
    out.writeInt (int (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format 1 is integer PCM.
    out.writeShort (1);
    out.writeShort (short (pcm.channels));
    out.writeInt (pcm.sampleRate);
    out.writeInt (pcm.sampleRate * pcm.channels * bytesPerSample);
    out.writeShort (short (pcm.channels * bytesPerSample));
    out.writeShort (short (pcm.bits));
    out.write ("data", 4);
    out.writeInt (int (dataBytes));
    // Low byte first, as WAV requires: the 24-bit value 0x123456 becomes 56 34 12.
    for (auto s : pcm.samples)
        for (int b = 0; b < bytesPerSample; ++b)
            out.writeByte (char ((s >> (8 * b)) & 0xFF));
    return file.replaceWithData (out.getData(), out.getDataSize());
}

bool encodeWithFfmpeg (const Pcm& pcm, const juce::File& output, const juce::StringArray& arguments)
{
    // The suffix keeps the source apart from the output even when the output is itself a WAV:
    // "a.wav" is encoded from "a-source.wav".
    const auto wav = output.getSiblingFile (output.getFileNameWithoutExtension() + "-source.wav");
    if (! writeWav (wav, pcm))
        return false;

    juce::StringArray command { "ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", wav.getFullPathName() };
    // ffmpeg applies options to the file named after them, so the caller's arguments must stand
    // between the input and the output.
    command.addArray (arguments);
    command.add (output.getFullPathName());

    juce::ChildProcess process;
    bool ok = process.start (command, juce::ChildProcess::wantStdErr);
    if (ok)
    {
        // Reading to the end comes before waiting; a child blocked on a full error pipe would
        // never exit.
        const auto errors = process.readAllProcessOutput();
        ok = process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
        // What the encoder said, in every build: a fixture that cannot be
        // made fails the test that asked for it, which should say why.
        if (! ok)
            std::fprintf (stderr, "ffmpeg failed: %s\n", errors.toRawUTF8());
    }
    // Removed whether or not the encoding worked.
    wav.deleteFile();
    return ok && output.existsAsFile();
}

bool demuxFile (const juce::File& file, DemuxedStream& stream)
{
    // This level is global to libavutil, so it also silences later FFmpeg calls in the same
    // process.
    av_log_set_level (AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input (&format, file.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        return false;

    bool ok = avformat_find_stream_info (format, nullptr) >= 0;
    const int index = ok ? av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (index >= 0)
    {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        stream.codecId = par->codec_id;
        stream.sampleRate = par->sample_rate;
        stream.channels = par->ch_layout.nb_channels;
        stream.extraData.assign (par->extradata, par->extradata + par->extradata_size);
        stream.packets.clear();

        AVPacket* packet = av_packet_alloc();
        while (av_read_frame (format, packet) >= 0)
        {
            if (packet->stream_index == index)
            {
                const AVRational base = format->streams[index]->time_base;
                // Converts container ticks to frames: a duration of 368640 in a 1/14112000 time
                // base at 44100 Hz gives 1152.
                const std::int64_t frames = av_rescale_q (packet->duration, base, AVRational { 1, par->sample_rate });
                // The payload is copied because the unref below releases the packet's buffer.
                stream.packets.push_back ({ std::vector<std::uint8_t> (packet->data, packet->data + packet->size), packet->pos, frames });
            }
            av_packet_unref (packet);
        }
        av_packet_free (&packet);
    }
    avformat_close_input (&format);
    return ok && index >= 0;
}

std::vector<float> decodeDirect (const DemuxedStream& stream, const std::vector<DemuxedPacket>& packets,
                                 std::vector<int>* framesPerPacket)
{
    std::vector<float> result;
    const AVCodec* codec = avcodec_find_decoder (AVCodecID (stream.codecId));
    if (codec == nullptr)
        return result;

    AVCodecContext* context = avcodec_alloc_context3 (codec);
    context->sample_rate = stream.sampleRate;
    av_channel_layout_default (&context->ch_layout, stream.channels);
    if (! stream.extraData.empty())
    {
        // The context takes ownership and frees this buffer itself, so it must come from FFmpeg's
        // allocator. The zeroed padding is required because decoders may read past the end of the
        // data.
        context->extradata = static_cast<std::uint8_t*> (av_mallocz (stream.extraData.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy (context->extradata, stream.extraData.data(), stream.extraData.size());
        context->extradata_size = int (stream.extraData.size());
    }
    if (avcodec_open2 (context, codec, nullptr) < 0)
    {
        avcodec_free_context (&context);
        return result;
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& p : packets)
    {
        // Only the payload: no side data, so the decoder drops nothing.
        av_new_packet (packet, int (p.data.size()));
        std::memcpy (packet->data, p.data.data(), p.data.size());
        int frames = 0;
        // One packet may yield no frame or several, so frames are fetched until the decoder asks
        // for more input. A rejected packet still records a count of 0, which keeps
        // `framesPerPacket` in step with `packets`.
        if (avcodec_send_packet (context, packet) >= 0)
            while (avcodec_receive_frame (context, frame) >= 0)
            {
                const int channels = frame->ch_layout.nb_channels;
                const auto fmt = AVSampleFormat (frame->format);
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (int c = 0; c < stream.channels; ++c)
                    {
                        // Missing channels repeat the last decoded one: a mono frame read for a
                        // stereo stream gives channel 0 twice.
                        const int ch = std::min (c, channels - 1);
                        const bool planar = av_sample_fmt_is_planar (fmt);
                        // For frame 3, channel 1 of stereo, planar data is at index 3 of plane 1,
                        // packed data at index 7 of plane 0.
                        const int pos = planar ? i : i * channels + ch;
                        const std::uint8_t* plane = frame->extended_data[planar ? ch : 0];
                        float v = 0.0f;
                        switch (fmt)
                        {
                            case AV_SAMPLE_FMT_FLT:
                            case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<const float*> (plane)[pos]; break;
                            case AV_SAMPLE_FMT_S16:
                            case AV_SAMPLE_FMT_S16P: v = float (reinterpret_cast<const std::int16_t*> (plane)[pos]) / 32768.0f; break;
                            case AV_SAMPLE_FMT_S32:
                            case AV_SAMPLE_FMT_S32P: v = float (double (reinterpret_cast<const std::int32_t*> (plane)[pos]) / 2147483648.0); break;
                            // Other sample formats come out as silence with the frame count kept.
                            default: break;
                        }
                        result.push_back (v);
                    }
                frames += frame->nb_samples;
                av_frame_unref (frame);
            }
        av_packet_unref (packet);
        if (framesPerPacket != nullptr)
            framesPerPacket->push_back (frames);
    }
    av_frame_free (&frame);
    av_packet_free (&packet);
    avcodec_free_context (&context);
    return result;
}

std::vector<std::uint8_t> readBytes (const juce::File& file)
{
    // A missing file leaves the block empty, and so gives an empty vector.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return std::vector<std::uint8_t> (data, data + block.getSize());
}

bool writeBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    // replaceWithData deletes the file when there is nothing to write.
    if (bytes.empty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}

std::string makeAacM4a (double seconds, bool tableLast, double frequency)
{
    // A plain temporary file: benchmarks link these fixtures without the
    // test kit.
    const juce::TemporaryFile temporary (".m4a");
    const auto pcm = makeTonePcm (44100, 2, 16, size_t (seconds * 44100), frequency);
    const auto file = temporary.getFile();
    juce::StringArray arguments { "-c:a", "aac", "-b:a", "128k" };
    // ffmpeg's MP4 writer puts the sample table after the audio by default; this flag moves it to
    // the front.
    if (! tableLast)
        arguments.addArray ({ "-movflags", "+faststart" });
    if (! encodeWithFfmpeg (pcm, file, arguments))
        return {};
    // Read into memory here, since the temporary file is deleted when this function returns.
    const auto bytes = readBytes (file);
    return std::string (bytes.begin(), bytes.end());
}

} // namespace testkit
