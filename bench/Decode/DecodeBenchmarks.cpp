// Decode throughput per format, in seconds of audio decoded per second, of
// our readers (through the reader factory, delivering stereo float frames;
// the ALAC file straight to the ALAC reader, which the factory would offer
// it only after the AAC reader) against FFmpeg's libavformat/libavcodec
// decoding the same 5-minute file in the same run. Both wall time and CPU
// time of the whole process are taken (our readers read ahead on a thread
// of their own). Prints the ratio ours / FFmpeg time (below 1: ours is
// faster) per format at the end.

#include "DecodeFormats.h"
#include "FFmpegDecoder.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadAlac.h"
#include "tests/Audio/AudioSource/reader/AudioFileWriters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kSeconds = 300;
constexpr int kReadBlock = 4096; // frames per read, as the paged sources read

// The benchmark's files, made once per run and removed at the end.
struct BenchFiles
{
    BenchFiles()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dj-decode-bench", "", false);
        folder.createDirectory();
        signal = testfiles::testSignal ({ kRate, 2, 16 }, kRate * kSeconds, 441.0);
    }

    ~BenchFiles() { folder.deleteRecursively(); }

    juce::File fileFor (const decodebench::DecodeFormat& format)
    {
        auto file = folder.getChildFile (juce::String ("track") + format.extension);
        if (! file.existsAsFile() && ! format.makeFile (file, signal, kRate))
            return {};
        return file;
    }

    juce::File folder;
    std::vector<std::int32_t> signal;
};

BenchFiles& files()
{
    static BenchFiles instance;
    return instance;
}

// CPU time of every thread of the process, in seconds.
double processCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

// Wall and CPU clocks of one decode.
struct Stopwatch
{
    double wallStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    double cpuStart = processCpuSeconds();
    double wall() const { return juce::Time::getMillisecondCounterHiRes() / 1000.0 - wallStart; }
    double cpu() const { return processCpuSeconds() - cpuStart; }
};

// Best throughput per format and decoder (wall and CPU), for the closing lines.
std::map<std::string, std::map<std::string, std::pair<double, double>>> bestThroughput;

void record (benchmark::State& state, const std::string& format, const std::string& decoder, std::int64_t frames,
             const Stopwatch& watch)
{
    const double wall = watch.wall(), cpu = watch.cpu();
    const double audio = (double) frames / kRate;
    const double wallThroughput = wall > 0.0 ? audio / wall : 0.0;
    const double cpuThroughput = cpu > 0.0 ? audio / cpu : 0.0;
    state.counters["audio_s_per_wall_s"] = wallThroughput;
    state.counters["audio_s_per_cpu_s"] = cpuThroughput;
    auto& best = bestThroughput[format][decoder];
    best.first = std::max (best.first, wallThroughput);
    best.second = std::max (best.second, cpuThroughput);
}

vqxfrm::AbstractReader* openReader (const decodebench::DecodeFormat& format, const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (std::string (format.name) != "ALAC")
        return vqxfrm::AudioReaderFactory::getInstance().createReaderFor (path);
    vqxfrm::FileReadAlacFactory alac;
    auto* reader = alac.createReader (path);
    if (reader != nullptr && ! reader->open (path))
    {
        delete reader;
        reader = nullptr;
    }
    return reader;
}

void oursDecode (benchmark::State& state, decodebench::DecodeFormat format)
{
    const auto file = files().fileFor (format);
    std::vector<vqxfrm::Float2> block (kReadBlock);
    for (auto _ : state)
    {
        const Stopwatch watch;
        vqxfrm::AbstractReaderPtr reader (openReader (format, file));
        if (! reader)
        {
            state.SkipWithError ("no reader opened the file");
            return;
        }
        const std::int64_t length = reader->getLength();
        for (std::int64_t at = 0; at < length; at += kReadBlock)
            reader->read (at, block.data(), kReadBlock);
        benchmark::DoNotOptimize (block.data());
        record (state, format.name, "ours", length, watch);
    }
}

void ffmpegDecode (benchmark::State& state, decodebench::DecodeFormat format)
{
    const auto file = files().fileFor (format);
    for (auto _ : state)
    {
        const Stopwatch watch;
        const auto frames = decodebench::decodeWithFFmpeg (file);
        if (frames < 0)
        {
            state.SkipWithError ("FFmpeg could not decode the file");
            return;
        }
        record (state, format.name, "FFmpeg", frames, watch);
    }
}
} // namespace

int main (int argc, char** argv)
{
    for (const auto& format : decodebench::decodeFormats())
    {
        benchmark::RegisterBenchmark ((std::string ("Decode/") + format.name + "/ours").c_str(), oursDecode, format)
            ->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
        benchmark::RegisterBenchmark ((std::string ("Decode/") + format.name + "/FFmpeg").c_str(), ffmpegDecode, format)
            ->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nDecode of a %d-second track, best of 3: seconds of audio per second of wall time and of CPU time\n"
                 "(all threads); ratios are ours / FFmpeg time (below 1: ours is faster)\n",
                 kSeconds);
    std::printf ("%-6s %12s %12s %12s %12s %10s %10s\n", "format", "ours wall", "ours CPU", "FFmpeg wall", "FFmpeg CPU",
                 "wall ratio", "CPU ratio");
    for (const auto& row : decodebench::decodeFormats())
    {
        const std::string format = row.name;
        if (bestThroughput.count (format) == 0)
            continue; // filtered out of this run
        const auto& decoders = bestThroughput[format];
        const auto ours = decoders.count ("ours") != 0 ? decoders.at ("ours") : std::pair<double, double>();
        const auto peer = decoders.count ("FFmpeg") != 0 ? decoders.at ("FFmpeg") : std::pair<double, double>();
        std::printf ("%-6s %12.1f %12.1f %12.1f %12.1f %10.2f %10.2f\n", format.c_str(), ours.first, ours.second,
                     peer.first, peer.second, ours.first > 0.0 ? peer.first / ours.first : 0.0,
                     ours.second > 0.0 ? peer.second / ours.second : 0.0);
    }
    return 0;
}
