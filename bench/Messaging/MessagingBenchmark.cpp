// The engine's multi-writer message ring against the usual alternative, a
// mutex-protected std::deque<std::function<void()>>, both in this process:
// - throughput: W writer threads post small commands as fast as they can
//   while one reader takes and runs them, until every command has run (1 and
//   4 writers);
// - the audio thread's side: four writers flood the queue while a reader,
//   woken once per 128-frame block, drains at most a full queue's worth of
//   commands (the ring's capacity, which also bounds the deque); the time of
//   each drain (mean, 99.9th percentile, worst) is what the audio thread
//   pays per block. Without the bound a reader that the writers refill as
//   fast as it takes could drain one block for ever.
// Ratios are printed as ring / deque (below 1: the ring is faster).

#include "Source/Common/Tools/FastMessageBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kCommandsPerIteration = 200000;
constexpr int kRingBytes = 65536;
constexpr int kMaxCommandBytes = 64;

struct Command : public virtual vqxfrm::ExistenceConfirmable
{
    virtual ~Command() = default;
    virtual void execute() = 0;
};

struct AddCommand : public Command
{
    AddCommand (std::int64_t* totalIn, int amountIn) : total (totalIn), amount (amountIn) {}
    void execute() override { *total += amount; }
    std::int64_t* total;
    int amount;
};

// Starts `writers` threads running `post (writer, count)` together and joins
// them when `drain` (run on this thread) returns.
template <typename Post, typename Drain>
void runWritersAndReader (int writers, Post&& post, Drain&& drain)
{
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    const int perWriter = kCommandsPerIteration / writers;
    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back ([&] {
            while (! go.load (std::memory_order_acquire))
                std::this_thread::yield();
            post (perWriter);
        });

    go.store (true, std::memory_order_release);
    drain (perWriter * writers);
    for (auto& thread : threads)
        thread.join();
}

void ringPostAndDrain (benchmark::State& state)
{
    const int writers = int (state.range (0));
    vqxfrm::MultiWriterMsgBuffer<Command> ring (kRingBytes, kMaxCommandBytes);
    std::int64_t total = 0;

    for (auto _ : state)
    {
        runWritersAndReader (
            writers,
            [&] (int count) {
                for (int i = 0; i < count;)
                {
                    if (ring.post<AddCommand> (&total, 1))
                        ++i;
                    else
                        std::this_thread::yield(); // full: the reader is behind
                }
            },
            [&] (int expected) {
                for (int done = 0; done < expected;)
                {
                    auto* const block = ring.readMessageBlock();
                    if (block == nullptr)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    const vqxfrm::MultiWriterMsgBuffer<Command>::ScopedMessageBlock command (block);
                    command->execute();
                    ++done;
                }
            });
    }

    benchmark::DoNotOptimize (total);
    state.SetItemsProcessed (state.iterations() * kCommandsPerIteration);
}

void dequePostAndDrain (benchmark::State& state)
{
    const int writers = int (state.range (0));
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    std::int64_t total = 0;

    for (auto _ : state)
    {
        runWritersAndReader (
            writers,
            [&] (int count) {
                for (int i = 0; i < count; ++i)
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    queue.push_back ([&total] { total += 1; });
                }
            },
            [&] (int expected) {
                for (int done = 0; done < expected;)
                {
                    std::function<void()> command;
                    {
                        const std::lock_guard<std::mutex> lock (mutex);
                        if (! queue.empty())
                        {
                            command = std::move (queue.front());
                            queue.pop_front();
                        }
                    }
                    if (! command)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    command();
                    ++done;
                }
            });
    }

    benchmark::DoNotOptimize (total);
    state.SetItemsProcessed (state.iterations() * kCommandsPerIteration);
}

// Per-block drain times of the audio thread while `writers` flood the queue.
struct DrainTimes
{
    double meanUs = 0.0, p999Us = 0.0, worstUs = 0.0;
    double commandsPerBlock = 0.0;
};

constexpr int kDrainBlocks = 2000;
constexpr auto kBlockPeriod = std::chrono::microseconds (2902); // 128 frames at 44.1 kHz

template <typename Post, typename DrainAll>
DrainTimes measureDrains (int writers, Post&& post, DrainAll&& drainAll)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back ([&] {
            while (! stop.load (std::memory_order_relaxed))
                post();
        });

    std::vector<double> times;
    times.reserve (kDrainBlocks);
    long long commands = 0;
    auto next = std::chrono::steady_clock::now();
    for (int block = 0; block < kDrainBlocks; ++block)
    {
        next += kBlockPeriod;
        std::this_thread::sleep_until (next);
        const auto start = std::chrono::steady_clock::now();
        commands += drainAll();
        times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // With the writers gone, empty the queue.
    while (drainAll() > 0)
    {
    }

    DrainTimes result;
    for (const double t : times)
        result.meanUs += t / double (times.size());
    std::sort (times.begin(), times.end());
    result.p999Us = times[std::min (times.size() - 1, std::size_t (double (times.size()) * 0.999))];
    result.worstUs = times.back();
    result.commandsPerBlock = double (commands) / kDrainBlocks;
    return result;
}

