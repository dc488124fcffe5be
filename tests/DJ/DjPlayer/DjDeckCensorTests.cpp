// Censor ranges: a deck playing forward through a range reports censoring
// on and off in the blocks where its play head enters and leaves it, and
// never while playing backward; ranges shorter than the minimum span or
// sharing a sample with another are refused; edits answer at once and take
// effect in the next block; ranges edited from another thread while the deck
// plays stay consistent without the audio thread allocating or waiting.
#include "DeckTestRig.h"

#include "support/RealtimeGuard.h"

#include "Source/DJ/DjPlayer/IDjPlayerActiveCensor.h"
#include "Source/DJ/DjPlayer/Unit/Censor/ActiveCensorBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::position;
using vqxfrm::IDjPlayerActiveCensor;
using CensorBeats = IDjPlayerActiveCensor::Beats;
using EffectType = IDjPlayerActiveCensor::EffectType;

constexpr int kCensorBeatSpacing = 22050; // 120 BPM at 44.1 kHz

// Each notification with the censor's flags as the listener saw them, and
// the play position at the start of the block that raised it.
struct CensorEvent
{
    std::string name;
    bool censoring = false;
    bool inRange = false;
    int blockStart = -1;
};

class CensorRecorder : public vqxfrm::IActiveCensorStatListener
{
public:
    void onActiveCensorStatChanged (IDjPlayerActiveCensor* c) override { add ("stat", c); }
    void onActiveCensorRangeChanged (IDjPlayerActiveCensor* c) override { add ("range", c); }
    void onActiveCensorEnablementChanged (IDjPlayerActiveCensor* c) override { add ("enable", c); }
    void onActiveCensorEffectChanged (IDjPlayerActiveCensor* c) override { add ("effect", c); }
    void onActiveCensorAdjustStatChanged (IDjPlayerActiveCensor* c) override { add ("adjust", c); }
    void onActiveCensorInOutPointChanged (IDjPlayerActiveCensor* c) override { add ("point", c); }

    std::vector<CensorEvent> events;
    int blockStart = -1;

private:
    void add (const char* name, IDjPlayerActiveCensor* c)
    {
        events.push_back ({ name, c->isCensoring(), c->isInRange(), blockStart });
    }
};

IDjPlayerActiveCensor& censorOf (vqxfrm::DjPlayerUnit& deck)
{
    auto* censor = deck.getActiveCensor();
    EXPECT_NE (censor, nullptr);
    return *censor;
}

// Renders one block at a time until `done`, telling the recorder where each
// block started; the notifications are delivered after every block.
template <typename Done>
void renderUntil (DeckRig& rig, CensorRecorder& recorder, Done done, int limit = 2000)
{
    auto& deck = rig.deck (0);
    for (int i = 0; i < limit && ! done(); ++i)
    {
        recorder.blockStart = position (deck);
        rig.render (1);
    }
}

// A click track gridded at 120 BPM, loaded, buffered and paused at 0.
void loadClicks (DeckRig& rig, double seconds = 30.0)
{
    const auto path = rig.writeSamples ("clicks.wav", decktest::clickTrack (kCensorBeatSpacing, seconds));
    rig.loadGridded (0, path, 120.0, static_cast<int> (seconds * 2.0));
}

