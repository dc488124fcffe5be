/*
 * Checks AudioConverter by encoding generated PCM with ffmpeg, demuxing the result and decoding
 * its packets through the converter. Lossless output is compared with the source samples, and
 * lossy output with a direct decode of the same packets, since the source cannot come back
 * exactly. PacketFeed supplies packets to the pull interface, and the two decodeAll helpers call
 * it until the stream ends. A converter gets its format at creation, then its configuration where
 * the stream has one, and only then packets; it needs a reset before it decodes a stream again.
 */
#include "Source/Platform/AudioCodec/AudioConverter.h"

#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

// The FFmpeg headers are plain C and add no linkage specification themselves, so C++ code has to
// wrap them.
extern "C"
{
#include <libavcodec/codec_id.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace platform;

namespace
{

// Keeps the demuxed packets beside the PCM they were encoded from, so a lossless test can compare
// its output with the source.
struct EncodedStream
{
    testkit::DemuxedStream stream;
    testkit::Pcm source;
};

// Failures are reported with EXPECT because ASSERT needs a function that returns void. After a
// failed encode or demux the caller still receives a stream, perhaps with no packets, so tests
// whose comparison would pass on nothing check for that first.
EncodedStream encode (const testkit::TemporaryFolder& folder, const juce::String& name, int rate, int channels,
                      int bits, const juce::StringArray& arguments)
{
    EncodedStream e;
    e.source = testkit::makeTonePcm (rate, channels, bits, std::size_t (rate / 2), 440.0);
    const auto file = folder.file (name);
    EXPECT_TRUE (testkit::encodeWithFfmpeg (e.source, file, arguments));
    EXPECT_TRUE (testkit::demuxFile (file, e.stream));
    return e;
}

// Sets just the three fields taken from the container; the others keep their defaults, as the
// decoder finds out the rest.
AudioStreamDescription compressed (std::uint32_t formatId, const testkit::DemuxedStream& s)
{
    AudioStreamDescription d;
    d.formatId = formatId;
    d.sampleRate = s.sampleRate;
    d.channelsPerFrame = std::uint32_t (s.channels);
    return d;
}

// Hands the packets of a stream to the converter one at a time.
struct PacketFeed
{
    // Borrowed: the stream must outlive the feed, and its packets must not move while the
    // converter reads from them.
    const std::vector<testkit::DemuxedPacket>* packets;
    // Index of the next packet to hand out. It carries over from one fill call to the next, so a
    // feed covers one pass over the stream and a new pass needs a new feed.
    std::size_t next = 0;
    // A member because supply hands out its address; a local there would be gone by the time the
    // converter reads it.
    AudioPacketDescription description;

    // Static so that it can be passed as a plain callback, with the feed travelling through the
    // user pointer. It ignores the count asked for and gives one packet a call, pointing into the
    // stream's own bytes without copying them.
    static AudioStatus supply (AudioConverter&, std::uint32_t& count, AudioConverter::InputBuffer& buffer,
                               const AudioPacketDescription** description, void* user)
    {
        auto& feed = *static_cast<PacketFeed*> (user);
        if (feed.next >= feed.packets->size())
        {
            // The end is signalled by no packets together with a nonzero status. The decode loops
            // stop on an error status or on zero frames, so either way of passing this on ends
            // them.
            count = 0;
            return 1;
        }
        const auto& p = (*feed.packets)[feed.next++];
        buffer.data = p.data.data();
        buffer.byteSize = std::uint32_t (p.data.size());
        // The buffer holds this packet alone, so the description starts at offset zero and covers
        // all its bytes.
        feed.description = { 0, 0, buffer.byteSize };
        *description = &feed.description;
        count = 1;
        return kAudioNoError;
    }
};

// Decodes the whole stream to interleaved 16-bit samples, asking for framesPerCall frames at a
// time. The size of the request decides where calls end relative to packets, and the tests vary it
// for that reason.
std::vector<std::int16_t> decodeAllThroughCallback (AudioConverter& converter, const testkit::DemuxedStream& s,
                                                    std::uint32_t framesPerCall)
{
    PacketFeed feed { &s.packets, 0, {} };
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> block (framesPerCall * std::uint32_t (s.channels));
    for (;;)
    {
        // Set anew on each pass because the call replaces the number asked for with the number
        // produced.
        std::uint32_t frames = framesPerCall;
        std::uint32_t bytes = 0;
        const auto status = converter.fillComplexBuffer (&PacketFeed::supply, &feed, frames, block.data(),
                                                         std::uint32_t (block.size() * 2), bytes);
        // Two bytes a sample for each channel: 1024 stereo frames must report 4096 bytes.
        EXPECT_EQ (bytes, frames * 2u * std::uint32_t (s.channels));
        // Only the frames produced are kept, as the rest of the block may hold older samples. This
        // comes before the status check so that frames delivered together with the end status are
        // not lost.
        out.insert (out.end(), block.begin(), block.begin() + frames * std::uint32_t (s.channels));
        if (status != kAudioNoError || frames == 0)
            break;
    }
    return out;
}

// As decodeAllThroughCallback, through fillComplexBufferAsScaledStereo:
// two floats a frame, whatever the stream's channels.
std::vector<float> decodeAllAsScaledStereo (AudioConverter& converter, const testkit::DemuxedStream& s,
                                            std::uint32_t framesPerCall, float leftScale, float rightScale)
{
    PacketFeed feed { &s.packets, 0, {} };
    std::vector<float> out;
    std::vector<float> block (framesPerCall * 2u);
    for (;;)
    {
        std::uint32_t frames = framesPerCall;
        // The size passed after the buffer is in frames here, where fillComplexBuffer takes bytes.
        const auto status = converter.fillComplexBufferAsScaledStereo (&PacketFeed::supply, &feed, frames, block.data(),
                                                                       framesPerCall, leftScale, rightScale);
        out.insert (out.end(), block.begin(), block.begin() + frames * 2u);
        if (status != kAudioNoError || frames == 0)
            break;
    }
    return out;
}

// Allows a difference of one 16-bit step. For a reference of 0.5, outputs of 16383 to 16385 pass
// and 16386 fails. The reference is clamped to 32767/32768 at the top because 16 bits cannot hold
// 1.0: a decoded 1.2 has to match 32767.
void expectMatchesReference (const std::vector<std::int16_t>& ours, const std::vector<float>& reference)
{
    // Equal lengths come first, since the loop indexes both vectors by the size of one.
    ASSERT_EQ (ours.size(), reference.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < ours.size(); ++i)
        worst = std::max (worst, std::abs (float (ours[i]) / 32768.0f - std::clamp (reference[i], -1.0f, 32767.0f / 32768.0f)));
    EXPECT_LE (worst, 1.0f / 32768.0f);
}

} // namespace

// Decodes each packet directly, without the callback, and rebuilds integers from the output bytes
// so that both depths can be compared with the source exactly.
TEST (AudioConverter, AppleLosslessDecodesBitExactAtSixteenAndTwentyFourBits)
{
    testkit::TemporaryFolder folder;
    for (int bits : { 16, 24 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << bits << " bits, " << channels << " channels");
            auto e = encode (folder, "alac.m4a", 44100, channels, bits,
                             { "-c:a", "alac", "-sample_fmt", bits == 24 ? "s32p" : "s16p" });
            ASSERT_EQ (e.stream.extraData.size(), 36u); // the 'alac' atom: 12-byte header + configuration

            std::unique_ptr<AudioConverter> converter;
            ASSERT_EQ (AudioConverter::create (compressed (kAudioFormatAppleLossless, e.stream),
                                               AudioConverter::makeIntegerPcmDescription (44100, std::uint32_t (channels), std::uint32_t (bits)),
                                               converter),
                       kAudioNoError);
            // The bare 24-byte configuration, as found at the end of the sample entry.
            ASSERT_EQ (converter->setDecompressionMagicCookie (e.stream.extraData.data() + 12, 24), kAudioNoError);

            // 24-bit output is packed into three bytes a sample, so a stereo frame takes six
            // bytes, not eight.
            const int bytesPerSample = bits / 8;
            std::vector<std::uint8_t> block (4096 * std::size_t (channels * bytesPerSample));
            std::vector<std::int32_t> decoded;
            for (const auto& p : e.stream.packets)
            {
                std::uint32_t frames = 0;
                ASSERT_EQ (converter->decodePacket (p.data.data(), std::uint32_t (p.data.size()), block.data(), 4096, frames), kAudioNoError);
                for (std::uint32_t i = 0; i < frames * std::uint32_t (channels); ++i)
                {
                    const std::uint8_t* b = block.data() + i * std::uint32_t (bytesPerSample);
                    // Samples are little-endian. The 24-bit bytes are placed in the top of a
                    // 32-bit word and shifted down again, which extends the sign: FE FF FF becomes
                    // 0xFFFFFE00 and then -2. For 16 bits the cast does the same: 00 80 becomes
                    // -32768.
                    std::int32_t v = bits == 16 ? std::int16_t (b[0] | (b[1] << 8))
                                                : (std::int32_t (std::uint32_t (b[0] << 8 | b[1] << 16 | b[2] << 24)) >> 8);
                    decoded.push_back (v);
                }
            }
            // Comparing whole vectors also checks the length, so a missing frame or padding at the
            // end fails too.
            EXPECT_EQ (decoded, e.source.samples);
        }
}

// Runs each stream twice with different request sizes; how the output is cut into calls must not
// change the samples.
TEST (AudioConverter, AacThroughInputCallbackMatchesDirectDecodeOfSamePackets)
{
    testkit::TemporaryFolder folder;
    for (int rate : { 44100, 48000 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << channels << " channels");
            auto e = encode (folder, "aac.m4a", rate, channels, 16, { "-c:a", "aac", "-b:a", "128k" });
            // Without packets both decodes would be empty and the comparisons below would pass
            // without testing anything.
            ASSERT_FALSE (e.stream.packets.empty());

            std::unique_ptr<AudioConverter> converter;
            ASSERT_EQ (AudioConverter::create (compressed (kAudioFormatMPEG4AAC, e.stream),
                                               AudioConverter::makeIntegerPcmDescription (rate, std::uint32_t (channels), 16),
                                               converter),
                       kAudioNoError);
            ASSERT_EQ (converter->setDecompressionMagicCookie (e.stream.extraData.data(), std::uint32_t (e.stream.extraData.size())), kAudioNoError);

            // One packet per call, as the readers ask, and an odd block size
            // that makes decoded frames wait for the next call.
            expectMatchesReference (decodeAllThroughCallback (*converter, e.stream, 1024), testkit::decodeDirect (e.stream, e.stream.packets));
            // The first converter has run to the end of its stream and holds decoder history, so
            // the second pass uses a fresh one. Building it from the first one's reported
            // descriptions also shows that these are complete enough to create a converter.
            std::unique_ptr<AudioConverter> second;
            ASSERT_EQ (AudioConverter::create (converter->getInputDescription(), converter->getOutputDescription(), second), kAudioNoError);
            ASSERT_EQ (second->setDecompressionMagicCookie (e.stream.extraData.data(), std::uint32_t (e.stream.extraData.size())), kAudioNoError);
            // With 700 frames a call, a 1024-frame packet leaves 324 frames over, which have to
            // come out first in the next call.
            expectMatchesReference (decodeAllThroughCallback (*second, e.stream, 700), testkit::decodeDirect (e.stream, e.stream.packets));
        }
}

// The 16-bit output is every decoded float sample times 32768, clipped to the
// 16-bit range and rounded half away from zero, exactly, in mono and stereo
// and whatever number of frames a call asks for: on a full-scale square wave,
// whose decoded overshoot clips, and its quiet tail, whose small values meet
// the rounding.
TEST (AudioConverter, SixteenBitOutputIsEveryDecodedSampleRoundedAndClipped)
{
    // Clipping before adding the half keeps the cast in range: 32767 becomes 32767.5 and is cut
    // back to 32767. The cast drops the fraction, so adding a half with the sign of the value
    // rounds away from zero: 2.5 gives 3 and -2.5 gives -3.
    const auto expected = [] (float x)
    {
        const float v = std::clamp (x * 32768.0f, -32768.0f, 32767.0f);
        return std::int16_t (v + (v >= 0.0f ? 0.5f : -0.5f));
    };

    testkit::TemporaryFolder folder;
    for (const auto& [codec, formatId] : { std::pair<const char*, std::uint32_t> { "aac", kAudioFormatMPEG4AAC },
                                           std::pair<const char*, std::uint32_t> { "libmp3lame", kAudioFormatMPEGLayer3 } })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << codec << ", " << channels << " channels");
            testkit::Pcm square;
            square.channels = channels;
            const int frames = 44100 / 2;
            // The first 11025 frames are a square wave that flips every 50 frames on the first
            // channel and every 67 on the second, so swapped channels would show. The rest steps
            // through -3 to 3, close enough to zero for rounding to decide the result.
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    square.samples.push_back (i < frames / 2 ? ((i / (50 + 17 * c)) % 2 == 0 ? 32767 : -32767) : (i % 7) - 3);
            const auto file = folder.file (juce::String ("square-") + codec + (std::strcmp (codec, "aac") == 0 ? ".m4a" : ".mp3"));
            ASSERT_TRUE (testkit::encodeWithFfmpeg (square, file, { "-c:a", codec, "-b:a", "128k" }));
            testkit::DemuxedStream stream;
            ASSERT_TRUE (testkit::demuxFile (file, stream));
            // Decoded once and used for both request sizes, so both are held to the same samples.
            const auto reference = testkit::decodeDirect (stream, stream.packets);

            // Packets hold 1024 frames in AAC and 1152 in MP3 at this rate. A request of 1152 fits
            // one MP3 packet but spans two AAC packets, while 701 ends inside a packet of either
            // kind.
            for (std::uint32_t framesPerCall : { 1152u, 701u })
            {
                std::unique_ptr<AudioConverter> converter;
                ASSERT_EQ (AudioConverter::create (compressed (formatId, stream),
                                                   AudioConverter::makeIntegerPcmDescription (44100, std::uint32_t (channels), 16),
                                                   converter),
                           kAudioNoError);
                // A stream without extra data carries its setup in the packets themselves, so
                // there is no configuration to pass.
                if (! stream.extraData.empty())
                {
                    ASSERT_EQ (converter->setDecompressionMagicCookie (stream.extraData.data(), std::uint32_t (stream.extraData.size())),
                               kAudioNoError);
                }
                const auto ours = decodeAllThroughCallback (*converter, stream, framesPerCall);
                ASSERT_EQ (ours.size(), reference.size());
                int clipped = 0, mismatched = 0;
                for (std::size_t i = 0; i < ours.size(); ++i)
                {
                    // Counts the reference samples beyond full scale, which are the ones the
                    // converter has to clip.
                    clipped += std::abs (reference[i]) > 1.0f ? 1 : 0;
                    mismatched += ours[i] != expected (reference[i]) ? 1 : 0;
                }
                EXPECT_EQ (mismatched, 0);
                // Makes sure the signal did overshoot; otherwise the test could pass without
                // reaching the clipping path.
                EXPECT_GT (clipped, 0);
            }
        }
}

