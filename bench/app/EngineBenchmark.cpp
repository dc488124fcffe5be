// The engine's time per 256-frame block at 44.1 kHz: the whole DJ system on
// the offline device (fixed-rate wrapper, hooks, graph, device conversion)
// with both decks playing a 30 s loop at tempo 1.05 with master tempo on
// (synced when the decks have sync), four sampler loops, a colour and a beat effect on each
// deck and the mix recorded to a WAV file. 60 s of blocks
// (DJ_BENCH_SECONDS=N: N s) after a 2 s warm-up; the mean, the 99.9th percentile and the worst block, in
// microseconds and as a share of the block (5.805 ms), of
// - the audio thread's time (wall clock) for the block, and
// - the whole engine's CPU for the block: the audio thread's CPU time plus
//   that of the decks' master-tempo workers, which the audio thread hands
//   the block's stretching to (per-thread CPU clocks).
// Buffering and the stretch workers are waited for between blocks, outside
// the audio thread's timing and inside the workers' CPU count.
//
// Besides, how late a tempo change is heard on one deck with master tempo
// on and off (BM_TempoChangeHeard, below). A set-up that fails says so
// first and the program exits 1.

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/engine/TessaloomDjMobileSystem.h"
#include "tools/djmix/MixRenderer.h"
#include "tools/djmix/MixRunner.h"
#include "tools/djmix/DeckCommands.h"
#include "Source/DJSystemFunction/Script/Words/MixScript.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"
#include "Source/mixer/DjMixerUnit.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>
#include <time.h>

namespace
{
constexpr int kEngineBlock = 256;
constexpr double kEngineBlockSeconds = kEngineBlock / 44100.0;

struct BlockTimes
{
    double meanUs = 0.0, p999Us = 0.0, worstUs = 0.0;

    static BlockTimes of (std::vector<double> times)
    {
        BlockTimes result;
        if (times.empty())
            return result;
        double sum = 0.0;
        for (double t : times)
            sum += t;
        std::sort (times.begin(), times.end());
        result.meanUs = sum / (double) times.size();
        result.p999Us = times[(size_t) ((double) (times.size() - 1) * 0.999)];
        result.worstUs = times.back();
        return result;
    }
};
BlockTimes audioThread, wholeEngine;
bool engineMeasured = false;
std::string failure;
// Seconds of blocks timed (DJ_BENCH_SECONDS: fewer, for a quick run); the
// stretch workers' CPU in them.
double runSeconds = 60.0;
double workersSeconds = 0.0;

// CPU time of a thread so far, in microseconds.
double cpuMicroseconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (double) now.tv_sec * 1e6 + (double) now.tv_nsec / 1e3;
}

// The device pulled block by block, as a renderer the djmix runner can wait
// on.
class EngineDevice : public vqxfrm::MixRenderer
{
public:
    EngineDevice (vqxfrm::TessaloomDjMobileSystem& s, platform::OfflineAudioUnit& u) : system (s), unit (u) {}
    int getBlockFrames() const override { return kEngineBlock; }
    vqxfrm::DjPlayerUnit& getDeck (int index) override { return *system.getDeck (index); }
    vqxfrm::DjMixerUnit* getMixer() override { return system.getMixer(); }
    vqxfrm::MultiTrackPlayerUnit* getSampler() override { return system.getSampler(); }
    bool renderBlock (float*, float*) override { return unit.pull (kEngineBlock, frames.data()) == platform::kAudioNoError; }

private:
    vqxfrm::TessaloomDjMobileSystem& system;
    platform::OfflineAudioUnit& unit;
    std::vector<std::int16_t> frames = std::vector<std::int16_t> (2 * kEngineBlock);
};