TEST (DeckCensor, CensoringIsOnFromTheBlockEnteringARangeToTheBlockLeavingItPlayingForwardOnly)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadClicks (rig);
    auto& censor = censorOf (deck);
    CensorRecorder recorder;
    censor.addListener (&recorder);

    int storedIn = -1;
    ASSERT_TRUE (censor.addRange (10000, 12000, &storedIn, false));
    EXPECT_EQ (storedIn, 10000);
    censor.setEnable (true);
    rig.command ("0 deck1 seek 9900\n0 deck1 play\n");

    std::vector<int> blockStarts;
    renderUntil (rig, recorder, [&] {
        blockStarts.push_back (position (deck));
        return position (deck) > 540000;
    });
    ASSERT_GT (position (deck), 540000);

    // 10000 ms to 12000 ms are samples 441000 to 529200, both inclusive.
    const auto firstStartFrom = [&] (auto test) {
        for (int start : blockStarts)
            if (test (start))
                return start;
        return -1;
    };
    const int entering = firstStartFrom ([] (int s) { return s >= 441000; });
    const int leaving = firstStartFrom ([] (int s) { return s > 529200; });
    ASSERT_GT (entering, 0);
    ASSERT_GT (leaving, entering);

    std::vector<CensorEvent> tracking;
    for (const auto& e : recorder.events)
        if (e.name == "stat" || e.name == "range")
            tracking.push_back (e);
    ASSERT_EQ (tracking.size(), 4u);
    const struct
    {
        const char* name;
        bool censoring, inRange;
        int blockStart;
    } expected[] = { { "stat", true, true, entering },
                     { "range", true, true, entering },
                     { "stat", false, false, leaving },
                     { "range", false, false, leaving } };
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (tracking[i].name, expected[i].name);
        EXPECT_EQ (tracking[i].censoring, expected[i].censoring);
        EXPECT_EQ (tracking[i].inRange, expected[i].inRange);
        EXPECT_EQ (tracking[i].blockStart, expected[i].blockStart);
    }

    // Backward through the same range: it is reported, never censored.
    recorder.events.clear();
    ASSERT_EQ (deck.changePlayDirection (nullptr, false, false), 1);
    bool everCensoring = false;
    renderUntil (rig, recorder, [&] {
        everCensoring = everCensoring || censor.isCensoring();
        return position (deck) < 430000;
    });
    ASSERT_LT (position (deck), 430000);
    EXPECT_FALSE (everCensoring);
    std::vector<std::string> names;
    for (const auto& e : recorder.events)
    {
        EXPECT_FALSE (e.censoring);
        if (e.name == "range")
            names.push_back (e.inRange ? "in" : "out");
    }
    EXPECT_EQ (names, (std::vector<std::string> { "in", "out" }));
    censor.removeListener (&recorder);
}

TEST (DeckCensor, RangesShorterThanTheMinimumOrSharingASampleAreRefused)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadClicks (rig);
    auto& censor = censorOf (deck);
    ASSERT_TRUE (censor.addRange (10000, 12000, nullptr, false)); // 441000..529200

    const struct
    {
        int inMs, outMs;
        bool added;
        const char* why;
    } cases[] = {
        { -1, 500, false, "negative in point" },
        { 3000, 3000, false, "empty" },
        { 4000, 3000, false, "reversed" },
        { 1000, 1006, false, "264 samples" },
        { 1000, 1007, true, "308 samples" },
        { 9000, 10000, false, "ends on the range's in point" },
        { 9000, 9999, true, "ends before the range's in point" },
        { 12000, 13000, false, "starts on the range's out point" },
        { 12001, 13000, true, "starts after the range's out point" },
        { 10500, 11000, false, "inside the range" },
        { 8000, 14000, false, "round the range" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_EQ (censor.addRange (c.inMs, c.outMs, nullptr, false), c.added);
    }

    // Marking: no out point without an in point, nor at or before it; a
    // refused out point keeps the mark.
    EXPECT_FALSE (censor.markOutPoint (20000));
    EXPECT_EQ (censor.markInPoint (20000), 20000);
    EXPECT_FALSE (censor.markOutPoint (20000));
    EXPECT_FALSE (censor.markOutPoint (20006));
    EXPECT_EQ (censor.getPendingInPoint(), 20000);
    EXPECT_TRUE (censor.markOutPoint (21000));
    EXPECT_EQ (censor.getPendingInPoint(), -1);
    EXPECT_EQ (censor.getRangeInPoint (20500), 20000);

    // The minimum span is 294 samples at 44.1 kHz: with the out point
    // following the play head, 293 samples after the in point are refused
    // and 294 taken; the in point likewise before the out point.
    rig.render (1);
    ASSERT_EQ (static_cast<vqxfrm::ActiveCensorBehavior&> (censor).getMinimumRangeLength(), 294);
    const auto headTo = [&] (int sample) {
        deck.getCore().doMovePlayingPosAndExitCueStandby (nullptr, sample, false, true, false, false);
        rig.render (1);
        ASSERT_EQ (position (deck), sample);
        rig.render (1);
    };
    const int in = 441000, out = 529200;
    headTo (460000);
    censor.adjustOutPoint (true);
    rig.render (1);
    EXPECT_TRUE (censor.isAdjustingOutPoint());
    EXPECT_EQ (position (deck), out);
    EXPECT_EQ (censor.getAdjustAnchorPoint(), 10000);
    headTo (in + 293);
    EXPECT_EQ (censor.getRangeOutPoint (10000), 12000);
    headTo (in + 294);
    EXPECT_EQ (censor.getRangeOutPoint (10000), 10007); // ceil (441294 / 44.1)
    censor.adjustOutPoint (false);
    rig.render (1);
    EXPECT_FALSE (censor.isAdjustingOutPoint());
    EXPECT_EQ (censor.getAdjustAnchorPoint(), -1);

    // Widen it again, then the in point: 293 before the out point refused.
    censor.adjustOutPoint (true);
    rig.render (1);
    headTo (out);
    censor.adjustOutPoint (false);
    rig.render (1);
    ASSERT_EQ (censor.getRangeOutPoint (10000), 12000);
    censor.adjustInPoint (true);
    rig.render (1);
    EXPECT_EQ (position (deck), in);
    EXPECT_EQ (censor.getAdjustAnchorPoint(), 11999); // the out point's ms, less one
    headTo (out - 293);
    EXPECT_EQ (censor.getRangeInPoint (11000), 10000);
    headTo (out - 294);
    EXPECT_EQ (censor.getRangeInPoint (11999), 11994); // ceil (528906 / 44.1)
    EXPECT_EQ (censor.getRangeInPoint (11000), -1);
    censor.adjustInPoint (false);
    rig.render (1);
}

