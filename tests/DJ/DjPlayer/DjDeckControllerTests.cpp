// Controller performance hooks: a registered processor is called at the
// start of every block, before the block's queued commands, and after the
// block is rendered with the block's length, the deck's rate and the source
// frames the scratch reader consumed; a block whose processor list is held
// by an add or remove on another thread calls no processor at all.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/IControllerPerformance.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::position;
using vqxfrm::IControllerPerformanceProcessBlock;

// What one processor saw: for each call, the hook, the arguments and the
// deck's play position at that moment.
struct ControllerCall
{
    bool pre = true;
    int numSamples = 0;
    int sampleRate = 0;
    int scratchFrames = 0;
    int positionThen = 0;
};

class ControllerRecorder : public IControllerPerformanceProcessBlock
{
public:
    explicit ControllerRecorder (vqxfrm::DjPlayerUnit* d = nullptr) : deck (d) {}

    void processPreCommand (int numSamples, int sampleRate) override
    {
        preCalls.fetch_add (1, std::memory_order_relaxed);
        if (deck != nullptr)
            calls.push_back ({ true, numSamples, sampleRate, 0, position (*deck) });
    }
    void processPostRendering (int numSamples, int sampleRate, int scratchFrames) override
    {
        postCalls.fetch_add (1, std::memory_order_relaxed);
        if (deck != nullptr)
            calls.push_back ({ false, numSamples, sampleRate, scratchFrames, position (*deck) });
    }

    std::vector<ControllerCall> calls; // audio thread, read between blocks
    std::atomic<int> preCalls { 0 }, postCalls { 0 };

private:
    vqxfrm::DjPlayerUnit* deck;
};

TEST (DeckController, ProcessorsFrameEveryBlockWithItsLengthRateAndScratchFrames)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSamples ("clicks.wav", decktest::clickTrack (22050, 30.0)));
    rig.render (2);
    auto* hooks = deck.getControllerPerformance();
    ASSERT_NE (hooks, nullptr);
    ControllerRecorder recorder (&deck);
    hooks->addProcessBlock (&recorder);

    // The scratch reader's frames are the distance the play head moved in
    // the block: none paused, one per sample at speed 1, two at speed 2,
    // backwards below 0.
    const struct
    {
        const char* script;
        int framesPerBlock;
    } cases[] = {
        { "0 deck1 pause", 0 },
        { "0 deck1 play", 512 },
        { "0 deck1 scratch 2", 1024 },
        { "0 deck1 scratch -1", -512 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        rig.command ("0 deck1 seek 10000\n" + std::string (c.script) + "\n");
        rig.render (8); // speed ramps settle
        recorder.calls.clear();
        rig.render (4);
        ASSERT_EQ (recorder.calls.size(), 8u);
        for (std::size_t i = 0; i < recorder.calls.size(); i += 2)
        {
            const auto& pre = recorder.calls[i];
            const auto& post = recorder.calls[i + 1];
            EXPECT_TRUE (pre.pre);
            EXPECT_FALSE (post.pre);
            EXPECT_EQ (pre.numSamples, 512);
            EXPECT_EQ (post.numSamples, 512);
            EXPECT_EQ (pre.sampleRate, 44100);
            EXPECT_EQ (post.sampleRate, 44100);
            EXPECT_EQ (post.scratchFrames, c.framesPerBlock);
            EXPECT_EQ (post.positionThen - pre.positionThen, c.framesPerBlock);
        }
    }
    rig.command ("0 deck1 stopscratch\n0 deck1 pause\n");
    rig.render (4);

    // A jump queued from another thread is carried out after the start of
    // block hook and before the end of block hook.
    recorder.calls.clear();
    std::thread commander ([&] { EXPECT_EQ (deck.movePlayPositionMs (nullptr, 5000, false), 1); });
    commander.join();
    rig.render (1);
    ASSERT_EQ (recorder.calls.size(), 2u);
    EXPECT_NE (recorder.calls[0].positionThen, 220500);
    EXPECT_EQ (recorder.calls[1].positionThen, 220500);

    // Added twice, called twice; one remove takes one entry away.
    hooks->addProcessBlock (&recorder);
    recorder.calls.clear();
    rig.render (1);
    EXPECT_EQ (recorder.calls.size(), 4u);
    hooks->removeProcessBlock (&recorder);
    recorder.calls.clear();
    rig.render (1);
    EXPECT_EQ (recorder.calls.size(), 2u);
    hooks->removeProcessBlock (&recorder);
    hooks->removeProcessBlock (&recorder); // not in the list: nothing changes
    recorder.calls.clear();
    rig.render (2);
    EXPECT_TRUE (recorder.calls.empty());
}

