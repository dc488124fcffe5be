// Hot cues on a deck: recorded at given points with their audio kept
// resident, launched while playing with the warp crossfade, hot loops that
// keep the play head inside them, the hot-cue sampler on a stopped deck,
// numbers outside the deck's hot cues, and the djmix commands.
#include "DeckTestRig.h"

#include "Audio/AudioSource/paging/PagingTestSupport.h"
#include "support/RealtimeGuard.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using decktest::DeckRig;
using decktest::position;
using decktest::cues;
using decktest::playing;
using testkit::RealtimeGuard;
using vqxfrm::DjPlayerUnit;
using Beats = vqxfrm::Fraction<unsigned short>;

// Passed as the last argument of each launch in these tests, so none of them asks for a key
// change.
constexpr int kNoKey = vqxfrm::IDjPlayerControl::kNoKeyChange;

// The largest step between neighbouring samples.
float largestStep (const std::vector<float>& x, std::size_t from = 1)
{
    // Clamping the start to 1 keeps x[i - 1] inside the vector when from is 0; with fewer than two
    // samples the loop never runs and the result is 0.
    float step = 0.0f;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < x.size(); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

// The range is half open and its end is cut to the vector's size. A start at or past the end gives
// 0, which fails the loudness checks instead of reading out of bounds.
float peak (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float p = 0.0f;
    for (std::size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

TEST (DeckHotCue, RecordedPointsAreStoredInSamplesWithTheirAudioResident)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 hotcueat 3 12345 -1");
    rig.render (1);

    // This is a reference to the slot, not a snapshot: the later expectations read the replaced
    // and then the deleted point through it.
    const auto& point = cues (deck).hotCues.getCuePoint (3);
    EXPECT_EQ (point.getInPoint(), 544414); // floor (44.1 * 12345)
    EXPECT_EQ (point.getOutPoint(), -1);
    EXPECT_TRUE (point.isInBufferEnsured());

    auto held = vqxfrm::StereoAudioSourcePtr<>();
    held.takeFrom (deck.getPlayState()->source);
    ASSERT_NE (held.get(), nullptr);
    const int half = 44096; // 1.0 s at 44.1 kHz in whole 16-sample steps
    // Loading runs behind the request, so this polls instead of checking once. The range is 500318
    // to 588510, audio on both sides of the point.
    EXPECT_TRUE (pagingtest::waitUntil ([&] { return pagingtest::isBuffered (*held.get(), 544414 - half, 544414 + half); }));

    // Recording the same point again changes nothing; a hot loop replaces it.
    EXPECT_EQ (deck.recPointsAsHotCue (nullptr, 3, 12345, -1, Beats (0, 1)), 1);
    // Milliseconds become samples at 44.1 per ms: 1000 gives 44100 and 3000 gives 132300. The 4/1
    // beat length is stored beside the points.
    EXPECT_EQ (deck.recPointsAsHotCue (nullptr, 3, 1000, 3000, Beats (4, 1)), 1);
    rig.render (1);
    EXPECT_EQ (point.getInPoint(), 44100);
    EXPECT_EQ (point.getOutPoint(), 132300);
    EXPECT_EQ (cues (deck).hotCues.getLoopBeat (3).numerator, 4);

    // A deleted slot must look like one never recorded: both points back at -1 and the loop's beat
    // count at 0.
    EXPECT_EQ (deck.deleteHotCue (nullptr, 3), 1);
    rig.render (1);
    EXPECT_EQ (point.getInPoint(), -1);
    EXPECT_EQ (point.getOutPoint(), -1);
    EXPECT_EQ (cues (deck).hotCues.getLoopBeat (3).numerator, 0);
}

TEST (DeckHotCue, NumbersOutsideTheDecksHotCuesAreRefused)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 10.0));
    rig.render (2);

    const int count = deck.getConfig().hotCueCount;
    // One number below the range, the first one past it, its neighbour, and one far beyond
    // (1048576).
    for (int number : { -1, count, count + 1, 1 << 20 })
    {
        // Both record calls return 1 even for these numbers, while a launch returns 0. For
        // recording, the proof of refusal is therefore the slot check after the loop.
        EXPECT_EQ (deck.recPointsAsHotCue (nullptr, number, 1000, -1, Beats (0, 1)), 1) << number;
        EXPECT_EQ (deck.recHotCue (nullptr, number), 1) << number;
        EXPECT_EQ (deck.launchHotCue (nullptr, number, false, kNoKey), 0) << number;
    }
    // Rendering gives any pending edit its chance to run, so a number wrongly wrapped or clamped
    // into range would show up in one of the real slots.
    rig.render (2);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (cues (deck).hotCues.getCuePoint (i).getInPoint(), -1) << i;

    // An empty slot is refused on the audio thread: the deck stays put.
    const int before = position (deck);
    // The number is in range, so the call still returns 1; only the unchanged position after a
    // block shows that nothing was launched.
    EXPECT_EQ (deck.launchHotCue (nullptr, 0, false, kNoKey), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), before);

    std::string error;
    // Parsing accepts the number 8, and the range is checked only when the command is applied to a
    // deck. The expected text holds for a deck with eight hot cues.
    const auto script = vqxfrm::parseMixScript ("0 deck1 hotcue 8");
    ASSERT_TRUE (script.ok()) << script.error;
    EXPECT_FALSE (vqxfrm::applyMixCommand (script.commands.front(), deck, error));
    EXPECT_NE (error.find ("0 to 7"), std::string::npos) << error;
}

