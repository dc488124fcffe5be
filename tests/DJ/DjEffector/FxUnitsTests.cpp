/*
 * Builds the pad, transition, multi and colour effect units and checks their layers,
 * notifications, clocks, side-chain sources and sound. Two harnesses drive them: FxUnitRig ticks a
 * unit's BPM manager and then calls the unit directly, while OfflineMixerRig runs a colour unit
 * inside a mixer's deck strip. In both, a selected effect is switched in only as blocks are
 * rendered, so the tests render a short stretch between selecting a type and using it. The mixer
 * keeps a plain pointer to a unit it is given, so a unit must be detached, or the mixer destroyed,
 * before the unit is deleted.
 */
#include "FxUnitRig.h"

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileTransitionFxUnit.h"
#include "Source/DJ/DjEffector/TessaloomDjColorFxLayer.h"
#include "Source/mixer/OfflineMixerRig.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace vqxfrm;

namespace
{
// One object serves both listener lists. The two recording overloads write to separate vectors, so
// a missing call on either list shows up, and the order and repeats of calls are kept.
struct UnitNotes : IDjEffectStateListener, IDjEffectUnitListener
{
    void onFxChanged (int layer) override { changed.push_back (layer); }
    void onFxStateChanged (int) override {}
    void onFxChanged (int layer, int unit) override { unitChanged.emplace_back (layer, unit); }
    void onFxStateChanged (int, int) override {}
    std::vector<int> changed;
    std::vector<std::pair<int, int>> unitChanged;
};

struct LayerShape
{
    const char* name;
    int numEffects;
};

// Checks the unit's layers in order and that it hears each of them.
template <typename Unit>
void expectLayers (fxtest::FxUnitRig<Unit>& rig, const std::vector<LayerShape>& shapes, int unitId)
{
    auto& unit = *rig.unit;
    // An ASSERT here returns before the loop can ask for a layer that does not exist. It leaves
    // only this function: the calling test goes on with its next unit.
    ASSERT_EQ (unit.getNumLayers(), (int) shapes.size());
    UnitNotes notes;
    // The unit is handed the address of a local, so it must be removed again below. Keep to EXPECT
    // checks in between: a failing ASSERT would return early and leave the unit with a dangling
    // listener.
    unit.addListener (&notes);
    unit.addStateListener (&notes);
    std::vector<int> expected;
    std::vector<std::pair<int, int>> expectedUnit;
    for (int i = 0; i < (int) shapes.size(); ++i)
    {
        auto* layer = unit.getLayer (i);
        EXPECT_EQ (layer->layerName, shapes[(size_t) i].name) << i;
        EXPECT_EQ (layer->layerIndex, i);
        EXPECT_EQ (unit.getNumEffects (i), shapes[(size_t) i].numEffects) << i;
        EXPECT_EQ (layer->getBpmManager(), unit.getBpmManager());
        // Type 1 is built in every layer.
        rig.select (i, 1);
        EXPECT_NE (layer->getRunningEffect(), nullptr) << i;
        expected.push_back (i);
        expectedUnit.emplace_back (i, unitId);
    }
    // Comparing whole vectors demands exactly one notification per layer, in order. For the multi
    // unit with id 1 that is { 0 } and { (0, 1) }; a second call for the same selection would
    // fail.
    EXPECT_EQ (notes.changed, expected);
    EXPECT_EQ (notes.unitChanged, expectedUnit);
    unit.removeListener (&notes);
    unit.removeStateListener (&notes);
}

// A deck's master behaviour in small: a running play head at its tempo.
class DeckMasterStandIn : public ISyncMaster
{
public:
    explicit DeckMasterStandIn (double bpm)
    {
        record.bpm = bpm;
        record.masterRunning = true;
        record.isPlaying = true;
        record.ppqPosition = 0.0;
        record.source = this;
    }
    const PlayHeadInfo* getPlayHead() const override { return &record; }
    PlayHeadInfo* getOwnPlayHead() override { return &record; }
    int getSubPriorityAsSyncMaster (int, bool, bool, bool) override { return 0; }
    // Public so that a test can move the play head itself; nothing in this class advances it.
    PlayHeadInfo record;
};

// Level in dB relative to an amplitude of 1, so 0.25 reads about -12 dB. The caller must keep from
// + n within x, as nothing here checks it.
double unitToneDb (const std::vector<float>& x, size_t from, size_t n, double f)
{
    return 20.0 * std::log10 (testkit::toneAmplitude (x.data() + from, n, f, 44100.0));
}
} // namespace

