// Loading through the deck's track loader (auto cue, loading over a playing
// track, the prepared cue setting), scan and millisecond search, and the
// listeners that die while registered.
#include "DeckTestRig.h"

#include "support/CheckLog.h"
#include "support/Signals.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerStreamingEventSender.h"
#include "Source/DJ/DjPlayer/Others/StreamingReporter.h"
#include "Source/DJ/DjPlayer/Others/PlayHistoryRegisterer.h"
#include "Source/streaming/StreamingManager.h"
#include "support/RealtimeGuard.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/AutoCueBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::position;
using vqxfrm::DjPlayerUnit;

// Sample rate the tests count in: positions and cue points below are samples at 44100 per second,
// so 22050 samples are 500 ms and one second is 44100.
constexpr double kLoadRate = 44100.0;
// 44 samples is just under a millisecond at 44100 Hz. The tests walk a start or a stop sample by
// sample over this length and expect the fade to be over by its end.
constexpr int kLoadFade = 44;

// Builds a fresh source record for every call. A non-zero library key also sets the source kind to
// 1, while plain files keep kind 0 and key 0. The result of the load is handed back unchecked, and
// the tests render a few blocks before they look at the loaded track.
int loadThroughLoader (DjPlayerUnit& deck, const std::string& path, const vqxfrm::LoadOption* options = nullptr,
                       std::int64_t libraryKey = 0)
{
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->sourceKind = libraryKey != 0 ? 1 : 0;
    info->libraryKey = libraryKey;
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = 120.0f;
    return static_cast<vqxfrm::IDjPlayerControl&> (deck).load (nullptr, info.get(), options);
}

// In point, in samples, of the dispatcher's current cue. The tests expect -1 when the load has set
// no cue, which must be kept apart from 0, a cue on the very first sample.
int memoryCue (DjPlayerUnit& deck)
{
    return deck.getCueBehaveDispatcher()->getCueState().currentCue.getInPoint();
}

// Raised-cosine fade-in gain: 0 at k = 0, 0.5 at k = 22 and 1 at k = 44. A fade-out over the same
// length is 1 minus this value.
double fadeGain (int k)
{
    return 0.5 - 0.5 * std::cos (k * M_PI / kLoadFade);
}

// Silence up to the first sound at `onset`, then a full-scale-ish tone.
std::vector<float> trackWithOnset (int onset, float before, double seconds)
{
    // The whole track is first filled with the quiet level and then overwritten from the onset on.
    // The tone is a cosine, so it starts at its peak of 0.5 and the level is crossed exactly at
    // the onset. A sine would start at zero and cross it some samples later. The onset must not be
    // negative, because it is used as an unsigned index.
    std::vector<float> mono (static_cast<std::size_t> (seconds * kLoadRate), before);
    for (std::size_t i = static_cast<std::size_t> (onset); i < mono.size(); ++i)
        mono[i] = static_cast<float> (0.5 * std::cos (2.0 * M_PI * 440.0 * static_cast<double> (i - onset) / kLoadRate));
    return mono;
}

