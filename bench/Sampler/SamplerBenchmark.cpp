// The sampler unit's audio-thread time per 256-frame block at 44.1 kHz, as a
// share of the block's duration (5.8 ms), for:
//  - sixteen idle tracks (clips loaded, nothing playing);
//  - eight synced two-beat loops gridded at 125 BPM following a 120 BPM
//    master (tempo 0.96 through the stretch stage), eight tracks idle.
// Each case renders 60 s of blocks after a warm-up and reports the mean, the
// 99.9th percentile and the worst block. Printed after Google Benchmark's
// report.
//
// Also the tap-to-sound latency of a pad: the shipped "Clapsnare" sample
// loaded as the sampler pads load it (played to its end), launched as a
// pad press launches it between two blocks, 200 times at different places
// in the block grid; the frames from the launch to the first non-zero
// output sample (mean and worst, in frames and ms, offline: the unit's own
// delay, not a device's buffers).

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/ClipSlotManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vqxfrm;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr double kBlockSeconds = kBlock / kRate;

// Values are fractions of the block's duration, not percentages; main() multiplies them by 100. A
// block that takes 0.58 ms of its 5.8 ms is stored as 0.1.
struct Shares
{
    double mean = 0.0, p999 = 0.0, worst = 0.0;
};
std::map<std::string, Shares> results;

// A stand-alone 120 BPM clock for the loops to follow. Its position moves only when
// getPlayingPos() is called, while the two play head getters return the current record unchanged.
class BenchMaster : public ISyncMaster
{
public:
    BenchMaster()
    {
        record.source = this;
        fill();
    }
    ~BenchMaster() override { unregisterFromSyncManager(); }
    const PlayHeadInfo* getPlayHead() const override { return &record; }
    PlayHeadInfo* getOwnPlayHead() override { return &record; }
    const PlayHeadInfo* getPlayingPos (int numSamples) override
    {
        // At 120 BPM a block of 256 frames adds 256 * 120 / (60 * 44100), about 0.0116 beats. The
        // record returned already includes this step.
        ppq += numSamples * 120.0 / (60.0 * kRate);
        fill();
        return &record;
    }
    int getSubPriorityAsSyncMaster (int, bool, bool, bool) override { return 100; }
    void fill()
    {
        record.bpm = 120.0;
        record.bpmFloat = 120.0f;
        record.ppqPosition = ppq;
        record.isPlaying = record.masterRunning = record.running = true;
    }
    double ppq = 0.0;
    PlayHeadInfo record;
};

// Describes the file from writeLoop(): beats at 0, 480 and 960, as a beat at 125 BPM lasts 60000 /
// 125 = 480 ms. The third beat marks the end of the two-beat loop.
class Grid125 : public IBeatGrid
{
public:
    int getNumBeats (int* percent) const override
    {
        if (percent != nullptr)
            *percent = 100;
        return 3;
    }
    int getCompletePercent() const override { return 100; }
    int getBeats (int first, FormattedBeat* out, int maximum) const override
    {
        // Copies beats from index first until the grid or the caller's array ends. A first of 3 or
        // more writes nothing and returns 0.
        int written = 0;
        for (int i = first; i < 3 && written < maximum; ++i, ++written)
            out[written] = { 125.0f, 0, std::uint8_t (i), i * 480.0 };
        return written;
    }
};

juce::File writeLoop (const juce::File& folder)
{
    // The length is exact: 2 * 60 / 125 = 0.96 s, times 44100 is 42336 frames, so the loop end
    // falls on the grid's third beat.
    const int length = 42336; // two beats at 125 BPM
    auto signal = testkit::clickTrack (125.0, kRate, std::size_t (length), 0, 0.8, 64);
    const auto tone = testkit::sine (220.0, kRate, std::size_t (length), 0.2);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] += tone[i];
    const auto file = folder.getChildFile ("loop125.wav");
    juce::WavAudioFormat wav;
    // The writer owns the stream. Its destruction on return completes the WAV header and closes
    // the file, so the caller can load the loop straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), kRate, 2, 24, {}, 0));
    juce::AudioBuffer<float> data (2, length);
    for (int c = 0; c < 2; ++c)
        data.copyFrom (c, 0, signal.data(), length);
    writer->writeFromAudioSampleBuffer (data, 0, length);
    return file;
}