// The scaled stereo output is, bit for bit, each 16-bit sample of the plain
// output as a float times its side's scale, a mono stream's sample on both
// sides: on the same clipping square wave and quiet tail, in mono and
// stereo, with calls that end inside a decoded frame and on odd frame counts.
TEST (AudioConverter, ScaledStereoOutputIsEverySixteenBitSampleTimesItsSideScale)
{
    // The scales differ so that swapped sides, or one scale used for both, would show even in
    // mono. A sample of 16384 must give 0.5 on the left and about 0.35 on the right.
    const float leftScale = 1.0f / 32768.0f;
    const float rightScale = 0.7f / 32768.0f;

    testkit::TemporaryFolder folder;
    // One encoder with its matching format; the extension makes ffmpeg choose the container.
    struct Case
    {
        const char* codec;
        std::uint32_t formatId;
        const char* extension;
    };
    // AAC and MP3 decode to planar floats; MPEG layer II to planar 16-bit
    // integers, which take the other way.
    for (const auto& [codec, formatId, extension] : { Case { "aac", kAudioFormatMPEG4AAC, ".m4a" },
                                                      Case { "libmp3lame", kAudioFormatMPEGLayer3, ".mp3" },
                                                      Case { "mp2", kAudioFormatMPEGLayer2, ".mp2" } })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << codec << ", " << channels << " channels");
            testkit::Pcm square;
            square.channels = channels;
            const int frames = 44100 / 2;
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    square.samples.push_back (i < frames / 2 ? ((i / (50 + 17 * c)) % 2 == 0 ? 32767 : -32767) : (i % 7) - 3);
            const auto file = folder.file (juce::String ("scaled-") + codec + extension);
            ASSERT_TRUE (testkit::encodeWithFfmpeg (square, file, { "-c:a", codec, "-b:a", "128k" }));
            testkit::DemuxedStream stream;
            ASSERT_TRUE (testkit::demuxFile (file, stream));

            // The format is copied into the lambda: clang does not capture a
            // structured binding.
            const auto makeConverter = [&, format = formatId] (std::unique_ptr<AudioConverter>& converter)
            {
                ASSERT_EQ (AudioConverter::create (compressed (format, stream),
                                                   AudioConverter::makeIntegerPcmDescription (44100, std::uint32_t (channels), 16),
                                                   converter),
                           kAudioNoError);
                if (! stream.extraData.empty())
                {
                    ASSERT_EQ (converter->setDecompressionMagicCookie (stream.extraData.data(), std::uint32_t (stream.extraData.size())),
                               kAudioNoError);
                }
            };

            // The plain 16-bit output is the expected value here, so this test checks only the
            // scaling and the spread to two sides, not the decoding itself.
            std::unique_ptr<AudioConverter> plain;
            makeConverter (plain);
            // An ASSERT inside the lambda leaves only the lambda, so the test has to check for
            // itself that a converter was made.
            ASSERT_NE (plain, nullptr);
            const auto sixteen = decodeAllThroughCallback (*plain, stream, 1152);
            ASSERT_FALSE (sixteen.empty());

            // Requests of 3 frames cut packets into many calls, and 1024 is 341 times 3 plus 1, so
            // an AAC packet ends in the middle of a request.
            for (std::uint32_t framesPerCall : { 1152u, 701u, 3u })
            {
                SCOPED_TRACE (testing::Message() << framesPerCall << " frames a call");
                std::unique_ptr<AudioConverter> scaled;
                makeConverter (scaled);
                ASSERT_NE (scaled, nullptr);
                const auto ours = decodeAllAsScaledStereo (*scaled, stream, framesPerCall, leftScale, rightScale);
                // Dividing by the channels gives frames, and each frame becomes two floats: 1000
                // mono samples give 2000 floats, 1000 stereo samples give 1000.
                ASSERT_EQ (ours.size(), sixteen.size() / std::size_t (channels) * 2u);
                int mismatched = 0;
                for (std::size_t n = 0; n < ours.size() / 2; ++n)
                {
                    const float left = float (sixteen[n * std::size_t (channels)]) * leftScale;
                    // The last channel of the frame: index 2n + 1 in stereo, and in mono n again,
                    // the same sample as on the left.
                    const float right = float (sixteen[n * std::size_t (channels) + std::size_t (channels - 1)]) * rightScale;
                    // Compares bytes because == would accept -0.0 for 0.0, and the output is meant
                    // to match bit for bit.
                    mismatched += std::memcmp (&ours[2 * n], &left, sizeof (float)) != 0 ? 1 : 0;
                    mismatched += std::memcmp (&ours[2 * n + 1], &right, sizeof (float)) != 0 ? 1 : 0;
                }
                EXPECT_EQ (mismatched, 0);
            }
        }
}