TEST (FxUnits, EachUnitHoldsItsLayersInOrderAndHearsThem)
{
    std::vector<LayerShape> pad (8, LayerShape { "PAD FX", 26 });
    pad.push_back ({ "RELEASE FX", 3 });
    // The rig passes its arguments on after the callbacker and a null pointer, so 4 is the unit id
    // that the notifications must carry. Each unit here gets a different id, so a fixed one would
    // be noticed.
    fxtest::FxUnitRig<DjMobilePadFxUnit> padRig (4);
    expectLayers (padRig, pad, 4);

    fxtest::FxUnitRig<DjMobileTransitionFxUnit> transition (7);
    expectLayers (transition, { { "COLOR FX", 12 }, { "MULTI FX", 18 }, { "RELEASE FX", 3 } }, 7);

    fxtest::FxUnitRig<DjMobileMultiFxUnit> multi (1);
    expectLayers (multi, { { "MULTI FX", 18 } }, 1);

    fxtest::FxUnitRig<DjMobileColorFxUnit> colour (2);
    expectLayers (colour, { { "COLOR FX", 12 } }, 2);
}

TEST (FxUnits, PadAndTransitionClocksFollowTheirMaster)
{
    // Declared before the rigs, so it is destroyed after the units that point to it.
    DeckMasterStandIn deck (126.0);
    fxtest::FxUnitRig<DjMobilePadFxUnit> pad (0, &deck);
    fxtest::FxUnitRig<DjMobileTransitionFxUnit> transition (0, &deck);
    fxtest::FxUnitRig<DjMobileMultiFxUnit> multi (0);
    for (int block = 0; block < 20; ++block)
    {
        // One block's worth of beats: 512 frames at 126 BPM are about 0.0244 beats, so 20 blocks
        // move the head by about 0.49. It moves before the renders, so both following units meet
        // the same position in a block.
        deck.record.ppqPosition += 512 * 126.0 / (60.0 * 44100.0);
        pad.render (512);
        transition.render (512);
        multi.render (512);
    }
    EXPECT_DOUBLE_EQ (pad.unit->getBpmManager()->getClockBpm(), 126.0);
    EXPECT_DOUBLE_EQ (transition.unit->getBpmManager()->getClockBpm(), 126.0);
    // This unit was given neither a master nor a tempo, so it shows that the deck's 126 does not
    // leak into other clocks.
    EXPECT_DOUBLE_EQ (multi.unit->getBpmManager()->getClockBpm(), 120.0);

    // Without a master they run free at their own tempo.
    fxtest::FxUnitRig<DjMobilePadFxUnit> free (0);
    free.setTempo (97.0);
    free.render (512);
    EXPECT_DOUBLE_EQ (free.unit->getBpmManager()->getClockBpm(), 97.0);
}

namespace
{
// A mixer with decks 0 and 1 at unity, deck 1's fader down (it is only
// measured).
std::unique_ptr<OfflineMixerRig> twoDeckMixer()
{
    auto rig = std::make_unique<OfflineMixerRig>();
    auto& mixer = rig->mixer();
    for (int deck = 0; deck < 2; ++deck)
    {
        mixer.setDigitalTrim (deck, 253.0f / 255.0f);
        for (int band = 0; band < 3; ++band)
            mixer.setEqualizer (deck, band, 127.0f / 255.0f);
        mixer.setChannelFader (deck, deck == 0 ? 1.0f : 0.0f);
        mixer.setCrossFaderAssign (deck, 2);
    }
    mixer.setMasterVolume (818.0f / 1023.0f);
    return rig;
}
} // namespace

