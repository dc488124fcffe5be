// The application's engine on the null output, in real time, as a user runs
// it: two decks looping at tempo 1.05 with master tempo on, deck 2 synced to
// deck 1, a colour and a beat effect on each deck and the mix recorded to a
// WAV file, for a set time (--seconds=N or DJ_BENCH_SECONDS=N, default 60).
// Real-time scheduling and memory locking are asked for as the application
// asks for them (--realtime=off: ordinary scheduling, as where the system
// refuses).
//
// Prints the device's late blocks (started after their deadline), the runs
// late by more than one block (a dropout on any device), the longest stall
// and the scheduling the rendering thread ran at (a system may refuse what
// was asked for). Run it beside a load (e.g. pinned with taskset beside CPU
// hogs); the figures depend on the machine and its load, not on this program.
// A set-up that fails says so first and the program exits 1.

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/LateBlockCounter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sched.h>

namespace
{
double runSeconds = 60.0;
bool realtime = true;
std::string failure;
platform::LateBlockCounts counted;
int deviceBlock = 0;

// Runs the message loop (the engine's notifications) for `ms`.
void runMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void BM_NullOutputSessionLateBlocks (benchmark::State& state)
{
    if (realtime)
    {
        std::printf ("%s\n%s\n", platform::RealtimeScheduling::enable().line.c_str(),
                     platform::RealtimeScheduling::lockMemory().line.c_str());
    }
    platform::AudioPlatform::useNullOutput();
    auto* engine = djengine::DjEngineIF::getInstance();
    auto* manager = engine != nullptr ? engine->getSystem()->getDeviceManager() : nullptr;
    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
    {
        failure = "the null output did not open";
        std::printf ("setup failed: %s\n", failure.c_str());
        state.SkipWithError (failure.c_str());
        return;
    }
    deviceBlock = device->getCurrentBufferSizeSamples();

    auto commands = std::make_unique<vqxfrm::EngineSession> (*engine);
    const auto a = juce::File (DJ_SESSION_DATA).getChildFile ("session-a.flac").getFullPathName().toStdString();
    const auto b = juce::File (DJ_SESSION_DATA).getChildFile ("session-b.flac").getFullPathName().toStdString();
    const auto recording = juce::File::createTempFile (".wav");
    // Each command in force before the next; the first failure is kept.
    const auto run = [&] (const std::string& line) {
        if (! failure.empty())
            return;
        auto reply = commands->execute (line);
        while (! commands->settle (reply))
            runMessages (5);
        if (reply.rfind ("ok", 0) != 0)
            failure = line + ": " + reply;
    };
    // The engine leaves as the application's shut-down has it: the device
    // stops, the UI side leaves the decks while they exist, the nodes go,
    // then the session and the engine facade.
    const auto tearDown = [&] {
        commands->finishRecording();
        recording.deleteFile();
        engine->getSystem()->stopDevice();
        commands->releaseBridge();
        engine->getSystem()->releaseNodes();
        commands.reset();
        djengine::DjEngineIF::deleteInstance();
    };

    run ("load 1 " + a + " 120 0");
    run ("load 2 " + b + " 126 0");
    for (int deck = 0; deck < 2; ++deck)
        for (int i = 0; i < 2000 && (engine->getSystem()->getDeck (deck)->getControl().refDjPlayerState()->getPlayMode() & 0x10) == 0; ++i)
            runMessages (5);
    for (const auto& line : { "xfader 0.5", "deck1 tempo 0.05", "deck2 tempo 0.05", "deck1 mastertempo on",
                              "deck2 mastertempo on", "fx 1 colour 0", "fx 1 colour on", "fx 2 colour 1",
                              "fx 2 colour on", "fx 1 beat 1", "fx 1 beat on", "fx 2 beat 7", "fx 2 beat on",
                              "deck1 loop 1000 9000", "deck2 loop 1000 9000", "deck1 play", "deck2 play", "sync 2 on" })
        run (line);
    run ("record start " + recording.getFullPathName().toStdString());
    runMessages (2000);
    if (! failure.empty())
    {
        std::printf ("setup failed: %s\n", failure.c_str());
        std::fflush (stdout);
        state.SkipWithError ("setup failed");
        tearDown();
        return;
    }

    auto& counter = platform::LateBlockCounter::device();
    const auto before = counter.read();
    counter.restartLongestStall();
    for (auto _ : state)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (runSeconds);
        while (std::chrono::steady_clock::now() < end)
            runMessages (100);
    }
    counted = platform::LateBlockCounter::since (before, counter.read());
    if (const auto reply = commands->finishRecording(); reply.rfind ("ok", 0) != 0)
    {
        failure = "record stop: " + reply;
        std::printf ("failed: %s\n", failure.c_str());
    }
    tearDown();
}
BENCHMARK (BM_NullOutputSessionLateBlocks)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (const char* seconds = std::getenv ("DJ_BENCH_SECONDS"); seconds != nullptr && std::atof (seconds) > 0.0)
        runSeconds = std::atof (seconds);
    benchmark::Initialize (&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--seconds=", 10) == 0)
            runSeconds = std::atof (argv[i] + 10);
        else if (std::strcmp (argv[i], "--realtime=off") == 0)
            realtime = false;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (! failure.empty())
        return 1;
    const double share = counted.blocks > 0 ? 100.0 * (double) counted.late / (double) counted.blocks : 0.0;
    // What the rendering thread got, not only what was asked for.
    const std::string scheduling = ! realtime ? std::string ("off")
                                 : platform::RealtimeScheduling::audioThreadPolicy() == SCHED_FIFO
                                     ? "granted (the audio thread at SCHED_FIFO "
                                           + std::to_string (platform::RealtimeScheduling::audioPriority()) + ")"
                                     : std::string ("refused (the audio thread at ordinary scheduling)");
    std::printf ("\nNull output, %d-frame blocks, %.0f s, real-time scheduling %s: %llu blocks, %llu late (%.3f %%), "
                 "%llu late by more than one block, longest stall %.1f ms\n",
                 deviceBlock, runSeconds, scheduling.c_str(), (unsigned long long) counted.blocks,
                 (unsigned long long) counted.late, share, (unsigned long long) counted.overruns, counted.longestStallMs);
    return 0;
}