void BM_EngineTwoDecksLoopsEffectsRecording (benchmark::State& state)
{
    auto session = std::make_shared<platform::ScriptedAudioSession>();
    auto units = std::make_shared<platform::OfflineAudioUnitBackend>();
    session->setHardwareSampleRates ({ 44100.0 });
    session->setFixedIOBufferFrames (kEngineBlock);
    platform::AudioPlatform::useOffline (session, units);

    auto* engine = djengine::DjEngineIF::getInstance();
    if (engine == nullptr)
    {
        failure = "the engine did not start";
        std::printf ("setup failed: %s\n", failure.c_str());
        state.SkipWithError (failure.c_str());
        return;
    }
    // The session opens the device again for its output layout: the unit
    // pulled is the one it leaves open.
    auto commands = std::make_unique<vqxfrm::EngineSession> (*engine);
    auto* unit = units->getCurrentUnit();
    if (unit == nullptr)
    {
        failure = "the offline device did not open";
        std::printf ("setup failed: %s\n", failure.c_str());
        state.SkipWithError (failure.c_str());
        commands.reset();
        djengine::DjEngineIF::deleteInstance();
        return;
    }
    const auto a = juce::File (DJ_SESSION_DATA).getChildFile ("session-a.flac").getFullPathName().toStdString();
    const auto b = juce::File (DJ_SESSION_DATA).getChildFile ("session-b.flac").getFullPathName().toStdString();
    const auto recording = juce::File::createTempFile (".wav");
    const std::string lines[] = {
        "load 1 " + a + " 120 0", "load 2 " + b + " 126 0", "xfader 0.5", "deck1 tempo 0.05", "deck2 tempo 0.05",
        "deck1 mastertempo on", "deck2 mastertempo on",
        "fx 1 colour 0", "fx 1 colour on", "fx 2 colour 1", "fx 2 colour on", "fx 1 beat 1", "fx 1 beat on", "fx 2 beat 7",
        "fx 2 beat on", "record start " + recording.getFullPathName().toStdString(),
    };
    EngineDevice device (*engine->getSystem(), *unit);
    vqxfrm::MixRunner runner (device);
    std::string error;
    const auto renderUntimed = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            runner.waitForBuffering (error);
            device.renderBlock (nullptr, nullptr);
            runner.waitForStretchWorkers();
            runner.deliverNotifications();
        }
    };
    // Each command in force before the next (the device renders only when
    // pulled; the facade tells of loads on the message thread): the first
    // failure is kept.
    const auto run = [&] (const std::string& line) {
        if (! failure.empty())
            return;
        auto reply = commands->execute (line);
        while (! commands->settle (reply))
        {
            renderUntimed (1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        if (reply.rfind ("ok", 0) != 0)
            failure = line + ": " + reply;
    };
    for (const auto& line : lines)
        run (line);
    for (int deck = 0; deck < 2 && failure.empty(); ++deck)
        for (int i = 0; i < 2000 && (engine->getSystem()->getDeck (deck)->getControl().refDjPlayerState()->getPlayMode() & 0x10) == 0; ++i)
            renderUntimed (1);
    // The tracks last 32 s: each deck loops 30 s of its track, so that both
    // play (and stretch) through a run of any length.
    const std::string startLines[] = { "deck1 loop 1000 31000", "deck2 loop 1000 31000", "deck1 play", "deck2 play",
                                       "sampler load 1 1 " + b, "sampler load 2 1 " + a, "sampler load 3 1 " + b,
                                       "sampler load 4 1 " + a };
    for (const auto& line : startLines)
        run (line);
    renderUntimed (20);
    for (int track = 1; track <= 4; ++track)
    {
        run ("sampler mode " + std::to_string (track) + " 1 loop");
        run ("sampler launch " + std::to_string (track));
    }
    renderUntimed ((int) (2.0 / kEngineBlockSeconds));

    // The audio thread is this one; the workers the decks' stretchers run.
    // Each deck must play at its tempo with master tempo on, from its
    // worker's output, or the figure leaves the stretching out.
    std::vector<clockid_t> workerClocks;
    for (int deck = 0; deck < 2 && failure.empty(); ++deck)
    {
        auto& unit = *engine->getSystem()->getDeck (deck);
        auto* playState = unit.getControl().refDjPlayerState();
        auto* worker = vqxfrm::MixRunner::stretchWorker (unit);
        if (! playState->doesMasterTempoEnabled() || playState->getTempoRatioDiffPercent() == 0.0f || worker == nullptr
            || ! worker->isPlayingWorkerOutput())
        {
            failure = "deck " + std::to_string (deck + 1) + " does not stretch on its worker (master tempo "
                    + (playState->doesMasterTempoEnabled() ? "on" : "off") + ", tempo "
                    + std::to_string (playState->getTempoRatioDiffPercent()) + " %)";
        }
        else if (clockid_t clock {}; pthread_getcpuclockid ((pthread_t) worker->getThreadId(), &clock) == 0)
            workerClocks.push_back (clock);
    }
    if (workerClocks.size() != 2 && failure.empty())
        failure = "master tempo did not start a stretch worker on each deck";
    const auto workersCpu = [&] {
        double sum = 0.0;
        for (auto clock : workerClocks)
            sum += cpuMicroseconds (clock);
        return sum;
    };

    // The engine leaves as the application's shut-down has it: the device
    // stops, the UI side leaves the decks while they exist, the nodes go,
    // then the session and the engine facade.
    const auto tearDown = [&] {
        commands->finishRecording();
        recording.deleteFile();
        vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
        engine->getSystem()->stopDevice();
        commands->releaseBridge();
        engine->getSystem()->releaseNodes();
        commands.reset();
        djengine::DjEngineIF::deleteInstance();
    };
    // The failure said first (`what` before it), then the engine leaves.
    const auto giveUp = [&] (const char* what) {
        std::printf ("%s: %s\n", what, failure.c_str());
        std::fflush (stdout);
        state.SkipWithError (what);
        tearDown();
    };
    if (! failure.empty())
        return giveUp ("setup failed");

    std::vector<double> times, engineCpu;
    const int blocks = (int) (runSeconds / kEngineBlockSeconds);
    times.reserve ((size_t) blocks);
    engineCpu.reserve ((size_t) blocks);
    double workersTotal = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blocks; ++i)
        {
            runner.waitForBuffering (error);
            const double workersBefore = workersCpu();
            const double cpuBefore = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
            const auto start = std::chrono::steady_clock::now();
            device.renderBlock (nullptr, nullptr);
            times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
            const double audioCpu = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
            runner.waitForStretchWorkers();
            const double workers = workersCpu() - workersBefore;
            workersTotal += workers;
            engineCpu.push_back (audioCpu + workers);
            runner.deliverNotifications();
        }
    }
    // A deck that stopped during the run left its stretching out of the
    // figure from then on.
    for (int deck = 0; deck < 2 && failure.empty(); ++deck)
        if (! engine->getSystem()->getDeck (deck)->getPlayState()->playing.load())
            failure = "deck " + std::to_string (deck + 1) + " stopped playing during the run";
    if (! failure.empty())
        return giveUp ("failed");
    workersSeconds = workersTotal / 1e6;
    audioThread = BlockTimes::of (std::move (times));
    wholeEngine = BlockTimes::of (std::move (engineCpu));
    engineMeasured = true;
    tearDown();
}
BENCHMARK (BM_EngineTwoDecksLoopsEffectsRecording)->Iterations (1)->Unit (benchmark::kMillisecond);