DrainTimes ringDrains (int writers, std::size_t capacity)
{
    vqxfrm::MultiWriterMsgBuffer<Command> ring (kRingBytes, kMaxCommandBytes);
    std::int64_t total = 0;
    const auto result = measureDrains (
        writers,
        [&] {
            if (! ring.post<AddCommand> (&total, 1))
                std::this_thread::yield();
        },
        [&] {
            long long done = 0;
            while (std::size_t (done) < capacity)
            {
                auto* const block = ring.readMessageBlock();
                if (block == nullptr)
                    break;
                const vqxfrm::MultiWriterMsgBuffer<Command>::ScopedMessageBlock command (block);
                command->execute();
                ++done;
            }
            return done;
        });
    benchmark::DoNotOptimize (total);
    return result;
}

DrainTimes dequeDrains (int writers, std::size_t capacity)
{
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    std::int64_t total = 0;
    const auto result = measureDrains (
        writers,
        [&] {
            bool full = false;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                full = queue.size() >= capacity;
                if (! full)
                    queue.push_back ([&total] { total += 1; });
            }
            if (full)
                std::this_thread::yield();
        },
        [&] {
            long long done = 0;
            while (std::size_t (done) < capacity)
            {
                std::function<void()> command;
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    if (queue.empty())
                        break;
                    command = std::move (queue.front());
                    queue.pop_front();
                }
                command();
                ++done;
            }
            return done;
        });
    benchmark::DoNotOptimize (total);
    return result;
}

// Passes every run on to the console and keeps, per benchmark, the real time
// per iteration: the median when repetitions are asked for, otherwise the
// one run.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;
            const auto name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns (runs);
    }

    double realTime (const std::string& name) const
    {
        if (const auto median = medians.find (name); median != medians.end())
            return median->second;
        if (const auto single = singles.find (name); single != singles.end())
            return single->second;
        return 0.0;
    }

private:
    std::map<std::string, double> medians, singles;
};
} // namespace

int main (int argc, char** argv)
{
    for (const int writers : { 1, 4 })
    {
        benchmark::RegisterBenchmark ("MultiWriterRing", ringPostAndDrain)->Arg (writers)->UseRealTime()->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ("MutexDeque", dequePostAndDrain)->Arg (writers)->UseRealTime()->Unit (benchmark::kMillisecond);
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    std::printf ("\nPost-and-drain of %d commands, ring time / mutex-protected deque time (below 1: ring faster):\n",
                 kCommandsPerIteration);
    for (const char* writers : { "1", "4" })
    {
        const auto ring = reporter.realTime (std::string ("MultiWriterRing/") + writers);
        const auto deque = reporter.realTime (std::string ("MutexDeque/") + writers);
        if (ring <= 0.0 || deque <= 0.0)
            continue;
        std::printf ("  %s writer%s: %.2f (ring throughput %.2fx the deque's)\n", writers, writers[0] == '1' ? " " : "s",
                     ring / deque, deque / ring);
    }

    // The deque may hold as many commands as the ring can, and a drain takes
    // at most that many from either.
    const std::size_t capacity = std::size_t (kRingBytes) / (sizeof (AddCommand) + 16);
    std::printf ("\nAudio thread's drain per 128-frame block while 4 writers flood the queue (%d blocks):\n", kDrainBlocks);
    const auto ring = ringDrains (4, capacity);
    const auto deque = dequeDrains (4, capacity);
    std::printf ("  ring : mean %8.1f us, p99.9 %8.1f us, worst %8.1f us, %8.0f commands per block\n", ring.meanUs,
                 ring.p999Us, ring.worstUs, ring.commandsPerBlock);
    std::printf ("  deque: mean %8.1f us, p99.9 %8.1f us, worst %8.1f us, %8.0f commands per block\n", deque.meanUs,
                 deque.p999Us, deque.worstUs, deque.commandsPerBlock);
    std::printf ("  ring / deque: mean %.2f, p99.9 %.2f, worst %.2f; per command: mean %.2f\n", ring.meanUs / deque.meanUs,
                 ring.p999Us / deque.p999Us, ring.worstUs / deque.worstUs,
                 (ring.meanUs / std::max (1.0, ring.commandsPerBlock)) / (deque.meanUs / std::max (1.0, deque.commandsPerBlock)));
    return 0;
}