// No configuration is set here: an MP3 frame describes itself in its header, so the converter must
// decode from the packets alone.
TEST (AudioConverter, Mp3ThroughInputCallbackMatchesDirectDecodeOfSamePackets)
{
    testkit::TemporaryFolder folder;
    for (int rate : { 44100, 48000, 22050 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << channels << " channels");
            auto e = encode (folder, "tone.mp3", rate, channels, 16, { "-c:a", "libmp3lame", "-b:a", "128k" });
            ASSERT_FALSE (e.stream.packets.empty());

            std::unique_ptr<AudioConverter> converter;
            ASSERT_EQ (AudioConverter::create (compressed (kAudioFormatMPEGLayer3, e.stream),
                                               AudioConverter::makeIntegerPcmDescription (rate, std::uint32_t (channels), 16),
                                               converter),
                       kAudioNoError);
            // Asks for one packet a call. MP3 packets hold 1152 frames at 44100 and 48000 Hz but
            // 576 at 22050 Hz.
            expectMatchesReference (decodeAllThroughCallback (*converter, e.stream, rate > 24000 ? 1152 : 576),
                                    testkit::decodeDirect (e.stream, e.stream.packets));
        }
}

// Decodes the same packets three times with one converter: as created, after a reset, and after a
// reset with leading frames to drop.
TEST (AudioConverter, ResetForgetsHistoryAndPrimeInfoDropsLeadingFrames)
{
    testkit::TemporaryFolder folder;
    auto e = encode (folder, "aac.m4a", 44100, 2, 16, { "-c:a", "aac" });
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ (AudioConverter::create (compressed (kAudioFormatMPEG4AAC, e.stream),
                                       AudioConverter::makeIntegerPcmDescription (44100, 2, 16), converter),
               kAudioNoError);
    ASSERT_EQ (converter->setDecompressionMagicCookie (e.stream.extraData.data(), std::uint32_t (e.stream.extraData.size())), kAudioNoError);

    const auto all = decodeAllThroughCallback (*converter, e.stream, 1024);
    ASSERT_EQ (converter->reset(), kAudioNoError);
    // Must be identical, with no tolerance. History left from the end of the first pass would
    // change the first frames of this one.
    EXPECT_EQ (decodeAllThroughCallback (*converter, e.stream, 1024), all);
    ASSERT_EQ (converter->reset(), kAudioNoError);
    // Set after the reset and before the first packet, so the drop applies at the start of the new
    // pass.
    ASSERT_EQ (converter->setPrimeInfo (100, 0), kAudioNoError);
    const auto trimmed = decodeAllThroughCallback (*converter, e.stream, 1024);
    // 100 frames of two channels are 200 samples. Adding them to the shorter side avoids an
    // unsigned subtraction that would wrap if too little came out.
    ASSERT_EQ (trimmed.size() + 200, all.size());
    // Starting at sample 200 of the full output proves that the frames were dropped from the front
    // and not from the end.
    EXPECT_TRUE (std::equal (trimmed.begin(), trimmed.end(), all.begin() + 200));
}

