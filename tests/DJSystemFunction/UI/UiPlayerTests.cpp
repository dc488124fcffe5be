/*
 * Exercises the UI player of a deck: numbered command codes, pads, the jog wheel, tempo and sync
 * go in, and the deck's state, its notifications and the controller's outputs are read back. Most
 * commands act on the engine only after audio blocks have rendered and messages have run, so the
 * tests settle the bridge between a command and its check. Where a position must be exact they
 * poll in a bounded loop, which ends in a failed check instead of a hang. The CallBack test covers
 * the queue that carries worker-thread updates to the delegate.
 */
#include "BridgeTestRig.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/controller/ScriptedController.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

using bridgetest::BridgeRig;
using bridgetest::ProbeListener;

namespace
{
// Hands a message straight to the player on the calling thread, without the queue that post() goes
// through. The engine may still need a settle before the result shows.
void command (djplay::UiPlayer& player, int code, int value, int param = 0)
{
    common::CommonMessage message (3, code, value, param);
    player.handleCommonMessage (message);
}
} // namespace

TEST (UiPlayer, PlayPostedFromAWorkerPlaysOnceOnTheMessageThreadAsUiPlayer)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    ProbeListener probe;
    bridge.deck (0).addDjPlayerStatListener (&probe);
    std::thread worker ([&] { bridge.player (0).post (2, 1, 1, 0); });
    // Joining first means the message is already queued before the loop runs, and that the worker
    // no longer touches the bridge.
    worker.join();
    bridge.settle (8);
    bridge.deck (0).removeDjPlayerStatListener (&probe);
    // Comparing the whole list proves three things at once: the deck played, it did so a single
    // time, and the sender named is the UI player and not the worker.
    EXPECT_EQ (probe.events, std::vector<std::string> { "play by UiPlayer" });
    EXPECT_NE (bridge.state (0).getPlayMode() & vqxfrm::IDjPlayerState::kPlaying, 0u);
    EXPECT_EQ (bridge.player (0).getPlayStatus(), djplay::UiPlayer::kPlaying);
}

TEST (UiPlayer, SevenBitSpeedsScratchAndBend)
{
    // Value 64 is standstill and the ends reach 4 in either direction. The halves are not mirror
    // images, 32 giving -1.99873 but 96 giving 2.03, so both sides are sampled.
    const std::pair<int, float> cases[] = { { 0, -4.0f }, { 32, -1.99873f }, { 64, 0.0f }, { 96, 2.03f }, { 127, 4.0f } };
    for (const auto& [param, speed] : cases)
        EXPECT_NEAR (djplay::UiPlayer::sevenBitSpeed (param), speed, 1e-5f) << "param " << param;

    // The deck takes the bend within its own limit of +-1.
    BridgeRig bridge;
    bridge.load (0, 120.0);
    // Value 70 is just 6 above the centre, which keeps its speed within the deck's bend limit; a
    // value near either end would not come back unchanged.
    command (bridge.player (0), 93, 1, 70);
    bridge.settle();
    EXPECT_NEAR (bridge.state (0).getBendRatioDiff(), djplay::UiPlayer::sevenBitSpeed (70), 1e-6f);
}

TEST (UiPlayer, TempoRangeSwitchKeepsTheSliderAndScalesTheTempo)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    auto& player = bridge.player (0);
    bridge.deck (0).setBaseTempoRatio (&player, 0.04f);
    player.setTempoSliderFromPercent (4.0f);
    bridge.settle();
    command (player, 15, 1, 16);
    bridge.settle();
    EXPECT_EQ (player.getTempoRange(), 16);
    // The slider stays where it is and the range changes around it: 4 % at range 10 is 0.4 of the
    // travel, and 0.4 of 16 % is 6.4 %, or 0.064. The slider's own value has the opposite sign,
    // hence -0.4 below.
    EXPECT_NEAR (bridge.state (0).getTempoRatioDiffPercent(), 0.064f, 1e-6f);
    EXPECT_FLOAT_EQ (player.getTempoSliderValue(), -0.4f);

    // A range of 0 keeps the deck's tempo a number when the range changes.
    command (player, 15, 1, -3);
    bridge.settle();
    // A negative range is held at 0. Leaving that range again is the delicate step, since a tempo
    // rescaled by dividing by the old range would become infinite or not a number.
    EXPECT_EQ (player.getTempoRange(), 0);
    command (player, 15, 1, 10);
    bridge.settle();
    EXPECT_TRUE (std::isfinite (bridge.state (0).getTempoRatioDiffPercent()));
}