TEST (FxUnits, TheColourUnitsOfDecks0And1AreKeyedByTheirChannelsEnvelopes)
{
    AudioThreadCallbacker callbacker (65536);
    // FxUnitRig does this in its constructor; here the units are built by hand, so the test does
    // it. The callbacker also comes first so that it outlives them.
    callbacker.stopTimer();
    {
        auto mixerRig = twoDeckMixer();
        auto& mixer = mixerRig->mixer();
        for (int id : { 0, 1, 2 })
        {
            DjMobileColorFxUnit unit (&callbacker, nullptr, id, &mixer);
            // Cast to the interface before turning into a plain address: a base subobject may lie
            // at another address than the whole object, and sideChainSource is compared as an
            // address.
            const void* expected
                = id < 2 ? static_cast<ISideChainEnvelopes*> (mixer.getChannelEnvelope (id)) : nullptr;
            EXPECT_EQ (unit.getLayer (0)->sideChainSource, expected) << id;
        }
        DjMobileColorFxUnit unkeyed (&callbacker, nullptr, 0);
        EXPECT_EQ (unkeyed.getLayer (0)->sideChainSource, nullptr);
    }

    // On deck 0's strip, a gate keyed by deck 1's envelope (unit 1) or one
    // on its own input (unit 3): deck 0 plays a steady tone, deck 1 the same
    // tone falling 12 dB after three seconds. Only the keyed gate closes.
    const long long n = 5 * 44100;
    // Frames rendered before the effect is turned on, so that it is already built by then. The
    // remaining input starts at this frame, which keeps the tones continuous across the two render
    // calls.
    const long long lead = 2048;
    const auto steady = testkit::sine (1000.0, 44100.0, (size_t) n, 0.25);
    auto falling = steady;
    for (long long i = 3 * 44100; i < n; ++i)
        falling[(size_t) i] *= 0.25f;
    const std::vector<float> rest (steady.begin() + lead, steady.end());
    const std::vector<float> restFalling (falling.begin() + lead, falling.end());
    const auto closing = [&] (int id) {
        // A fresh mixer and unit for each id, so no gate or envelope state carries over from one
        // run to the next.
        auto mixerRig = twoDeckMixer();
        auto& mixer = mixerRig->mixer();
        auto unit = std::make_unique<DjMobileColorFxUnit> (&callbacker, nullptr, id, &mixer);
        unit->setParameterRatio (0, 0, 0.0f);    // COLOR full left: gate
        unit->setParameterRatio (0, 1, 0.0f);
        // Mind the argument order: selectEffect takes the type and then the layer, whereas
        // setParameterRatio takes the layer first.
        unit->selectEffect (8, 0);               // GATE COMP, with the knobs
        mixer.setEffectUnit (unit.get(), 0, 0);
        mixerRig->render ({ steady, steady, falling, falling }, lead);
        unit->turnOn (0);
        const auto out = mixerRig->render ({ rest, rest, restFalling, restFalling }, n - lead);
        EXPECT_TRUE (unit->isOn (0)) << id;
        // The mixer goes first: it holds the unit.
        mixerRig.reset();
        // The output starts at frame 2048 of the input, so the fall lies at index 132300 - 2048 =
        // 130252. One 100 ms window ends there and the other is centred half a second later; a
        // positive difference means the level went down.
        const size_t drop = (size_t) (3 * 44100 - lead);
        return unitToneDb (out[0], drop - 4410, 4410, 1000.0) - unitToneDb (out[0], drop + 22050 - 2205, 4410, 1000.0);
    };
    // Deck 0's own input never changes and deck 1's fader is down, so a drop in the output can
    // only come from the key.
    EXPECT_GT (closing (1), 20.0) << "the gate keyed by deck 1 closes";
    EXPECT_LT (std::abs (closing (3)), 1.0) << "the gate on its own steady input stays open";
}

