#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit
{

// Compressed-audio fixtures made by the tests themselves: PCM is written as a
// WAV file and encoded with the `ffmpeg` command's AAC, ALAC and libmp3lame
// encoders; FFmpeg's own demuxers and decoders give the reference that the
// readers are compared with.

// Interleaved 16-bit or 24-bit integer PCM (24-bit values in the low bits of
// each int32).
struct Pcm
{
    int sampleRate = 44100;
    int channels = 2;
    int bits = 16;
    std::vector<std::int32_t> samples; // interleaved

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t (channels) : 0; }
};

// A tone per channel (left `frequency`, right 1.5 × `frequency`) at half
// scale, with a little low-level noise from a fixed seed so that lossless
// coding has something to do.
Pcm makeTonePcm (int sampleRate, int channels, int bits, std::size_t frames, double frequency);

// Writes `pcm` as a canonical WAV file.
bool writeWav (const juce::File& file, const Pcm& pcm);

// Runs `ffmpeg -y -loglevel error -i <wav> <arguments...> <output>`; true on
// success. The WAV is written next to the output and removed afterwards.
bool encodeWithFfmpeg (const Pcm& pcm, const juce::File& output, const juce::StringArray& arguments);

// One compressed packet as FFmpeg's demuxer delivers it.
struct DemuxedPacket
{
    std::vector<std::uint8_t> data;
    std::int64_t position = -1; // byte offset in the file, -1 when unknown
    std::int64_t duration = 0;  // frames, as the container states them
};

struct DemuxedStream
{
    int codecId = 0;            // AVCodecID
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::uint8_t> extraData;
    std::vector<DemuxedPacket> packets;
};

// Demuxes the first audio stream of `file` with libavformat.
bool demuxFile (const juce::File& file, DemuxedStream& stream);

// Decodes packets with a fresh libavcodec decoder configured as `stream`,
// nothing dropped; returns interleaved float frames with `channels` channels
// and the frame count of each packet's output in `framesPerPacket`.
std::vector<float> decodeDirect (const DemuxedStream& stream, const std::vector<DemuxedPacket>& packets,
                                 std::vector<int>* framesPerPacket = nullptr);

// The bytes of a file, and writing bytes to a file.
std::vector<std::uint8_t> readBytes (const juce::File& file);

// The bytes of an AAC track in MP4 made with ffmpeg (128 kb/s): a tone of
// `seconds` at 44.1 kHz, its sample table ("moov") first unless `tableLast`;
// empty when ffmpeg failed.
std::string makeAacM4a (double seconds, bool tableLast = false, double frequency = 440.0);
bool writeBytes (const juce::File& file, const std::vector<std::uint8_t>& bytes);

} // namespace testkit