// Builds a new unit with a clip loaded on each track, launches the first playingLoops of them and
// times the blocks. The argument must not exceed the unit's number of clip tracks.
Shares measure (int playingLoops)
{
    const juce::File folder = juce::File::createTempFile ("sampler-bench");
    folder.createDirectory();
    const auto loop = writeLoop (folder);

    // Declared before the unit, and so destroyed after it, because the unit's configuration and
    // its sync manager are given a pointer to it.
    AudioThreadCallbacker callbacker (AudioThreadCallbacker::kDefaultRingBytes);
    MultiTrackPlayerConfig config;
    config.driveLocalSyncManager = true;
    config.callbacker = &callbacker;
    BenchMaster master;
    MultiTrackPlayerUnit unit (config, std::make_unique<LocalSyncManager> (&callbacker));
    unit.initialize();
    unit.getLocalSyncManager()->addSyncMaster (&master);
    unit.enableSync (true);

    std::vector<ClipInfoPtr> clips;
    for (int t = 0; t < unit.getNumClipTracks(); ++t)
    {
        auto* clip = new AudioClipInfo();
        clips.emplace_back (clip);
        clip->location = loop.getFullPathName();
        clip->playMode = kClipPlayModeLoop;
        clip->beatGridData = new Grid125();
        unit.getTrack (t)->loadClip (clip, 0);
    }

    juce::AudioBuffer<float> buffer (6, kBlock);
    juce::MidiBuffer midi;
    // Plays the audio thread's part on the benchmark thread. Setting the thread id and clearing
    // the buffer come before the clock starts, so only processBlock() is timed.
    auto block = [&] {
        SystemThreadIdentifier::setAudioThreadId();
        buffer.clear();
        const auto start = std::chrono::steady_clock::now();
        unit.processBlock (buffer, midi);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };

    block();
    for (int t = 0; t < playingLoops; ++t)
        unit.getTrack (t)->launchClip (1.0f, -1, false, 0);
    // Runs 344 untimed blocks, about 2 s, so the cost of starting the loops stays out of the
    // figures.
    for (int i = 0; i < int (2.0 / kBlockSeconds); ++i)
        block();

    std::vector<double> times;
    const int blocks = int (60.0 / kBlockSeconds);
    // 60 s make 10335 blocks. Reserving them up front avoids reallocation between the timed
    // blocks.
    times.reserve (std::size_t (blocks));
    for (int i = 0; i < blocks; ++i)
        times.push_back (block());
    SystemThreadIdentifier::clearAudioThreadId();

    std::sort (times.begin(), times.end());
    Shares shares;
    for (const double t : times)
        shares.mean += t;
    shares.mean = shares.mean / double (times.size()) / kBlockSeconds;
    // The times are sorted in ascending order, so for 10335 blocks this takes index 10324, which
    // leaves ten slower or equal blocks above it. The min() keeps the index within the array.
    shares.p999 = times[std::min (times.size() - 1, std::size_t (double (times.size()) * 0.999))] / kBlockSeconds;
    shares.worst = times.back() / kBlockSeconds;

    clips.clear();
    folder.deleteRecursively();
    return shares;
}

struct Latency
{
    double meanFrames = 0.0, worstFrames = 0.0;
    int presses = 0;
};
Latency latency;

