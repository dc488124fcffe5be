// Ten minutes of jogging on both chains of a deck: counts and touches from
// the controller's input thread, settings and jog pause from the message
// thread, blocks on the audio thread, which never allocates, locks or waits.
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include "Source/controller/jog/JogChain.h"
#include "Source/controller/jog/JogClock.h"
#include "Source/controller/jog/JogDeck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// A deck that only counts the commands it gets (no allocation on the
// audio thread) and whose hook the test runs.
class CountingDeck : public DjController::JogDeck, public vqxfrm::IControllerPerformance
{
public:
    // Atomic because the input, message and audio threads all run against this deck at once;
    // relaxed order is enough for a plain tally that is read after the joins.
    std::atomic<int> commands { 0 };
    // The audio callback walks this vector without a lock, and push_back may allocate, so both
    // chains have to register before any thread starts.
    std::vector<vqxfrm::IControllerPerformanceProcessBlock*> blocks; // fixed before the threads start

    int scratch (vqxfrm::IControlClient*, bool, float, bool) override { return count(); }
    int stopScratch (vqxfrm::IControlClient*, bool) override { return count(); }
    int setBendDiff (vqxfrm::IControlClient*, float) override { return count(); }
    int movePlayPositionMs (vqxfrm::IControlClient*, int, bool) override { return count(); }
    std::uint32_t getPlayMode() override { return 0x110; }
    bool isReversePlayMode() override { return false; }
    float getTempoRatioDiffPercent() override { return 0.0f; }
    // A fixed position well inside the 300,000 ms track leaves room for search jumps either way,
    // however many there are.
    int getElapsedTimeMs() override { return 60000; }
    int getAudioSourceLengthMs() override { return 300000; }
    vqxfrm::IControllerPerformance* getControllerPerformance() override { return this; }
    void addProcessBlock (vqxfrm::IControllerPerformanceProcessBlock* block) override { blocks.push_back (block); }
    // Leaves the list as it is, so its pointers must not be used once the chains are gone; the
    // audio loop has ended by then.
    void removeProcessBlock (vqxfrm::IControllerPerformanceProcessBlock*) override {}

private:
    int count() noexcept
    {
        commands.fetch_add (1, std::memory_order_relaxed);
        return 1;
    }
};

class OneDeck : public DjController::JogDeckList
{
public:
    CountingDeck deck;
    int getDeckCount() const override { return 1; }
    DjController::JogDeck* getDeck (int index) const override
    {
        // The interface hands out a mutable deck from a const method, hence the cast. Index 0 is
        // the one deck here, other indices give null.
        return index == 0 ? const_cast<CountingDeck*> (&deck) : nullptr;
    }
};

} // namespace

TEST (JogConcurrency, TenMinutesOfJoggingStayRealtimeSafe)
{
    constexpr int kBlock = 256, kRate = 44100;
    // 26,460,000 frames / 256 = 103,359 whole blocks; the division drops the rest.
    constexpr int kBlocks = 10 * 60 * kRate / kBlock; // ten minutes of audio
    OneDeck decks;
    // Has to come before the chains are created: they register their blocks with the deck while
    // being built, as the size check below shows.
    DjController::JogDeckList::setInstance (&decks);
    DjController::JogClock::setManualMs (100000.0);
    {
        auto scratch = DjController::createScratchChain (1, 2, 2.0);
        auto search = DjController::createSearchChain (1, 5, -1);
        scratch->setCountPerRotate (420);
        search->setCountPerRotate (420);
        ASSERT_EQ (decks.deck.blocks.size(), 2u);

        // Only a stop flag that carries no other data, so the loops can read it relaxed; the joins
        // order everything else.
        std::atomic<bool> done { false };
        std::thread input ([&] {
            for (int i = 0; ! done.load (std::memory_order_relaxed); ++i)
            {
                const double now = DjController::JogClock::nowMs();
                // Fifty rounds forward at 3 counts, then fifty back at -2, so the direction keeps
                // changing while touch flips every 40 rounds.
                scratch->process ((i / 50) % 2 == 0 ? 3.0 : -2.0, now);
                search->process (i % 7 == 0 ? -1.0 : 1.0, now);
                if (i % 40 == 0)
                    scratch->setTouch ((i / 40) % 2 == 0, now);
                std::this_thread::yield();
            }
        });
        std::thread message ([&] {
            for (int i = 0; ! done.load (std::memory_order_relaxed); ++i)
            {
                // The settings change with periods 3, 5, 2, 11 and 4, so a combination comes back
                // only after 660 rounds and the audio thread meets many different mixes.
                scratch->setVinyl (i % 3 != 0);
                scratch->setJogPause (i % 5 == 0, 0.0);
                scratch->setRpm (i % 2 == 0 ? 33 : 45);
                search->setLoopAdjust (i % 11 == 0);
                scratch->setBendRatio (1.0 + (i % 4) * 0.5);
                std::this_thread::yield();
            }
        });

        testkit::RealtimeGuard::resetViolations();
        {
            testkit::SimulatedAudioThread audio;
            audio.renderBlocks (kBlocks, [&] (int) {
                for (auto* block : decks.deck.blocks)
                    block->processPreCommand (kBlock, kRate);
                // Moves the clock 5.805 ms per block, between the two hooks: both chains see one
                // time before the block and one after it.
                DjController::JogClock::advanceManualMs (kBlock * 1000.0 / kRate);
                for (auto* block : decks.deck.blocks)
                    block->processPostRendering (kBlock, kRate, kBlock);
            });
        }
        // The threads use the chains by reference, so they must be stopped and joined before this
        // scope destroys the chains.
        done = true;
        input.join();
        message.join();
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
        // Without this check a run in which no command reached the deck would pass as
        // realtime-safe.
        EXPECT_GT (decks.deck.commands.load(), 0);
    }
    // Reached after the scope above has destroyed the chains, so none of them outlives the deck
    // list.
    DjController::JogDeckList::setInstance (nullptr);
    DjController::JogClock::useSystemTime();
}
