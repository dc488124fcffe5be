/*
 * Checks our CRC-16/XMODEM against Boost's on one shared firmware image, compares their speed, and
 * times a whole update against a test controller. The registered benchmarks run first. main() then
 * prints both CRCs of a short known string, stops with exit code 1 if the two disagree on the
 * image, and only then measures the speed ratio.
 */
#include "Source/controller/FirmwareImage.h"
#include "Source/controller/ModelFWUpdater.h"
#include "controller/FirmwareTestSupport.h"

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace
{

// Built on the first call and reused, so both CRCs and the transfer work on the same bytes.
const juce::MemoryBlock& image()
{
    static const auto block = firmwaretest::makeImage();
    return block;
}

std::uint16_t ourCrc()
{
    return djplay::FirmwareImage::crc16Xmodem (image().getData(), image().getSize());
}

// Boost's crc_xmodem_type reflects the polynomial (0x8408, reflected in and
// out) and so is not CRC-16/XMODEM; crc_xmodem_t is, and is what we compare.
std::uint16_t boostCrc()
{
    boost::crc_xmodem_t crc;
    crc.process_bytes (image().getData(), image().getSize());
    return static_cast<std::uint16_t> (crc.checksum());
}

void CrcOurs (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (ourCrc());
    // Total bytes over all iterations, from which the library derives a throughput.
    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (image().getSize()));
}
BENCHMARK (CrcOurs)->Unit (benchmark::kMillisecond);

void CrcBoost (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (boostCrc());
    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (image().getSize()));
}
BENCHMARK (CrcBoost)->Unit (benchmark::kMillisecond);

void Kzt410Transfer (benchmark::State& state)
{
    // Written once, outside the timed loop, and deleted when this object goes out of scope.
    juce::TemporaryFile file (".bin");
    file.getFile().replaceWithData (image().getData(), image().getSize());
    std::int64_t units = 0;
    for (auto _ : state)
    {
        // A new controller and updater for each iteration, so no transfer starts from the state
        // the last one left. Building them is part of the measured time.
        firmwaretest::TestController controller (djplay::FWModel::kzt410());
        djplay::ModelFWUpdater updater (djplay::FWModel::kzt410(), &controller);
        if (! updater.startUpdate (file.getFile().getFullPathName()))
        {
            state.SkipWithError ("image refused");
            return;
        }
        controller.run (updater);
        units += controller.countSent (0x03);
    }
    // kIsRate divides the sum over all iterations by the elapsed time.
    state.counters["units/s"] = benchmark::Counter (static_cast<double> (units), benchmark::Counter::kIsRate);
}
BENCHMARK (Kzt410Transfer)->Unit (benchmark::kMillisecond);

double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds both become milliseconds: 1 s and 500,000 ns give 1000.5.
    return double (now.tv_sec) * 1e3 + double (now.tv_nsec) * 1e-6;
}

// Median CPU time of `runs` calls, ms: the thread's own time, so the ratio
// holds on a loaded machine.
template <typename F>
double medianMs (F&& f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = threadCpuMs();
        benchmark::DoNotOptimize (f());
        times.push_back (threadCpuMs() - start);
    }
    std::sort (times.begin(), times.end());
    // With 21 runs this is index 10, the exact middle; an even count gives the upper of the two
    // middle values. `runs` must be at least 1.
    return times[times.size() / 2];
}

} // namespace

int main (int argc, char** argv)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    boost::crc_xmodem_type misnamed;
    // "123456789" is the customary check input for CRCs; CRC-16/XMODEM gives 31C3 for it. These
    // values are only printed, and the test that can fail the program is the one on the image.
    misnamed.process_bytes ("123456789", 9);
    boost::crc_xmodem_t xmodem;
    xmodem.process_bytes ("123456789", 9);
    std::printf ("\nCRC of \"123456789\": ours %04X, Boost crc_xmodem_t %04X, Boost crc_xmodem_type %04X\n",
                 djplay::FirmwareImage::crc16Xmodem ("123456789", 9), (unsigned) xmodem.checksum(),
                 (unsigned) misnamed.checksum());
    // Comes before the timing because a speed ratio means nothing if the two results differ.
    if (ourCrc() != boostCrc())
    {
        std::printf ("CRC mismatch: ours %04x, Boost %04x\n", ourCrc(), boostCrc());
        return 1;
    }
    const double ours = medianMs (ourCrc, 21);
    const double boost = medianMs (boostCrc, 21);
    std::printf ("\nCRC-16/XMODEM of 2 MiB (median CPU time of 21): ours %.3f ms, Boost.CRC crc_xmodem_t %.3f ms, ours / Boost %.2f\n", ours,
                 boost, ours / boost);
    // Objects registered for deletion at shutdown go first, while the message manager still
    // exists.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