TEST (DeckHotCue, ALaunchWhilePlayingLandsOnThePointWithACrossfade)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    // Different frequencies before and after the cue: the launch is heard.
    const auto track = rig.writeSine ("a.wav", 440.0, 20.0);
    rig.command ("0 deck1 load " + track);
    rig.render (2);
    rig.command ("0 deck1 hotcueat 3 12345 -1\n0 deck1 play\n");
    std::vector<float> left;
    rig.render (40, &left);
    ASSERT_TRUE (playing (deck));
    // Measured over the second half of the 40 blocks, so the start of playback doesn't raise the
    // yardstick. At 44.1 kHz a 440 Hz sine moves by at most about 0.063 of its amplitude per
    // sample, while a bare cut could jump by up to twice the amplitude.
    const auto ownStep = largestStep (left, left.size() / 2);

    // The point's audio is paged in behind the request; a launch before it is
    // resident would cross into pages still loading (on a slow machine).
    auto held = vqxfrm::StereoAudioSourcePtr<>();
    held.takeFrom (deck.getPlayState()->source);
    ASSERT_NE (held.get(), nullptr);
    ASSERT_TRUE (pagingtest::waitUntil ([&] { return pagingtest::isBuffered (*held.get(), 544414, 544414 + 44096); }));

    ASSERT_EQ (deck.launchHotCue (nullptr, 3, false, kNoKey), 1);
    // Index of the first sample rendered after the launch. The scan below starts one earlier, so
    // the step across the block boundary is included.
    const std::size_t launchedAt = left.size();
    rig.render (8, &left);

    // The head runs on from the point: the jump was made within a block or two.
    const int pos = position (deck);
    EXPECT_GE (pos, 544414);
    EXPECT_LE (pos, 544414 + 8 * rig.blockFrames());
    EXPECT_TRUE (playing (deck));
    // A launch on a playing deck is a jump and doesn't engage the sampler, unlike a launch on a
    // stopped deck, which sets this to the cue's number.
    EXPECT_EQ (cues (deck).hotCueSamplerNo, -1);
    // The crossfade leaves no step above the sine's own (with a little room
    // for the fade's curvature).
    EXPECT_LE (largestStep (left, launchedAt - 1), ownStep * 2.0f);
    // Silence would pass the step check too, so the end of the output must also be loud.
    EXPECT_GT (peak (left, left.size() - 512, left.size()), 0.3f);
}

TEST (DeckHotCue, AHotLoopKeepsThePlayHeadInsideIt)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 hotcueat 1 1000 1500\n0 deck1 play\n");
    rig.render (10);
    ASSERT_EQ (deck.launchHotCue (nullptr, 1, false, kNoKey), 1);
    // Start values outside what the head can reach in a 20 second track, so the first position
    // seen replaces both.
    int lowest = 1 << 30, highest = 0;
    // These blocks let the jump into the loop happen before positions are tracked; a position from
    // before it would pull lowest under 44100.
    rig.render (4);
    // The loop is 66150 - 44100 = 22050 samples long. At normal speed, 300 blocks of 74 frames or
    // more cover 22200 samples, enough to reach the out point and wrap.
    rig.render (300, nullptr, [&] (int) {
        lowest = std::min (lowest, position (deck));
        highest = std::max (highest, position (deck));
    });
    EXPECT_EQ (cues (deck).hotLoopingNo, 1);
    EXPECT_EQ (cues (deck).currentLoop.getInPoint(), 44100);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 66150);
    EXPECT_GE (lowest, 44100);
    // The out point is exclusive: the head must be back at the in point before it is seen at
    // 66150.
    EXPECT_LT (highest, 66150);

    // A plain hot cue leaves the loop.
    rig.command ("0 deck1 hotcueat 2 5000 -1\n0 deck1 hotcue 2\n");
    rig.render (20);
    EXPECT_EQ (cues (deck).hotLoopingNo, -1);
    EXPECT_FALSE (cues (deck).currentLoop.isValidLoop());
    // 5000 * 44 is 220000, just under the point's exact 220500 and far past the old loop's end.
    EXPECT_GT (position (deck), 5000 * 44);
}

