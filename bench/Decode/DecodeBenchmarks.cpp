// Decode throughput per format, in seconds of audio decoded per second, of
// our readers (through the reader factory, delivering stereo float frames)
// against FFmpeg's libavformat/libavcodec decoding the same 5-minute file in
// the same run. Prints the ratio ours / FFmpeg per format at the end.

#include "DecodeFormats.h"
#include "FFmpegDecoder.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "tests/Audio/AudioSource/reader/AudioFileWriters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

// Best throughput per format and decoder, for the closing ratio lines.
std::map<std::string, std::map<std::string, double>> bestThroughput;

void record (benchmark::State& state, const std::string& format, const std::string& decoder, std::int64_t frames,
             double seconds)
{
    const double throughput = seconds > 0.0 ? ((double) frames / kRate) / seconds : 0.0;
    state.counters["audio_s_per_s"] = throughput;
    auto& best = bestThroughput[format][decoder];
    best = std::max (best, throughput);
}

void oursDecode (benchmark::State& state, decodebench::DecodeFormat format)
{
    const auto file = files().fileFor (format);
    std::vector<vqxfrm::Float2> block (kReadBlock);
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        vqxfrm::AbstractReaderPtr reader (vqxfrm::AudioReaderFactory::getInstance().createReaderFor (file.getFullPathName()));
        if (! reader)
        {
            state.SkipWithError ("no reader opened the file");
            return;
        }
        const std::int64_t length = reader->getLength();
        for (std::int64_t at = 0; at < length; at += kReadBlock)
            reader->read (at, block.data(), kReadBlock);
        benchmark::DoNotOptimize (block.data());
        record (state, format.name, "ours", length, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}

void ffmpegDecode (benchmark::State& state, decodebench::DecodeFormat format)
{
    const auto file = files().fileFor (format);
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto frames = decodebench::decodeWithFFmpeg (file);
        if (frames < 0)
        {
            state.SkipWithError ("FFmpeg could not decode the file");
            return;
        }
        record (state, format.name, "FFmpeg", frames, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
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

    std::printf ("\nDecode throughput of a %d-second track (seconds of audio per second, best of 3):\n", kSeconds);
    for (const auto& row : decodebench::decodeFormats())
    {
        const std::string format = row.name;
        if (bestThroughput.count (format) == 0)
            continue; // filtered out of this run
        const auto& decoders = bestThroughput[format];
        const auto ours = decoders.count ("ours") != 0 ? decoders.at ("ours") : 0.0;
        const auto peer = decoders.count ("FFmpeg") != 0 ? decoders.at ("FFmpeg") : 0.0;
        std::printf ("%-6s ours %9.1f  FFmpeg %9.1f  ratio ours/FFmpeg %.2f\n", format.c_str(), ours, peer,
                     peer > 0.0 ? ours / peer : 0.0);
    }
    return 0;
}