void measureTapToSound()
{
    AudioThreadCallbacker callbacker (AudioThreadCallbacker::kDefaultRingBytes);
    MultiTrackPlayerConfig config;
    config.callbacker = &callbacker;
    MultiTrackPlayerUnit unit (config, std::make_unique<LocalSyncManager> (&callbacker));
    unit.initialize();
    auto* clip = new AudioClipInfo();
    const ClipInfoPtr held (clip);
    clip->location = juce::File (DJ_SAMPLER_PACK_FOLDER).getChildFile ("Essentials Pack/Clapsnare.wav").getFullPathName();
    clip->playMode = kClipPlayModeStopOnRequest;
    clip->syncEnabled = false;
    auto* track = unit.getTrack (0);
    // A null result means the sample could not be prepared. Returning here leaves latency.presses
    // at 0, and main() then prints no latency line.
    if (ClipSlotManager::prepareToLoadClip (clip, (int) kRate).get() == nullptr)
        return;
    track->loadClip (clip, 0);

    juce::AudioBuffer<float> buffer (6, kBlock);
    juce::MidiBuffer midi;
    // Returns the earliest frame at which any channel is non-zero, or -1 for a silent block. The
    // comparison is exact, so output left over from an earlier press would count as the new sound.
    const auto block = [&] {
        buffer.clear();
        unit.processBlock (buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                if (buffer.getSample (c, i) != 0.0f)
                    return i;
        return -1;
    };
    SystemThreadIdentifier::setAudioThreadId();
    for (int i = 0; i < 20; ++i)
        block();
    double total = 0.0;
    for (int press = 0; press < 200; ++press)
    {
        // Zero to four whole idle blocks vary the spacing of the presses; the launch itself comes
        // between two blocks.
        for (int idle = 0; idle < press % 5; ++idle)
            block();
        track->launchClip (1.0f, 0, false, 0);
        int frames = 0;
        // Silent blocks add 256 frames each, and the first sounding one adds its offset: sound at
        // frame 10 of the third block gives 522. A press that stays silent for all 400 blocks
        // counts as 102400 frames, about 2.3 s.
        for (int b = 0; b < 400; ++b)
        {
            const int first = block();
            if (first >= 0)
            {
                frames += first;
                break;
            }
            frames += kBlock;
        }
        total += frames;
        latency.worstFrames = std::max (latency.worstFrames, (double) frames);
        ++latency.presses;
        track->stopClip (true, false);
        // Eight blocks, about 46 ms, let the stopped clip die away before the next press is
        // measured.
        for (int b = 0; b < 8; ++b)
            block();
    }
    SystemThreadIdentifier::clearAudioThreadId();
    latency.meanFrames = latency.presses > 0 ? total / latency.presses : 0.0;
}

void BM_SamplerTapToSound (benchmark::State& state)
{
    for (auto _ : state)
        measureTapToSound();
}

// The time that Google Benchmark reports here covers the whole measurement with its setup and
// warm-up. The figures of interest go to results, which main() prints.
void BM_SamplerIdle16 (benchmark::State& state)
{
    for (auto _ : state)
        results["16 idle tracks"] = measure (0);
}

void BM_SamplerSyncedLoops8 (benchmark::State& state)
{
    for (auto _ : state)
        results["8 synced loops at tempo 0.96"] = measure (8);
}

BENCHMARK (BM_SamplerIdle16)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SamplerSyncedLoops8)->Iterations (1)->Unit (benchmark::kMillisecond);
// A fixed count of one skips the library's trial runs. The mean depends on it, because
// measureTapToSound() sums frames in a local variable but counts presses in the global latency.
BENCHMARK (BM_SamplerTapToSound)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Has to outlive the benchmarks, since the units and audio files they create use JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nSampler audio-thread time per 256-frame block (share of %.3f ms):\n", kBlockSeconds * 1000.0);
    // Only cases that ran have an entry, so a filtered run prints fewer lines. The map sorts by
    // name as text, which puts "16 idle tracks" before "8 synced loops".
    for (const auto& [name, s] : results)
        std::printf ("  %-30s mean %6.2f %%  p99.9 %6.2f %%  worst %6.2f %%\n", name.c_str(), 100.0 * s.mean,
                     100.0 * s.p999, 100.0 * s.worst);
    if (latency.presses > 0)
        std::printf ("Pad tap to first sound at %d-frame blocks (%d presses): mean %.1f frames (%.2f ms), worst %.0f frames (%.2f ms)\n",
                     kBlock, latency.presses, latency.meanFrames, latency.meanFrames * 1000.0 / kRate, latency.worstFrames,
                     latency.worstFrames * 1000.0 / kRate);
    return 0;
}
