// Key, overview, loudness and the whole first pass of the analysis worker,
// per minute of audio, on a 3-minute track held in memory (a C major chord
// pad with a drum click track at 126 BPM, 44.1 kHz, whose level changes
// between sections), against:
//   - key: the QM DSP library's key detector (GetKeyMode, chromagram and
//     key profiles over the whole track);
//   - loudness: libebur128 over the whole track (integrated loudness and
//     sample peak), where ours measures one two-second chunk in k; the LU
//     difference between the two is printed for the track and for a track
//     with a quiet intro and breakdown.
// Overview and first pass have no peer. After the table: the key stage's
// peak heap memory on a 29-minute track, the whole worker on a 3-minute
// WAV file (decoding, files and all; with its CPU time and context
// switches, against the QM DSP library's beats, downbeats and key on the
// same audio in memory), and how long stopAnalyze blocks on a
// 60-minute track when the stop comes just before or just after the end of
// the first pass (the beat analyser's run and the key stages finish first).
// DJ_BENCH_SECONDS shortens the bench track, and the long tracks with it.

#include "TrackAnalysisBenchmark.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Kernels/KeyDetector.h"
#include "Source/analysis/Kernels/LoudnessMeter.h"
#include "Source/analysis/Kernels/WholeWaveAnalyzer.h"
#include "Source/analysis/Pipeline/AnalysisStarter.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"

#include <benchmark/benchmark.h>
#include <dsp/keydetection/GetKeyMode.h>
#include <dsp/tempotracking/DownBeat.h>
#include <ebur128.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Heap accounting for the memory figure: every operator new of the process
// is counted, current and peak.
namespace
{
std::atomic<std::int64_t> heapNow { 0 }, heapPeak { 0 };

void* counted (std::size_t size)
{
    void* p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    const auto now = heapNow.fetch_add ((std::int64_t) malloc_usable_size (p)) + (std::int64_t) malloc_usable_size (p);
    auto peak = heapPeak.load();
    while (now > peak && ! heapPeak.compare_exchange_weak (peak, now))
    {
    }
    return p;
}

void uncounted (void* p) noexcept
{
    if (p == nullptr)
        return;
    heapNow.fetch_sub ((std::int64_t) malloc_usable_size (p));
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return counted (size); }
void* operator new[] (std::size_t size) { return counted (size); }
void operator delete (void* p) noexcept { uncounted (p); }
void operator delete[] (void* p) noexcept { uncounted (p); }
void operator delete (void* p, std::size_t) noexcept { uncounted (p); }
void operator delete[] (void* p, std::size_t) noexcept { uncounted (p); }
// The nothrow forms too (the library's temporary buffers use them), so that
// every block is freed by the allocator that made it.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return counted (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept { uncounted (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { uncounted (p); }

namespace
{
constexpr int kRate = 44100;
// The track's length, 180 s (DJ_BENCH_SECONDS=N: N s, at least 20, for a
// quick run).
const int kSeconds = [] {
    const char* text = std::getenv ("DJ_BENCH_SECONDS");
    return text != nullptr && std::atoi (text) > 0 ? std::max (20, std::atoi (text)) : 180;
}();
constexpr int kChunk = 2 * kRate;

// The bench track: sections of different level so that the loudness gate
// and the 1-in-k sampling matter.
std::vector<float> makeTrack (int seconds, bool quietSections)
{
    auto pad = testkit::chordPad (3, false, kRate, seconds, 440.0, 2.0, 0.3);
    const auto clicks = testkit::drumClickTrack (126.0, kRate, pad.size());
    for (std::size_t i = 0; i < pad.size(); ++i)
    {
        const double t = (double) i / kRate;
        double level = 1.0;
        if (quietSections && (t < 30.0 || (t >= 100.0 && t < 125.0)))
            level = 0.1;
        pad[i] = (float) (level * (pad[i] + 0.45f * clicks[i]));
    }
    return pad;
}

const std::vector<float>& track()
{
    static const auto signal = makeTrack (kSeconds, true);
    return signal;
}

// The chunk on the 16-bit scale as the worker keeps it.
void sixteenBitChunk (const std::vector<float>& signal, std::size_t at, std::int32_t n, std::vector<float>& out)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float s = signal[(at + (std::size_t) i) % signal.size()];
        out[(std::size_t) i] = (float) (std::int16_t) std::clamp (s * 32768.0f, -32768.0f, 32767.0f);
    }
}

struct Outcome
{
    double seconds = 1e30; // best of the iterations
    std::string note;
    // False for a benchmark the filter left out: its row says so instead
    // of figures.
    bool ran() const noexcept { return seconds < 1e30; }
};
std::map<std::string, Outcome> outcomes;

