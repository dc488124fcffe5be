/*
 * Checks how raw beat entries become formatted beats: the packing of one entry into 64 bits, bar
 * and beat numbering, the limits on copying, the empty holder, and the conversions of a grid
 * filled from it. The cases with beats build them with beatsFrom, wrap them in a counted BeatInfo
 * and read them back through getBeats or a FormattedBeatGrid. One case holds the data lock on a
 * second thread, because both the reported percent and the filling of a grid depend on that lock.
 */
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/DJSystemFunction/UI/djplay_BeatInfo.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using djplay::BeatInfo;

namespace
{
// Holds a BeatInfo by counted reference, as the UI player does.
using BeatInfoPtr = vqxfrm::RefCountedObjExPtr<BeatInfo, vqxfrm::EngineObjectDeleter>;

// Places in the bar run from 1 to 4 and wrap: starting at 3 they are 3, 4, 1, 2. The tempo is
// stored as given and not derived from stepMs, so the caller picks two that agree, such as 12000
// with 500 ms.
std::vector<db::sBeatInfo> beatsFrom (int firstBeatInBar, int count, int bpmX100, std::uint32_t firstMs, std::uint32_t stepMs)
{
    std::vector<db::sBeatInfo> beats;
    for (int i = 0; i < count; ++i)
        beats.push_back ({ static_cast<std::uint16_t> ((firstBeatInBar - 1 + i) % 4 + 1), static_cast<std::uint16_t> (bpmX100),
                           firstMs + stepMs * static_cast<std::uint32_t> (i) });
    return beats;
}
} // namespace

TEST (BeatInfo, BeatEntryPacksIntoItsWordExactly)
{
    struct Case { db::sBeatInfo entry; std::uint64_t word; };
    // The place takes bits 0 to 15, the tempo bits 16 to 31 and the time the upper 32: 12800 is
    // 0x3200, which with place 1 gives 0x32000001. The rows with extreme values would expose a
    // field spilling into its neighbour.
    const Case cases[] = {
        { { 1, 12800, 0 }, 0x0000000032000001ull },
        { { 4, 17450, 123456 }, 0x0001E240442A0004ull },
        { { 0xFFFF, 0xFFFF, 0xFFFFFFFFu }, 0xFFFFFFFFFFFFFFFFull },
        { { 2, 0, 0x80000000u }, 0x8000000000000002ull },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.entry.toWord(), c.word);
        const auto back = db::sBeatInfo::fromWord (c.word);
        EXPECT_EQ (back.beatInBar, c.entry.beatInBar);
        EXPECT_EQ (back.bpmX100, c.entry.bpmX100);
        EXPECT_EQ (back.timeMs, c.entry.timeMs);

        // The record in memory is the word (this machine is little-endian).
        std::uint64_t inMemory = 0;
        std::memcpy (&inMemory, &c.entry, sizeof inMemory);
        EXPECT_EQ (inMemory, c.word);
    }
}

TEST (BeatInfo, BarsCountFromTheBarOfTheFirstBeat)
{
    // Starts on the third beat of a bar, so bar 0 has two beats and the next downbeat opens bar 1.
    // Places come back counted from 0.
    const auto entries = beatsFrom (3, 7, 12800, 100, 469);
    BeatInfoPtr info (new BeatInfo (entries.data(), static_cast<int> (entries.size())));

    int percent = -1;
    ASSERT_EQ (info->getNumBeats (&percent), 7);
    EXPECT_EQ (percent, 100);
    EXPECT_EQ (info->getCompletePercent(), 100);

    std::vector<vqxfrm::FormattedBeat> beats (7);
    ASSERT_EQ (info->getBeats (0, beats.data(), 7), 7);

    const int bars[] = { 0, 0, 1, 1, 1, 1, 2 };
    const int places[] = { 2, 3, 0, 1, 2, 3, 0 };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (beats[static_cast<std::size_t> (i)].bar, bars[i]) << i;
        EXPECT_EQ (beats[static_cast<std::size_t> (i)].beatInBar, places[i]) << i;
        EXPECT_FLOAT_EQ (beats[static_cast<std::size_t> (i)].bpm, 128.0f);
        EXPECT_DOUBLE_EQ (beats[static_cast<std::size_t> (i)].timeMs, 100.0 + 469.0 * i);
    }
}