TEST (DeckController, ABlockWhoseListAnAddHoldsCallsNoProcessor)
{
    DeckRig rig;
    auto* hooks = decktest::deckWithATone (rig).getControllerPerformance();
    ASSERT_NE (hooks, nullptr);

    // Two always in the list (one of them twice); a third added and
    // removed over and over from another thread.
    ControllerRecorder first, second, churn;
    hooks->addProcessBlock (&first);
    hooks->addProcessBlock (&second);
    hooks->addProcessBlock (&first);

    std::atomic<bool> stop { false };
    std::thread editor ([&] {
        while (! stop.load (std::memory_order_relaxed))
        {
            hooks->addProcessBlock (&churn);
            hooks->removeProcessBlock (&churn);
        }
    });

    // Every hook calls all of the list or none of it; blocks go on until an
    // add or remove has been caught holding the list.
    int skippedHooks = 0, partialHooks = 0, blocks = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (skippedHooks < 4 && std::chrono::steady_clock::now() < giveUp)
    {
        const int firstBefore = first.preCalls.load(), secondBefore = second.preCalls.load();
        const int firstPostBefore = first.postCalls.load(), secondPostBefore = second.postCalls.load();
        rig.render (1);
        ++blocks;
        const int pre[] = { first.preCalls.load() - firstBefore, second.preCalls.load() - secondBefore };
        const int post[] = { first.postCalls.load() - firstPostBefore, second.postCalls.load() - secondPostBefore };
        for (const auto* calls : { pre, post })
        {
            if (calls[0] == 0 && calls[1] == 0)
                ++skippedHooks;
            else if (calls[0] != 2 || calls[1] != 1)
                ++partialHooks;
        }
    }
    stop = true;
    editor.join();
    EXPECT_GE (skippedHooks, 4) << "after " << blocks << " blocks";
    EXPECT_EQ (partialHooks, 0);

    // With the list left alone every block calls everyone again.
    const int firstBefore = first.preCalls.load(), secondBefore = second.postCalls.load();
    const int churnBefore = churn.preCalls.load();
    rig.render (3);
    EXPECT_EQ (first.preCalls.load() - firstBefore, 6);
    EXPECT_EQ (second.postCalls.load() - secondBefore, 3);
    EXPECT_EQ (churn.preCalls.load(), churnBefore);
    hooks->removeProcessBlock (&first);
    hooks->removeProcessBlock (&first);
    hooks->removeProcessBlock (&second);
}

TEST (DeckController, AProcessorGoneWithoutRemovingItselfIsDroppedAndTheNextStillCalled)
{
    DeckRig rig;
    auto* hooks = decktest::deckWithATone (rig).getControllerPerformance();
    ASSERT_NE (hooks, nullptr);

    ControllerRecorder first, last;
    alignas (ControllerRecorder) unsigned char storage[sizeof (ControllerRecorder)];
    auto* dying = new (storage) ControllerRecorder();
    hooks->addProcessBlock (&first);
    hooks->addProcessBlock (dying);
    hooks->addProcessBlock (&last);
    rig.render (1);
    EXPECT_EQ (dying->preCalls.load(), 1);

    // Gone without removing itself: its storage stays, with a call count a
    // call through the stale entry would still raise.
    dying->~ControllerRecorder();
    new (&reinterpret_cast<ControllerRecorder*> (storage)->preCalls) std::atomic<int> (0);
    rig.render (3);
    EXPECT_EQ (reinterpret_cast<ControllerRecorder*> (storage)->preCalls.load(), 0);
    EXPECT_EQ (first.preCalls.load(), 4);
    EXPECT_EQ (last.postCalls.load(), 4);
    hooks->removeProcessBlock (&first);
    hooks->removeProcessBlock (&last);
}

} // namespace