// How late a tempo change is heard: a click track at 123 BPM on one deck
// (the djmix renderer, offline, the worker waited for after every block)
// plays at tempo 1.0 for 3 s, then its tempo becomes the target ratio. The
// clicks before the change fix where the source is heard; after it each
// click should come where an instant change puts it. A change heard L
// seconds late moves every later click by L x (1 - 1 / ratio): the median
// of those offsets over the clicks from 1 s after the change gives L
// (heard_late_ms; click_offset_ms the offset itself). position_off_ms: the
// largest distance after the change between the deck's reported position
// and the source frame heard, beyond the distance usual before it.
// Arguments: master tempo (0 off, 1 on), the target ratio in thousandths,
// the block size.
constexpr double kClickBpm = 123.0;
constexpr double kChangeAtSeconds = 3.0;
constexpr double kAfterChangeSeconds = 5.0;

std::string tempoFailure;

// Output frames where a click starts: the first frame above the threshold
// after at least a third of a beat below it.
std::vector<double> clickOnsets (const std::vector<float>& x)
{
    constexpr float kThreshold = 0.1f;
    const auto quiet = (std::size_t) (44100.0 * 60.0 / kClickBpm / 3.0);
    std::vector<double> onsets;
    std::size_t lastLoud = 0;
    bool any = false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > kThreshold)
        {
            if (! any || i - lastLoud > quiet)
                onsets.push_back ((double) i);
            lastLoud = i;
            any = true;
        }
    return onsets;
}

