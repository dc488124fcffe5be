/*
 * Drives a renderer through simulated audio blocks and reads the order of events from a journal
 * string. Requests made off the audio thread wait in a ring until the next block, which runs
 * pre-command routines, queued commands, pre-render routines, the rendering and post-render
 * routines in that order. Each step appends one character, so a whole block can be compared as
 * text, with '|' standing for the rendering itself. Other tests cover direct mode, output
 * settings, dead or disabled tasks, destruction and a full ring. Routine tasks are handed over as
 * raw pointers, and the renderer destroys the live ones.
 */
#include "Source/Audio/Messaging/RecievableAudioRenderer.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// A renderer that writes a journal of what happens in its blocks. Its
// requests follow the engine's pattern: reqMark queues a doMarkTask whose
// execute calls doMark.
class JournalRenderer : public RecievableAudioRenderer
{
public:
    // The null callbacker makes the base class fall back to the default one. A ring size of 0
    // selects direct mode.
    explicit JournalRenderer (int ringBytes = 1024) : RecievableAudioRenderer (nullptr, ringBytes, 64)
    {
        // Both containers are appended to during a block, so their room is reserved up front to
        // keep push_back from allocating on the audio thread.
        journal.reserve (256);
        markThreads.reserve (64);
    }

    // Both routes end in doMark. The lambda serves a request that runs at once and captures mark
    // by reference, so it is valid only during this call. The task keeps its own copy of mark,
    // because it may run after reqMark has returned.
    void reqMark (char mark)
    {
        struct doMarkTask : public TaskOnAudioThread
        {
            doMarkTask (JournalRenderer* rendererIn, char markIn) : renderer (rendererIn), mark (markIn) {}
            void execute (const Float2*, Float2*, int) override { renderer->doMark (mark); }
            JournalRenderer* renderer;
            char mark;
        };

        requestTask<doMarkTask> ([&] { doMark (mark); }, this, mark);
    }

    void doMark (char mark)
    {
        journal.push_back (mark);
        markThreads.push_back (std::this_thread::get_id());
    }

    // The told values stay at -1 until this is called, which lets a test see that a rejected
    // setting was not passed on.
    void onSampleRateChanged (int sampleRate, int blockSize) override
    {
        toldRate = sampleRate;
        toldBlockSize = blockSize;
    }

    void doRenderOutputAudio (const Float2*, Float2* output, int numSamples) override
    {
        journal.push_back ('|');
        for (int i = 0; i < numSamples; ++i)
            output[i] = Float2 (0.25f, -0.25f);
    }

    std::string journal;
    std::vector<std::thread::id> markThreads;
    int toldRate = -1, toldBlockSize = -1;
};

// A routine task that writes its mark into the journal.
class MarkRoutine : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    MarkRoutine (JournalRenderer& rendererIn, char markIn, std::atomic<int>* destroyedIn = nullptr)
        : renderer (rendererIn), mark (markIn), destroyed (destroyedIn)
    {
    }
    // The order goes into a static string, not the renderer's journal: the base class destroys its
    // tasks after the members of JournalRenderer are already gone. Tasks created without a counter
    // leave no trace here.
    ~MarkRoutine() override
    {
        if (destroyed != nullptr)
        {
            destroyedOrder.push_back (mark);
            ++*destroyed;
        }
    }
    void execute (const Float2*, Float2*, int) override { renderer.journal.push_back (mark); }

    JournalRenderer& renderer;
    char mark;
    std::atomic<int>* destroyed;
    static inline std::string destroyedOrder;
};

// The buffers are allocated before the block starts, so that this doesn't happen on the simulated
// audio thread.
void renderOneBlock (testkit::SimulatedAudioThread& audio, JournalRenderer& renderer, int frames = 64)
{
    std::vector<Float2> input ((std::size_t) frames), output ((std::size_t) frames);
    audio.renderBlock ([&] (int) { renderer.render (input.data(), output.data(), frames); });
}
} // namespace

TEST (RecievableAudioRenderer, BlockRunsRoutineTasksQueuedCommandsAndRenderingInTheirOrder)
{
    JournalRenderer renderer;
    renderer.addPreCommandRoutineTask (new MarkRoutine (renderer, 'c'));
    renderer.addPreRenderRoutineTask (new MarkRoutine (renderer, 'r'));
    renderer.addPostRenderRoutineTask (new MarkRoutine (renderer, 'p'));

    // Issued before the first block: queued, run at the start of it.
    renderer.reqMark ('1');
    renderer.reqMark ('2');
    EXPECT_EQ (renderer.journal, "");

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer);
    renderOneBlock (audio, renderer);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();

    // The two literals join into one string, one per block. The first block runs the queued 1 and
    // 2 between c and r; the second finds the ring empty, while the routines run again.
    EXPECT_EQ (renderer.journal, "c12r|p" "cr|p");
    EXPECT_EQ (renderer.markThreads[0], audio.id());
}

