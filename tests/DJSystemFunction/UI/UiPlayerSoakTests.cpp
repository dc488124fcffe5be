#include "BridgeTestRig.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/controller/ScriptedController.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using bridgetest::BridgeRig;

namespace
{
// Counts what a deck tells its listeners, by kind, in order.
class OrderProbe : public vqxfrm::IDjPlayerStatListener
{
public:
    void onPlayStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { note ('p'); }
    void onLoopStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { note ('l'); }
    void onCurrentCueChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { note ('c'); }
    std::string order;
    int offThread = 0;

private:
    void note (char kind)
    {
        if (! djplay::isMessageThread())
            ++offThread;
        order += kind;
    }
};
} // namespace

// Seeded random words from the message thread while another thread renders
// and the controller's UI timer runs the jog indicator: the decks'
// notifications arrive on the message thread, a long stall of the message
// thread holds up no block, and once the words stop the UI players and the
// decks agree on what they can both know.
TEST (UiPlayerSoak, RandomWordsLeaveTheBridgeAndTheDecksInStep)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    bridge.load (1, 126.0);
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    bridge.settle();

    OrderProbe before, after;
    for (int deck = 0; deck < 2; ++deck)
    {
        bridge.deck (deck).removeDjPlayerStatListener (&bridge.player (deck));
        bridge.deck (deck).addDjPlayerStatListener (deck == 0 ? &before : &after);
        bridge.deck (deck).addDjPlayerStatListener (&bridge.player (deck));
    }

    // From here the render thread is the audio thread, not this one (which
    // rendered the loads).
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> blocks { 0 };
    std::thread audio ([&] {
        while (! stop.load (std::memory_order_acquire))
            if (bridge.rig.render (1))
                blocks.fetch_add (1, std::memory_order_release);
    });

    std::mt19937 random (40);
    const auto pick = [&] (int n) { return (int) (random() % (unsigned) n); };
    for (int word = 0; word < 500; ++word)
    {
        auto& player = bridge.player (pick (2));
        common::CommonMessage message (3, 0, 1, 0);
        switch (pick (10))
        {
            case 0: message.code = 1; break;
            case 1: message.code = 2; message.value = pick (2); break;
            case 2: player.hotCueOn (pick (8)); break;
            case 3: player.hotCueOff (pick (8)); break;
            case 4: message.code = 89; message.param = pick (128); break;
            case 5: message.code = 15; message.param = pick (3) == 0 ? 0 : pick (101); break;
            case 6: message.code = 115; message.value = 0; message.param = pick (400); break;
            case 7: message.code = 31 + pick (4); break;
            case 8: message.code = 9; break;
            default: player.eventJogTouch (341 + pick (3), pick (3000) - 1000); break;
        }
        if (message.code != 0)
            player.handleCommonMessage (message);
        if (word == 250)
        {
            // The message thread stalls for 2 s; the audio thread renders on.
            const auto at = blocks.load (std::memory_order_acquire);
            std::this_thread::sleep_for (std::chrono::seconds (2));
            EXPECT_GT (blocks.load (std::memory_order_acquire), at + 10);
        }
    }
    for (int deck = 0; deck < 2; ++deck)
    {
        bridge.player (deck).eventJogTouch (342, 0);
        bridge.player (deck).timerCallback (djplay::UiPlayer::kInertiaTimer);
    }
    stop.store (true, std::memory_order_release);
    audio.join();
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
    // The notifications queued meanwhile reach the UI players now (the
    // message loop does not run beside the render thread: the mixer's meter
    // timer would race the master BPM checker's reading of its levels).
    bridge.settle (8);
    testkit::pumpMessages (100);

    for (int deck = 0; deck < 2; ++deck)
    {
        bridge.deck (deck).removeDjPlayerStatListener (deck == 0 ? &before : &after);
        auto& player = bridge.player (deck);
        auto& state = bridge.state (deck);
        // Both decks hold their tracks and the UI players know it; the
        // tempo stayed a number whatever the ranges were.
        EXPECT_NE (state.getPlayMode() & 0x10u, 0u) << deck;
        EXPECT_NE (player.getPlayStatus(), djplay::UiPlayer::kNone) << deck;
        EXPECT_TRUE (std::isfinite (state.getTempoRatioDiffPercent())) << deck;
    }
    EXPECT_FALSE (before.order.empty());
    EXPECT_EQ (before.offThread + after.offThread, 0);
    controller.disconnect();
    bridge.settle();
}