TEST (DeckCensor, QuantisedPointsLandOnTheGridAndTheOutPointOneSampleBeforeABeat)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadClicks (rig);
    auto& censor = censorOf (deck);
    ASSERT_EQ (deck.enableQuantize (1), 1); // one-beat unit, wait mode: the nearest beat, half a beat goes later

    // in ms, out ms, quantise; the stored range in ms, with the first ms
    // past its out point, which lies one sample before a beat.
    const struct
    {
        int inMs, outMs;
        bool quantise;
        int storedIn, lastMs, pastMs;
    } cases[] = {
        { 1100, 2900, true, 1000, 2999, 3000 },  // 44100 .. 132299
        { 4000, 4100, true, 4000, 4499, 4500 },  // out met the in point: one beat on, 176400 .. 198449
        { 6100, 7000, false, 6100, 6999, 7001 }, // quantise not asked: 269010 .. 308700
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inMs);
        int stored = -1;
        ASSERT_TRUE (censor.addRange (c.inMs, c.outMs, &stored, c.quantise));
        EXPECT_EQ (stored, c.storedIn);
        EXPECT_EQ (censor.getRangeInPoint (c.lastMs), c.storedIn);
        EXPECT_EQ (censor.getRangeInPoint (c.pastMs), -1);
    }

    // Marked points are quantised the same way.
    EXPECT_EQ (censor.markInPoint (10100), 10000);
    ASSERT_TRUE (censor.markOutPoint (11400));
    EXPECT_EQ (censor.getRangeInPoint (11499), 10000);
    EXPECT_EQ (censor.getRangeInPoint (11500), -1);
}