// The cue is expected on a whole multiple of the cue step at or before the first loud sample, not
// on that sample itself: 1000 / 294 is 3.4, rounded down to 3, and 3 x 294 = 882. Play must then
// begin there with the quiet stretch audible.
TEST (DeckLoad, AutoCueParksOnTheCueStepBeforeTheFirstSound)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    EXPECT_FALSE (state->doesAutoCueEnabled());
    EXPECT_EQ (state->getAutoCueLeveldB(), -60);

    // Before the sound a steady level below -60 dB (0.00088 after 16-bit
    // rounding) that the search must pass over but the output carries.
    const auto track = rig.writeSamples ("onset.wav", trackWithOnset (1000, 0.0009f, 3.0));
    // The setting goes in before the load, so that it is in force when the track comes in.
    ASSERT_EQ (deck.enableAutoCue (nullptr, 1), 1);
    EXPECT_TRUE (state->doesAutoCueEnabled());
    // The level in decibels becomes a linear amplitude: 10 to the power of -60 / 20 is 0.001.
    EXPECT_FLOAT_EQ (deck.getAutoCueBehavior()->getThreshold(), 0.001f);
    // 44100 / 150 = 294, so cue points lie on a grid of 1/150 s.
    EXPECT_EQ (deck.getAutoCueBehavior()->getCueStep(), 294);

    // The request asks to play, but an auto-cued track never starts by itself.
    vqxfrm::LoadOption options;
    options.playAfterLoad = true;
    ASSERT_EQ (loadThroughLoader (deck, track, &options), 1);
    rig.command ("0 deck1 vinylrates 1000 1000");

    std::vector<float> parked;
    rig.render (4, &parked);
    EXPECT_EQ (deck.getAutoCueBehavior()->getAutoCueIn(), 882); // 3 x 294
    EXPECT_EQ (memoryCue (deck), 882);
    EXPECT_EQ (position (deck), 882);
    EXPECT_FALSE (deck.getPlayState()->playing.load());
    // The track holds about 0.00088 at the parked position, so an output of exactly zero shows
    // that the deck is not sounding at all. That quiet level is positive, so the largest signed
    // value is enough to find it.
    EXPECT_EQ (*std::max_element (parked.begin(), parked.end()), 0.0f);
    EXPECT_EQ (state->getPlayMode() & vqxfrm::IDjPlayerState::kPlaying, 0u);

    // Play sounds from 882 in the next block: the quiet level first, fading
    // in, then the tone that starts at 1000.
    ASSERT_EQ (deck.play (nullptr), 1);
    std::vector<float> out;
    rig.render (2, &out);
    // The first output sample may still have zero gain, so the check starts at the second one.
    EXPECT_GT (out[1], 0.0f);
    // The input is constant here, so the output has the shape of the gain and must never fall. The
    // tone lies 1000 - 882 = 118 samples after the cue, well clear of the 44 samples walked.
    for (int k = 1; k < kLoadFade; ++k)
        EXPECT_GE (out[static_cast<std::size_t> (k)], out[static_cast<std::size_t> (k - 1)]) << k;
    // 0.05 lies far above the quiet level and far below the tone's peak of 0.5, so the first
    // sample beyond it belongs to the tone. What comes before must stay under the -60 dB level of
    // 0.001.
    const auto loud = std::find_if (out.begin(), out.end(), [] (float x) { return std::abs (x) > 0.05f; });
    ASSERT_NE (loud, out.end());
    const auto before = std::max_element (out.begin(), loud, [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_LT (std::abs (*before), 0.001f);
    std::printf ("auto cue: the tone at 1000 sounds at output sample %d after play from 882\n",
                 static_cast<int> (loud - out.begin()));
}

// Each row loads a track on a new deck and compares both the memory cue and the play position.
// When no cue is found the cue reads -1 while the deck still stands at 0, so neither value alone
// tells the cases apart.
TEST (DeckLoad, AutoCueCasesOfTheSearch)
{
    // Without auto cue the track starts at 0 and plays when asked to; a
    // track that never reaches the level gets no cue; a level of -20 dB
    // passes over quieter sound.
    struct Case
    {
        const char* name;
        bool autoCue;
        int levelDb;
        int onset;
        float before;
        int expectedCue;
        int expectedPosition;
    } const cases[] = {
        { "off", false, -60, 1000, 0.0f, -1, 0 },
        { "never loud", true, -60, 1 << 30, 0.0005f, -1, 0 },
        { "at the start", true, -60, 0, 0.0f, 0, 0 },
        { "-20 dB", true, -20, 20000, 0.05f, 19992, 19992 }, // 68 x 294
    };
    for (const auto& c : cases)
    {
        // A new rig for each case keeps the auto cue switch, the level and the cue of one row from
        // reaching the next.
        DeckRig rig;
        auto& deck = rig.deck (0);
        // An onset of 1 << 30 marks a track without any tone: two seconds, 88200 samples, of the
        // quiet level alone.
        std::vector<float> mono = c.onset < (1 << 29) ? trackWithOnset (c.onset, c.before, 2.0)
                                                      : std::vector<float> (88200, c.before);
        const auto track = rig.writeSamples ("t.wav", mono);
        ASSERT_EQ (deck.enableAutoCue (nullptr, c.autoCue ? 1 : 0), 1);
        ASSERT_EQ (deck.setAutoCueLevel (c.levelDb), 1);
        EXPECT_EQ (deck.refDjPlayerState()->getAutoCueLeveldB(), c.levelDb);
        ASSERT_EQ (loadThroughLoader (deck, track), 1) << c.name;
        rig.render (2);
        EXPECT_EQ (memoryCue (deck), c.expectedCue) << c.name;
        EXPECT_EQ (position (deck), c.expectedPosition) << c.name;
    }

    // With auto cue off a request to play starts the deck.
    DeckRig rig;
    auto& deck = rig.deck (0);
    // The same request as in the parking test, but with auto cue left at its default of off, so
    // here the deck must really start.
    vqxfrm::LoadOption options;
    options.playAfterLoad = true;
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("p.wav", 440.0, 2.0), &options), 1);
    rig.render (2);
    EXPECT_TRUE (deck.getPlayState()->playing.load());
}

// A source whose reads never bring frames although it says they can be read.
class SourceThatReadsNothing : public vqxfrm::IStereoAudioSource
{
public:
    SourceThatReadsNothing() : vqxfrm::IStereoAudioSource (false) {}
    // Handing back the start position means no progress. A caller that loops until it reaches a
    // target would ask for the same place again and again.
    int readSimply (vqxfrm::Float2*, int start, int, bool) override { return start; }
    juce::Range<int> getBufferedRange() override { return { 0, 100000 }; }
    void getBufferedRanges (juce::SparseSet<int>&) override {}
    int getLength() override { return 100000; }
    int getSamplingRate() override { return 44100; }
    // Every position counts as ready and the whole length as buffered, so a search cannot stop for
    // want of data and has to notice that its reads do not advance.
    bool isReady (int, bool) override { return true; }
    bool isReadyToRead (int, bool) override { return true; }
    vqxfrm::RefCountedObjExPtr<vqxfrm::AbstractReader> getReader() override { return {}; }
    bool load (const juce::String&, vqxfrm::AudioReaderFactory*, vqxfrm::IAudioSourceListener*) override { return true; }
};