TEST (UiPlayer, NeedleSearchAndBeatJumpMoveThePlayPosition)
{
    BridgeRig bridge;
    // A 24.5 s track (the needle's steps are 1/400 of the length).
    bridge.load (0, 120.0, 24.5);
    ASSERT_EQ (bridge.state (0).getAudioSourceLengthMs(), 24500);
    auto& player = bridge.player (0);
    // One needle step is 24500 / 400 = 61.25 ms, so step 37 lies at 2266.25 ms, which shows as
    // 2266.
    command (player, 115, 0, 37);
    for (int i = 0; i < 200 && std::abs (bridge.state (0).getElapsedTimeMs (false) - 2266) > 1; ++i)
        bridge.settle (2);
    EXPECT_NEAR (bridge.state (0).getElapsedTimeMs (false), 2266, 1);

    command (player, 56, 1, 4);
    EXPECT_EQ (player.getBeatJumpCount(), 4);
    const double before = bridge.state (0).getElapsedTimeFloatMs (false);
    // Four beats at 120 BPM last 4 * 500 = 2000 ms, which is 88200 samples at 44.1 kHz. The deck
    // is not playing, so the whole difference in position comes from the jump.
    command (player, 53, 1);
    for (int i = 0; i < 200 && bridge.state (0).getElapsedTimeFloatMs (false) - before < 1999.0; ++i)
        bridge.settle (2);
    EXPECT_NEAR (vqxfrm::UnitOfTime::msToSamples (bridge.state (0).getElapsedTimeFloatMs (false) - before), 88200.0, 1.0);
}

TEST (UiPlayer, HeldPadsRelaunchTheOneHeldBefore)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    auto& player = bridge.player (0);
    // Hot cues 0, 2 and 6 recorded at 1 s, 3 s and 7 s.
    for (const auto& [pad, ms] : { std::pair { 0, 1000 }, std::pair { 2, 3000 }, std::pair { 6, 7000 } })
    {
        // An empty pad records the current position when pressed. The move has to arrive first, or
        // the cue would be stored at the old place.
        bridge.deck (0).movePlayPositionMs (&player, ms, false);
        for (int i = 0; i < 100 && bridge.state (0).getElapsedTimeMs (false) != ms; ++i)
            bridge.settle (1);
        player.hotCueOn (pad);
        player.hotCueOff (pad);
        bridge.settle();
    }
    // Attached after the recording above, so the presses that merely stored cues do not appear
    // among the launches.
    ProbeListener probe;
    bridge.deck (0).addDjPlayerStatListener (&probe);
    for (const int pad : { 2, 6, 0 })
    {
        player.hotCueOn (pad);
        bridge.settle();
    }
    for (const int pad : { 6, 0, 2 })
    {
        player.hotCueOff (pad);
        bridge.settle();
    }
    bridge.deck (0).removeDjPlayerStatListener (&probe);
    // The first three launches answer the presses in order. The three releases add two more, both
    // of pad 2, which was pressed first and let go last.
    const std::vector<std::string> expected { "launch 2 by UiPlayer", "launch 6 by UiPlayer", "launch 0 by UiPlayer",
                                              "launch 2 by UiPlayer", "launch 2 by UiPlayer" };
    std::vector<std::string> launches;
    // Keeps the events that begin with "launch"; other notifications may come in between and do
    // not matter here.
    for (const auto& event : probe.events)
        if (event.rfind ("launch", 0) == 0)
            launches.push_back (event);
    EXPECT_EQ (launches, expected);
    // Pad number 8 is refused with -1, while releasing pad 3, which was not held, is harmless and
    // returns 0.
    EXPECT_EQ (player.hotCueOn (8), -1);
    EXPECT_EQ (player.hotCueOff (3), 0);
}

