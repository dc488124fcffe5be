// REC-thread cost of a minute of recorded audio.
//
// ours-wav:  the audio thread's ring writes in 512-frame blocks and the
//            writer's steps (ring read, look-ahead limiter, 16-bit WAV
//            through the framework's writer, a flush every second), file
//            finished;
// sndfile:   libsndfile writing the same floats as 16-bit WAV;
// ours-aac:  the same path into the AAC format (192 kb/s fragmented MPEG-4).
// Printed: milliseconds per minute of audio, ours/peer time (below 1: ours
// is faster) and AAC speed as a multiple of real time.
//
// Then the upload's conversion of a ten-minute WAV recording to AAC (the
// share screens' first step) beside the ffmpeg command line's aac encoder
// at 192 kb/s on the same file (wall time, as the command runs apart),
// both as multiples of real time.
//
// Then the peak resident memory of uploading a 25 MiB AAC recording to a
// Mixcloud stand-in on 127.0.0.1 (HTTPS, in a child process, so that the
// body it keeps is not counted): the peak above the resident set before the
// upload (target: under 64 MiB), and whether the server received the part
// byte for byte.
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/recording/RecordingUpload.h"
#include "Source/recording/VqxThreadedWriter.h"

#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kBlock = 512;

struct Signal
{
    juce::AudioBuffer<float> planar;
    std::vector<float> interleaved;
};

const Signal& minuteOfMusic()
{
    static const Signal signal = [] {
        Signal s;
        const int frames = kRate * kSeconds;
        s.planar.setSize (2, frames);
        s.interleaved.resize ((std::size_t) frames * 2);
        std::mt19937 random (15);
        std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
        for (int i = 0; i < frames; ++i)
        {
            const double t = (double) i / kRate;
            // Some overs for the limiter to work on.
            const float beat = (i % 22050) < 300 ? 1.6f : 1.0f;
            const float l = beat * (float) (0.5 * std::sin (2 * M_PI * 220 * t) + 0.2 * std::sin (2 * M_PI * 1760 * t)) + noise (random);
            const float r = beat * (float) (0.5 * std::sin (2 * M_PI * 330 * t)) + noise (random);
            s.planar.setSample (0, i, l);
            s.planar.setSample (1, i, r);
            s.interleaved[(std::size_t) (2 * i)] = l;
            s.interleaved[(std::size_t) (2 * i + 1)] = r;
        }
        return s;
    }();
    return signal;
}

juce::File scratchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("djrecbench-") + name);
}

void recordMinute (juce::AudioFormat& format, const juce::File& file)
{
    const auto& signal = minuteOfMusic();
    file.deleteFile();
    auto* stream = new juce::FileOutputStream (file, 32768);
    std::unique_ptr<juce::AudioFormatWriter> formatWriter (format.createWriterFor (stream, kRate, 2, 16, {}, 0));
    vqxfrm::RecorderRing ring;
    vqxfrm::Compressor limiter;
    juce::TimeSliceThread thread ("REC Thread"); // not started: the steps run here
    vqxfrm::VqxThreadedWriter writer (std::move (formatWriter), stream, ring, thread, limiter,
                                      file.getFullPathName(), 0, nullptr);
    const int frames = signal.planar.getNumSamples();
    for (int start = 0; start < frames;)
    {
        // About a step's worth of audio-thread blocks, then the writer.
        for (int k = 0; k < 40 && start < frames; ++k, start += kBlock)
        {
            const int n = std::min (kBlock, frames - start);
            juce::AudioBuffer<float> block (const_cast<float* const*> (signal.planar.getArrayOfReadPointers()), 2, start, n);
            ring.write (block, n);
        }
        while (writer.writeFromRing() == 0)
        {
        }
    }
    writer.finish();
}

void oursWav (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    minuteOfMusic(); // synthesised before the timing, as for the peer
    const auto file = scratchFile ("ours.wav");
    for (auto _ : state)
        recordMinute (wav, file);
    file.deleteFile();
}

void oursAac (benchmark::State& state)
{
    vqxfrm::AacAudioFormat aac;
    minuteOfMusic(); // synthesised before the timing, as for the peer
    const auto file = scratchFile ("ours.m4a");
    for (auto _ : state)
        recordMinute (aac, file);
    file.deleteFile();
}

void sndfileWav (benchmark::State& state)
{
    const auto& signal = minuteOfMusic();
    const auto file = scratchFile ("sndfile.wav");
    for (auto _ : state)
    {
        SF_INFO info {};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        if (handle == nullptr)
        {
            state.SkipWithError ("libsndfile cannot write");
            break;
        }
        const sf_count_t frames = (sf_count_t) signal.interleaved.size() / 2;
        for (sf_count_t start = 0; start < frames; start += 22050)
            sf_writef_float (handle, signal.interleaved.data() + 2 * start, std::min<sf_count_t> (22050, frames - start));
        sf_close (handle);
    }
    file.deleteFile();
}

