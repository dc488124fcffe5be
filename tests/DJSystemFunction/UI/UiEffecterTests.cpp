/*
 * Drives the UI's colour and beat effect components against a running engine and checks what
 * reaches the effect units. Choosing an effect is asynchronous: the component passes on the
 * request, the unit prepares it, and the choice counts once the unit reports the new effect. The
 * tests therefore call a component, then use until() or settle() so that audio blocks and messages
 * both advance, and read the unit afterwards. The XY pad cases also show one gesture steering two
 * components, the beat effect by x and the colour knob by y.
 */
#include "BridgeTestRig.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"

#include <cmath>

namespace
{
// Records the effect a unit's layer runs each time the layer reports.
class RunningEffects : public vqxfrm::IDjEffectStateListener
{
public:
    // Registers itself here and unregisters in the destructor, so the unit has to outlive the
    // probe. The tests get this by declaring the probe after the rig, since locals are destroyed
    // in reverse order.
    explicit RunningEffects (vqxfrm::AbstractFxUnit& unitIn) : unit (unitIn) { unit.addListener (this); }
    ~RunningEffects() override { unit.removeListener (this); }
    void onFxChanged (int layer) override { seen.push_back (unit.getSelectedEffect (layer)); }
    void onFxStateChanged (int) override {}
    std::vector<int> seen;

private:
    vqxfrm::AbstractFxUnit& unit;
};

struct EffectRig : bridgetest::BridgeRig
{
    djplay::UiEffecter& effecter() { return *manager->getEffecter(); }
    // Renders two blocks before every check of the condition. Pumping messages alone would not be
    // enough, because the layer does its part of a change while audio renders.
    bool until (const std::function<bool()>& done)
    {
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return done();
        });
    }
};
} // namespace

TEST (UiEffecter, ColourChosenWhileOnePreparesSkipsToTheLatest)
{
    EffectRig r;
    auto& colour = *r.effecter().getColourComp (0);
    // FILTER is chosen at start.
    ASSERT_TRUE (r.until ([&] { return colour.getCurrentEffect() == 0; }));
    RunningEffects probe (colour.getUnit());
    r.delegate.take();
    colour.selectColorFx (1);
    colour.selectColorFx (2);
    colour.selectColorFx (3);
    ASSERT_TRUE (r.until ([&] { return colour.getCurrentEffect() == 3; }));
    // Effect 1 was already being prepared, so it still comes up. The request for 2 was replaced by
    // 3 before its turn, so the unit never reports it.
    EXPECT_EQ (probe.seen, (std::vector<int> { 1, 3 }));
    // NOISE runs with its character at 0.8, on, and the screens hear the knob.
    EXPECT_NEAR (colour.getUnit().getParameter (0, 1), 0.8f, 1e-3);
    EXPECT_TRUE (r.until ([&] { return colour.getUnit().isOn (0); }));
    EXPECT_TRUE (r.delegate.has ("slider 16 0.000000"));
    // The same index again sends nothing.
    colour.selectColorFx (3);
    r.settle();
    EXPECT_EQ (probe.seen.size(), 2u);
}

TEST (UiEffecter, XyPadPicksTheBeatOfItsColumn)
{
    EffectRig r;
    auto& beat = *r.effecter().getBeatComp (0);
    struct Case { int id; float x; vqxfrm::BeatFraction beat; };
    const Case cases[] = { { 0, 0.5f, { 4, 1 } }, { 1, 0.5f, { 4, 1 } }, { 5, 0.5f, { 4, 1 } },
                           { 7, -1.0f, { 1, 16 } }, { 6, 1.0f, { 2, 1 } } };
    for (const auto& c : cases)
    {
        beat.selectFxUnit (0, c.id);
        // The ids the UI selects by are not the unit's effect numbers: id 3 runs as effect 4 and
        // id 2 as effect 1. Waiting for c.id itself could hang on the wrong effect.
        const int effect = djplay::MultiBFxComp::beatEffectOf (c.id);
        ASSERT_TRUE (r.until ([&] { return beat.getUnit().getSelectedEffect (0) == effect; })) << c.id;
        r.settle();
        r.effecter().setXyParameter (0, c.x, 0.25f);
        r.settle(); // the layer takes the beat on the audio thread
        EXPECT_EQ (beat.getUnit().getBeat (0), c.beat) << c.id;
        EXPECT_TRUE (beat.isFxOn (0)) << c.id;
        EXPECT_DOUBLE_EQ (r.effecter().getColourComp (0)->getKnob().getValue(), 0.25) << c.id;
        // Letting go undoes both halves of the gesture: the beat effect goes off and the colour
        // knob returns from 0.25 to 0, without a settle in between.
        r.effecter().releaseXy (0);
        EXPECT_FALSE (beat.isFxOn (0)) << c.id;
        EXPECT_DOUBLE_EQ (r.effecter().getColourComp (0)->getKnob().getValue(), 0.0) << c.id;
    }
}

TEST (UiEffecter, XyPadSetsTheReverbRoomAsATimeAtTheClocksTempo)
{
    EffectRig r;
    auto& beat = *r.effecter().getBeatComp (0);
    beat.selectFxUnit (0, 3); // REVERB
    ASSERT_TRUE (r.until ([&] { return beat.getUnit().getSelectedEffect (0) == 4; }));
    r.settle();
    auto& clock = *beat.getUnit().getLayer (0)->getBpmManager();
    // The room is a fixed number of beats, so its time shrinks as the tempo rises: 736 ms at 120
    // BPM becomes 736 * 120 / 126 = 700.95, about 701 ms, at 126 BPM.
    for (const auto& bpmAndMs : { std::pair { 120.0, 736 }, std::pair { 126.0, 701 } })
    {
        const double bpm = bpmAndMs.first;
        const int ms = bpmAndMs.second;
        clock.setBpm (bpm);
        ASSERT_TRUE (r.until ([&] { return std::abs (clock.getClockBpm() - bpm) < 1e-6; })) << bpm << " " << clock.getClockBpm();
        // A room the effect has not: x = 0 is column 2, room 60.
        beat.getUnit().setParameterRatio (0, 1, 0.0f);
        r.settle();
        r.effecter().setXyParameter (0, 0.0f, 0.0f);
        r.settle();
        EXPECT_NEAR (beat.getUnit().getBeatTimeMs (0), (float) ms, 0.5f) << bpm;
        r.effecter().releaseXy (0);
    }
}

TEST (UiEffecter, BeatOnBeforeItsEffectIsCommittedChangesNothing)
{
    EffectRig r;
    auto& beat = *r.effecter().getBeatComp (0);
    beat.selectFxUnit (0, 2);
    beat.setOnOff (0, true);
    EXPECT_FALSE (beat.isFxOn (0));
    ASSERT_TRUE (r.until ([&] { return beat.getUnit().getSelectedEffect (0) == 1; }));
    r.settle();
    // The early request is dropped and not kept for later: even after effect 1 is committed the
    // unit stays off, and it takes the second setOnOff to switch it on.
    EXPECT_FALSE (beat.getUnit().isOn (0));
    beat.setOnOff (0, true);
    EXPECT_TRUE (beat.isFxOn (0));
}