// Passes the configuration and the first packet to a static call, so no converter is needed. The
// result keeps the compressed format's id but gains the frames per packet, which the input
// description leaves unset.
TEST (AudioConverter, DescribesTheStreamTheDecoderProduces)
{
    testkit::TemporaryFolder folder;
    auto e = encode (folder, "aac.m4a", 22050, 1, 16, { "-c:a", "aac" });
    AudioStreamDescription decoded;
    ASSERT_EQ (AudioConverter::describeDecodedStream (compressed (kAudioFormatMPEG4AAC, e.stream), e.stream.extraData.data(),
                                                      std::uint32_t (e.stream.extraData.size()), e.stream.packets[0].data.data(),
                                                      std::uint32_t (e.stream.packets[0].data.size()), decoded),
              kAudioNoError);
    EXPECT_EQ (decoded.sampleRate, 22050.0);
    EXPECT_EQ (decoded.channelsPerFrame, 1u);
    EXPECT_EQ (decoded.framesPerPacket, 1024u);
    EXPECT_EQ (decoded.formatId, kAudioFormatMPEG4AAC);
}

// Each case changes one thing in a description that would otherwise be accepted, so a refusal can
// be put down to that change.
TEST (AudioConverter, RefusesUnsupportedFormatsAndBadConfigurations)
{
    std::unique_ptr<AudioConverter> converter;
    AudioStreamDescription aac;
    aac.formatId = kAudioFormatMPEG4AAC;
    aac.sampleRate = 44100;
    aac.channelsPerFrame = 2;

    AudioStreamDescription unknown = aac;
    unknown.formatId = 0x4F707573; // 'Opus'
    EXPECT_EQ (AudioConverter::create (unknown, AudioConverter::makeIntegerPcmDescription (44100, 2, 16), converter), kAudioFormatUnsupportedError);
    // A refused create must leave the caller's pointer empty.
    EXPECT_EQ (converter, nullptr);
    EXPECT_EQ (AudioConverter::create (aac, AudioConverter::makeIntegerPcmDescription (44100, 2, 12), converter), kAudioFormatUnsupportedError);
    EXPECT_EQ (AudioConverter::create (aac, AudioConverter::makeIntegerPcmDescription (44100, 9, 16), converter), kAudioFormatUnsupportedError);

    AudioStreamDescription alac = aac;
    alac.formatId = kAudioFormatAppleLossless;
    // Creation succeeds without a configuration; whether one is valid is decided only when it is
    // set.
    ASSERT_EQ (AudioConverter::create (alac, AudioConverter::makeIntegerPcmDescription (44100, 2, 16), converter), kAudioNoError);
    const std::uint8_t shortCookie[10] = {};
    EXPECT_EQ (converter->setDecompressionMagicCookie (shortCookie, sizeof (shortCookie)), kAudioBadPropertyError);
    // This one has the full 24 bytes, so its refusal must come from the contents and not from the
    // length as above.
    std::uint8_t wrongVersion[24] = { 0, 0, 16, 0, 1 /* compatible version */, 16, 40, 10, 14, 2 };
    EXPECT_EQ (converter->setDecompressionMagicCookie (wrongVersion, sizeof (wrongVersion)), kAudioBadPropertyError);

    // Without a configuration nothing decodes, and nothing is written.
    std::int16_t out[64] = {};
    // Starts at a value the call could not leave by chance, so the zero below shows that
    // decodePacket writes the count even when it fails.
    std::uint32_t frames = 99;
    const std::uint8_t packet[16] = { 1, 2, 3 };
    EXPECT_NE (converter->decodePacket (packet, sizeof (packet), out, 32, frames), kAudioNoError);
    EXPECT_EQ (frames, 0u);
}