constexpr int kConversionMinutes = 10;

// Ten minutes of the signal as a 16-bit WAV recording, written once.
const juce::File& tenMinuteRecording()
{
    static const juce::File file = [] {
        const auto made = scratchFile ("ten-minutes.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (made.createOutputStream().release(), kRate, 2, 16, {}, 0));
        for (int minute = 0; writer != nullptr && minute < kConversionMinutes; ++minute)
            writer->writeFromAudioSampleBuffer (minuteOfMusic().planar, 0, minuteOfMusic().planar.getNumSamples());
        return made;
    }();
    return file;
}

void uploadConversion (benchmark::State& state)
{
    const auto& wav = tenMinuteRecording();
    const auto out = scratchFile ("converted.m4a");
    for (auto _ : state)
        if (! vqxfrm::RecordingUpload::convertToAac (wav, out, {}, {}))
            state.SkipWithError ("the conversion failed");
    out.deleteFile();
}

void ffmpegConversion (benchmark::State& state)
{
    const auto& wav = tenMinuteRecording();
    const auto out = scratchFile ("ffmpeg.m4a");
    for (auto _ : state)
    {
        juce::ChildProcess ffmpeg;
        if (! ffmpeg.start (juce::StringArray { "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac",
                                                "-b:a", "192k", out.getFullPathName() })
            || ! ffmpeg.waitForProcessToFinish (600000) || ffmpeg.getExitCode() != 0)
        {
            state.SkipWithError ("the ffmpeg command is missing or failed");
            break;
        }
    }
    out.deleteFile();
}

double uploadPeak = 0.0; // MiB above idle, as last measured

constexpr std::size_t kUploadBytes = (std::size_t) 25 << 20;

// The upload's bytes: pseudo-random, with runs of hyphens as a boundary has.
std::string uploadBytes()
{
    std::string bytes (kUploadBytes, '\0');
    std::uint32_t seed = 12345u;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = (i / 4096) % 7 == 0 ? '-' : (char) (seed >> 24);
    }
    return bytes;
}

std::int64_t statusKb (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const std::string prefix = std::string (field) + ":";
    while (std::getline (status, line))
        if (line.rfind (prefix, 0) == 0)
            return std::atoll (line.c_str() + prefix.size());
    return 0;
}

// A Mixcloud stand-in in a child process: it writes its address and CA file
// to the pipe `toParent` and answers each upload with "/dj/identical/" when
// the audio part is the expected bytes; it ends when the pipe `toChild`
// closes (the parent's end: the child closes its own copies first).
pid_t startUploadServer (const int toParent[2], const int toChild[2])
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    close (toParent[0]);
    close (toChild[1]);
    const int out = toParent[1], in = toChild[0];
    {
        testkit::LoopbackServer server (testkit::LoopbackServer::Tls::matchingHost);
        const auto expected = uploadBytes();
        server.handle ("/upload/", [&expected] (const testkit::LoopbackServer::Request& request) {
            const auto* part = request.formPart ("mp3");
            const bool same = part != nullptr && part->content == expected;
            testkit::LoopbackServer::Reply reply;
            reply.body = same ? R"({"result":{"key":"/dj/identical/"}})" : R"({"result":{"key":"/dj/different/"}})";
            return reply;
        });
        const auto where = server.baseUrl() + "\n" + server.caFile() + "\n";
        if (write (out, where.data(), where.size()) == (ssize_t) where.size())
        {
            char byte = 0;
            while (read (in, &byte, 1) > 0)
            {
            }
        }
    }
    _exit (0);
}