TEST (RecievableAudioRenderer, RequestFromInsideATaskRunsBeforeTheNextQueuedTask)
{
    JournalRenderer renderer;

    struct NestingTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
        // The nested request must finish before 'q', which is already waiting in the ring. Had 'b'
        // been queued as well, the journal would read "aqb|" instead of "abq|".
        explicit NestingTask (JournalRenderer& r) : renderer (r) {}
        void execute (const Float2*, Float2*, int) override
        {
            renderer.doMark ('a');
            renderer.reqMark ('b'); // the audio thread: runs at once
        }
        JournalRenderer& renderer;
    };

    renderer.addPreCommandRoutineTask (new NestingTask (renderer));
    renderer.reqMark ('q');

    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer);
    EXPECT_EQ (renderer.journal, "abq|");
}

TEST (RecievableAudioRenderer, RequestsFromTwoThreadsRunInPublicationOrder)
{
    JournalRenderer renderer;
    renderer.reqMark ('x');
    std::thread other ([&] { renderer.reqMark ('y'); });
    // The join puts 'y' in the ring before 'z' is requested, so exactly one order is right.
    other.join();
    renderer.reqMark ('z');

    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer);
    EXPECT_EQ (renderer.journal, "xyz|");
}

TEST (RecievableAudioRenderer, DirectModeRunsEveryRequestAtOnceOnTheCallingThread)
{
    JournalRenderer renderer (0);
    EXPECT_TRUE (renderer.isDirectMode());

    renderer.reqMark ('m');
    EXPECT_EQ (renderer.journal, "m");
    EXPECT_EQ (renderer.markThreads.back(), std::this_thread::get_id());

    std::thread other ([&] { renderer.reqMark ('n'); });
    // The id has to be read before the join; a joined std::thread reports the id of no thread.
    const auto otherId = other.get_id();
    other.join();
    EXPECT_EQ (renderer.journal, "mn");
    EXPECT_EQ (renderer.markThreads.back(), otherId);

    std::vector<Float2> buffer (16);
    // Nothing but '|' is added, so the earlier requests left nothing behind to run again. Input
    // and output share one buffer here.
    renderer.render (buffer.data(), buffer.data(), 16);
    EXPECT_EQ (renderer.journal, "mn|");
}

TEST (RecievableAudioRenderer, OutputRateAndBlockSizeAreStoredUnlessNegative)
{
    struct Case
    {
        int rate, blockSize;
        int expectedRate, expectedBlockSize;
        bool told;
    };
    // A rate of 0 is accepted and becomes 44100. A negative rate or block size rejects the pair as
    // a whole: with -1 and 512 the block size stays at its initial 0, although 512 alone would be
    // valid.
    const Case cases[] = {
        { 0, 512, 44100, 512, true },
        { 48000, 256, 48000, 256, true },
        { -1, 512, 44100, 0, false },
        { 44100, -1, 44100, 0, false },
    };

    for (const auto& c : cases)
    {
        testkit::CheckLog checks;
        JournalRenderer renderer;
        renderer.setOutputSampleRateAndBlockSize (c.rate, c.blockSize);
        EXPECT_EQ (renderer.getOutputSampleRate(), c.expectedRate) << c.rate << "/" << c.blockSize;
        EXPECT_EQ (renderer.getOutputBlockSize(), c.expectedBlockSize) << c.rate << "/" << c.blockSize;
        EXPECT_EQ (renderer.toldRate, c.told ? c.expectedRate : -1);
        EXPECT_EQ (renderer.toldBlockSize, c.told ? c.expectedBlockSize : -1);
        EXPECT_EQ (checks.contains ("RecievableAudioRenderer - setOutputSampleRateAndBlockSize"), ! c.told);
    }
}

TEST (RecievableAudioRenderer, BlockSizeKeepsTheLargestBlockRendered)
{
    JournalRenderer renderer;
    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer, 256);
    renderOneBlock (audio, renderer, 4096);
    renderOneBlock (audio, renderer, 128);
    // The size is never set explicitly, so it comes from render alone: it rises from 256 to 4096
    // and the later block of 128 doesn't lower it.
    EXPECT_EQ (renderer.getOutputBlockSize(), 4096);
}

