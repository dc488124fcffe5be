// A deck's paged source on a 10-minute FLAC made here: the memory its page
// buffer holds (measured as heap growth, next to pages x frames x 8 bytes),
// and the time from a far seek of the player core to its first audible block.
//
// The deck's sizes are those of its factory at 44,100 Hz with no length
// given: 101 pages of 44,096 frames, buffering reach 18 s ahead and 17 s
// behind, a 37,888-byte task ring, buffering priority 7.

#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerCore.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "tests/Audio/AudioSource/reader/AudioFileWriters.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace vqxfrm;

constexpr int kRate = 44100;
constexpr int kTrackSeconds = 600;
constexpr int kDeckPageFrames = 44096;
constexpr int kDeckPageCount = 101;
constexpr int kDeckTaskRingBytes = 37888;
constexpr int kDeckThreadPriority = 7;
constexpr int kBlock = 256;

const juce::File& trackFile()
{
    static const juce::File file = [] {
        auto made = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("djbench-paging-10min.flac");
        testfiles::PcmFormat format;
        format.rate = kRate;
        format.channels = 1; // the reader plays mono on both lanes
        format.bits = 16;
        // A gliding tone, so every block of the track is audible.
        std::vector<std::int32_t> samples (static_cast<size_t> (kRate) * kTrackSeconds);
        for (size_t f = 0; f < samples.size(); ++f)
        {
            const double t = static_cast<double> (f) / kRate;
            samples[f] = static_cast<std::int32_t> (std::lround (12000.0 * std::sin (2.0 * M_PI * (300.0 + 20.0 * std::fmod (t, 30.0)) * t)));
        }
        testfiles::writeFlac (made, format, samples);
        return made;
    }();
    return file;
}

PagingAudioSource* makeDeckSource()
{
    return new PagingAudioSource (kRate, kDeckPageFrames, kDeckPageCount,
                                  new BufferingStrategy (18.0f, 17.0f, 0.2f, 1.5f, 1.5f), kDeckTaskRingBytes,
                                  kDeckThreadPriority);
}

// Bytes held through operator new by the whole process, counted by the
// replacements at the end of this file (also under the sanitizers, whose
// allocators the C library's statistics do not see).
std::atomic<std::int64_t> heapBytes { 0 };

std::int64_t heapBytesInUse()
{
    return heapBytes.load();
}

bool waitUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

double measuredSourceBytes = 0.0;
double computedSourceBytes = 0.0;
double meanSeekMs = 0.0;

void DeckSourceMemory (benchmark::State& state)
{
    trackFile();
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        StereoAudioSourcePtr<PagingAudioSource> source (makeDeckSource());
        source->load (trackFile().getFullPathName(), &AudioReaderFactory::getInstance(), nullptr);
        waitUntil ([&] { return source->isReady (0, false); }, 10000);
        const auto after = heapBytesInUse();

        measuredSourceBytes = static_cast<double> (after - before);
        benchmark::DoNotOptimize (source.get());
        computedSourceBytes = static_cast<double> (source->getPageCount()) * source->getFramesPerPage() * sizeof (Float2);
        state.counters["measured_MB"] = measuredSourceBytes / 1.0e6;
        state.counters["pages_x_frames_x_8_MB"] = computedSourceBytes / 1.0e6;
    }
}
BENCHMARK (DeckSourceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

void FarSeekToFirstAudibleBlock (benchmark::State& state)
{
    AudioPlayerCore core (nullptr, 1024, 80);
    core.setOutputSampleRateAndBlockSize (kRate, kBlock);
    StereoAudioSourcePtr<PagingAudioSource> source (makeDeckSource());
    source->load (trackFile().getFullPathName(), &AudioReaderFactory::getInstance(), nullptr);

    // This thread renders the core, as the device's thread would.
    SystemThreadIdentifier::setAudioThreadId();
    std::vector<Float2> block (kBlock);
    const auto renderBlock = [&] {
        std::fill (block.begin(), block.end(), Float2());
        core.render (nullptr, block.data(), kBlock);
        for (const auto& frame : block)
            if (frame.left != 0.0f)
                return true;
        return false;
    };

    core.reqSetAudioSource (nullptr, source.get());
    core.reqPlay (nullptr);
    waitUntil ([&] { return renderBlock(); }, 10000);

    juce::Random random (1234);
    double totalMs = 0.0;
    int seeks = 0;
    for (auto _ : state)
    {
        // At least a minute away from where the play head is.
        const int position = core.getState().playingPos.load();
        int target = 0;
        do
            target = random.nextInt (kRate * (kTrackSeconds - 10));
        while (std::abs (target - position) < 60 * kRate);

        const auto start = std::chrono::steady_clock::now();
        core.doFadeOutAndMovePlayingPos (nullptr, target, true);
        renderBlock(); // fades out, jumps, then silence
        bool audible = false;
        while (! audible)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (200));
            audible = renderBlock();
        }
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        totalMs += elapsed * 1000.0;
        ++seeks;

        // Play on a little at the target, as a listener would.
        for (int i = 0; i < 20; ++i)
            renderBlock();
    }
    meanSeekMs = seeks > 0 ? totalMs / seeks : 0.0;
    state.counters["mean_ms"] = meanSeekMs;
    SystemThreadIdentifier::clearAudioThreadId();
}
BENCHMARK (FarSeekToFirstAudibleBlock)->Iterations (30)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nDeck paged source, 10-minute track: %.1f MB measured heap growth "
                 "(pages x frames x 8 bytes = %.1f MB)\n",
                 measuredSourceBytes / 1.0e6, computedSourceBytes / 1.0e6);
    std::printf ("Far seek to the first audible block: %.1f ms on average\n", meanSeekMs);
    trackFile().deleteFile();
    return 0;
}

// Counting replacements of the global allocation functions.
namespace
{
void* countedAllocate (std::size_t size, std::size_t alignment)
{
    void* memory = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                          : std::malloc (size == 0 ? 1 : size);
    if (memory != nullptr)
        heapBytes.fetch_add (static_cast<std::int64_t> (malloc_usable_size (memory)), std::memory_order_relaxed);
    return memory;
}

void countedFree (void* memory) noexcept
{
    if (memory == nullptr)
        return;
    heapBytes.fetch_sub (static_cast<std::int64_t> (malloc_usable_size (memory)), std::memory_order_relaxed);
    std::free (memory);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (auto* memory = countedAllocate (size, alignment))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size, 0); }
void operator delete (void* p) noexcept { countedFree (p); }
void operator delete[] (void* p) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