TEST (UiPlayer, AFlickSpinsDownAndStopsBelowThePlaySpeed)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    auto& player = bridge.player (0);
    command (player, 1, 1);
    bridge.settle();
    player.eventJogTouch (341, 0);
    // The codes form one gesture: 341 touches the wheel, 343 moves it and 342 lets go. The blocks
    // rendered before the release let the deck take up the flick's speed.
    player.eventJogTouch (343, 4000);
    bridge.rig.render (2);
    player.eventJogTouch (342, 0);
    // The inertia steps of 100 ms, run one by one.
    std::vector<float> speeds;
    for (int step = 0; step < 5; ++step)
    {
        // Calling the timer by hand fixes the number of steps, so the speeds do not depend on how
        // fast the test runs.
        player.timerCallback (djplay::UiPlayer::kInertiaTimer);
        bridge.rig.render (2);
        speeds.push_back ((float) player.getJogSpeed());
    }
    // The square root of the speed falls by 0.25 a step from 2: 1.75 squared is 3.0625, 1.5
    // squared is 2.25, and so on. The fourth step gives exactly 1.0 and still spins, so the end
    // comes strictly below the play speed.
    const float expected[] = { 3.0625f, 2.25f, 1.5625f, 1.0f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (speeds[(size_t) i], expected[i], 1e-3f) << "step " << i + 1;
    // At the fifth step (500 ms) 0.5625 is below the play speed: the spin
    // ends and the deck plays on.
    EXPECT_EQ (speeds[4], 0.0f);
    EXPECT_NE (bridge.state (0).getPlayMode() & vqxfrm::IDjPlayerState::kPlaying, 0u);
}

TEST (UiPlayer, SyncNeedsGridsAndAPartnerWithinTwiceTheTempo)
{
    struct Case
    {
        double bpm;
        bool grid;
        int caution;
        bool synced;
    };
    // The partner plays at 126 BPM. 63.0 is exactly half and still allowed, while 62.9 doubles to
    // 125.8 and is refused with 1009. The first case has an acceptable tempo, so its 1006 can come
    // from the missing grid alone.
    const Case cases[] = { { 63.0, false, 1006, false }, { 62.9, true, 1009, false }, { 63.0, true, 0, true } };
    BridgeRig bridge;
    bridge.load (1, 126.0);
    for (const auto& c : cases)
    {
        bridge.cautions.clear();
        bridge.load (0, c.bpm);
        djplay::UiPlayer::BeatInfoPtr info;
        // The grid stores hundredths of a BPM, so 62.9 becomes 6290. Rounding matters because a
        // product just under a whole number would lose one hundredth if it were cut off.
        const db::sBeatInfo beat { 1, (std::uint16_t) std::lround (c.bpm * 100.0), 0 };
        if (c.grid)
            info = new djplay::BeatInfo (&beat, 1);
        bridge.player (0).setLoadedTrack ({}, info, {}, false);
        bridge.player (0).eventSync();
        bridge.settle (8);
        EXPECT_EQ (bridge.cautions, c.caution == 0 ? std::vector<int> {} : std::vector<int> { c.caution }) << c.bpm;
        // The sync flag is tested in the upper 32 bits of the state, hence the shift before the
        // mask.
        EXPECT_EQ (((bridge.state (0).getSyncState() >> 32) & 0x1000u) != 0, c.synced) << c.bpm;
    }
}

TEST (UiPlayer, HardwareTempoSliderTakesOverWithoutAJump)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    bridge.settle();
    auto& player = bridge.player (0);
    // The halves of the slider have different lengths around 8192: 4096 / 8191 of 10 % gives
    // 0.050006 upwards, and 4096 / 8192 gives exactly -0.05 downwards.
    const std::pair<int, float> cases[] = { { 12288, 0.050006f }, { 4096, -0.05f } };
    for (const auto& [value, ratio] : cases)
    {
        controller.value (1, "TempoSlider", value);
        bridge.settle();
        EXPECT_NEAR (bridge.state (0).getTempoRatioDiffPercent(), ratio, 2e-6f) << value;
    }
    // After a re-check request a slider 2 % below the deck waits; within
    // 0.1 % it takes over.
    bridge.deck (0).setBaseTempoRatio (&player, 0.0f);
    bridge.settle();
    player.resetTempoPickup (1, false);
    controller.value (1, "TempoSlider", 8192 - 1638); // -2.0 % at range 10
    bridge.settle();
    // State 0 means the slider is still waiting, so the deck keeps its tempo; state 2, after the
    // closer value below, means it has taken over and the deck follows it.
    EXPECT_EQ (player.getPickupState(), 0);
    EXPECT_NEAR (bridge.state (0).getTempoRatioDiffPercent(), 0.0f, 1e-7f);
    controller.value (1, "TempoSlider", 8192 - 50); // -0.061 %
    bridge.settle();
    EXPECT_EQ (player.getPickupState(), 2);
    EXPECT_NEAR (bridge.state (0).getTempoRatioDiffPercent(), -50.0f * 10.0f / 8192.0f * 0.01f, 1e-6f);

    // The jog ring at 1,000 ms points at 262 degrees.
    bridge.deck (0).movePlayPositionMs (&player, 1000, false);
    for (int i = 0; i < 100 && bridge.state (0).getElapsedTimeMs (false) != 1000; ++i)
        bridge.settle (1);
    player.updateJogIndicator();
    EXPECT_EQ (controller.lastOutput (1, "JogPlayPauseIndicator").value, 262);
    controller.disconnect();
    bridge.settle();
}

