// The engine's audio-thread time per 256-frame block at 44.1 kHz: the whole
// DJ system on the offline device (fixed-rate wrapper, hooks, graph, device
// conversion) with both decks playing at tempo 1.05 (synced when the decks
// have sync), four sampler loops, a colour and a beat effect on each deck
// and the mix recorded to a WAV file. 60 s of blocks after a 2 s warm-up;
// the mean, the 99.9th percentile and the worst block, in microseconds and
// as a share of the block (5.805 ms). Buffering and the decks' stretch
// workers are waited for between blocks, outside the timing.

#include "app/DjEngineIF.h"
#include "app/EngineSession.h"
#include "app/TessaloomDjMobileSystem.h"
#include "tools/djmix/MixRenderer.h"
#include "tools/djmix/MixRunner.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"
#include "Source/mixer/DjMixerUnit.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kEngineBlock = 256;
constexpr double kEngineBlockSeconds = kEngineBlock / 44100.0;

struct BlockTimes
{
    double meanUs = 0.0, p999Us = 0.0, worstUs = 0.0;
    std::string failure;
};
BlockTimes measured;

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
    auto* unit = units->getCurrentUnit();
    if (engine == nullptr || unit == nullptr)
    {
        state.SkipWithError ("the offline device did not open");
        return;
    }
    auto commands = std::make_unique<vqxfrm::EngineSession> (*engine);
    const auto a = juce::File (DJ_SESSION_DATA).getChildFile ("session-a.flac").getFullPathName().toStdString();
    const auto b = juce::File (DJ_SESSION_DATA).getChildFile ("session-b.flac").getFullPathName().toStdString();
    const auto recording = juce::File::createTempFile (".wav");
    const std::string lines[] = {
        "load 1 " + a + " 120 0", "load 2 " + b + " 126 0", "xfader 0.5", "deck1 tempo 0.05", "deck2 tempo 0.05",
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
    for (const auto& line : lines)
        if (const auto reply = commands->execute (line); reply.rfind ("ok", 0) != 0)
            measured.failure = line + ": " + reply;
    for (int deck = 0; deck < 2 && measured.failure.empty(); ++deck)
        for (int i = 0; i < 2000 && (engine->getSystem()->getDeck (deck)->getControl().refDjPlayerState()->getPlayMode() & 0x10) == 0; ++i)
            renderUntimed (1);
    const std::string startLines[] = { "deck1 play", "deck2 play", "sampler load 1 1 " + b, "sampler load 2 1 " + a,
                                       "sampler load 3 1 " + b, "sampler load 4 1 " + a };
    for (const auto& line : startLines)
        if (const auto reply = commands->execute (line); reply.rfind ("ok", 0) != 0)
            measured.failure = line + ": " + reply;
    renderUntimed (20);
    for (int track = 1; track <= 4; ++track)
    {
        commands->execute ("sampler mode " + std::to_string (track) + " 1 loop");
        commands->execute ("sampler launch " + std::to_string (track));
    }
    renderUntimed ((int) (2.0 / kEngineBlockSeconds));

    std::vector<double> times;
    const int blocks = (int) (60.0 / kEngineBlockSeconds);
    times.reserve ((size_t) blocks);
    for (auto _ : state)
    {
        for (int i = 0; i < blocks; ++i)
        {
            runner.waitForBuffering (error);
            const auto start = std::chrono::steady_clock::now();
            device.renderBlock (nullptr, nullptr);
            times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
            runner.waitForStretchWorkers();
            runner.deliverNotifications();
        }
    }
    commands->finishRecording();
    recording.deleteFile();

    std::vector<double> sorted (times);
    std::sort (sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double t : times)
        sum += t;
    measured.meanUs = sum / (double) times.size();
    measured.p999Us = sorted[(size_t) ((double) (sorted.size() - 1) * 0.999)];
    measured.worstUs = sorted.back();

    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
    engine->getSystem()->releaseRendering();
    commands.reset();
    djengine::DjEngineIF::deleteInstance();
}
BENCHMARK (BM_EngineTwoDecksLoopsEffectsRecording)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (! measured.failure.empty())
        std::printf ("\nsetup failed: %s\n", measured.failure.c_str());
    const double blockUs = kEngineBlockSeconds * 1e6;
    std::printf ("\nEngine audio-thread time per 256-frame block (%.1f us): mean %.1f us (%.2f %%), p99.9 %.1f us "
                 "(%.2f %%), worst %.1f us (%.2f %%)\n",
                 blockUs, measured.meanUs, 100.0 * measured.meanUs / blockUs, measured.p999Us,
                 100.0 * measured.p999Us / blockUs, measured.worstUs, 100.0 * measured.worstUs / blockUs);
    return 0;
}