TEST (DeckCensor, EditsAnswerAtOnceAndTakeEffectInTheNextBlock)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadClicks (rig);
    auto& censor = censorOf (deck);
    auto& behavior = static_cast<vqxfrm::ActiveCensorBehavior&> (censor);
    CensorRecorder recorder;
    censor.addListener (&recorder);

    ASSERT_TRUE (censor.addRange (2000, 3000, nullptr, false));
    ASSERT_TRUE (censor.addRange (5000, 6000, nullptr, false));
    ASSERT_TRUE (censor.addRange (8000, 9000, nullptr, false));
    EXPECT_EQ (behavior.getNumRanges(), 3);

    // Tags and parameters, by any position inside the range.
    EXPECT_TRUE (censor.setRangeTag (5500, 77));
    EXPECT_EQ (censor.getRangeTag (5000), 77);
    EXPECT_FALSE (censor.setRangeTag (4000, 1));
    EXPECT_EQ (censor.getRangeTag (4000), 0);
    const struct
    {
        EffectType type;
        bool changed;
        CensorBeats stored;
    } params[] = {
        { EffectType::type0, false, CensorBeats (32, 1) },
        { EffectType::type1, true, CensorBeats (1, 2) },
        { EffectType::type2, false, CensorBeats (1, 8) },
        { EffectType::type3, true, CensorBeats (1, 2) },
    };
    for (const auto& p : params)
    {
        SCOPED_TRACE (static_cast<int> (p.type));
        EXPECT_EQ (censor.setRangeEffectParam (5200, p.type, CensorBeats (1, 2)), p.changed);
        const auto stored = censor.getRangeEffectParam (5200, p.type);
        EXPECT_EQ (stored.numerator, p.stored.numerator);
        EXPECT_EQ (stored.denominator, p.stored.denominator);
    }
    EXPECT_EQ (censor.getRangeEffectParam (4000, EffectType::type1).numerator, 0);

    // The play head inside: the current range's parameters are published.
    EXPECT_EQ (censor.getCurrentRangeEffectParam (EffectType::type3).numerator, 0);
    rig.command ("0 deck1 seek 5500");
    rig.render (2);
    EXPECT_TRUE (censor.isInRange());
    EXPECT_FALSE (censor.isCensoring()); // not enabled, not playing
    EXPECT_EQ (censor.getCurrentRangeEffectParam (EffectType::type1).denominator, 2);
    EXPECT_EQ (censor.getCurrentRangeEffectParam (EffectType::type0).numerator, 32);

    // Effect type: a change is heard once; the same type again is silent.
    recorder.events.clear();
    censor.setActiveEffectType (EffectType::type2);
    censor.setActiveEffectType (EffectType::type2);
    rig.render (2);
    EXPECT_EQ (censor.getActiveEffectType(), EffectType::type2);
    int effectChanges = 0;
    for (const auto& e : recorder.events)
        effectChanges += e.name == "effect" ? 1 : 0;
    EXPECT_EQ (effectChanges, 1);

    // Jumps between in points (the deck stops there).
    const struct
    {
        bool next;
        int expected;
    } jumps[] = { { true, 352800 }, { false, 220500 }, { false, 88200 }, { false, 88200 } };
    for (const auto& j : jumps)
    {
        SCOPED_TRACE (j.expected);
        if (j.next)
            censor.jumpToNextInPoint();
        else
            censor.jumpToPreviousInPoint();
        rig.render (2);
        EXPECT_EQ (position (deck), j.expected);
    }

    // Deleting: the tag comes back, nothing outside a range.
    EXPECT_EQ (censor.deleteRange (4000), 0);
    EXPECT_EQ (censor.deleteRange (5999), 77);
    EXPECT_EQ (censor.getRangeInPoint (5500), -1);
    rig.render (1);
    EXPECT_EQ (behavior.getNumRanges(), 2);
    censor.deleteAll();
    rig.render (2);
    EXPECT_EQ (behavior.getNumRanges(), 0);
    EXPECT_EQ (censor.getRangeInPoint (2500), -1);
    EXPECT_FALSE (censor.isInRange());
    censor.removeListener (&recorder);
}

TEST (DeckCensor, MixScriptsMarkRangesAndSwitchCensoring)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    const auto track = rig.writeSamples ("clicks.wav", decktest::clickTrack (kCensorBeatSpacing, 5.0));

    // Censoring from 1000 ms to 2000 ms (samples 44100 to 88200), seen
    // block by block as the script plays.
    std::vector<std::pair<int, bool>> seen; // block start, censoring
    rig.runScript ("0 deck1 load " + track + "\n0 deck1 censor 1000 2000\n0 deck1 censoring on\n0 deck1 play\n",
                   3000.0, [&] (std::int64_t) {
                       auto* censor = deck.getActiveCensor();
                       if (censor != nullptr && decktest::playing (deck))
                           seen.emplace_back (position (deck) - rig.blockFrames(), censor->isCensoring());
                   });
    int inside = 0;
    for (const auto& [start, on] : seen)
    {
        SCOPED_TRACE (start);
        if (start >= 44100 + 512 && start + 512 <= 88200)
        {
            EXPECT_TRUE (on);
            ++inside;
        }
        else if (start + 512 < 44100 || start > 88200 + 512)
        {
            EXPECT_FALSE (on);
        }
    }
    EXPECT_GT (inside, 80);

    // Bad arguments and refused ranges are errors; off switches it off.
    const struct
    {
        const char* line;
        bool applies;
    } lines[] = {
        { "0 deck1 censor 2500 2000", false },
        { "0 deck1 censor 2500.5 3000", false },
        { "0 deck1 censor 1500 2500", false }, // overlaps 1000..2000
        { "0 deck1 censor 3000 3005", false }, // 220 samples
        { "0 deck1 censor 3000 4000", true },
        { "0 deck1 censoring off", true },
    };
    for (const auto& l : lines)
    {
        SCOPED_TRACE (l.line);
        const auto script = vqxfrm::parseMixScript (l.line);
        ASSERT_TRUE (script.ok()) << script.error;
        std::string error;
        EXPECT_EQ (vqxfrm::applyMixCommand (script.commands.front(), deck, error), l.applies);
        EXPECT_EQ (error.empty(), l.applies);
    }
    rig.render (1);
    EXPECT_FALSE (deck.getActiveCensor()->isEnabled());
    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 censoring maybe").ok());
    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 censor 1000").ok());
}

