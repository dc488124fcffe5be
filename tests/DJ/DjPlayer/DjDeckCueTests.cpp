// The deck's factory sizes, its memory cue with the audio kept round it,
// the cue dispatcher's behaviour switch, and the deck repository.
#include "DeckTestRig.h"

#include "Audio/AudioSource/paging/PagingTestSupport.h"
#include "support/CheckLog.h"

#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"

#include <gtest/gtest.h>

namespace
{
using decktest::DeckRig;
using vqxfrm::CueBehaveDispatcher;
using vqxfrm::DjPlayerConfig;
using vqxfrm::PagingAudioSource;
using vqxfrm::StereoAudioSourcePtr;

// Geometry is computed from the rate and the track's length in frames. A length of -1 gives the
// full set of pages; a known short length needs fewer.
TEST (DeckFactory, PagedSourceHoldsTheWindowAndEveryCueBuffer)
{
    const DjPlayerConfig config;
    StereoAudioSourcePtr<PagingAudioSource> source (config.createAudioSource (44100, -1));
    ASSERT_NE (source.get(), nullptr);
    EXPECT_EQ (source->getPageCount(), 101);
    EXPECT_EQ (source->getFramesPerPage(), 44096);
    EXPECT_EQ (config.getSourceGeometry (44100, -1).taskRingBytes, 37888);

    // 200000 frames cover 200000 / 44096 = 4.54 pages, so five pages hold the whole track and the
    // count comes to 6 instead of 101.
    StereoAudioSourcePtr<PagingAudioSource> short200k (config.createAudioSource (44100, 200000));
    EXPECT_EQ (short200k->getPageCount(), 6);

    // A rate of 0 must still give a usable source, with the same geometry as 44100.
    StereoAudioSourcePtr<PagingAudioSource> noRate (config.createAudioSource (0, -1));
    EXPECT_EQ (noRate->getPageCount(), 101);
    EXPECT_EQ (noRate->getFramesPerPage(), 44096);

    // Halving the cue buffer does not halve the page: it stays at 44096 frames, just under one
    // second at 44100.
    DjPlayerConfig half;
    half.cueBufferSeconds = 0.5f;
    EXPECT_EQ (half.getSourceGeometry (44100, -1).pageFrames, 44096);
}

// Checks both sides of the limit for a cue near the end: length - 1 is refused, length - 2 is the
// last frame taken.
TEST (DeckCue, ACueBeforeTheLastSampleIsSetAndKeepsItsAudioResident)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 6.0);
    rig.command ("0 deck1 load " + track);
    rig.render (1);

    auto& deck = rig.deck (0);
    auto* dispatcher = deck.getCueBehaveDispatcher();
    auto* paged = deck.getCore().getStretchableSource().getAudioSource();
    ASSERT_NE (paged, nullptr);
    const int length = paged->getLength();

    // Buffer the end of the track, as playing there would.
    ASSERT_TRUE (pagingtest::waitUntil ([&] {
        // The request is repeated on each poll until the loader has reached the end. The audio has
        // to be there before the cue is set, because isInBufferEnsured is checked right after the
        // request with no wait.
        paged->prepareSpecifiedPos (length - 100000, false, 0, 0);
        return paged->isReadyToRead (length - 2, false);
    }));

    dispatcher->reqSetCurrentCue (nullptr, length - 1, -1, false, true, {});
    // -1 is the in point of a cue that is not set, so the refused request has left no trace.
    EXPECT_EQ (dispatcher->getCueState().currentCue.getInPoint(), -1);

    dispatcher->reqSetCurrentCue (nullptr, length - 2, -1, false, true, {});
    // This reference is read again after the cue is moved to 50000, so it has to be the
    // dispatcher's live state and not a copy.
    const auto& cue = dispatcher->getCueState().currentCue;
    EXPECT_EQ (cue.getInPoint(), length - 2);
    EXPECT_TRUE (cue.isInBufferEnsured());

    // Far away from the cue, its audio stays.
    for (int i = 0; i < 200; ++i)
        paged->prepareSpecifiedPos (i * 441, false, 1, 0);
    ASSERT_TRUE (pagingtest::waitUntil ([&] { return paged->isReadyToRead (0, false); }));
    // The loop last asked for frame 199 * 441 = 87759, about two seconds in, yet the page's length
    // before the cue and everything up to the track's end must still be buffered.
    EXPECT_TRUE (pagingtest::waitUntil ([&] { return pagingtest::isBuffered (*paged, length - 2 - 44096, length); }));

    // A cue moved elsewhere gives its audio back and takes the new one.
    dispatcher->reqSetCurrentCue (nullptr, 50000, -1, false, true, {});
    EXPECT_EQ (cue.getInPoint(), 50000);
    // A page's length on either side of the new cue: frames 5904 to 94096.
    EXPECT_TRUE (pagingtest::waitUntil ([&] { return pagingtest::isBuffered (*paged, 50000 - 44096, 50000 + 44096); }));
}