void BM_TempoChangeHeard (benchmark::State& state)
{
    const bool masterTempo = state.range (0) != 0;
    const double ratio = (double) state.range (1) / 1000.0;
    const int block = (int) state.range (2);
    const double beat = 44100.0 * 60.0 / kClickBpm;

    const auto track = juce::File::createTempFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (track.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> audio (2, (int) (44100.0 * (kChangeAtSeconds + kAfterChangeSeconds * 1.3 + 1.0)));
        audio.clear();
        for (int k = 0; k * beat < audio.getNumSamples(); ++k)
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, (int) std::floor (k * beat), 0.8f);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    double latencyMs = 0.0, offsetMs = 0.0, positionMs = 0.0;
    for (auto _ : state)
    {
        vqxfrm::DjPlayerConfig config;
        vqxfrm::DirectMixRenderer renderer (config, block);
        vqxfrm::MixRunner runner (renderer);
        vqxfrm::SystemThreadIdentifier::setAudioThreadId();
        std::vector<float> left, l ((std::size_t) block), r ((std::size_t) block);
        std::string error;
        const auto command = [&] (const std::string& line) {
            vqxfrm::MixCommand c;
            if (auto parsed = vqxfrm::parseMixCommand (line, c); ! parsed.empty())
                error = line + ": " + parsed;
            else if (! vqxfrm::applyMixCommand (c, renderer.getDeck (c.deck), error))
                error = line + ": " + error;
        };
        // The deck's reported position after each kept block.
        std::vector<double> reported;
        const auto render = [&] (int blocks, bool keep) {
            for (int i = 0; i < blocks && error.empty(); ++i)
            {
                if (! runner.waitForBuffering (error))
                    break;
                renderer.renderBlock (l.data(), r.data());
                runner.waitForStretchWorkers();
                runner.deliverNotifications();
                if (keep)
                {
                    left.insert (left.end(), l.begin(), l.end());
                    reported.push_back ((double) renderer.getDeck (0).getPlayState()->playingPos.load());
                }
            }
        };
        command ("deck1 load " + track.getFullPathName().toStdString());
        render (2, false);
        command (std::string ("deck1 mastertempo ") + (masterTempo ? "on" : "off"));
        command ("deck1 play");
        render ((int) (kChangeAtSeconds * 44100.0 / block), true);
        const double changeAt = (double) left.size();
        command ("deck1 tempo " + std::to_string (ratio - 1.0));
        render ((int) (kAfterChangeSeconds * 44100.0 / block), true);
        vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
        if (! error.empty())
        {
            tempoFailure = error;
            break;
        }

        // Before the change (from 1 s, past the start): output frame =
        // source frame + a, at ratio 1.
        const auto onsets = clickOnsets (left);
        std::vector<double> before, after;
        for (double t : onsets)
            if (t > 44100.0 && t < changeAt)
                before.push_back (t - std::round (t / beat) * beat);
        if (before.size() < 3)
        {
            tempoFailure = "too few clicks before the change";
            break;
        }
        std::sort (before.begin(), before.end());
        const double a = before[before.size() / 2];
        const double heardAtChange = changeAt - a;
        for (double t : onsets)
            if (t > changeAt + 44100.0)
            {
                // The click's source frame: the nearest one an instant
                // change, or the old tempo held for up to half a second,
                // could put here.
                const double instant = heardAtChange + (t - changeAt) * ratio;
                const double click = std::round (instant / beat) * beat;
                after.push_back (t - (changeAt + (click - heardAtChange) / ratio));
            }
        if (after.size() < 3)
        {
            tempoFailure = "too few clicks after the change";
            break;
        }
        std::sort (after.begin(), after.end());
        offsetMs = after[after.size() / 2] / 44.1;
        latencyMs = offsetMs / (1.0 - 1.0 / ratio);

        // The source frame heard at the end of each block, the change taking
        // effect `latency` late, against the deck's reported position: the
        // largest difference after the change beyond the one before it.
        const double late = latencyMs * 44.1;
        const auto heardAt = [&] (double t) {
            if (t < changeAt + late)
                return t - a;
            return heardAtChange + late + (t - changeAt - late) * ratio;
        };
        std::vector<double> beforeDiffs;
        double worst = 0.0;
        for (std::size_t b = 0; b < reported.size(); ++b)
        {
            const double end = (double) ((b + 1) * (std::size_t) block);
            const double difference = reported[b] - heardAt (end);
            if (end > 44100.0 && end <= changeAt)
                beforeDiffs.push_back (difference);
        }
        std::sort (beforeDiffs.begin(), beforeDiffs.end());
        const double usual = beforeDiffs.empty() ? 0.0 : beforeDiffs[beforeDiffs.size() / 2];
        for (std::size_t b = 0; b < reported.size(); ++b)
        {
            const double end = (double) ((b + 1) * (std::size_t) block);
            if (end > changeAt)
                worst = std::max (worst, std::abs (reported[b] - heardAt (end) - usual));
        }
        positionMs = worst / 44.1;
    }
    track.deleteFile();
    if (! tempoFailure.empty())
    {
        std::printf ("setup failed: %s\n", tempoFailure.c_str());
        std::fflush (stdout);
        state.SkipWithError ("setup failed");
        return;
    }
    state.counters["heard_late_ms"] = latencyMs;
    state.counters["click_offset_ms"] = offsetMs;
    state.counters["position_off_ms"] = positionMs;
}
BENCHMARK (BM_TempoChangeHeard)
    ->ArgNames ({ "mastertempo", "ratio_x1000", "block" })
    ->ArgsProduct ({ { 0, 1 }, { 800, 1200 }, { 256 } })
    ->Args ({ 1, 800, 512 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (const char* seconds = std::getenv ("DJ_BENCH_SECONDS"); seconds != nullptr && std::atof (seconds) > 0.0)
        runSeconds = std::atof (seconds);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (! failure.empty() || ! tempoFailure.empty())
        return 1;
    if (! engineMeasured)
        return 0;
    const double blockUs = kEngineBlockSeconds * 1e6;
    const auto print = [blockUs] (const char* what, const BlockTimes& t) {
        std::printf ("%s per 256-frame block (%.1f us): mean %.1f us (%.2f %%), p99.9 %.1f us (%.2f %%), worst %.1f us "
                     "(%.2f %%)\n",
                     what, blockUs, t.meanUs, 100.0 * t.meanUs / blockUs, t.p999Us, 100.0 * t.p999Us / blockUs,
                     t.worstUs, 100.0 * t.worstUs / blockUs);
    };
    std::printf ("\n");
    print ("Engine audio-thread time", audioThread);
    print ("Whole engine CPU (audio thread + stretch workers)", wholeEngine);
    std::printf ("Stretch workers' CPU: %.3f s in %.0f s of blocks\n", workersSeconds, runSeconds);
    return 0;
}