void record (const std::string& name, double seconds, std::string note)
{
    auto& o = outcomes[name];
    o.seconds = std::min (o.seconds, seconds);
    o.note = std::move (note);
}

template <typename Work>
void timed (benchmark::State& state, const std::string& name, Work&& work)
{
    vqxfrm::LogSink::setEnabled (false);
    track();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto note = work();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        record (name, seconds, note);
    }
}

// Ours: the key signal collected chunk by chunk, then the four stages.
std::string keyOurs (const std::vector<float>& signal, std::int64_t frames)
{
    Analyzer present; // the key kernels only check that a beat analyser exists
    KeyDetector key;
    const auto total = frames - 1;
    key.prepare (total, kRate, 2);
    std::vector<float> left ((std::size_t) kChunk), right ((std::size_t) kChunk);
    for (std::int64_t at = 0; at < total && ! key.isFull(); at += kChunk)
    {
        const auto n = (std::int32_t) std::min<std::int64_t> (kChunk, total - at);
        sixteenBitChunk (signal, (std::size_t) at, n, left);
        std::copy_n (left.begin(), n, right.begin());
        key.collect (left.data(), right.data(), n, &present);
    }
    const auto code = key.detect (&present, [] (int) {});
    return KeyDetector::keyName (code);
}

// The QM DSP library's key of `signal` (its last answer), 0 for none.
int qmKeyOf (const std::vector<float>& signal)
{
    GetKeyMode detector (kRate, 440.0f, 10.0, 10.0);
    const auto block = detector.getBlockSize(), hop = detector.getHopSize();
    std::vector<double> frame (block);
    int key = 0;
    for (std::size_t at = 0; at + block <= signal.size(); at += hop)
    {
        std::copy_n (signal.data() + at, block, frame.data());
        key = detector.process (frame.data());
    }
    return key;
}

std::string keyQm()
{
    const int key = qmKeyOf (track());
    static const char* const names[25] = { "-",  "C",  "Db",  "D",  "Eb",  "E",  "F#",  "G",  "Ab",
                                           "A",  "Bb", "B",   "Cm", "C#m", "Dm", "Ebm", "Em", "Fm",
                                           "F#m", "Gm", "G#m", "Am", "Bbm", "Bm", "-" };
    return names[std::clamp (key, 0, 24)];
}

std::string overviewOurs()
{
    const auto& signal = track();
    const auto total = (std::int64_t) signal.size() - 1;
    analyzer::WholeWaveAnalyzer overview;
    overview.setup (kRate, total);
    std::vector<double> mono ((std::size_t) kChunk);
    for (std::int64_t at = 0; at < total; at += kChunk)
    {
        const auto n = (std::int32_t) std::min<std::int64_t> (kChunk, total - at);
        for (std::int32_t i = 0; i < n; ++i)
            mono[(std::size_t) i] = (double) (std::int16_t) std::clamp (signal[(std::size_t) (at + i)] * 32768.0f,
                                                                        -32768.0f, 32767.0f)
                                  * 3.0517578125e-05;
        overview.append (mono.data(), n);
    }
    return std::to_string (overview.getColumnsMade()) + " columns";
}

double loudnessOfGain (float gain) { return -10.0 - 20.0 * std::log10 ((double) gain); }

// Ours: one chunk in k into the meter; returns the integrated loudness.
double loudnessOursOf (const std::vector<float>& signal, float* peak = nullptr)
{
    const auto total = (std::int64_t) signal.size() - 1;
    const auto seconds = (std::uint32_t) (total / kRate);
    LoudnessMeter meter (kRate);
    std::vector<float> left ((std::size_t) kChunk);
    std::uint32_t chunkIndex = 0;
    for (std::int64_t at = 0; at < total; at += kChunk, ++chunkIndex)
    {
        const auto n = (std::int32_t) std::min<std::int64_t> (kChunk, total - at);
        if (chunkIndex % LoudnessMeter::chunkStride (seconds) != 0)
            continue;
        sixteenBitChunk (signal, (std::size_t) at, n, left);
        meter.feed (chunkIndex, seconds, left.data(), left.data(), n);
    }
    const auto levels = meter.results();
    if (peak != nullptr)
        *peak = levels.peak;
    return loudnessOfGain (levels.gain);
}