// A hundred blocks of 512 frames take the play head to about 51200, well past the cue at 22050, so
// going back to the cue is a real move and not a deck that happens to stand there.
TEST (DeckCue, BackCueParksTheDeckOnItsCueAndPlayLeavesIt)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 6.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 play\n");
    rig.render (100);

    auto& deck = rig.deck (0);
    auto* dispatcher = deck.getCueBehaveDispatcher();
    dispatcher->reqSetCurrentCue (nullptr, 22050, -1, false, true, {});
    deck.getSlipBehavior()->triggerBackToCurrentCue (nullptr, false);
    rig.render (4);

    auto& state = *deck.getPlayState();
    EXPECT_TRUE (dispatcher->getCueState().backCueState);
    EXPECT_TRUE (state.isOnCueStandby());
    EXPECT_FALSE (state.playing.load());
    // The position must be exact: a deck on standby stays on the cue frame and does not drift
    // during the four blocks.
    EXPECT_EQ (state.playingPos.load(), 22050);

    rig.command ("0 deck1 play");
    rig.render (4);
    EXPECT_FALSE (dispatcher->getCueState().backCueState);
    EXPECT_TRUE (state.playing.load());
    EXPECT_GT (state.playingPos.load(), 22050);
}

// The cue is read through the dispatcher throughout, which shows that it outlives the behaviour
// that set it.
TEST (DeckCue, ABehaviourSwitchKeepsTheCueAndTheDummyChangesNothing)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 4.0);
    rig.command ("0 deck1 load " + track);
    rig.render (1);

    auto* dispatcher = rig.deck (0).getCueBehaveDispatcher();
    dispatcher->reqSetCurrentCue (nullptr, 1000, -1, false, true, {});
    ASSERT_EQ (dispatcher->getCueState().currentCue.getInPoint(), 1000);

    // No live behaviour: the do-nothing variant answers and reports.
    testkit::CheckLog log;
    // The log is opened before this switch so that it catches what the do-nothing variant reports.
    dispatcher->doSetBehavior (nullptr);
    dispatcher->reqSetCurrentCue (nullptr, 2000, -1, false, true, {});
    EXPECT_EQ (dispatcher->getCueState().currentCue.getInPoint(), 1000);
    EXPECT_TRUE (log.contains ("CueBehavior - doSetCurrentCue"));

    // Putting the deck's own behaviour back must neither lose the cue at 1000 nor apply the
    // ignored request for 2000; the request for 3000 then shows that cues can be set again.
    dispatcher->reqSetBehavior (rig.deck (0).getCueBehavior());
    EXPECT_EQ (dispatcher->getCueState().currentCue.getInPoint(), 1000);
    dispatcher->reqSetCurrentCue (nullptr, 3000, -1, false, true, {});
    EXPECT_EQ (dispatcher->getCueState().currentCue.getInPoint(), 3000);
}

// A negative size gives an empty list, in which even index 0 is out of range. The lookup then logs
// and returns an unset cue, with -1 as both in point and index, so callers always get something to
// read.
TEST (DeckCue, CuePointListOutOfRange)
{
    vqxfrm::CuePointList list (-3);
    EXPECT_EQ (list.size(), 0);
    testkit::CheckLog log;
    const auto& empty = list.getCuePoint (0);
    EXPECT_EQ (empty.getInPoint(), -1);
    EXPECT_EQ (empty.getIndex(), -1);
    EXPECT_TRUE (log.contains ("CuePoint - getCuePoint"));
}

TEST (DeckRepository, ADestroyedDeckLeavesTheList)
{
    const DjPlayerConfig config;
    auto deck = std::make_unique<vqxfrm::DjPlayerUnit> (config);
    EXPECT_TRUE (deck->isComplete());
    // Kept only to look the deck up after it is destroyed; it must not be dereferenced once deck
    // is reset.
    auto* address = deck.get();
    EXPECT_TRUE (vqxfrm::DjPlayerRepository::getInstance().contains (address));
    deck.reset();
    EXPECT_FALSE (vqxfrm::DjPlayerRepository::getInstance().contains (address));
}

} // namespace

namespace
{
// The new track's hot cues travel with the swap request and must not show up on the deck before
// the new source does.
TEST (DeckCue, ATrackLoadedOverAPlayingOneGetsItsHotCuesWhenItIsSwappedIn)
{
    DeckRig rig;
    const auto first = rig.writeSine ("a.wav", 440.0, 6.0);
    const auto second = rig.writeSine ("b.wav", 660.0, 6.0);
    rig.command ("0 deck1 load " + first + "\n0 deck1 play\n");
    rig.render (50);

    auto& deck = rig.deck (0);
    // Built from the deck's own configuration, so its pages have the geometry the deck expects.
    StereoAudioSourcePtr<PagingAudioSource> source (deck.getConfig().createAudioSource (44100, -1));
    ASSERT_TRUE (source->load (juce::String (second), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    // 1000 ms at 44100 frames a second is frame 44100, the in point expected below.
    info.hotCueList->getRecord (0)->setPointsMs (1000, -1);

    // Audible: the swap waits for the fade-out, and so do the hot cues.
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
    // No block is rendered while waiting, so the deck still plays the first track; the four blocks
    // after it, 2048 frames or about 46 ms, have to cover the fade-out and the swap.
    ASSERT_TRUE (pagingtest::waitUntil ([&] { return source->isReadyToRead (44100, false); }));
    rig.render (4);

    // Stops the test if the swap has not happened, since the hot cues read next would then not
    // belong to the new track.
    ASSERT_EQ (deck.getCore().getStretchableSource().getAudioSource(), source.get());
    const auto& hotCue = deck.getCueBehaveDispatcher()->getCueState().hotCues.getCuePoint (0);
    EXPECT_EQ (hotCue.getInPoint(), 44100);
    // Frames 4 to 88196 of the new source, a page's length on either side of the hot cue.
    EXPECT_TRUE (pagingtest::waitUntil ([&] { return pagingtest::isBuffered (*source, 44100 - 44096, 44100 + 44096); }));
}
} // namespace