// The search is called directly on the test's thread with nothing rendered. If it did not give up
// on a read without progress, this test would hang rather than report a failed check.
TEST (DeckLoad, ASearchWhoseReadsBringNothingEndsWithoutACue)
{
    DeckRig rig;
    auto* autoCue = rig.deck (0).getAutoCueBehavior();
    autoCue->doEnableAutoCue (nullptr, 1);
    vqxfrm::StereoAudioSourcePtr<> source (new SourceThatReadsNothing());
    autoCue->clearAutoCuePoint();
    autoCue->execSearchAutoCuePoint (source.get());
    EXPECT_EQ (autoCue->getAutoCueIn(), -1);
}

//==============================================================================
class Journal : public vqxfrm::IDjPlayerStatListener
{
public:
    // Several journals can write to one log, and the tag in front of each entry tells them apart.
    // The log is held by reference, so it must outlive the journal.
    explicit Journal (std::vector<std::string>& logIn, std::string tagIn = {}) : log (logIn), tag (std::move (tagIn)) {}

    void onAudioSourceChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("changed"); }
    void onAudioSourceEjected (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("ejected"); }
    void onScanModeChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state) override
    {
        // The mode is read from the state when the call arrives, not when the change was raised,
        // so the entry shows what a listener would see at that moment.
        add ("scan" + std::to_string (state->getScanMode()));
    }
    void onAutoCueEnabled (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("autocue"); }
    void onVinylModeChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("vinyl"); }

    // Once one call arrives on another thread this stays false, whatever the later calls do.
    bool allOnMessageThread = true;

private:
    void add (const std::string& name)
    {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        log.push_back (tag + name);
    }
    std::vector<std::string>& log;
    std::string tag;
};

// The old track has to end in a fade without a click, the new one has to follow it, and the
// listener has to hear the two steps in that order. The first load meets an empty deck and so
// raises no ejection.
TEST (DeckLoad, LoadingOntoAPlayingDeckFadesTheOldTrackOutThenSwaps)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    std::vector<std::string> log;
    Journal journal (log);
    deck.addDjPlayerStatListener (&journal);

    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("a.wav", 440.0, 4.0)), 1);
    rig.command ("0 deck1 vinylrates 1000 1000\n0 deck1 play");
    std::vector<float> before;
    rig.render (20, &before);
    // Keeps only the load events, because the journal also notes other changes, such as those of
    // vinyl mode, that have no bearing on the order checked here.
    const auto loads = [&] {
        std::vector<std::string> kept;
        std::copy_if (log.begin(), log.end(), std::back_inserter (kept),
                      [] (const std::string& name) { return name == "changed" || name == "ejected"; });
        return kept;
    };
    EXPECT_EQ (loads(), (std::vector<std::string> { "changed" }));
    log.clear();

    // The new track is silent: what sounds after the load is the old one's fade.
    const auto silent = rig.writeSamples ("b.wav", std::vector<float> (44100, 0.0f));
    ASSERT_EQ (loadThroughLoader (deck, silent), 1);
    std::vector<float> after;
    rig.render (4, &after);

    const float last = before.back();
    // Two neighbouring samples of a tone with amplitude 0.5 differ by at most 2 x 0.5 x sin(pi x
    // 440 / 44100), about 0.031. With 0.002 of slack, a larger step means that the old track was
    // cut off instead of faded from where it stood.
    EXPECT_LE (std::abs (after[0] - last), 2.0f * 0.5f * std::sin (M_PI * 440.0 / kLoadRate) + 0.002f); // no jump
    // The old tone must stay inside the falling fade: the limit is 0.52 at k = 0, 0.27 at k = 22
    // and about 0.02 at k = 43.
    for (int k = 0; k < kLoadFade; ++k)
        EXPECT_LE (std::abs (after[static_cast<std::size_t> (k)]), 0.5 * (1.0 - fadeGain (k)) + 0.02) << k;
    // Three samples are summed because a single one may fall on a zero crossing. Neighbours of a
    // 440 Hz tone are about 0.03 apart there, so the three cannot all be near zero while the tone
    // sounds.
    EXPECT_GT (std::abs (after[0]) + std::abs (after[1]) + std::abs (after[2]), 0.01f);
    EXPECT_EQ (*std::max_element (after.begin() + kLoadFade, after.end(),
                                  [] (float a, float b) { return std::abs (a) < std::abs (b); }),
               0.0f);

    EXPECT_EQ (loads(), (std::vector<std::string> { "ejected", "changed" }));
    EXPECT_TRUE (journal.allOnMessageThread);
    // 44100 samples are 1000 ms, the length of the new track; the old one lasted four seconds.
    EXPECT_EQ (deck.refDjPlayerState()->getAudioSourceLengthMs(), 1000);
    auto record = deck.getSourceLoader()->refSourceInfo();
    ASSERT_NE (record.get(), nullptr);
    EXPECT_EQ (record->location, juce::String (silent));

    // Ejecting through the loader empties the deck and forgets the record.
    EXPECT_EQ (deck.load (nullptr), 1);
    rig.render (2);
    EXPECT_EQ (deck.refDjPlayerState()->getPlayMode(), 0u);
    EXPECT_EQ (deck.getSourceLoader()->refSourceInfo().get(), nullptr);
    deck.removeDjPlayerStatListener (&journal);
}