double loudnessWholeOf (const std::vector<float>& signal, double* peak = nullptr)
{
    ebur128_state* state = ebur128_init (2, kRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    std::vector<float> interleaved (2 * 4096);
    for (std::size_t at = 0; at < signal.size(); at += 4096)
    {
        const auto n = std::min<std::size_t> (4096, signal.size() - at);
        for (std::size_t i = 0; i < n; ++i)
            interleaved[2 * i] = interleaved[2 * i + 1] = signal[at + i];
        ebur128_add_frames_float (state, interleaved.data(), n);
    }
    double loudness = 0.0, p0 = 0.0, p1 = 0.0;
    ebur128_loudness_global (state, &loudness);
    ebur128_sample_peak (state, 0, &p0);
    ebur128_sample_peak (state, 1, &p1);
    ebur128_destroy (&state);
    if (peak != nullptr)
        *peak = std::max (p0, p1);
    return loudness;
}

// The worker's first pass over the track in memory: 16-bit conversion, the
// beat analyser (its run included, as the pass makes it), overview, loudness
// and key signal, chunk by chunk.
std::string firstPassOurs()
{
    const auto& signal = track();
    const auto total = (std::int32_t) signal.size() - 1;
    const auto seconds = (std::uint32_t) (total / kRate);
    Analyzer beats;
    beats.setup (kRate, total, 32, 0);
    analyzer::WholeWaveAnalyzer overview;
    overview.setup (kRate, total);
    LoudnessMeter meter (kRate);
    KeyDetector key;
    key.prepare (total, kRate, 2);
    std::vector<float> left ((std::size_t) kChunk), right ((std::size_t) kChunk);
    std::vector<double> mono ((std::size_t) kChunk);
    std::uint32_t chunkIndex = 0;
    for (std::int32_t at = 0; at < total; at += kChunk, ++chunkIndex)
    {
        const auto n = std::min (kChunk, total - at);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const float s = signal[(std::size_t) (at + i)];
            const auto m = (std::int16_t) std::clamp (std::trunc (s * 32768.0f), -32768.0f, 32767.0f);
            left[(std::size_t) i] = right[(std::size_t) i] = (float) (std::int16_t) std::clamp (s * 32768.0f, -32768.0f, 32767.0f);
            mono[(std::size_t) i] = (double) m * 3.0517578125e-05;
        }
        if (beats.acceptsInput())
        {
            beats.processBlock (left.data(), right.data(), n);
            if (! beats.acceptsInput())
                beats.run();
        }
        overview.append (mono.data(), n);
        meter.feed (chunkIndex, seconds, left.data(), right.data(), n);
        if (! key.isFull())
            key.collect (left.data(), right.data(), n, &beats);
    }
    char note[64];
    std::snprintf (note, sizeof note, "%.2f BPM", beats.getResultTempo());
    return note;
}

void BM_KeyOurs (benchmark::State& state)
{
    timed (state, "key ours", [] { return keyOurs (track(), (std::int64_t) track().size()); });
}
void BM_KeyQm (benchmark::State& state) { timed (state, "key qm-dsp", keyQm); }
void BM_Overview (benchmark::State& state) { timed (state, "overview ours", overviewOurs); }
void BM_LoudnessOurs (benchmark::State& state)
{
    timed (state, "loudness ours", [] {
        char note[64];
        std::snprintf (note, sizeof note, "%.2f LUFS", loudnessOursOf (track()));
        return std::string (note);
    });
}
void BM_LoudnessWhole (benchmark::State& state)
{
    timed (state, "loudness libebur128", [] {
        char note[64];
        std::snprintf (note, sizeof note, "%.2f LUFS", loudnessWholeOf (track()));
        return std::string (note);
    });
}
void BM_FirstPass (benchmark::State& state) { timed (state, "first pass ours", firstPassOurs); }

// ---------------------------------------------------------------------------
// One-off measurements.

std::int64_t keyStagePeakBytes (int minutes, std::string& keyName)
{
    const auto loop = makeTrack (60, false); // one minute, repeated
    const std::int64_t frames = (std::int64_t) minutes * 60 * kRate;
    const auto before = heapNow.load();
    heapPeak = before;
    keyName = keyOurs (loop, frames);
    return heapPeak.load() - before;
}

bool writeWav (const juce::File& file, const std::vector<float>& mono, int seconds)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const std::int64_t total = (std::int64_t) seconds * kRate;
    for (std::int64_t at = 0; at < total; at += (std::int64_t) mono.size())
    {
        const auto n = (int) std::min<std::int64_t> ((std::int64_t) mono.size(), total - at);
        const float* channels[2] = { mono.data(), mono.data() };
        if (! writer->writeFromFloatArrays (channels, 2, n))
            return false;
    }
    return true;
}

