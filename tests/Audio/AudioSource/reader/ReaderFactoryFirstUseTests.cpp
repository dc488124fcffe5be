// Kept in an executable of its own: the process-wide factory must not have
// been used before this test runs.

#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vqxfrm;
using namespace testfiles;

TEST (ReaderFactoryFirstUse, ThreadsRacingTheFirstUseAllSeeEveryFactory)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 500);
    writeBytes (temp.file ("t.wav"), makeWav (format, samples));
    writeBytes (temp.file ("t.aiff"), makeAiff (format, samples));
    ASSERT_TRUE (writeFlac (temp.file ("t.flac"), format, samples));
    const juce::String locations[] = { temp.file ("t.wav").getFullPathName(), temp.file ("t.aiff").getFullPathName(),
                                       temp.file ("t.flac").getFullPathName() };

    constexpr int kThreads = 12;
    std::atomic<bool> go { false };
    std::atomic<int> opened { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();
            // The last factory of the three is the one a half-built list would miss.
            AbstractReaderPtr reader (AudioReaderFactory::getInstance().createReaderFor (locations[(t + 2) % 3]));
            if (reader && reader->getLength() == 500u)
                ++opened;
        });
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (opened.load(), kThreads);
}
