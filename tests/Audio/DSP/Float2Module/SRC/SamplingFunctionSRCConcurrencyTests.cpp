// Coefficient tables are designed once per rate pair and shared: converters
// initialised on several threads at once must all get a complete table.

#include "ConversionHelpers.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace srctest;

namespace
{
// Returns one slot per thread and pair, at t * pairs.size() + index. The slots are allocated
// before any thread starts and each thread assigns only its own, so the results need no lock and
// the outer vector is never resized while in use.
template <typename T>
std::vector<std::vector<T>> convertOnThreads (const std::vector<std::pair<int, int>>& pairs, const std::vector<T>& input)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<T>> results (kThreads * pairs.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t]
        {
            // Each thread walks the pairs in its own order, so that first
            // designs and look-ups interleave.
            for (std::size_t k = 0; k < pairs.size(); ++k)
            {
                // With 4 pairs, thread 2 visits 2, 3, 0, 1, so on the first pass no two threads
                // start on the same pair.
                const auto index = (k + (std::size_t) t) % pairs.size();
                SamplingFunctionSRC<T> src;
                if (src.init (pairs[index].first, pairs[index].second))
                    results[(std::size_t) t * pairs.size() + index] = convertAtOnce (src, input);
            }
        });
    // The threads hold references to this function's locals, so they must finish before the
    // return. Destroying a thread that is still joinable would also end the program.
    for (auto& thread : threads)
        thread.join();
    return results;
}

template <typename T>
void expectEveryThreadAgrees (const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<T> input (2000);
    const auto tone = testkit::sine (700.0, 16000.0, input.size(), 0.5);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = T (tone[i]);

    // The threads run before the reference converters below. The other order would design the
    // tables on this thread first and leave only look-ups to race.
    const auto results = convertOnThreads (pairs, input);
    for (std::size_t index = 0; index < pairs.size(); ++index)
    {
        SamplingFunctionSRC<T> reference;
        ASSERT_TRUE (reference.init (pairs[index].first, pairs[index].second));
        const auto expected = convertAtOnce (reference, input);
        // Here 16 slots over 4 pairs give 4 threads. The comparison is exact, since equal tables
        // and equal input must give identical frames.
        for (std::size_t t = 0; t < results.size() / pairs.size(); ++t)
            EXPECT_TRUE (results[t * pairs.size() + index] == expected)
                << pairs[index].first << " to " << pairs[index].second << " on thread " << t;
    }
}

TEST (SamplingFunctionSRCConcurrency, ConvertersInitialisedTogetherShareCompleteTables)
{
    const std::vector<std::pair<int, int>> pairs = { { 16000, 44100 }, { 44100, 16000 }, { 12000, 37000 }, { 37000, 12000 } };
    expectEveryThreadAgrees<Float2> (pairs);
    expectEveryThreadAgrees<Float4> (pairs);
}

} // namespace
