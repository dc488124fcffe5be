// Column computation of the zoom waveform on one core, as a multiple of real
// time (counter "xRealTime"), per colour mode; and the reading side's cost
// per range read (mean from the benchmark, worst in "worst_us"): a cold read
// that queues its window, and a hit that copies 1,224 columns of six
// channels and finds its prefetch already stored.

#include "Source/Audio/AudioSource/reader/IIndividualReaderFactory.h"
#include "Source/waveform/data/ColorWC.h"
#include "Source/waveform/data/WaveBuffer.h"
#include "Source/waveform/data/WaveFileReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

constexpr int kRate = 44100;

// A decoded track in memory: a chord with a decaying click every half second.
const std::vector<vqxfrm::Float2>& trackFrames()
{
    // Made once and then read by every MemoryReader, so opening another reader copies no audio.
    static const std::vector<vqxfrm::Float2> frames = [] {
        std::vector<vqxfrm::Float2> f ((std::size_t) kRate * 300);
        for (std::size_t i = 0; i < f.size(); ++i)
        {
            const double t = (double) i / kRate;
            // The click falls to 1/e in 5 ms and is gone long before the next one. Half a second
            // holds exactly 1,500 cycles of 3 kHz, so each click starts at a zero crossing.
            const double click = std::exp (-200.0 * std::fmod (t, 0.5)) * std::sin (2.0 * M_PI * 3000.0 * t);
            const double v = 0.2 * std::sin (2.0 * M_PI * 110.0 * t) + 0.15 * std::sin (2.0 * M_PI * 440.0 * t) + 0.3 * click;
            f[i] = vqxfrm::Float2 { (float) v, (float) (0.9 * v) };
        }
        return f;
    }();
    return frames;
}

// Reports itself as fully buffered and readable everywhere, so neither decoding nor disk access
// enters the measurements.
class MemoryReader : public vqxfrm::AbstractReader
{
public:
    bool open (const juce::String&) override { return true; }
    void close() override {}
    void read (std::int64_t first, vqxfrm::Float2* destination, std::int32_t count) override
    {
        const auto& f = trackFrames();
        for (std::int32_t i = 0; i < count; ++i)
        {
            const auto at = first + i;
            // Frames before the start or past the end come out as silence, so a caller may ask for
            // a range that overlaps either end of the track.
            destination[i] = at >= 0 && at < (std::int64_t) f.size() ? f[(std::size_t) at] : vqxfrm::Float2 {};
        }
    }
    bool isReadable (std::int64_t, std::int32_t) override { return true; }
    std::int32_t getBufferingPercent() override { return 100; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override { return (std::uint32_t) trackFrames().size(); }
    std::int32_t getSamplingRate() override { return kRate; }
    std::int32_t getFileSamplingRate() override { return kRate; }
    std::uint16_t getBitsPerSample() override { return 32; }
    // Two channels of 32 bits.
    std::int32_t getBitRate() override { return kRate * 64; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (vqxfrm::FileReadCallback*) override {}
};

class MemoryReaderFactory : public vqxfrm::IIndividualReaderFactory
{
public:
    // The path is ignored: every name opens the same generated track.
    vqxfrm::AbstractReader* createReader (const juce::String&) override { return new MemoryReader(); }
};

// One buffer per wave channel, plus the array of raw pointers the read calls take. The pointers
// point into the vectors, so these must not be resized, and a copy of this struct would still
// point into the original.
struct Outputs
{
    explicit Outputs (int count)
    {
        for (std::size_t ch = 0; ch < values.size(); ++ch)
        {
            values[ch].assign ((std::size_t) count, 0.0f);
            pointers[ch] = values[ch].data();
        }
    }
    std::array<std::vector<float>, waveform::kNumWaveChannels> values;
    std::array<float*, waveform::kNumWaveChannels> pointers {};
};

void BM_Columns (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    waveform::WaveFileReader reader ("memory", new MemoryReader());
    waveform::WaveConverter converter;
    converter.init (&reader, waveform::kColumnRate, mode);
    Outputs out (waveform::kBlockColumns);
    std::int64_t column = 0;
    for (auto _ : state)
    {
        converter.produceColumns (column, out.pointers.data(), waveform::kBlockColumns);
        // Wraps to the start of the track, so the number of iterations is not bound by its length.
        column = (column + waveform::kBlockColumns) % converter.getTotalColumns();
        benchmark::DoNotOptimize (out.values[0].data());
    }
    // Audio seconds produced per second of CPU.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * waveform::kBlockColumns / 1000.0,
                                                      benchmark::Counter::kIsRate);
}
// UseRealTime makes the rate counter divide by elapsed time. A second of audio is 1,000 columns,
// so 50,000 columns made in one second show as 50.
BENCHMARK (BM_Columns)->Arg (1)->Arg (0)->UseRealTime()->Unit (benchmark::kMicrosecond);

vqxfrm::AudioReaderFactory& memoryFactory()
{
    static vqxfrm::AudioReaderFactory factory;
    // The static flag makes the registration run once, however often the benchmarks ask for the
    // factory.
    static const bool added = [] {
        factory.addFactory (new MemoryReaderFactory());
        return true;
    }();
    (void) added;
    return factory;
}

template <typename Read>
void timeReads (benchmark::State& state, Read&& read)
{
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (read());
        // Google Benchmark gives only the mean, so each read is also timed on its own. The two
        // clock calls are part of that mean.
        worst = std::max (worst, std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["worst_us"] = worst;
}

void BM_ColdRead (benchmark::State& state)
{
    waveform::WaveBuffer worker ("memory", 1, memoryFactory());
    worker.openTrack();
    Outputs out (1224);
    int position = 0;
    timeReads (state, [&] {
        // The step is longer than the 1,224 columns read, so successive reads do not overlap. It
        // shares no factor with 290,000, so a start position comes back only after all the others:
        // the 37th read wraps from 285,084 to 3,003.
        position = (position + 7919) % 290000;
        return worker.readWaveData (position, out.pointers.data(), 1224, true);
    });
}
BENCHMARK (BM_ColdRead)->Unit (benchmark::kMicrosecond);

void BM_HitRead (benchmark::State& state)
{
    waveform::WaveBuffer worker ("memory", 1, memoryFactory());
    worker.openTrack();
    worker.requestRange (0, 300 * 1000, true);
    // Stores the whole 300 s before the timing starts. Without the request and this call the loop
    // would not be measuring hits.
    worker.serveQueue();
    Outputs out (1224);
    int position = 0;
    timeReads (state, [&] {
        // Moves on 16 columns, or 16 ms, per read. The last start, 279,984, leaves 18,792
        // requested columns after the range read, room for the prefetch to find its columns
        // stored.
        position = (position + 16) % 280000;
        return worker.readWaveData (position, out.pointers.data(), 1224, true);
    });
}
BENCHMARK (BM_HitRead)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