// The dying listener is registered between two living ones, so the test shows both that it is not
// called and that the walk goes on to the one after it. Both events reach the survivors in the
// order of registration.
TEST (DeckNotifications, ADeadListenerIsDroppedAndTheNextStillCalled)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    std::vector<std::string> log;
    Journal first (log, "a.");
    // Raw storage instead of an ordinary local, because the test ends the object's life by hand. A
    // local would be destroyed a second time at the end of the scope, and freed heap memory could
    // not be looked at by the deck afterwards.
    alignas (Journal) unsigned char storage[sizeof (Journal)];
    auto* dying = new (storage) Journal (log, "x.");
    Journal last (log, "c.");
    deck.addDjPlayerStatListener (&first);
    deck.addDjPlayerStatListener (dying);
    deck.addDjPlayerStatListener (&last);

    // Gone without unregistering: its storage stays, its liveness word is
    // cleared by its destructor.
    dying->~Journal();
    EXPECT_EQ (deck.enableVinyl (2), 1);
    EXPECT_EQ (deck.enableAutoCue (nullptr, 2), 1);
    rig.render (1); // delivers what the commands raised
    EXPECT_EQ (log, (std::vector<std::string> { "a.vinyl", "c.vinyl", "a.autocue", "c.autocue" }));
    deck.removeDjPlayerStatListener (&first);
    deck.removeDjPlayerStatListener (&last);
}

namespace
{
// The counter lives outside the listener, so it can still be read after the listener has been
// destroyed. It is atomic, so a call from another thread would be counted correctly too.
struct LoopEntries : vqxfrm::ICueBehaveListener
{
    explicit LoopEntries (std::atomic<int>* count) : entered (count) {}
    void onEnteredLoop() override { entered->fetch_add (1); }
    std::atomic<int>* entered;
};
} // namespace

TEST (DeckNotifications, ACueListenerGoneIsDroppedAndADeadOneIsRefused)
{
    DeckRig rig;
    auto* dispatcher = decktest::deckWithATone (rig).getCueBehaveDispatcher();
    ASSERT_NE (dispatcher, nullptr);
    std::atomic<int> firstCount { 0 }, dyingCount { 0 }, lastCount { 0 };
    LoopEntries first (&firstCount);
    alignas (LoopEntries) unsigned char storage[sizeof (LoopEntries)];
    auto* dying = new (storage) LoopEntries (&dyingCount);
    LoopEntries last (&lastCount);
    dispatcher->addListener (&first);
    dispatcher->addListener (dying);
    dispatcher->addListener (&last);

    // Gone without unregistering: its storage stays.
    dying->~LoopEntries();
    // Set up before the commands, so that it collects the check raised when the dispatcher meets
    // the dead listener. One report is expected for it, while its two neighbours are still called.
    testkit::CheckLog checks;
    rig.command ("0 deck1 play\n0 deck1 loop 1000 2000");
    rig.render (2);
    EXPECT_EQ (firstCount.load(), 1);
    EXPECT_EQ (lastCount.load(), 1);
    EXPECT_EQ (dyingCount.load(), 0);
    EXPECT_EQ (checks.count ("CueBehaveDispatcher - notifyToCueBehaveListeners"), 1);

    // One the registry holds dead when it is added (its memory still whole,
    // so the add can test it) is refused at once: no later event meets it.
    std::atomic<int> refusedCount { 0 };
    LoopEntries refused (&refusedCount);
    // The liveness registry is addressed by this base, whose address need not be that of the whole
    // listener.
    const auto* base = static_cast<const vqxfrm::ExistenceConfirmable*> (&refused);
    vqxfrm::LivenessRegistry::remove (base);
    // Forgets the check from the first half, so that the count below belongs to the refused add
    // alone.
    checks.clear();
    dispatcher->addListener (&refused);
    // Entered again right after the add, so that the listener is registered as usual when its own
    // destructor runs. It is therefore alive during the next loop, and a count of 0 there shows
    // that it was never added.
    vqxfrm::LivenessRegistry::enter (base);
    EXPECT_EQ (checks.count ("CueBehaveDispatcher - addListener"), 1);
    rig.command ("0 deck1 exitloop\n0 deck1 loop 3000 4000");
    rig.render (2);
    EXPECT_EQ (lastCount.load(), 2);
    EXPECT_EQ (refusedCount.load(), 0);
}