class Receiver : public analyzer::CAnalyzerCB
{
public:
    std::mutex lock;
    std::condition_variable changed;
    std::int32_t progress = -1;
    bool done = false;
    std::int32_t status = 0;
    juce::String key;
    float gain = 0.0f;

    std::int32_t onAnalyzeProgress (AudioID, juce::String, std::int32_t value) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            progress = value;
        }
        changed.notify_all();
        return 0;
    }
    std::int32_t onBeatGrid (AudioID, juce::String, const db::sBeatInfo*, std::int32_t) override { return 0; }
    std::int32_t onAnalyzeResult (AudioID, juce::String, juce::String, std::int32_t s, const analyzer::AnalyzeResult& r,
                                  juce::String k) override
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            done = true;
            status = s;
            key = k;
            gain = r.gain;
        }
        changed.notify_all();
        return 0;
    }
    std::int32_t onWholeWave (AudioID, juce::String, const db::sWholeWaveInfo*, std::int32_t) override { return 0; }
    std::int32_t onSongStruct (AudioID, juce::String, std::int32_t, const db::SongStructInfo&) override { return 0; }
};

void startWorker (std::int64_t id, const juce::File& file, Receiver& receiver)
{
    analyzer::AnalysisStartRequest request;
    request.track.uniqueId = id;
    request.location = file.getFullPathName();
    request.fields = analyzer::requestFieldsFromFlagWord (analyzer::requestbits::kBeatAnalysis);
    while (! analyzer::startAnalyzeWorker (request, &receiver))
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

// The peer of the whole worker: the QM DSP library's beat tracking
// (complex spectral difference, 1024/512, TempoTrackV2), its downbeats (4/4)
// and its key detector over `seconds` of `mono` repeated, as a driver of the
// library runs them; answers the number of beats found.
std::size_t wholeQm (const std::vector<float>& mono, int seconds)
{
    std::vector<float> signal ((std::size_t) seconds * kRate);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = mono[i % mono.size()];
    DownBeat downBeat ((float) kRate, 16, kQmBeatStep);
    const auto beats = qmBeats (signal, &downBeat);
    std::size_t decimated = 0;
    const float* audio = downBeat.getBufferedAudio (decimated);
    std::vector<int> downbeats;
    downBeat.setBeatsPerBar (4);
    downBeat.findDownBeats (audio, decimated, beats, downbeats);
    qmKeyOf (signal);
    return beats.size();
}

// The process's CPU time and context switches so far, all threads
// together: the worker's hand-offs between its threads show as switches.
struct ProcessUsage
{
    double cpuSeconds = 0.0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
};

ProcessUsage processUsage()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1e-6; };
    return { seconds (usage.ru_utime) + seconds (usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw };
}

double wholeWorkerSeconds (const juce::File& file, std::string& note)
{
    Receiver receiver;
    const auto start = std::chrono::steady_clock::now();
    startWorker (1000, file, receiver);
    std::unique_lock<std::mutex> hold (receiver.lock);
    receiver.changed.wait (hold, [&] { return receiver.done; });
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    note = "key " + receiver.key.toStdString() + ", status " + std::to_string (receiver.status);
    return seconds;
}