TEST (CallBack, DeliversInOrderOnTheMessageThreadAndNeverAfterItsDeletion)
{
    bridgetest::RecordingDelegate delegate;
    auto callback = std::make_unique<djplay::DJSystemFunctionCallBack>();
    callback->setDelegate (&delegate);
    std::thread worker ([&] {
        for (int i = 0; i < 20; ++i)
            callback->updateSliderPos (i, 0.0f);
    });
    worker.join();
    // Slider 19 is sent last, so with delivery in order its arrival means the other 19 are there
    // too.
    testkit::pumpMessagesUntil ([&] { return delegate.has ("slider 19"); });
    const auto messages = delegate.take();
    ASSERT_EQ (messages.size(), 20u);
    // The space after the number keeps "slider 1" from also matching "slider 10" to "slider 19".
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (messages[(size_t) i].rfind ("slider " + std::to_string (i) + " ", 0), 0u);
    EXPECT_TRUE (delegate.allOnMessageThread());

    // Queued, then the callback object goes: the delivery does nothing.
    std::thread late ([&] { callback->updateSliderPos (99, 0.0f); });
    late.join();
    // The worker has been joined but no messages have run since, so the update for slider 99 is
    // still queued when its sender is deleted. The delegate lives on and would record a stray
    // delivery.
    callback.reset();
    testkit::pumpMessages (50);
    EXPECT_TRUE (delegate.take().empty());
}

TEST (UiPlayer, LoopCodesStartExitAndAdjustLoops)
{
    BridgeRig bridge;
    bridge.load (0, 120.0);
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    auto& player = bridge.player (0);
    command (player, 1, 1);
    bridge.settle();

    // Code 33 runs a 4-beat loop; the same code again leaves it; code 32
    // while it runs starts a 2-beat loop instead.
    command (player, 33, 1);
    bridge.settle (8);
    ASSERT_TRUE (bridge.state (0).isLooping());
    // A beat lasts 500 ms at 120 BPM, so 4 beats span 2000 ms and the 2-beat loop below 1000 ms.
    EXPECT_EQ (bridge.state (0).getRunningLoop (false).getOutPointMs() - bridge.state (0).getRunningLoop (false).getInPointMs(),
               2000);
    command (player, 32, 1);
    bridge.settle (8);
    EXPECT_EQ (bridge.state (0).getRunningLoop (false).getOutPointMs() - bridge.state (0).getRunningLoop (false).getInPointMs(),
               1000);
    command (player, 32, 1);
    bridge.settle (8);
    EXPECT_FALSE (bridge.state (0).isLooping());

    // "LoopIn" on a playing loop enters the in point's jog adjustment: the
    // lamp blinks, a second press leaves it.
    command (player, 33, 1);
    bridge.settle (8);
    // Clears the lamp outputs sent while the loop started, so the one read next stems from the
    // press.
    controller.takeOutputs();
    controller.press (1, "LoopIn");
    bridge.settle();
    EXPECT_EQ (controller.lastOutput (1, "LoopIn").kind, "blink");
    controller.press (1, "LoopIn");
    bridge.settle();
    EXPECT_EQ (controller.lastOutput (1, "LoopIn").kind, "light");

    // Without a loop, "LoopDouble" doubles the stored length up to 32 beats.
    command (player, 9, 1);
    bridge.settle (8);
    ASSERT_FALSE (bridge.state (0).isLooping());
    // Five doublings multiply the length by 32, enough to reach the cap from a single beat. From 4
    // beats, for example, three presses reach 32 and the other two must leave it there.
    for (int press = 0; press < 5; ++press)
        controller.press (1, "LoopDouble");
    bridge.settle();
    EXPECT_EQ (player.getStoredAutoLoopLength(), djplay::UiPlayer::Beats (32, 1));
    controller.disconnect();
    bridge.settle();
}
