// A downloading SoundCloud track's frame map is rebuilt from the start of the
// bytes after every 98,304-byte piece. This measures the whole download's
// rebuilds over a 10-minute 320 kbit/s MP3 and a 10-minute AAC .m4a, against
// libavformat demuxing the complete file once, and prints the ratio.
//
// A Beatport download instead builds its map once, from the first 8,192-byte
// chunk that completes the sample table, and then looks up the playable time
// after every chunk: measured over the same .m4a against the same demux.
//
// DJ_FRAMEMAP_SECONDS overrides the length (seconds) for a quicker run.

#include "Source/streaming/Beatport/BeatportTrackTransfer.h"
#include "Source/streaming/SoundCloud/FrameMapAnalyzerMP4.h"
#include "support/codec/CodecFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

constexpr juce::int64 kPiece = 98304;

struct Fixture
{
    juce::File file;
    std::vector<std::uint8_t> bytes;
};

const Fixture& fixture (const char* name, const juce::StringArray& arguments)
{
    struct Folder
    {
        Folder() { dir.createDirectory(); }
        ~Folder() { dir.deleteRecursively(); }
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("framemap", "");
    };
    static Folder folder;
    static std::map<std::string, Fixture> made;
    auto& f = made[name];
    if (f.bytes.empty())
    {
        const char* env = std::getenv ("DJ_FRAMEMAP_SECONDS");
        const double seconds = env != nullptr ? std::atof (env) : 600.0;
        const auto pcm = testkit::makeTonePcm (44100, 2, 16, size_t (seconds * 44100), 440.0);
        f.file = folder.dir.getChildFile (name);
        if (testkit::encodeWithFfmpeg (pcm, f.file, arguments))
            f.bytes = testkit::readBytes (f.file);
    }
    return f;
}

const Fixture& mp3() { return fixture ("ten.mp3", { "-c:a", "libmp3lame", "-b:a", "320k" }); }
const Fixture& m4a() { return fixture ("ten.m4a", { "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart" }); }

// Every rebuild the download makes, one per piece.
size_t rebuildPerPiece (const Fixture& f, bool isMp3)
{
    soundcloud::FrameMap map;
    int rate = 0;
    const auto total = (juce::int64) f.bytes.size();
    const auto* bytes = reinterpret_cast<const char*> (f.bytes.data());
    for (juce::int64 have = std::min (kPiece, total);; have = std::min (have + kPiece, total))
    {
        if (isMp3)
            soundcloud::buildMp3FrameMap (bytes, have, total, map, rate);
        else
            soundcloud::analyseMp4FrameMap (bytes, have, map, rate);
        if (have == total)
            break;
    }
    return map.size();
}

// What a Beatport download does with the map: built once, looked up per chunk.
juce::uint64 beatportMapOnce (const Fixture& f)
{
    constexpr juce::int64 kChunk = 8192;
    soundcloud::FrameMap map;
    int rate = 0;
    juce::uint64 playable = 0;
    const auto total = (juce::int64) f.bytes.size();
    const auto* bytes = reinterpret_cast<const char*> (f.bytes.data());
    for (juce::int64 have = std::min (kChunk, total);; have = std::min (have + kChunk, total))
    {
        if (map.empty())
            soundcloud::analyseMp4FrameMap (bytes, have, map, rate);
        else
            playable = beatport::BeatportTrackTransfer::playableTime (map, have);
        if (have == total)
            break;
    }
    return playable;
}

size_t demuxOnce (const Fixture& f)
{
    testkit::DemuxedStream stream;
    testkit::demuxFile (f.file, stream);
    return stream.packets.size();
}

double secondsOf (const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void BM_Mp3RebuildPerPiece (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (rebuildPerPiece (mp3(), true));
}

void BM_Mp4RebuildPerPiece (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (rebuildPerPiece (m4a(), false));
}

void BM_Mp4BeatportMapOnce (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (beatportMapOnce (m4a()));
}

void BM_Mp3Libavformat (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (demuxOnce (mp3()));
}

void BM_Mp4Libavformat (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (demuxOnce (m4a()));
}

// Prints rebuilds ÷ one libavformat demux, per format, and the Beatport
// download's map work ÷ the same demux.
void BM_Ratio (benchmark::State& state)
{
    for (auto _ : state)
    {
        const double mp3Rebuilds = secondsOf ([] { rebuildPerPiece (mp3(), true); });
        const double mp3Demux = secondsOf ([] { demuxOnce (mp3()); });
        const double m4aRebuilds = secondsOf ([] { rebuildPerPiece (m4a(), false); });
        const double m4aDemux = secondsOf ([] { demuxOnce (m4a()); });
        const double m4aOnce = secondsOf ([] { beatportMapOnce (m4a()); });
        state.counters["mp3_ratio"] = mp3Rebuilds / mp3Demux;
        state.counters["m4a_ratio"] = m4aRebuilds / m4aDemux;
        state.counters["m4a_beatport_ratio"] = m4aOnce / m4aDemux;
        std::printf ("MP3: rebuilds per piece %.3f s, libavformat %.3f s, ratio %.1f\n", mp3Rebuilds, mp3Demux,
                     mp3Rebuilds / mp3Demux);
        std::printf ("M4A: rebuilds per piece %.3f s, libavformat %.3f s, ratio %.1f\n", m4aRebuilds, m4aDemux,
                     m4aRebuilds / m4aDemux);
        std::printf ("M4A: Beatport map once with lookups per chunk %.3f s, libavformat %.3f s, ratio %.2f\n", m4aOnce,
                     m4aDemux, m4aOnce / m4aDemux);
    }
}

} // namespace

BENCHMARK (BM_Mp3RebuildPerPiece)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Mp4RebuildPerPiece)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Mp4BeatportMapOnce)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Mp3Libavformat)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Mp4Libavformat)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_Ratio)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK_MAIN();
