// The deck's output wait admissions, quantise margins and the one jump
// routine every behaviour uses.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Core/OutputWaitState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <gtest/gtest.h>

namespace
{
using vqxfrm::OutputWaitState;

TEST (DeckOutputWait, AdmissionsFollowThePendingKind)
{
    OutputWaitState wait;
    // Each row gives a pending kind and what it admits; the pause column also stands for the back
    // cue. Kind 5, for example, refuses just the auto beat loop, while kind 7 admits just the auto
    // beat loop and the hot cue launch.
    const struct
    {
        int kind;
        bool pause, cuePoint, loopOut, autoBeatLoop, loopResize, hotCueLaunch, hotCueEdit, scratch;
    } cases[] = {
        { 0, true, true, true, true, true, true, true, true },
        { 2, false, false, false, true, true, true, false, false },
        { 5, true, true, true, false, true, true, true, true },
        { 7, false, false, false, true, false, true, false, false },
        { 8, true, true, true, false, false, true, false, false },
    };
    for (const auto& c : cases)
    {
        wait.setPendingKind (c.kind);
        EXPECT_EQ (wait.acceptsPause (true), c.pause) << c.kind;
        EXPECT_EQ (wait.acceptsBackCue (true), c.pause) << c.kind;
        EXPECT_EQ (wait.acceptsCuePointChange (true), c.cuePoint) << c.kind;
        EXPECT_EQ (wait.acceptsLoopOutChange (true), c.loopOut) << c.kind;
        EXPECT_EQ (wait.acceptsAutoBeatLoop (true), c.autoBeatLoop) << c.kind;
        EXPECT_EQ (wait.acceptsLoopResize (true), c.loopResize) << c.kind;
        EXPECT_EQ (wait.acceptsHotCueLaunch (true), c.hotCueLaunch) << c.kind;
        EXPECT_EQ (wait.acceptsHotCueEdit (true), c.hotCueEdit) << c.kind;
        EXPECT_EQ (wait.acceptsScratch (true), c.scratch) << c.kind;
        // The cancel has no task to run: the wait stays until the play head warps.
        EXPECT_EQ (wait.getPendingKind(), c.kind);
    }
    // The last row left kind 8 pending, so this shows that executing the wait clears it, which the
    // admission calls did not do.
    wait.execute();
    EXPECT_EQ (wait.getPendingKind(), 0);
}

TEST (DeckQuantizePolicy, MarginBeats)
{
    using Beats = vqxfrm::Fraction<unsigned short>;
    const vqxfrm::DjPlayerQuantizePolicy policy;
    // With a numerator of 1 the expected margin is half the unit: 1/4 gives 0.125, and 1/16 gives
    // 1/32 although 0.1 is passed. A zero denominator and 2/16 both give back the second argument;
    // half of 2/16 would be 0.0625, not 0.1.
    EXPECT_DOUBLE_EQ (policy.getMarginBeats (Beats (1, 4), 0.5), 0.125);
    EXPECT_DOUBLE_EQ (policy.getMarginBeats (Beats (1, 0), 0.5), 0.5);
    EXPECT_DOUBLE_EQ (policy.getMarginBeats (Beats (1, 16), 0.1), 1.0 / 32.0);
    EXPECT_DOUBLE_EQ (policy.getMarginBeats (Beats (2, 16), 0.1), 0.1);
}

TEST (DeckJump, AJumpClearsTheWaitLeavesCueStandbyAndFinishesARamp)
{
    decktest::DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 8.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 play\n");
    rig.render (50);

    auto& deck = rig.deck (0);
    auto& state = *deck.getPlayState();
    // Kind 8 still admits a pause, as the admissions table shows, so the stop ramp below can begin
    // while the wait is pending.
    deck.getOutputWaitState()->setPendingKind (8);
    rig.command ("0 deck1 vinylrates 0.001 0.001\n0 deck1 pause\n");
    // At these rates a stop takes about 87 blocks of 512 samples, so after five the speed is still
    // near 0.94 and the jump arrives in the middle of the ramp.
    rig.render (5);
    ASSERT_TRUE (deck.getStretchBehavior()->isVinylSpeedAdjusting());

    deck.getCore().reqMovePlayingPosAndExitCueStandby (nullptr, 100000, false);
    rig.render (3);
    EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 0);
    EXPECT_FALSE (deck.getStretchBehavior()->isVinylSpeedAdjusting());
    EXPECT_FALSE (state.playing.load());
    // The position is exact even after three blocks because the jump ended the ramp and left the
    // deck stopped; a deck still slowing down would have moved on.
    EXPECT_EQ (state.playingPos.load(), 100000);

    // A position before the start stays for forward play, becomes 0 in
    // reverse; one past the end becomes the last sample.
    EXPECT_EQ (deck.getCore().getValidPlayingPosition (-100, state.source.get()), -100);
    // The flag is set by hand just for the direct calls and put back before any block is rendered.
    // 1 << 30 lies far beyond the roughly 352,800 samples of the 8 s track.
    state.reverse.store (true);
    EXPECT_EQ (deck.getCore().getValidPlayingPosition (-100, state.source.get()), 0);
    EXPECT_EQ (deck.getCore().getValidPlayingPosition (1 << 30, state.source.get()), state.getTotalLengthInSample() - 1);
    state.reverse.store (false);
}

} // namespace