TEST (FxUnits, EveryBuiltTypeOfEveryLayerRendersFiniteAudio)
{
    // A chord with clicks at 126 BPM, as a track would bring.
    auto music = testkit::chordPad (9, true, 44100.0, 1.0);
    const auto clicks = testkit::clickTrack (126.0, 44100.0, music.size());
    for (size_t i = 0; i < music.size(); ++i)
        music[i] = 0.7f * music[i] + 0.3f * clicks[i];

    fxtest::FxUnitRig<DjMobileTransitionFxUnit> transition (0);
    fxtest::FxUnitRig<DjMobilePadFxUnit> pad (0);
    transition.setTempo (126.0);
    pad.setTempo (126.0);
    // The two rigs are unrelated template instances, so each run sets exactly one of the pointers
    // and leaves the other null.
    struct LayerRun
    {
        fxtest::FxUnitRig<DjMobilePadFxUnit>* pad;
        fxtest::FxUnitRig<DjMobileTransitionFxUnit>* transition;
        int layer;
    };
    const LayerRun runs[] = { { &pad, nullptr, 0 },
                              { &pad, nullptr, DjMobilePadFxUnit::kReleaseLayer },
                              { nullptr, &transition, DjMobileTransitionFxUnit::kColourLayer },
                              { nullptr, &transition, DjMobileTransitionFxUnit::kMultiLayer } };
    int built = 0;
    for (const auto& run : runs)
    {
        // The cast gives both branches a common type; the two concrete units do not convert to
        // each other.
        AbstractFxUnit& unit = run.pad != nullptr ? (AbstractFxUnit&) *run.pad->unit : *run.transition->unit;
        // Works because both rigs return the same RenderedStereo, which is defined outside the rig
        // template.
        const auto render = [&] (long long n, const std::vector<float>& in) {
            return run.pad != nullptr ? run.pad->render (n, in) : run.transition->render (n, in);
        };
        for (int type = 0; type < unit.getNumEffects (run.layer); ++type)
        {
            unit.selectEffect (type, run.layer);
            render (1024, {});
            ASSERT_NE (unit.getLayer (run.layer)->getRunningEffect(), nullptr)
                << unit.getLayer (run.layer)->layerName << " type " << type;
            ++built;
            unit.setParameterRatio (run.layer, 0, 0.8f);
            unit.setBeat (run.layer, { 1, 2 });
            unit.turnOn (run.layer);
            const auto out = render ((long long) music.size(), music);
            // ASSERT stops at the first bad frame instead of reporting every one after it.
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]))
                    << unit.getLayer (run.layer)->layerName << " type " << type << " frame " << i;
            unit.turnOff (run.layer);
            // Silent blocks after turning off, before the next type is selected; their output is
            // not checked.
            render (2048, {});
        }
    }
    // 26 pad types, 3 release, 12 colour, 18 multi.
    EXPECT_EQ (built, 59);
}

// The mixer drops a unit it was given (before its owner deletes it): a
// colour filter on deck 0's strip takes a high tone down; once detached the
// tone passes dry, and attached again it runs once, as at first, not twice.
TEST (FxUnits, ADetachedUnitIsNoLongerHeardAndAReattachedOneRunsOnce)
{
    AudioThreadCallbacker callbacker (65536);
    callbacker.stopTimer();
    auto mixerRig = twoDeckMixer();
    auto& mixer = mixerRig->mixer();
    auto unit = std::make_unique<DjMobileColorFxUnit> (&callbacker, nullptr, 0);
    unit->setParameterRatio (0, 0, 0.1f); // COLOR well to the left: a low-pass
    unit->selectEffect (0, 0);            // FILTER
    // Half a second holds 2500 whole cycles of 5 kHz, so rendering the same buffer twice in a row
    // joins without a step.
    const long long n = 22050;
    const auto tone = testkit::sine (5000.0, 44100.0, (size_t) n, 0.25);
    // The tone's level in the second half of a stretch (past the start's
    // step and the filter's settling).
    const auto toneDb = [&] {
        const auto out = mixerRig->render ({ tone, tone, tone, tone }, n);
        return unitToneDb (out[0], (size_t) n / 2, (size_t) n / 4, 5000.0);
    };
    const double dry = toneDb();
    mixer.setEffectUnit (unit.get(), 0, 0);
    mixerRig->render ({ tone, tone, tone, tone }, 2048); // the layer builds the effect
    unit->turnOn (0);
    const double filtered = toneDb();
    mixer.detachEffectUnit (unit.get());
    const double detached = toneDb();
    // Not turned on again: the unit keeps its own on state while detached, and the level below
    // relies on that.
    mixer.setEffectUnit (unit.get(), 0, 0);
    const double again = toneDb();
    mixer.detachEffectUnit (unit.get());
    unit.reset(); // the mixer no longer holds it: rendering goes on
    const double afterDeletion = toneDb();

    std::printf ("5 kHz: dry %.2f dB, filtered %.2f, detached %.2f, attached again %.2f, unit deleted %.2f\n", dry, filtered,
                 detached, again, afterDeletion);
    EXPECT_LT (filtered, dry - 12.0) << "the attached filter is heard";
    EXPECT_NEAR (detached, dry, 0.1) << "a detached unit is not heard";
    // Running twice would filter the tone twice: a cut of 12 dB would become about 24 dB, far
    // outside this tolerance.
    EXPECT_NEAR (again, filtered, 1.0) << "attached again it runs once";
    EXPECT_NEAR (afterDeletion, dry, 0.1);
}