void uploadPeakMemory (benchmark::State& state)
{
    int toParent[2], toChild[2];
    if (pipe (toParent) != 0 || pipe (toChild) != 0)
    {
        state.SkipWithError ("no pipe");
        return;
    }
    const pid_t server = startUploadServer (toParent, toChild);
    if (server < 0)
    {
        state.SkipWithError ("no server process");
        return;
    }
    close (toParent[1]);
    close (toChild[0]);
    std::string where;
    for (char c = 0; std::count (where.begin(), where.end(), '\n') < 2 && read (toParent[0], &c, 1) == 1;)
        where += c;
    const auto lines = juce::StringArray::fromLines (juce::String (where).trim());

    const auto folder = scratchFile ("upload");
    folder.deleteRecursively();
    folder.createDirectory();
    platform::UserDefaults::setStandardFile (folder.getChildFile ("settings.json"));
    const auto savedUrl = platform::UrlSession::getSettings();
    auto url = savedUrl;
    url.caFile = lines[1].toStdString();
    platform::UrlSession::setSettings (url);
    platform::SecretStore secrets (folder.getChildFile ("settings.secrets"));
    secrets.write (vqxfrm::MixcloudApi::kTokenSecretName, "bench-token");
    vqxfrm::MixcloudApi::Config mixcloud;
    mixcloud.webBaseUrl = mixcloud.apiBaseUrl = lines[0].toStdString();
    mixcloud.clientId = "bench";
    vqxfrm::MixcloudApi::setup (mixcloud, &secrets);

    vqxfrm::RecordingUpload::Job job;
    job.audioID = { 5, 1, 1 };
    job.target = vqxfrm::RecordingUpload::mixcloud;
    job.recording = folder.getChildFile ("Rec-1.m4a");
    {
        const auto bytes = uploadBytes();
        job.recording.replaceWithData (bytes.data(), bytes.size());
    }
    job.title = "Peak memory";
    job.conversionFolder = folder.getChildFile ("conv");

    bool identical = lines.size() == 2;
    double peakMiB = 0.0;
    for (auto _ : state)
    {
        std::ofstream ("/proc/self/clear_refs") << "5"; // the peak starts again from the resident set
        const auto idleKb = statusKb ("VmRSS");
        const auto result = vqxfrm::RecordingUpload (job).run();
        peakMiB = std::max (peakMiB, (double) (statusKb ("VmHWM") - idleKb) / 1024.0);
        identical = identical && result.outcome == vqxfrm::RecordingUpload::Outcome::done && result.updatedURL == "/dj/identical/";
    }
    state.counters["peak_MiB_above_idle"] = peakMiB;
    if (! identical)
        state.SkipWithError ("the server did not receive the part byte for byte");

    vqxfrm::MixcloudApi::setup ({}, nullptr);
    platform::UrlSession::setSettings (savedUrl);
    platform::UserDefaults::setStandardFile ({});
    close (toChild[1]);
    close (toParent[0]);
    int status = 0;
    waitpid (server, &status, 0);
    folder.deleteRecursively();
    uploadPeak = peakMiB;
}

class Reporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                milliseconds[run.benchmark_name()] = run.benchmark_name().rfind ("convert", 0) == 0 ? run.GetAdjustedRealTime()
                                                                                                     : run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> milliseconds;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::RegisterBenchmark ("record60s/ours-wav", oursWav)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("record60s/sndfile", sndfileWav)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("record60s/ours-aac", oursAac)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("convert10min/upload", uploadConversion)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
    benchmark::RegisterBenchmark ("convert10min/ffmpeg", ffmpegConversion)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
    benchmark::RegisterBenchmark ("upload25MiB/peak-memory", uploadPeakMemory)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // A name as registered; the library may add "/iterations:1" and the like.
    const auto get = [&] (const char* name) {
        for (const auto& [run, ms] : reporter.milliseconds)
            if (run == name || run.rfind (std::string (name) + "/", 0) == 0)
                return ms;
        return 0.0;
    };
    const double ours = get ("record60s/ours-wav"), peer = get ("record60s/sndfile"), aac = get ("record60s/ours-aac");
    std::printf ("\nREC-thread CPU per minute of stereo 44.1 kHz audio\n");
    std::printf ("%-34s %10.2f ms\n", "ours: ring + limiter + WAV", ours);
    std::printf ("%-34s %10.2f ms\n", "libsndfile: 16-bit WAV", peer);
    std::printf ("%-34s %10.2f\n", "ours/peer", peer > 0.0 ? ours / peer : 0.0);
    std::printf ("%-34s %10.2f ms (%.0f x real time)\n", "ours: ring + limiter + AAC", aac, aac > 0.0 ? 60000.0 / aac : 0.0);
    const double upload = get ("convert10min/upload"), ffmpeg = get ("convert10min/ffmpeg");
    const double tenMinutesMs = kConversionMinutes * 60000.0;
    std::printf ("\nWAV to AAC (192 kb/s) of a %d-minute recording, wall time\n", kConversionMinutes);
    std::printf ("%-34s %10.0f ms (%.0f x real time)\n", "ours: the upload's conversion", upload, upload > 0.0 ? tenMinutesMs / upload : 0.0);
    std::printf ("%-34s %10.0f ms (%.0f x real time)\n", "ffmpeg -c:a aac -b:a 192k", ffmpeg, ffmpeg > 0.0 ? tenMinutesMs / ffmpeg : 0.0);
    std::printf ("\nUploading a 25 MiB recording (HTTPS, 127.0.0.1)\n");
    std::printf ("%-34s %10.1f MiB (target: under 64)\n", "peak resident set above idle", uploadPeak);
    tenMinuteRecording().deleteFile();
    benchmark::Shutdown();
    return 0;
}