// Starts the track, waits for the given progress and times stopAnalyze.
double stopSeconds (const juce::File& file, std::int64_t id, std::int32_t stopAt)
{
    Receiver receiver;
    startWorker (id, file, receiver);
    {
        std::unique_lock<std::mutex> hold (receiver.lock);
        receiver.changed.wait (hold, [&] { return receiver.progress >= stopAt || receiver.done; });
    }
    AudioID track;
    track.uniqueId = id;
    const auto start = std::chrono::steady_clock::now();
    analyzer::CAnalyzerIF::getInstance()->stopAnalyze (track);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void printTable()
{
    const double minutes = kSeconds / 60.0;
    std::printf ("\nTrack analysis of a %d s chord pad with clicks (quiet intro and breakdown), %d Hz, one core "
                 "(best of the iterations)\n",
                 kSeconds, kRate);
    std::printf ("%-22s %18s %14s %12s  %s\n", "stage", "ms per audio min", "x real time", "ours/peer", "result");
    auto row = [&] (const char* name, const char* peer) {
        const auto& o = outcomes[name];
        if (! o.ran())
        {
            std::printf ("%-22s %18s\n", name, "not run");
            return;
        }
        char ratio[32] = "-";
        if (peer != nullptr && outcomes[peer].ran())
            std::snprintf (ratio, sizeof ratio, "%.3f", o.seconds / outcomes[peer].seconds);
        std::printf ("%-22s %18.2f %14.1f %12s  %s\n", name, o.seconds * 1000.0 / minutes, kSeconds / o.seconds, ratio,
                     o.note.c_str());
    };
    row ("key ours", "key qm-dsp");
    row ("key qm-dsp", nullptr);
    row ("overview ours", nullptr);
    row ("loudness ours", "loudness libebur128");
    row ("loudness libebur128", nullptr);
    row ("first pass ours", nullptr);
    std::printf ("Target: the first pass at 150x real time or more.\n");

    std::printf ("\nLoudness from one chunk in k against libebur128 over the whole track:\n");
    for (bool quiet : { false, true })
    {
        const auto signal = quiet ? track() : makeTrack (kSeconds, false);
        float ourPeak = 0.0f;
        double wholePeak = 0.0;
        const double ours = loudnessOursOf (signal, &ourPeak), whole = loudnessWholeOf (signal, &wholePeak);
        std::printf ("  %-34s ours %.2f LUFS, whole %.2f LUFS, difference %+.2f LU; peak %.4f vs %.4f\n",
                     quiet ? "with quiet intro and breakdown:" : "steady level:", ours, whole, ours - whole,
                     (double) ourPeak, wholePeak);
    }

    std::string keyName;
    // The long tracks shortened with the bench track for a quick run.
    const bool quick = kSeconds < 180;
    const int keyMinutes = quick ? 1 : 29, longSeconds = quick ? 120 : 3600;
    const auto bytes = keyStagePeakBytes (keyMinutes, keyName);
    std::printf ("\nKey stage on a %d-minute track: peak heap %.1f MB (target under 128 MB), key %s\n", keyMinutes,
                 (double) bytes / (1024.0 * 1024.0), keyName.c_str());

    // The worker end to end on files.
    testkit::TemporaryFolder folder;
    folder.file ("Documents").createDirectory();
    platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    const auto three = folder.file ("three.wav");
    const auto sixty = folder.file ("sixty.wav");
    const auto minute = makeTrack (60, false);
    if (! writeWav (three, minute, kSeconds) || ! writeWav (sixty, minute, longSeconds))
    {
        std::printf ("cannot write the bench files\n");
        return;
    }
    std::string note;
    const auto usageBefore = processUsage();
    const double whole = wholeWorkerSeconds (three, note);
    const auto usageAfter = processUsage();
    std::printf ("Worker end to end on a %d s WAV file (decoding on its own thread, files written): %.0f ms, "
                 "%.1fx real time (%s)\n",
                 kSeconds, whole * 1000.0, kSeconds / whole, note.c_str());
    std::printf ("  its threads: %.2f CPU-s (%.2f CPU-s per audio minute), %ld voluntary and %ld involuntary "
                 "context switches\n",
                 usageAfter.cpuSeconds - usageBefore.cpuSeconds,
                 (usageAfter.cpuSeconds - usageBefore.cpuSeconds) * 60.0 / kSeconds,
                 usageAfter.voluntarySwitches - usageBefore.voluntarySwitches,
                 usageAfter.involuntarySwitches - usageBefore.involuntarySwitches);
    const auto peerBefore = processUsage();
    const auto peerBeats = wholeQm (minute, kSeconds);
    const auto peerAfter = processUsage();
    const double ourCpu = usageAfter.cpuSeconds - usageBefore.cpuSeconds;
    const double peerCpu = peerAfter.cpuSeconds - peerBefore.cpuSeconds;
    std::printf ("  qm-dsp beats, downbeats and key on the same audio in memory: %.2f CPU-s (%zu beats); "
                 "ours/peer %.2f\n",
                 peerCpu, peerBeats, ourCpu / std::max (peerCpu, 1e-9));
    for (int stopAt : { 50, 95, 96 })
    {
        const double seconds = stopSeconds (sixty, 2000 + stopAt, stopAt);
        std::printf ("stopAnalyze on a %d-minute track at progress %d: blocked %.0f ms\n", longSeconds / 60, stopAt,
                     seconds * 1000.0);
    }
    analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
    platform::DocumentsFolder::set ({});
}
} // namespace

void registerTrackAnalysisBenchmarks()
{
    for (auto [name, function] : std::initializer_list<std::pair<const char*, void (*) (benchmark::State&)>> {
             { "Key/ours", BM_KeyOurs },
             { "Key/qm-dsp", BM_KeyQm },
             { "Overview/ours", BM_Overview },
             { "Loudness/ours", BM_LoudnessOurs },
             { "Loudness/libebur128", BM_LoudnessWhole },
             { "FirstPass/ours", BM_FirstPass } })
        benchmark::RegisterBenchmark (name, function)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
}

void printTrackAnalysisTable() { printTable(); }