//==============================================================================
TEST (DeckScan, TwentyTimesForwardJumpsThenPlaysTheInterval)
{
    // Scanning is a repeated jump with normal play in between. One round covers 111705 + 5865
    // samples of the track while 5865 are played, which is about 20 times the normal speed.
    DeckRig rig;
    auto& deck = rig.deck (0);
    std::vector<std::string> log;
    Journal journal (log);
    deck.addDjPlayerStatListener (&journal);

    // 200 Hz for the first two seconds, 800 Hz after: the first jump lands
    // in the 800 Hz part.
    std::vector<float> mono (static_cast<std::size_t> (30.0 * kLoadRate));
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * (i < 88200 ? 200.0 : 800.0) * i / kLoadRate));
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSamples ("steps.wav", mono)), 1);
    rig.command ("0 deck1 vinylrates 1000 1000\n0 deck1 play");
    log.clear();

    ASSERT_EQ (deck.startScan (nullptr, true, &vqxfrm::kScanParamX20), 1);
    EXPECT_EQ (position (deck), 111705); // 2.533 s x 44100, at once
    EXPECT_EQ (deck.getScanBehavior()->getNextTrigger(), 111705 + 5865);
    EXPECT_EQ (deck.refDjPlayerState()->getScanMode(), 2);

    std::vector<int> starts; // the play position at each block's start
    std::vector<float> out;
    rig.render (40, &out, [&] (int) { starts.push_back (position (deck)); });
    // Each jump comes at the start of the first block whose play position
    // has reached the last target plus the 5865-sample interval.
    std::vector<int> jumps;
    int previous = 111705;
    int target = 111705;
    for (std::size_t b = 0; b < starts.size(); ++b)
    {
        // A block moves the position by at most 512 samples in normal play, so a step above 50000
        // can only be a jump.
        const int advance = starts[b] - previous;
        if (advance > 50000)
        {
            jumps.push_back (static_cast<int> (b));
            // The position before the jump must already have reached the trigger. The other branch
            // checks the reverse: while there is no jump, the trigger has not been reached.
            EXPECT_GE (previous, target + 5865) << b;
            // The step holds the jump and what was played in the same block, so anything from
            // 111705 to 111705 + 512 is accepted.
            EXPECT_NEAR (advance, 111705 + 256, 256) << b;
            // The next interval counts from where this jump landed, not from the old target, so
            // the part of a block played beyond the trigger is not made up for.
            target = previous + 111705;
        }
        else
        {
            EXPECT_LT (previous, target + 5865) << b;
            EXPECT_LE (advance, 512) << b;
        }
        previous = starts[b];
    }
    ASSERT_GE (jumps.size(), 2u);
    EXPECT_EQ (jumps[0], 12);
    for (std::size_t j = 1; j < jumps.size(); ++j)
    {
        // Eleven blocks of at most 512 samples give 5632, short of the 5865 needed, so a jump
        // cannot follow in fewer than twelve. Thirteen leaves room for a little less progress.
        EXPECT_GE (jumps[j] - jumps[j - 1], 12);
        EXPECT_LE (jumps[j] - jumps[j - 1], 13);
        std::printf ("scan x20: %d blocks between jumps\n", jumps[j] - jumps[j - 1]);
    }
    // The window leaves out the first 1024 samples and ends at 5120, before the next jump is due.
    // 4096 samples resolve about 10.8 Hz, hence the tolerance of 15. Hearing 800 Hz shows both the
    // landing place and that the interval plays at normal speed.
    EXPECT_NEAR (testkit::peakFrequency (out.data() + 1024, 4096, kLoadRate), 800.0, 15.0);

    // The same scan again changes nothing; stopping is heard.
    ASSERT_EQ (deck.startScan (nullptr, true, &vqxfrm::kScanParamX20), 1);
    ASSERT_EQ (deck.stopScan (nullptr), 1);
    EXPECT_EQ (deck.refDjPlayerState()->getScanMode(), 0);
    rig.render (1);
    std::vector<std::string> scans;
    std::copy_if (log.begin(), log.end(), std::back_inserter (scans),
                  [] (const std::string& name) { return name.rfind ("scan", 0) == 0; });
    EXPECT_EQ (scans, (std::vector<std::string> { "scan2", "scan0" }));

    // Millisecond search on the paused deck: 1/150 s each way.
    ASSERT_EQ (deck.pause (nullptr), 1);
    rig.render (4);
    // Read only after a few blocks, when the paused deck has come to rest; otherwise the steps
    // would be measured from a moving position.
    const int here = position (deck);
    ASSERT_EQ (deck.msSearch (nullptr, true), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), here + 294);
    ASSERT_EQ (deck.msSearch (nullptr, false), 1);
    ASSERT_EQ (deck.msSearch (nullptr, false), 1);
    rig.render (1);
    // From here + 294, two steps back of 294 each end at here - 294, so both calls count even
    // though no block was rendered between them.
    EXPECT_EQ (position (deck), here - 294);
    deck.removeDjPlayerStatListener (&journal);
}

// After four blocks the deck is far less than one jump of 111705 samples from the start, so the
// target would be negative and is held at 0. The scan stays on in mode 3, with speed 0, until it
// is stopped.
TEST (DeckScan, BackwardNearTheStartStopsAtZeroAndZeroHolds)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("a.wav", 440.0, 10.0)), 1);
    rig.command ("0 deck1 vinylrates 1000 1000\n0 deck1 play");
    rig.render (4);

    ASSERT_EQ (deck.startScan (nullptr, false, &vqxfrm::kScanParamX20), 1);
    EXPECT_EQ (position (deck), 0);
    std::vector<float> out;
    rig.render (6, &out);
    EXPECT_EQ (position (deck), 0);
    EXPECT_EQ (deck.refDjPlayerState()->getScanMode(), 3);
    EXPECT_EQ (deck.refDjPlayerState()->getCurrentXSpeed(), 0.0f);
    // Millisecond search does nothing while a scan runs.
    ASSERT_EQ (deck.msSearch (nullptr, true), 1);
    rig.render (1);
    // The search call returned 1 although nothing moved, so its result does not tell whether a
    // step was taken.
    EXPECT_EQ (position (deck), 0);

    ASSERT_EQ (deck.stopScan (nullptr), 1);
}

