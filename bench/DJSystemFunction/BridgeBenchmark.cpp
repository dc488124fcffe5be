// Word-to-block latency at 44.1 kHz, 256-frame blocks on the offline device:
// the time from a play/pause word to the end of the first block whose deck
// state shows it, for the word given to the deck's UI player (command code
// 1) and for the same command made on the deck directly. Median and 99th
// percentile over 400 words each, in microseconds and in blocks.

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
// 256 frames at 44.1 kHz are about 5.8 ms of sound, but the render thread does not wait between
// blocks, so measured times are not multiples of that; this is why blocks are counted as well.
constexpr int kBlock = 256;
constexpr int kWords = 400;

struct Latency
{
    double medianUs = 0.0, p99Us = 0.0, medianBlocks = 0.0, p99Blocks = 0.0;
};
// Written by the benchmark and printed by main once the run is over; both stay at zero if nothing
// was measured. A non-empty failure keeps any word from being sent.
Latency bridged, direct;
std::string failure;

// Takes copies because it sorts them. The two lists are sorted apart, so the median time and the
// median block count may come from different words. With 400 entries the median is index 200 and
// p99 is index 395 (399 * 0.99 = 395.01, cut down), the fifth largest.
Latency summary (std::vector<double> us, std::vector<double> blocks)
{
    Latency l;
    if (us.empty())
        return l;
    std::sort (us.begin(), us.end());
    std::sort (blocks.begin(), blocks.end());
    l.medianUs = us[us.size() / 2];
    l.p99Us = us[(size_t) ((double) (us.size() - 1) * 0.99)];
    l.medianBlocks = blocks[blocks.size() / 2];
    l.p99Blocks = blocks[(size_t) ((double) (blocks.size() - 1) * 0.99)];
    return l;
}

void BM_WordToBlock (benchmark::State& state)
{
    auto session = std::make_shared<platform::ScriptedAudioSession>();
    auto units = std::make_shared<platform::OfflineAudioUnitBackend>();
    session->setHardwareSampleRates ({ 44100.0 });
    session->setFixedIOBufferFrames (kBlock);
    platform::AudioPlatform::useOffline (session, units);
    auto* engine = djengine::DjEngineIF::getInstance();
    auto* unit = units->getCurrentUnit();
    if (engine == nullptr || unit == nullptr)
    {
        state.SkipWithError ("the offline device did not open");
        return;
    }
    engine->getSystem()->setMasterChannels (0, 1);
    engine->getSystem()->reConnect();
    // Room for two 16-bit samples per frame. The buffer is shared by the loading loop and the
    // render thread, which must never render at the same time: the loop ends before the thread
    // starts.
    std::vector<std::int16_t> frames (2 * kBlock);
    const auto render = [&] { return unit->pull (kBlock, frames.data()) == platform::kAudioNoError; };

    const auto track = juce::File::createTempFile (".wav");
    {
        // The inner scope destroys the writer before the deck opens the file, which completes the
        // WAV header and closes the stream.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (track.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> audio (2, 44100 * 30);
        audio.clear();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    {
        auto facade = std::make_unique<djplay::DJSystemFunction> (*engine);
        auto* player = facade->getPlayer (0);
        auto* deck = player->getDeck();
        auto* deckState = deck->refDjPlayerState();
        const auto id = djplay::TrackTable::identityOf (track.getFullPathName());
        facade->getTrackTable().registerTrack (id, { track.getFullPathName(), {}, djplay::TrackTable::steadyGrid (120.0, 0.0, 60) });
        facade->selectSongReflect (0, id, track.getFullPathName(), 0);
        // No render thread exists yet, so this loop pulls the blocks itself while the track loads,
        // giving up after 4000 tries of at least 1 ms each. Bit 0x10 is what it takes as loaded.
        for (int i = 0; i < 4000 && (deckState->getPlayMode() & 0x10u) == 0; ++i)
        {
            render();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        if ((deckState->getPlayMode() & 0x10u) == 0)
            failure = "the track did not load";

        // Another thread renders block after block (unpaced), as the audio
        // thread would; the words come from this thread.
        vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
        std::atomic<bool> stop { false };
        // Counts only blocks that rendered without error, each added after its pull has returned.
        std::atomic<std::int64_t> rendered { 0 };
        std::thread audio ([&] {
            while (! stop.load (std::memory_order_acquire))
                if (render())
                    rendered.fetch_add (1, std::memory_order_release);
        });
        // Each word flips the state found at its start, so plays and pauses alternate.
        const auto measure = [&] (bool throughBridge) {
            std::vector<double> us, blocks;
            for (int word = 0; word < kWords && failure.empty(); ++word)
            {
                // Both bits must be set to count as playing: 0x110 does, 0x010 (loaded only) does
                // not.
                const bool wasPlaying = (deckState->getPlayMode() & 0x110u) == 0x110u;
                // Read before the word is given, so a block already under way counts too: 1000
                // here and 1002 at the end gives 2.
                const auto firstBlock = rendered.load (std::memory_order_acquire);
                const auto start = std::chrono::steady_clock::now();
                if (throughBridge)
                {
                    // The same message serves for play and pause, while the direct path has to
                    // choose by wasPlaying.
                    common::CommonMessage message (3, 1, 1, 0);
                    player->handleCommonMessage (message);
                }
                else if (wasPlaying)
                    deck->pause (nullptr);
                else
                    deck->play (nullptr);
                // A word that shows no change within a second is still recorded, at about
                // 1,000,000 us; five such words in 400 would set the p99.
                while (((deckState->getPlayMode() & 0x110u) == 0x110u) == wasPlaying
                       && std::chrono::steady_clock::now() - start < std::chrono::seconds (1))
                    std::this_thread::yield();
                us.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
                blocks.push_back ((double) (rendered.load (std::memory_order_acquire) - firstBlock));
            }
            return summary (us, blocks);
        };
        for (auto _ : state)
        {
            bridged = measure (true);
            direct = measure (false);
        }
        // The thread uses the unit and the buffer by reference, so it is joined before anything is
        // taken down. The facade, built on the engine, goes before the engine instance is deleted.
        stop.store (true, std::memory_order_release);
        audio.join();
        vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
        engine->getSystem()->stopDevice();
        facade.reset();
        engine->getSystem()->releaseNodes();
    }
    track.deleteFile();
    djengine::DjEngineIF::deleteInstance();
}
// One iteration already covers both sets of 400 words; a further one would overwrite the results.
BENCHMARK (BM_WordToBlock)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (! failure.empty())
        std::printf ("\nsetup failed: %s\n", failure.c_str());
    const auto print = [] (const char* what, const Latency& l) {
        std::printf ("%s: median %.1f us (%.0f blocks), p99 %.1f us (%.0f blocks)\n", what, l.medianUs, l.medianBlocks, l.p99Us,
                     l.p99Blocks);
    };
    std::printf ("\nWord to first block in force (256 frames at 44.1 kHz):\n");
    print ("  through the UI player (code 1)", bridged);
    print ("  on the deck directly", direct);
    return 0;
}