TEST (RecievableAudioRenderer, DisabledRoutineTaskIsSkippedButDisabledQueuedTaskRuns)
{
    JournalRenderer renderer;
    auto* routine = new MarkRoutine (renderer, 'r');
    routine->enabled = false;
    renderer.addPreRenderRoutineTask (routine);

    struct DisabledCommand : public RecievableAudioRenderer::TaskOnAudioThread
    {
        explicit DisabledCommand (JournalRenderer& r) : renderer (r) { enabled = false; }
        void execute (const Float2*, Float2*, int) override { renderer.journal.push_back ('d'); }
        JournalRenderer& renderer;
    };

    struct DisablingRenderer : public JournalRenderer
    {
        void reqDisabled()
        {
            // The immediate form is empty, so a 'd' in the journal can come only from the queued
            // task.
            requestTask<DisabledCommand> ([] {}, *this);
        }
    } disabling;
    disabling.addPreRenderRoutineTask (new MarkRoutine (disabling, 'r'));
    disabling.reqDisabled();

    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer);
    renderOneBlock (audio, disabling);
    EXPECT_EQ (renderer.journal, "|");
    // The enabled routine 'r' shows that the block ran its usual course around the disabled
    // command.
    EXPECT_EQ (disabling.journal, "dr|");
}

TEST (RecievableAudioRenderer, DeadRoutineTaskIsSkippedEveryBlockAndReported)
{
    testkit::CheckLog checks;
    // Held by pointer so that the test can choose when the renderer is destroyed.
    auto renderer = std::make_unique<JournalRenderer>();
    MarkRoutine dead (*renderer, 'x');
    MarkRoutine dying (*renderer, 'y');
    testkit::damageLivenessWord (&dead);

    // Refused when it is added already dead.
    renderer->addPreCommandRoutineTask (&dead);
    EXPECT_TRUE (checks.contains ("RecievableAudioRenderer - addPreCommandRoutineTask"));

    // Dies after being added: skipped in every block, and not freed by the
    // renderer, since it fails the check.
    renderer->addPostRenderRoutineTask (&dying);
    renderer->addPostRenderRoutineTask (new MarkRoutine (*renderer, 'z'));
    testkit::damageLivenessWord (&dying);

    {
        testkit::SimulatedAudioThread audio;
        renderOneBlock (audio, *renderer);
        renderOneBlock (audio, *renderer);
    }
    EXPECT_EQ (renderer->journal, "|z|z");
    // One report per block: the dying task stays in the list and fails the check again each time,
    // and 'z' behind it still runs.
    EXPECT_EQ (checks.count ("RecievableAudioRenderer - executePostRenderTasks"), 2);
    // The renderer checks its tasks' liveness while it is destroyed, so it must go before the two
    // tasks on the stack. Left to the end of the scope it would go last, being declared first.
    renderer.reset();
}

TEST (RecievableAudioRenderer, DestructionDestroysRoutineTasksLastFirstAndQueuedCommandsUnrun)
{
    std::atomic<int> destroyed { 0 };
    MarkRoutine::destroyedOrder.clear();
    {
        JournalRenderer renderer;
        renderer.addPreCommandRoutineTask (new MarkRoutine (renderer, 'a', &destroyed));
        renderer.addPreRenderRoutineTask (new MarkRoutine (renderer, 'b', &destroyed));
        renderer.addPostRenderRoutineTask (new MarkRoutine (renderer, 'c', &destroyed));
        renderer.addPostRenderRoutineTask (new MarkRoutine (renderer, 'd', &destroyed));
        renderer.reqMark ('q');
    }
    EXPECT_EQ (destroyed, 4);
    // The last task added goes first, and the post-render list goes before the pre-render and
    // pre-command lists. The queued 'q' is no MarkRoutine and doesn't count.
    EXPECT_EQ (MarkRoutine::destroyedOrder, "dcba");
}

TEST (RecievableAudioRenderer, RendererWithoutAValidCallbackerUsesTheDefaultOne)
{
    JournalRenderer renderer;
    EXPECT_EQ (renderer.getAudioThreadCallbacker(), &AudioThreadCallbacker::getDefault());

    AudioThreadCallbacker own (1024);
    struct OwnRenderer : public RecievableAudioRenderer
    {
        explicit OwnRenderer (AudioThreadCallbacker* c) : RecievableAudioRenderer (c, 1024, 64) {}
        void doRenderOutputAudio (const Float2*, Float2*, int) override {}
    } withOwn (&own);
    EXPECT_EQ (withOwn.getAudioThreadCallbacker(), &own);
}

TEST (RecievableAudioRenderer, FullRingDropsRequestsSilently)
{
    JournalRenderer renderer (64); // a few commands at most
    for (int i = 0; i < 20; ++i)
        renderer.reqMark ('k');

    testkit::SimulatedAudioThread audio;
    renderOneBlock (audio, renderer);
    // Had every request fitted, the journal would hold 21 characters: 20 marks and the '|'. The
    // block still renders after requests were dropped.
    EXPECT_LT (renderer.journal.size(), 20u);
    EXPECT_EQ (renderer.journal.back(), '|');
}