TEST (DeckScan, ZeroSpeedHoldsTheDeck)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("a.wav", 440.0, 10.0)), 1);
    rig.command ("0 deck1 vinylrates 1000 1000\n0 deck1 play");
    rig.render (4);
    ASSERT_EQ (deck.startScan (nullptr, true, &vqxfrm::kScanParamZero), 1);
    EXPECT_EQ (deck.refDjPlayerState()->getScanMode(), 1);
    rig.render (1);
    // Taken after one block under the scan, so that the four blocks that follow are compared with
    // a deck already at rest.
    const int held = position (deck);
    rig.render (4);
    EXPECT_EQ (position (deck), held);
    ASSERT_EQ (deck.stopScan (nullptr), 1);
}

TEST (DeckScan, ForwardNearTheEndParksOnTheLastSample)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("a.wav", 440.0, 3.0)), 1);
    rig.command ("0 deck1 play");
    rig.render (1);
    ASSERT_EQ (deck.movePlayPositionMs (nullptr, 2000, true), 1);
    rig.render (3);
    ASSERT_EQ (deck.startScan (nullptr, true, &vqxfrm::kScanParamX10), 1);
    // The track has 132300 samples and its last one is number 132299. From about 88200 the jump
    // would pass the end, so the deck stops on that last sample, still inside the track.
    EXPECT_EQ (position (deck), 3 * 44100 - 1);
    rig.render (3);
    EXPECT_EQ (deck.refDjPlayerState()->getCurrentXSpeed(), 0.0f);

    // A dead or missing parameter is refused.
    EXPECT_EQ (deck.startScan (nullptr, true, nullptr), 0);
}

//==============================================================================
class HistoryDouble : public vqxfrm::IPlayHistoryRegistry
{
public:
    void registerPlayedTrack (const vqxfrm::PlayedTrackIdentity& track, std::int32_t deckNumber) override
    {
        // Only the values are copied, so the entries stay valid after the call whatever becomes of
        // the track record.
        played.push_back ({ track.libraryKey, deckNumber });
    }
    std::vector<std::pair<std::int64_t, std::int32_t>> played;
};

TEST (DeckPlayHistory, ATrackIsRegisteredOnceAfterTheIntervalOfUnbrokenPlay)
{
    // The interval is given in seconds. Zero and negative values fall back to one minute, 1
    // becomes 1000 ms, and 900 s is cut to the upper limit of ten minutes.
    EXPECT_EQ (vqxfrm::PlayHistoryRegisterer::intervalMsFor (0), 60000);
    EXPECT_EQ (vqxfrm::PlayHistoryRegisterer::intervalMsFor (-5), 60000);
    EXPECT_EQ (vqxfrm::PlayHistoryRegisterer::intervalMsFor (1), 1000);
    EXPECT_EQ (vqxfrm::PlayHistoryRegisterer::intervalMsFor (900), 600000);

    DeckRig rig;
    auto& deck = rig.deck (0);
    HistoryDouble registry;
    deck.setPlayHistoryRegistry (&registry);
    auto* registerer = deck.getPlayHistoryRegisterer();
    ASSERT_NE (registerer, nullptr);
    EXPECT_EQ (registerer->getIntervalMs(), 60000);

    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("a.wav", 440.0, 4.0), nullptr, 42), 1);
    rig.render (2);
    // A loaded track alone starts no count; that takes play.
    EXPECT_FALSE (registerer->isCounting());
    rig.command ("0 deck1 vinylrates 1000 1000\n0 deck1 play");
    rig.render (4);
    EXPECT_TRUE (registerer->isCounting());

    // A pause breaks the count; playing again starts it anew.
    rig.command ("0 deck1 pause");
    rig.render (40);
    EXPECT_FALSE (registerer->isCounting());
    rig.command ("0 deck1 play");
    rig.render (4);
    ASSERT_TRUE (registerer->isCounting());

    // The countdown's end (60 s of unbroken play) registers the track once.
    registerer->timerCallback();
    // Calling the timer's callback by hand stands in for the minute of waiting. The entry pairs
    // the library key given at the load with the deck's serial number.
    EXPECT_EQ (registry.played, (std::vector<std::pair<std::int64_t, std::int32_t>> {
                                    { 42, static_cast<std::int32_t> (deck.getSerialNumber()) } }));
    rig.command ("0 deck1 pause");
    rig.render (40);
    rig.command ("0 deck1 play");
    rig.render (4);
    // Once the track has been registered, another pause and start of the same load opens no new
    // count.
    EXPECT_FALSE (registerer->isCounting());
    EXPECT_EQ (registry.played.size(), 1u);
}

//==============================================================================
// A catalogue service that claims locations containing "streamed" and
// writes down what it is told.
class ServiceDouble : public streaming::StreamingService
{
public:
    // The file name alone decides whether a track counts as streamed, so the names the tests give
    // their files matter.
    bool isServiceTrack (const juce::String& location) const override { return location.contains ("streamed"); }
    bool isLoggedIn() const override { return loggedIn; }
    void notifyPlay (const juce::String&, int ms) override { events.push_back ("play " + std::to_string (ms)); }
    void notifyPause (const juce::String&, int ms) override { events.push_back ("pause " + std::to_string (ms)); }
    void notifySeek (const juce::String&, int from, int to) override
    {
        events.push_back ("seek " + std::to_string (from) + " " + std::to_string (to));
    }
    void notifyStop (const juce::String&, int ms) override { events.push_back ("stop " + std::to_string (ms)); }
    // Runs inside the real-time guard in the reporter test, so it only stores numbers. Adding to
    // the event list could allocate.
    void reportPlayPosition (const juce::String&, int ms) noexcept override
    {
        // Relaxed: read by the test after the blocks ran on its own thread.
        positionReports.fetch_add (1, std::memory_order_relaxed);
        lastPositionMs.store (ms, std::memory_order_relaxed);
    }

