// Commands from four threads into one renderer while a simulated audio
// thread renders, and notifications from the audio thread back to the
// message thread.

#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Audio/Messaging/RecievableAudioRenderer.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
constexpr int kWriters = 4;
constexpr int kCommandsPerWriter = 20000;
constexpr int kBlockFrames = 256;

// Hears, on the message thread, about every block the renderer rendered.
class BlockListener : public virtual ExistenceConfirmable
{
public:
    void onBlockRendered (std::int64_t block, std::int64_t commandsSoFar)
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offMessageThread;
        if (block != lastBlock + 1 || commandsSoFar < lastCommands)
            ++outOfOrder;
        lastBlock = block;
        lastCommands = commandsSoFar;
        ++received;
    }

    std::int64_t lastBlock = -1, lastCommands = 0;
    int received = 0, outOfOrder = 0, offMessageThread = 0;
};

// Checks, on the audio thread, that every writer's commands arrive once and
// in order; tells the listener after every block.
class CommandCheckingRenderer : public RecievableAudioRenderer
{
public:
    CommandCheckingRenderer (AudioThreadCallbacker* callbacker, BlockListener* listenerIn)
        : RecievableAudioRenderer (callbacker, 65536, 64), listener (listenerIn)
    {
    }

    bool reqCommand (int writer, int sequence)
    {
        struct doCommandTask : public TaskOnAudioThread
        {
            doCommandTask (CommandCheckingRenderer* r, int w, int s) : renderer (r), writer (w), sequence (s) {}
            void execute (const Float2*, Float2*, int) override { renderer->doCommand (writer, sequence); }
            CommandCheckingRenderer* renderer;
            int writer, sequence;
        };

        return requestTask<doCommandTask> ([&] { doCommand (writer, sequence); }, this, writer, sequence);
    }

    void doCommand (int writer, int sequence)
    {
        auto& expected = nextExpected[(std::size_t) writer];
        if (sequence != expected)
            ++outOfOrder;
        expected = sequence + 1;
        ++executed;
    }

    void doRenderOutputAudio (const Float2*, Float2* output, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] = Float2();

        struct onBlockRenderedTask : public AudioThreadCallbackTask
        {
            onBlockRenderedTask (BlockListener* l, std::int64_t b, std::int64_t c) : listener (l), block (b), commands (c) {}
            void execute() override
            {
                if (ExistenceConfirmable::confirm (listener))
                    listener->onBlockRendered (block, commands);
            }
            BlockListener* listener;
            std::int64_t block, commands;
        };

        const auto block = blocks++;
        AudioThreadCallbacker::notifyOrPost<onBlockRenderedTask> (
            getAudioThreadCallbacker(), [&] { listener->onBlockRendered (block, executed); }, listener, block,
            std::int64_t (executed));
    }

    // Audio thread only; read by others after a block has returned.
    std::array<int, kWriters> nextExpected {};
    std::int64_t executed = 0, blocks = 0;
    int outOfOrder = 0;

private:
    BlockListener* listener;
};
} // namespace

TEST (MessagingStress, FourWritersOneAudioThreadAndNotificationsBackInOrder)
{
    AudioThreadCallbacker callbacker (AudioThreadCallbacker::kSystemRingBytes);
    BlockListener listener;
    CommandCheckingRenderer renderer (&callbacker, &listener);
    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();

    std::atomic<int> writersDone { 0 };
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.emplace_back ([&, writer] {
            for (int sequence = 0; sequence < kCommandsPerWriter;)
            {
                // The engine drops a request when the ring is full; these
                // writers try again so that every command is accounted for.
                if (renderer.reqCommand (writer, sequence))
                    ++sequence;
                else
                    std::this_thread::yield();
            }
            ++writersDone;
        });

    // The device: one block about every millisecond until every command ran.
    std::atomic<bool> deviceDone { false };
    std::atomic<std::int64_t> blocksRendered { 0 };
    std::thread device ([&] {
        std::vector<Float2> input (kBlockFrames), output (kBlockFrames);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        for (;;)
        {
            const bool allPosted = writersDone == kWriters;
            audio.renderBlock ([&] (int) { renderer.render (input.data(), output.data(), kBlockFrames); });
            if ((allPosted && renderer.executed == std::int64_t (kWriters) * kCommandsPerWriter)
                || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        blocksRendered = renderer.blocks;
        deviceDone = true;
    });

    // This thread is the message thread: the callbacker's 16 ms timer
    // delivers the block notifications while it pumps.
    const bool delivered = testkit::pumpMessagesUntil (
        [&] { return deviceDone && listener.received == blocksRendered; }, 90000);

    for (auto& writer : writers)
        writer.join();
    device.join();

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_EQ (renderer.executed, std::int64_t (kWriters) * kCommandsPerWriter);
    EXPECT_EQ (renderer.outOfOrder, 0);
    for (const int next : renderer.nextExpected)
        EXPECT_EQ (next, kCommandsPerWriter);

    EXPECT_TRUE (delivered);
    EXPECT_EQ (listener.received, blocksRendered.load());
    EXPECT_EQ (listener.outOfOrder, 0);
    EXPECT_EQ (listener.offMessageThread, 0);
    EXPECT_EQ (listener.lastCommands, renderer.executed);
}