TEST (BeatInfo, CopiesNoMoreBeatsThanItHas)
{
    const auto entries = beatsFrom (1, 10, 12000, 0, 500);
    BeatInfoPtr info (new BeatInfo (entries.data(), 10));
    std::vector<vqxfrm::FormattedBeat> beats (20);
    EXPECT_EQ (info->getBeats (0, beats.data(), 20), 10);
    // Only beats 8 and 9 are left from index 8. They are written from the start of the buffer, so
    // beats[0] becomes beat 8 at 8 * 500 = 4000 ms.
    EXPECT_EQ (info->getBeats (8, beats.data(), 20), 2);
    EXPECT_EQ (beats[0].timeMs, 4000.0);
    EXPECT_EQ (info->getBeats (0, beats.data(), -3), 0);
    EXPECT_EQ (info->getBeats (10, beats.data(), 20), 0);
}

TEST (BeatInfo, EmptyHolderReportsNoBeatsAndZeroPercent)
{
    // The null array wins over the count of 12: the holder stays empty.
    BeatInfoPtr info (new BeatInfo (nullptr, 12));
    int percent = -1;
    EXPECT_EQ (info->getNumBeats (&percent), 0);
    EXPECT_EQ (percent, 0);
    vqxfrm::FormattedBeat beat;
    EXPECT_EQ (info->getBeats (0, &beat, 1), 0);
}

TEST (BeatInfo, BusyLockReportsZeroPercentAndTheGridStaysEmpty)
{
    const auto entries = beatsFrom (1, 4, 12000, 0, 500);
    BeatInfoPtr info (new BeatInfo (entries.data(), 4));

    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, release = false;
    std::thread holder ([&] {
        // Held on this thread until release is set, so the checks below run while another thread
        // owns the data lock.
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (info->getDataLock());
        std::unique_lock<std::mutex> lock (mutex);
        locked = true;
        changed.notify_all();
        changed.wait (lock, [&] { return release; });
    });

    {
        std::unique_lock<std::mutex> lock (mutex);
        // Without this wait the checks could run before the holder has the lock and find it free.
        changed.wait (lock, [&] { return locked; });
    }

    int percent = -1;
    // The count comes through while the percent drops to 0. A call that blocked on the data lock
    // would hang here, since release is set only after these checks.
    EXPECT_EQ (info->getNumBeats (&percent), 4);
    EXPECT_EQ (percent, 0);
    const vqxfrm::FormattedBeatGrid whileBusy (info.get());
    EXPECT_FALSE (whileBusy.hasBeats());

    {
        const std::lock_guard<std::mutex> lock (mutex);
        release = true;
    }
    changed.notify_all();
    holder.join();

    const vqxfrm::FormattedBeatGrid afterwards (info.get());
    EXPECT_EQ (afterwards.size(), 4);
}

TEST (BeatInfo, FillsAFormattedGridThatConvertsItsTimes)
{
    const auto entries = beatsFrom (1, 16, 12000, 250, 500);
    BeatInfoPtr info (new BeatInfo (entries.data(), 16));
    const vqxfrm::FormattedBeatGrid grid (info.get());

    ASSERT_EQ (grid.size(), 16);
    EXPECT_EQ (grid[4].bar, 1);
    // Beats lie at 250 + 500 * i ms. 1300 ms falls between beat 2 at 1250 and beat 3 at 1750,
    // hence index 2; 1500 ms is halfway between them, hence 2.5.
    EXPECT_EQ (grid.getBeatIndexAtMs (1300.0, 1.0), 2);
    EXPECT_DOUBLE_EQ (grid.positionMsToPpq (1500.0, 0), 2.5);
    EXPECT_DOUBLE_EQ (grid.getSectionBpm (0, 8), 120.0);
}