    // The double is shared by all streaming tests in the process, so a test that logs in logs out
    // again at its end, and the event list is cleared before it is compared.
    bool loggedIn = false;
    std::atomic<int> positionReports { 0 };
    std::atomic<int> lastPositionMs { -1 };
    std::vector<std::string> events;
};

// The double in the registry's Beatport slot, installed on first use (the
// registry keeps it for the rest of the process).
ServiceDouble* beatportDouble()
{
    auto& manager = streaming::StreamingManager::getInstance();
    if (manager.getService (streaming::StreamingManager::beatportService) == nullptr)
        manager.installService (streaming::StreamingManager::beatportService, std::make_unique<ServiceDouble>());
    // Gives null if the slot already holds a service of another kind, which is why each test
    // checks the pointer first.
    return dynamic_cast<ServiceDouble*> (manager.getService (streaming::StreamingManager::beatportService));
}

TEST (DeckStreamingEvents, StreamedTracksAreReportedWhileLoggedIn)
{
    auto* service = beatportDouble();
    ASSERT_NE (service, nullptr);
    service->events.clear();

    DeckRig rig;
    auto& deck = rig.deck (0);
    auto& control = deck.getControl();
    // The commands whose reports are tested go through this control, the one that sends the
    // events, and not straight to the deck.
    ASSERT_NE (dynamic_cast<vqxfrm::DjPlayerStreamingEventSender*> (&control), nullptr);
    rig.command ("0 deck1 vinylrates 1000 1000");

    // A local file: nothing reported.
    ASSERT_EQ (loadThroughLoader (deck, rig.writeSine ("local.wav", 440.0, 4.0)), 1);
    rig.render (2);
    ASSERT_EQ (control.play (nullptr), 1);
    rig.render (2);
    ASSERT_EQ (control.pause (nullptr), 1);
    rig.render (4);

    // A streamed track while logged out: nothing; logged in: each event once.
    ASSERT_EQ (control.load (nullptr, nullptr, nullptr), 1);
    rig.render (2);
    const auto streamed = rig.writeSine ("streamed.wav", 440.0, 2.0);
    ASSERT_EQ (loadThroughLoader (deck, streamed), 1);
    rig.render (2);
    ASSERT_EQ (control.play (nullptr), 1);
    rig.render (2);
    EXPECT_TRUE (service->events.empty());

    service->loggedIn = true;
    // Read before the pause, because the report carries the position at the moment of the command
    // and not the one where the deck comes to rest. The values for the seek and the stop are taken
    // in the same way.
    const int playing = deck.refDjPlayerState()->getElapsedTimeMs (false);
    ASSERT_EQ (control.pause (nullptr), 1);
    rig.render (4);
    const int at = deck.refDjPlayerState()->getElapsedTimeMs (false);
    ASSERT_EQ (control.movePlayPositionRatio (nullptr, 0.5f, false), 1);
    rig.render (2);
    const int before = deck.refDjPlayerState()->getElapsedTimeMs (false);
    ASSERT_EQ (control.load (nullptr), 1);
    rig.render (2);
    const int length = 2000;
    // The seek target is half of the 2000 ms track. Play began while logged out and is not
    // reported afterwards, so the list starts with the pause.
    EXPECT_EQ (service->events, (std::vector<std::string> { "pause " + std::to_string (playing),
                                                            "seek " + std::to_string (at) + " " + std::to_string (length / 2),
                                                            "stop " + std::to_string (before) }));
    service->loggedIn = false;
}

