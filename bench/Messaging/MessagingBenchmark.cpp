// Post-and-drain throughput of the engine's multi-writer message ring against
// the usual alternative, a mutex-protected std::deque<std::function<void()>>:
// W writer threads post small commands as fast as they can while one reader
// takes and runs them, until every command has run. Both run in this process
// with 1 and 4 writers; the ratio is printed at the end.

#include "Source/Common/Tools/FastMessageBuffer.h"

#include <benchmark/benchmark.h>

#include <atomic>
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

    std::printf ("\nPost-and-drain of %d commands, mutex-protected deque time / multi-writer ring time:\n",
                 kCommandsPerIteration);
    for (const char* writers : { "1", "4" })
    {
        const auto ring = reporter.realTime (std::string ("MultiWriterRing/") + writers);
        const auto deque = reporter.realTime (std::string ("MutexDeque/") + writers);
        if (ring <= 0.0 || deque <= 0.0)
            continue;
        std::printf ("  %s writer%s: %.2fx%s\n", writers, writers[0] == '1' ? " " : "s", deque / ring,
                     deque > ring ? " (ring faster)" : " (ring slower)");
    }
    return 0;
}