TEST (DeckCensor, RangesEditedFromAnotherThreadWhileTheDeckPlaysStayConsistent)
{
    using testkit::RealtimeGuard;
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadClicks (rig, 60.0);
    auto& censor = censorOf (deck);
    censor.setEnable (true);
    rig.command ("0 deck1 play");
    rig.render (2);

    std::atomic<bool> stop { false };
    std::atomic<int> edits { 0 };
    // Blocks rendered so far: the editor runs a round of edits per block, so
    // the edits the audio thread takes in a block do not grow with how much
    // faster than the render the editing thread happens to run.
    std::atomic<int> rendered { 0 };
    std::thread editor ([&] {
        // Ranges of 1 s every 2 s are added, tagged, re-parameterised, read
        // and deleted, over and over, while the deck plays through them.
        for (int round = 0; ! stop.load(); ++round)
        {
            while (rendered.load() < round && ! stop.load())
                std::this_thread::yield();
            for (int s = 0; s < 40; s += 2)
            {
                const int in = s * 1000 + (round % 3) * 100;
                if (censor.addRange (in, in + 1000, nullptr, false))
                    edits.fetch_add (1);
                censor.setRangeTag (in + 500, round);
                censor.setRangeEffectParam (in + 10, EffectType::type1, CensorBeats (1, 2));
                (void) censor.getRangeInPoint (in + 20);
                (void) censor.getRangeEffectParam (in + 20, EffectType::type3);
            }
            censor.setActiveEffectType (round % 2 == 0 ? EffectType::type1 : EffectType::type3);
            for (int s = 0; s < 40; s += 4)
                censor.deleteRange (s * 1000 + 500);
            if (round % 5 == 4)
                censor.deleteAll();
            std::this_thread::yield();
        }
    });

    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (512), right (512);
    RealtimeGuard::resetViolations();
    const int blocks = static_cast<int> (20.0 * 44100.0 / 512.0);
    for (int b = 0; b < blocks; ++b)
    {
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
        rendered.fetch_add (1);
    }
    stop = true;
    editor.join();
    EXPECT_GT (edits.load(), 0);
    if (RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
    }

    // Once the queued edits have run, another thread sees the ranges the
    // audio thread holds.
    rig.render (4);
    censor.deleteAll();
    ASSERT_TRUE (censor.addRange (40000, 41000, nullptr, false));
    ASSERT_TRUE (censor.addRange (45000, 46000, nullptr, false));
    rig.render (2);
    EXPECT_EQ (static_cast<vqxfrm::ActiveCensorBehavior&> (censor).getNumRanges(), 2);
    int seenIn = 0, seenOut = 0, seenGap = 0;
    std::thread reader ([&] {
        seenIn = censor.getRangeInPoint (40500);
        seenOut = censor.getRangeOutPoint (45500);
        seenGap = censor.getRangeInPoint (43000);
    });
    reader.join();
    EXPECT_EQ (seenIn, 40000);
    EXPECT_EQ (seenOut, 46000);
    EXPECT_EQ (seenGap, -1);

    // The deck played on through the edits.
    EXPECT_GT (position (deck), static_cast<int> (15.0 * 44100.0));
}

} // namespace