TEST (DeckStreamingEvents, CueLoopAndHotCueJumpsAndTheEndOfSlipPlayAreReportedAtTheirTargets)
{
    auto* service = beatportDouble();
    ASSERT_NE (service, nullptr);

    DeckRig rig;
    auto& deck = rig.deck (0);
    auto& control = deck.getControl();
    auto* state = deck.refDjPlayerState();
    // Hot cue 0 at 1000 ms, hot cue 1 a loop 2000-2500 ms.
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (rig.writeSine ("streamed-cues.wav", 440.0, 10.0).c_str());
    info->tempo = 120.0f;
    info->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    info->hotCueList->getRecord (0)->setPointsMs (1000, -1);
    info->hotCueList->getRecord (1)->setPointsMs (2000, 2500);
    ASSERT_EQ (control.load (nullptr, info.get(), nullptr), 1);
    rig.command ("0 deck1 vinyl off");
    rig.render (4);
    // 22050 samples are 500 ms, the target that both returns to the cue must report below.
    deck.getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, 22050, -1, false, true, {});
    ASSERT_EQ (control.play (nullptr), 1);
    rig.render (20);
    service->loggedIn = true;

    // Runs one command on its own: it empties the event list, notes the position, expects the
    // command to be accepted and renders four blocks. The noted position comes back as text, ready
    // to be compared as the start of the reported seek.
    const auto step = [&] (const std::function<int()>& command) {
        service->events.clear();
        const int before = state->getElapsedTimeMs (false);
        EXPECT_EQ (command(), 1);
        rig.render (4);
        return std::to_string (before);
    };
    const auto none = vqxfrm::IDjPlayerControl::kNoKeyChange;

    // Returning to the cue stops the deck there, so a pause follows the seek. The variant that
    // keeps playing reports a play in its place.
    auto before = step ([&] { return control.backToCurrentCue (nullptr); });
    EXPECT_EQ (service->events, (std::vector<std::string> { "seek " + before + " 500", "pause 500" }));
    before = step ([&] { return control.backToCurrentCueAndKeepPlaying (nullptr); });
    EXPECT_EQ (service->events, (std::vector<std::string> { "seek " + before + " 500", "play 500" }));
    rig.render (10);
    before = step ([&] { return control.launchHotCue (nullptr, 0, false, none); });
    EXPECT_EQ (service->events, (std::vector<std::string> { "seek " + before + " 1000", "play 1000" }));
    // A hot loop is not reported.
    step ([&] { return control.launchHotCue (nullptr, 1, false, none); });
    EXPECT_TRUE (service->events.empty());
    rig.render (10);
    // The deck is inside the hot loop from 2000 to 2500 ms, so the jump goes to 2000. It goes on
    // playing and only the seek is reported.
    before = step ([&] { return control.jumpToLoopInPoint (nullptr); });
    EXPECT_EQ (service->events, (std::vector<std::string> { "seek " + before + " 2000" }));
    step ([&] { return control.exitLoop (nullptr, true); });

    // Slip play ends: the deck lands on its background position, which is
    // reported as the seek target.
    step ([&] { return control.enableSlip (1); });
    step ([&] { return control.scratch (nullptr, false, -0.5f, false); });
    rig.render (40);
    EXPECT_TRUE (state->isBackGroundRunning());
    step ([&] { return control.stopScratch (nullptr, false); });
    EXPECT_FALSE (state->isBackGroundRunning());
    ASSERT_EQ (service->events.size(), 1u);
    const int landed = state->getElapsedTimeMs (false);
    int from = 0, to = 0;
    ASSERT_EQ (std::sscanf (service->events.front().c_str(), "seek %d %d", &from, &to), 2);
    // The position is read after the four blocks of the step. At up to 512 samples each they take
    // about 46 ms, which the 50 ms allow for.
    EXPECT_NEAR (to, landed, 50);
    EXPECT_EQ (from, to);
    service->loggedIn = false;
}

} // namespace

TEST (DeckStreamingEvents, ReportersTellBeatportTheirTrackPositionInRealTime)
{
    auto* service = beatportDouble();
    ASSERT_NE (service, nullptr);

    DeckRig rig;
    ASSERT_EQ (loadThroughLoader (rig.deck (0), rig.writeSine ("streamed.wav", 440.0, 2.0)), 1);
    ASSERT_EQ (loadThroughLoader (rig.deck (1), rig.writeSine ("local.wav", 440.0, 2.0)), 1);
    rig.render (4);
    ASSERT_EQ (rig.deck (0).getControl().play (nullptr), 1);
    rig.render (8);

    auto& manager = streaming::StreamingManager::getInstance();
    // Each reporter is bound to a deck's control, not to a track, so it has to look up what the
    // deck holds in every block.
    streaming::StreamingReporter streamedDeck (&rig.deck (0).getControl(), &manager);
    streaming::StreamingReporter localDeck (&rig.deck (1).getControl(), &manager);
    juce::AudioBuffer<float> none;
    juce::MidiBuffer midi;
    service->positionReports = 0;
    testkit::RealtimeGuard::resetViolations();
    {
        // The guard covers only the sixteen blocks, so that setting up the reporters and the
        // buffers is not counted against them.
        testkit::RealtimeGuard guard;
        for (int block = 0; block < 16; ++block)
        {
            streamedDeck.processBlock (none, midi);
            localDeck.processBlock (none, midi);
        }
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    // Sixteen blocks give sixteen reports, so the local deck sent none; both together would have
    // made 32. The double is logged out here, so these reports do not depend on the login as the
    // events do.
    EXPECT_EQ (service->positionReports.load(), 16);
    // No audio is rendered between the reports and this check, so the deck's position has not
    // moved and must match exactly.
    EXPECT_EQ (service->lastPositionMs.load(), rig.deck (0).refDjPlayerState()->getElapsedTimeMs (false));

    // The tracks change places: each reporter follows its deck's new track.
    ASSERT_EQ (loadThroughLoader (rig.deck (0), rig.writeSine ("local-next.wav", 440.0, 2.0)), 1);
    ASSERT_EQ (loadThroughLoader (rig.deck (1), rig.writeSine ("streamed-next.wav", 440.0, 2.0)), 1);
    rig.render (4);
    ASSERT_EQ (rig.deck (1).getControl().play (nullptr), 1);
    rig.render (8);
    // A position above zero makes the comparison at the end mean something, as a report of 0 could
    // not pass it.
    ASSERT_GT (rig.deck (1).refDjPlayerState()->getElapsedTimeMs (false), 0);
    service->positionReports = 0;
    for (int block = 0; block < 4; ++block)
    {
        streamedDeck.processBlock (none, midi);
        localDeck.processBlock (none, midi);
    }
    EXPECT_EQ (service->positionReports.load(), 4);
    EXPECT_EQ (service->lastPositionMs.load(), rig.deck (1).refDjPlayerState()->getElapsedTimeMs (false));
}