// Gives the converter less room than a packet needs and puts marked samples behind the output, so
// a write past the limit shows up.
TEST (AudioConverter, GarbagePacketsFailWithoutWritingPastTheOutput)
{
    testkit::TemporaryFolder folder;
    auto e = encode (folder, "aac.m4a", 44100, 2, 16, { "-c:a", "aac" });
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ (AudioConverter::create (compressed (kAudioFormatMPEG4AAC, e.stream),
                                       AudioConverter::makeIntegerPcmDescription (44100, 2, 16), converter),
               kAudioNoError);
    ASSERT_EQ (converter->setDecompressionMagicCookie (e.stream.extraData.data(), std::uint32_t (e.stream.extraData.size())), kAudioNoError);

    // A fixed seed makes the garbage the same on every run, so a failure can be repeated.
    juce::Random random (7);
    std::vector<std::uint8_t> garbage (700);
    for (auto& b : garbage)
        b = std::uint8_t (random.nextInt (256));
    // Each round passes 30 bytes fewer, from 700 down to 130, so the decoder sees the same garbage
    // cut at 20 lengths.
    for (int n = 0; n < 20; ++n)
    {
        // 100 stereo frames take 200 samples, and the 8 behind them are guards that must keep
        // their fill value. The status is not checked, because random bytes may happen to decode;
        // only the bounds matter.
        std::vector<std::int16_t> out (100 * 2 + 8, 0x5A5A);
        std::uint32_t frames = 0;
        (void) converter->decodePacket (garbage.data(), std::uint32_t (garbage.size()) - std::uint32_t (n * 30), out.data(), 100, frames);
        EXPECT_LE (frames, 100u);
        for (std::size_t i = 200; i < out.size(); ++i)
            EXPECT_EQ (out[i], 0x5A5A);
    }

    // A real packet into an output of 100 frames: its other 924 frames are dropped.
    std::vector<std::int16_t> out (100 * 2 + 8, 0x5A5A);
    std::uint32_t frames = 0;
    // Clears what the garbage left in the decoder, so the real packet starts from a clean state.
    converter->reset();
    ASSERT_EQ (converter->decodePacket (e.stream.packets[1].data.data(), std::uint32_t (e.stream.packets[1].data.size()), out.data(), 100, frames), kAudioNoError);
    EXPECT_EQ (frames, 100u);
    for (std::size_t i = 200; i < out.size(); ++i)
        EXPECT_EQ (out[i], 0x5A5A);

    // Empty and oversized packets are refused before the decoder.
    EXPECT_EQ (converter->decodePacket (garbage.data(), 0, out.data(), 100, frames), kAudioCodecBadDataError);
    // 1048577 bytes, one more than 1 MiB. The buffer really has that size, so the length passed is
    // true and the refusal is for size alone.
    std::vector<std::uint8_t> huge ((1u << 20) + 1);
    EXPECT_EQ (converter->decodePacket (huge.data(), std::uint32_t (huge.size()), out.data(), 100, frames), kAudioCodecBadDataError);
}