TEST (DeckHotCue, TheSamplerPlaysWhileHeldAndReturnsToItsPointStopped)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 hotcueat 2 3000 -1");
    rig.render (4);
    ASSERT_FALSE (playing (deck));

    // Blocks are rendered by hand here so that the guard covers renderBlock alone; the waits and
    // the growing of heard stay outside it.
    auto& renderer = rig.getRenderer();
    std::vector<float> left (static_cast<std::size_t> (rig.blockFrames())), right (left.size());
    std::vector<float> heard;
    std::string error;
    // Clears whatever the setup counted, so the final check covers just the two loops below.
    RealtimeGuard::resetViolations();

    ASSERT_EQ (deck.launchHotCue (nullptr, 2, false, kNoKey), 1);
    for (int b = 0; b < 40; ++b)
    {
        ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
        {
            RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        rig.getRunner().waitForStretchWorkers();
        heard.insert (heard.end(), left.begin(), left.end());
    }
    EXPECT_TRUE (playing (deck));
    EXPECT_EQ (cues (deck).hotCueSamplerNo, 2);
    // Only the second half is measured, which leaves out the start of the sampler's playback.
    EXPECT_GT (peak (heard, heard.size() / 2, heard.size()), 0.3f);

    ASSERT_EQ (deck.stopHotCue (nullptr, 2), 1);
    for (int b = 0; b < 40; ++b)
    {
        ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
        RealtimeGuard guard;
        renderer.renderBlock (left.data(), right.data());
    }
    EXPECT_FALSE (playing (deck));
    // An exact match, since the head must return to the point (3000 ms * 44.1) and not merely stop
    // near it.
    EXPECT_EQ (position (deck), 132300);
    EXPECT_EQ (cues (deck).hotCueSamplerNo, -1);
    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
}

TEST (DeckHotCue, RecordingAtThePlayPositionAndEditsOnTheAudioThreadAreRealtimeSafe)
{
    // Without a working guard the violation count would prove nothing, so the test is skipped
    // rather than passed.
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 play");
    rig.render (20);

    auto& renderer = rig.getRenderer();
    std::vector<float> left (static_cast<std::size_t> (rig.blockFrames())), right (left.size());
    std::string error;
    RealtimeGuard::resetViolations();
    // A failed ASSERT inside a lambda leaves only the lambda: that block isn't rendered, and the
    // test carries on with its next statement.
    const auto block = [&] {
        ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
        RealtimeGuard guard;
        renderer.renderBlock (left.data(), right.data());
    };

    ASSERT_EQ (deck.recHotCue (nullptr, 5), 1);
    block();
    // recHotCue is given no position, so the recorded point is read back and used as the reference
    // for the launch. The copy outlives the deletion below.
    const int recorded = cues (deck).hotCues.getCuePoint (5).getInPoint();
    EXPECT_GT (recorded, 0);
    // Moves the head well past the recorded point, so the launch has to jump back to it.
    for (int b = 0; b < 20; ++b)
        block();
    ASSERT_EQ (deck.launchHotCue (nullptr, 5, false, kNoKey), 1);
    block();
    block();
    EXPECT_GE (position (deck), recorded);
    // Two blocks were rendered since the launch; the third is slack.
    EXPECT_LE (position (deck), recorded + 3 * rig.blockFrames());
    ASSERT_EQ (deck.deleteHotCue (nullptr, 5), 1);
    block();
    EXPECT_EQ (cues (deck).hotCues.getCuePoint (5).getInPoint(), -1);
    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
}

TEST (DeckHotCue, EightHotCuesLoadedWithATrackEachLaunchWithinABlock)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    const auto path = rig.writeSine ("a.wav", 440.0, 20.0);
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (deck.getConfig().createAudioSource (44100, -1));
    ASSERT_TRUE (source->load (juce::String (path), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    // The cues travel with the track's info instead of being recorded one by one, so they must be
    // in place once the source is set.
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    for (int i = 0; i < 8; ++i)
        info.hotCueList->getRecord (i)->setPointsMs (i * 2000, -1); // the first at 0 ms
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
    rig.render (2);
    // Points lie 2000 ms or 88200 samples apart; the last, 14000 ms, is sample 617400, still
    // inside the 20 second track.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ (cues (deck).hotCues.getCuePoint (i).getInPoint(), i * 88200) << i;
    // All eight points must be readable first, because the launches below jump to them in mixed
    // order with no wait between.
    ASSERT_TRUE (pagingtest::waitUntil ([&] {
        for (int i = 0; i < 8; ++i)
            if (! source->isReadyToRead (i * 88200, false))
                return false;
        return true;
    }));

    rig.command ("0 deck1 play");
    rig.render (10);
    // The order mixes long and short jumps in both directions, starting with the last point and
    // then the first.
    for (int i : { 7, 0, 3, 5, 1, 6, 2, 4 })
    {
        ASSERT_EQ (deck.launchHotCue (nullptr, i, false, kNoKey), 1);
        rig.render (1);
        EXPECT_GE (position (deck), i * 88200) << i;
        // Only one block has been rendered, so a launch that took effect later would leave the
        // head near the previous point and fail one of the bounds.
        EXPECT_LT (position (deck), i * 88200 + 2 * rig.blockFrames()) << i;
        rig.render (3);
    }
}

} // namespace
