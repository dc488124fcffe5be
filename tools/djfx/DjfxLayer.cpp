/*
 * Creates the effects of one layer for the family fixed at construction, and wraps them in Traced
 * so that switching and beat times are noted by file frame. createEffect sets the slot's insert
 * position, asks builds whether the type exists, then tries the beat table, then
 * makeFilterFamilyEffect, and ends at the echo when both give nothing. Beat lengths come from the
 * quantise manager in frames and are turned into milliseconds for the effect being built.
 * levelKnob links the control calls to creation: setParameterRatio stores it, and effects built
 * later start from it. The render position and the event log are references into the tool, so both
 * must outlive the layer and its effects.
 */
#include "DjfxLayer.h"

#include "DjfxBeatEffects.h"

#include "Source/DJ/DjEffector/FxComponent/BeatFilter/BeatFxFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/BeatFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxReverseDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxUpEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ReleaseEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/GateComp/ColorFxGateComp.h"
#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxSlipRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "Source/DJ/DjEffector/FxComponent/Spiral/BeatFxSpiral.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxPan.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxTrans.h"
#include "Source/DJ/DjEffector/FxComponent/BackSpin/ReleaseFxBackSpin.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxAutoTune.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxRobot.h"
#include "Source/DJ/DjEffector/FxComponent/VinylBrake/VinylBrakeCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace vqxfrm::djfx
{

namespace
{
constexpr int kRingMs = 9000;
// These counts equal the lengths of the position tables in positionOf. A new type needs both
// extended, because a type past the end of its table gets position 0.
constexpr int kPadTypes = 26;
constexpr int kMultiTypes = 18;
constexpr int kColourTypes = 12;
constexpr int kReleaseTypes = 3;

const char* nameOf (DjfxLayer::Family family)
{
    switch (family)
    {
        case DjfxLayer::pad: return "PAD FX";
        case DjfxLayer::multi: return "MULTI FX";
        case DjfxLayer::colour: return "COLOR FX";
        default: return "RELEASE FX";
    }
}

// The PITCH of ROBOT and the multi PITCH for an effect length: the beat
// table's ROBOT column (-100 at 1/16 beat, 0 at one beat, 100 at 32), and
// for other lengths the voice value ln (beats) x 76.137 - 9.5532.
float robotPitchOf (double beats)
{
    // The rows are looked up before the formula because the two disagree: two beats are 20 here,
    // while the logarithm would give about 43.2.
    static constexpr double table[][2] = { { 0.0625, -100 }, { 0.125, -80 }, { 0.25, -60 }, { 0.5, -40 },
                                           { 0.75, -20 },    { 1.0, 0 },     { 2.0, 20 },   { 4.0, 40 },
                                           { 8.0, 60 },      { 16.0, 80 },   { 32.0, 100 } };
    // Comparing within 1e-9 rather than for equality lets a length that carries a little rounding
    // error still hit its row.
    for (const auto& row : table)
        if (std::abs (beats - row[0]) < 1e-9)
            return (float) row[1];
    // Written as a negated test so that NaN is caught along with zero and negative lengths before
    // the logarithm is taken.
    if (! (beats > 0.0))
        return 0.0f;
    // Three beats give 1.0986 x 76.137 - 9.5532, about 74.1. The clamp holds the result at 100
    // from roughly 4.22 beats upwards and at -100 below roughly 0.305 beats.
    return (float) std::clamp (std::log (beats) * 76.13727868494126 - 9.5532, -100.0, 100.0);
}

// An effect that notes the frames at which it is switched and handed beat
// times, for the tool's report. The frame of a call is the start of the
// block plus what the effect has processed of it so far.
template <typename Effect>
class Traced : public Effect
{
public:
    // Extra carries what an effect's constructor takes beyond the rate and the block size, such as
    // the ring buffer of the rolls and the back spin. The position and the log stay with the
    // wrapper and are not passed on.
    template <typename... Extra>
    Traced (int rate, int frames, RenderPosition& where, std::vector<FxEvent>& log, Extra... extra)
        : Effect (rate, frames, extra...), position (where), events (log)
    {
    }

    int process (float* left, float* right, int n) override
    {
        // A changed block start is the only sign of a new block, so the count restarts there.
        // Several calls within one block add up: with a block starting at 1024 and a first call of
        // 100 frames, an event before the second call is noted at 1124.
        const long long start = position.blockStart.load (std::memory_order_relaxed);
        if (start != block)
        {
            block = start;
            processed = 0;
        }
        const int result = Effect::process (left, right, n);
        // Counted after the effect has run, so an event raised from inside the call carries the
        // first frame of that call, not the frame after it.
        processed += n;
        return result;
    }

    int setBeatTime (float timeMs, float offsetMs) override
    {
        // Kept even when the log is full, since turnOn reports this time as its own.
        lastTimeMs = timeMs;
        // Pushing only while there is spare capacity means the vector never reallocates during
        // rendering. The owner must reserve the log beforehand: without capacity nothing is
        // recorded, and once it is full further events are dropped.
        if (events.size() < events.capacity())
            events.push_back ({ FxEvent::quantisePoint, now(), timeMs, offsetMs });
        return Effect::setBeatTime (timeMs, offsetMs);
    }

    int turnOn (float offsetMs) override
    {
        // The quantise manager hands the beat time over just before: that
        // call belongs to the turn-on, not to a quantise point.
        if (! events.empty() && events.back().kind == FxEvent::quantisePoint && events.back().frame == now())
            events.pop_back();
        // The time survives the removal above through lastTimeMs. A beat time of 500 ms and a
        // turn-on at frame 4096 therefore leave one event: turnOn, 4096, 500 ms.
        if (events.size() < events.capacity())
            events.push_back ({ FxEvent::turnOn, now(), lastTimeMs, offsetMs });
        return Effect::turnOn (offsetMs);
    }

    int turnOff() override
    {
        if (events.size() < events.capacity())
            events.push_back ({ FxEvent::turnOff, now(), 0.0f, 0.0f });
        return Effect::turnOff();
    }

private:
    long long now() const noexcept
    {
        const long long start = position.blockStart.load (std::memory_order_relaxed);
        // If the effect has not yet processed anything in the current block, processed still
        // belongs to an earlier one and must be left out. With block at 512, processed at 512 and
        // a new start of 1024, the answer is 1024 and not 1536.
        return start == block ? start + processed : start;
    }

    RenderPosition& position;
    std::vector<FxEvent>& events;
    // Frames count from zero, so -1 matches no block start and the first process call always
    // resets the count.
    long long block = -1;
    long long processed = 0;
    float lastTimeMs = 0.0f;
};
} // namespace

// The colour family passes 0 in place of kRingMs. None of the colour cases in
// makeFilterFamilyEffect takes the ring buffer, whereas the rolls and the back spin are
// constructed with it.
DjfxLayer::DjfxLayer (Family familyIn, AudioThreadCallbacker* callbacker, BPMManager* manager,
                      RenderPosition& where, std::vector<FxEvent>& log)
    : EffectLayerBase (callbacker, manager, familyIn == colour ? 0 : kRingMs, nameOf (familyIn)),
      family (familyIn), position (where), events (log)
{
}

// This is the size of the family's table, not a promise that each type in it can be built; builds
// answers that for a single type.
int DjfxLayer::getNumEffects() const
{
    switch (family)
    {
        case pad: return kPadTypes;
        case multi: return kMultiTypes;
        case colour: return kColourTypes;
        default: return kReleaseTypes;
    }
}

// These lists must stay in step with the switches in makeFilterFamilyEffect. A type accepted here
// without a case there comes back null, and createEffect would then build the multi echo in its
// place. The beat table is asked first and needs no entry in the lists.
bool DjfxLayer::builds (int type) const noexcept
{
    static constexpr int padFilters[] = { 3, 5, 6, 7, 8, 17, 18, 19, 20, 21, 22, 23, 24, 25 };
    static constexpr int multiFilters[] = { 4, 6, 7, 8, 11, 17 };
    static constexpr int colourFilters[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const auto in = [type] (const auto& list) { return std::find (std::begin (list), std::end (list), type) != std::end (list); };
    if (beatEffectOf (family, type) != nullptr)
        return true;
    switch (family)
    {
        case pad: return type == kMultiEchoType || in (padFilters);
        case multi: return type == kMultiEchoType || in (multiFilters);
        case colour: return in (colourFilters);
        default: return type == 0 || type == 2;
    }
}

bool DjfxLayer::usesQuantizeManager() const
{
    if (family == colour)
        return false;
    if (family == release)
    {
        // Only the release echo waits for the beat; the brake and the spin
        // start at once.
        const auto* effect = getRunningEffect();
        // The answer follows the effect running at the moment of the call, so it can change when
        // slots switch, and it is false while nothing runs. It depends on the exact spelling that
        // the release echo's getName returns.
        return effect != nullptr && std::strcmp (effect->getName(), "RELEASEECHO") == 0;
    }
    return true;
}

int DjfxLayer::positionOf (Family family, int type) noexcept
{
    // The index is the type number, so a value inserted in the middle shifts the position of each
    // type after it. As a check, the noise effect is pad type 24 and colour type 3, and both read
    // 1.
    static constexpr int padPositions[] = { 6, 3, 3, 3, 6, 6, 6, 6, 6, 2, 2, 2, 3, 3, 3, 3, 6, 6, 3, 3, 6, 6, 6, 6, 1, 6 };
    static constexpr int multiPositions[] = { 6, 3, 3, 3, 3, 6, 6, 6, 6, 2, 2, 6, 2, 3, 3, 3, 6, 6 };
    static constexpr int colourPositions[] = { 6, 6, 6, 1, 6, 3, 3, 6, 6, 3, 3, 6 };
    // Types below zero or past the end give 0 instead of reading outside the array. The list is
    // taken by reference so that it stays an array and std::size can give its length.
    const auto at = [type] (const auto& list) { return type >= 0 && type < (int) std::size (list) ? list[type] : 0; };
    switch (family)
    {
        case pad: return at (padPositions);
        case multi: return at (multiPositions);
        case colour: return at (colourPositions);
        default: return type >= 0 && type <= 2 ? 7 : 0;
    }
    if (const auto* entry = beatEffectOf (family, type))
        return entry->position;
    return positionOf (type);
}

// Returns a new effect with its starting parameters set, or null for a type outside the family's
// switch, which createEffect takes as the cue to build the echo. The caller passes the result on
// to setEffect.
EffectBase* DjfxLayer::makeFilterFamilyEffect (int type, int bufferSize, double samplingRate)
{
    const int rate = (int) samplingRate;
    EffectBase* effect = nullptr;
    float knob = levelKnob;
    bool paramHalf = true;
    // Sets the starting level: pad effects begin at a fixed 0.5 whatever the knob says, the others
    // at the last knob value.
    const auto beatEffect = [&] (auto* e) {
        e->setParameter (0, family == pad ? 0.5f : levelKnob);
        return e;
    };
    if (family == pad)
    {
        switch (type)
        {
            case 3: effect = beatEffect (new Traced<MultiBeatFxReverb> (rate, bufferSize, position, events)); break;
            case 5: effect = beatEffect (new Traced<MultiBeatFxFilter> (rate, bufferSize, position, events)); break;
            case 6: effect = beatEffect (new Traced<MultiBeatFxFlanger> (rate, bufferSize, position, events)); break;
            case 7: effect = beatEffect (new Traced<MultiBeatFxPhaser> (rate, bufferSize, position, events)); break;
            case 8:
                effect = beatEffect (new Traced<MultiFxRobot> (rate, bufferSize, position, events));
                // The pitch is taken from the length held at creation: half a beat starts at -40,
                // four beats at 40.
                effect->setParameter (MultiFxRobot::pitchAmount, robotPitchOf (getQuantizeManager().getCurrentBeats()));
                break;
            case 17: effect = new Traced<ColorFxCrush> (rate, bufferSize, position, events); break;
            case 18: effect = new Traced<ColorFxSpace> (rate, bufferSize, position, events); break;
            case 19: effect = new Traced<ColorFxDubEcho> (rate, bufferSize, position, events); break;
            case 20: effect = new Traced<ColorFxPitch> (rate, bufferSize, position, events); break;
            case 24: effect = new Traced<ColorFxNoiseZqm730Qrb2> (rate, bufferSize, position, events); break;
            case 21:
            {
                // The two pad filters share the pattern of wrapper plus separate core. The core is
                // handed over before the common parameter code below touches the effect.
                auto* hpf = new Traced<InstFxHPF> (rate, bufferSize, position, events);
                hpf->setCore (std::make_unique<FilterCore> (rate, bufferSize, FilterCore::highPass));
                effect = hpf;
                paramHalf = false;
                break;
            }
            case 22:
            {
                auto* lpf = new Traced<InstFxLPF> (rate, bufferSize, position, events);
                lpf->setCore (std::make_unique<FilterCore> (rate, bufferSize, FilterCore::lowPass));
                effect = lpf;
                paramHalf = false;
                break;
            }
            case 23: effect = new Traced<ColorFxSweep> (rate, bufferSize, position, events); break;
            case 25: effect = new Traced<ColorFxGateComp> (rate, bufferSize, position, events); break;
            default: return nullptr;
        }
        // The colour effects of the pad table: PARAM (or RESONANCE) at its
        // table setting, the knob on COLOR (CUTOFF).
        if (type >= 17)
        {
            // With the knob at 0.3, the crush gets 0.5 on parameter 1 and 0.3 on parameter 0,
            // while the high-pass and low-pass get 1.0 and 0.3. Types below 17 skip this and keep
            // the 0.5 set by beatEffect.
            effect->setParameter (1, paramHalf ? 0.5f : 1.0f);
            effect->setParameter (0, knob);
        }
    }
    else if (family == multi)
    {
        switch (type)
        {
            case 4:
            {
                // The size value of the beat length: v = ln (beats) x 37.89 + 45.336,
                // with the beats limited to 1/16 .. 32.
                effect = beatEffect (new Traced<MultiBeatFxReverb> (rate, bufferSize, position, events));
                // Limiting the beats first also keeps the logarithm's argument above zero.
                const double beats = std::clamp (getQuantizeManager().getCurrentBeats(), 0.0625, 32.0);
                // One beat gives 45.3, two beats 71.6 and half a beat 19.1. A quarter beat would
                // come out at about -7.2, so the outer clamp raises it to 1, and 32 beats are cut
                // from about 177 to 100.
                effect->setParameter (1, (float) std::clamp (std::log (beats) * 37.89134029031008 + 45.336, 1.0, 100.0));
                break;
            }
            case 6: effect = beatEffect (new Traced<MultiBeatFxFilter> (rate, bufferSize, position, events)); break;
            case 7: effect = beatEffect (new Traced<MultiBeatFxFlanger> (rate, bufferSize, position, events)); break;
            case 8: effect = beatEffect (new Traced<MultiBeatFxPhaser> (rate, bufferSize, position, events)); break;
            case 11:
                effect = beatEffect (new Traced<MultiFxRobot> (rate, bufferSize, position, events));
                effect->setParameter (MultiFxRobot::pitchAmount, robotPitchOf (getQuantizeManager().getCurrentBeats()));
                break;
            case 17:
                effect = beatEffect (new Traced<MultiFxPitch> (rate, bufferSize, position, events));
                effect->setParameter (MultiFxPitch::pitchAmount, robotPitchOf (getQuantizeManager().getCurrentBeats()));
                break;
            default: return nullptr;
        }
    }
    else if (family == release)
    {
        // The release layer's lengths: DECAY TIME, or STOP TIME and two beats
        // for the back spin (the output high-pass stays off).
        const auto& q = getQuantizeManager();
        // The quantise manager's own rate is preferred because framesOf counts in its frames; the
        // argument serves only while the manager has no rate yet.
        const double r = q.getSamplingRate() > 0.0 ? q.getSamplingRate() : samplingRate;
        // Frames become milliseconds: 22050 frames at 44100 Hz are 500 ms. Without a usable rate
        // the fallbacks of 500 and 1000 ms equal one and two beats at 120 BPM.
        const float ms = r > 0.0 ? (float) (q.framesOf (q.getCurrentBeats()) * 1000.0 / r) : 500.0f;
        const float twoBeatsMs = r > 0.0 ? (float) (q.framesOf (2.0) * 1000.0 / r) : 1000.0f;
        if (type == 0)
        {
            effect = new Traced<VinylBrakeCore> (rate, bufferSize, position, events);
            effect->setParameter (0, ms);
        }
        else if (type == 2)
        {
            // The back spin is the one release effect here that is given the layer's ring buffer,
            // along with a second length that stays at two beats whatever length is selected.
            effect = new Traced<ReleaseFxBackSpin> (rate, bufferSize, position, events, getRingBuffer());
            effect->setParameter (ReleaseFxBackSpin::stopTime, ms);
            effect->setParameter (ReleaseFxBackSpin::twoBeatsTime, twoBeatsMs);
        }
        // Returning here bypasses the shared high-pass setup at the end. For a type other than 0
        // and 2 the result is still null.
        return effect;
    }
    else if (family == colour)
    {
        switch (type)
        {
            case 0: effect = new Traced<ColorFxFilterZqm730QRB2> (rate, bufferSize, position, events); break;
            case 1: effect = new Traced<ColorFxJetPVW> (rate, bufferSize, position, events); break;
            case 2: effect = new Traced<ColorFxCrush> (rate, bufferSize, position, events); break;
            case 3: effect = new Traced<ColorFxNoiseZqm730Qrb2> (rate, bufferSize, position, events); break;
            case 4: effect = new Traced<ColorFxPitch> (rate, bufferSize, position, events); break;
            case 5: effect = new Traced<ColorFxSpace> (rate, bufferSize, position, events); break;
            case 6: effect = new Traced<ColorFxDubEcho> (rate, bufferSize, position, events); break;
            case 7: effect = new Traced<ColorFxSweep> (rate, bufferSize, position, events); break;
            case 8: effect = new Traced<ColorFxGateComp> (rate, bufferSize, position, events); break;
            case 9: effect = new Traced<ColorFxEcho> (rate, bufferSize, position, events); break;
            case 10: effect = new Traced<ColorFxReverb> (rate, bufferSize, position, events); break;
            case 11: effect = new Traced<ColorFxAutoTune> (rate, bufferSize, position, events); break;
            default: return nullptr;
        }
        // Only parameter 0 is set for the colour family; the effect's other parameters keep the
        // values it was constructed with.
        effect->setParameter (0, knob);
    }
    if (effect == nullptr)
        return nullptr;
    // The output high-pass at 30 Hz, except for the colour filter and the
    // two pad filters.
    const bool plainFilter = (family == colour && type == 0) || (family == pad && (type == 21 || type == 22));
    if (! plainFilter)
    {
        effect->outputHighPassCutoffHz = 30.0f;
        effect->outputHighPassEnabled = true;
    }
    return effect;
}

int DjfxLayer::positionOf (int type) noexcept
{
    return type == kMultiEchoType ? kMultiEchoPosition : 0;
}


juce::String DjfxLayer::getEffectName() const
{
    auto* effect = getRunningEffect();
    return effect == nullptr ? juce::String() : juce::String (effect->getName());
}

int DjfxLayer::setParameterRatio (int index, float ratio)
{
    // Stored before any early return, so turning the knob while nothing runs still sets the start
    // level of the next effect that reads levelKnob.
    if (index == 0)
        levelKnob = ratio;
    if (family == release)
        return 2; // the release effects take only their lengths
    // With no running effect the call still returns 0, and the value lives on only in levelKnob.
    if (auto* effect = getRunningEffect())
    {
        // SPIRAL keeps its level as parameter 1 (parameter 0 is its delay).
        if (index == 0 && std::strcmp (effect->getName(), "SPIRAL") == 0)
            index = BeatFxSpiral::levelDepth;
        effect->setParameter (index, ratio);
    }
    return 0;
}

// Gives -1 both when nothing is running and when the effect refuses the index by returning a
// non-zero code, so callers cannot tell the two apart.
float DjfxLayer::getParameter (int index) const
{
    float value = -1.0f;
    if (auto* effect = getRunningEffect())
        if (effect->getParameter (index, &value) != 0)
            return -1.0f;
    return value;
}

ParameterRange DjfxLayer::getParameterRange (int index) const
{
    if (auto* effect = getRunningEffect())
        return effect->getParameterRange (index);
    // Stands in while no effect runs, so getParameterNumValues and getParameterDefault still have
    // a range to read from.
    return { 1.0f, 0.0f, 2147483647, 0.5f, ParameterRange::continuousKind };
}

juce::String DjfxLayer::getParameterName (int index) const
{
    auto* effect = getRunningEffect();
    return effect == nullptr ? juce::String() : juce::String (effect->getParameterName (index));
}

// The length goes to the quantise manager as a request, not straight to the running effect.
// setBeat works the same way, and getBeat reads the requested fraction back.
int DjfxLayer::setBeatTimeMs (int ms)
{
    getQuantizeManager().requestMs ((float) ms);
    return 0;
}

int DjfxLayer::setBeat (BeatFraction beats)
{
    getQuantizeManager().requestFraction (beats);
    return 0;
}

// Works in two steps: the first switch constructs the traced effect, the second gives it its level
// and, for some kinds, a time. beatMs is negative when the quantise manager runs in reverse. The
// caller passes the result on to setEffect.
EffectBase* DjfxLayer::createBeatEffect (const BeatEffectEntry& entry, int rate, int bufferSize, float beatMs)
{
    using K = BeatEffectEntry;
    const float level = family == pad ? 0.5f : levelKnob;
    EffectBase* e = nullptr;
    switch (entry.kind)
    {
        case K::delay: e = new Traced<MultiBeatFxDelay> (rate, bufferSize, position, events); break;
        case K::reverseDelay: e = new Traced<MultiBeatFxReverseDelay> (rate, bufferSize, position, events); break;
        case K::upEcho: e = new Traced<MultiBeatFxUpEcho> (rate, bufferSize, position, events); break;
        case K::downEcho: e = new Traced<MultiBeatFxDownEcho> (rate, bufferSize, position, events); break;
        case K::spiral: e = new Traced<BeatFxSpiral> (rate, bufferSize, position, events); break;
        case K::multiTapDelay: e = new Traced<GroupMultiTapDelay> (rate, bufferSize, position, events); break;
        // The three rolls are constructed with the layer's ring buffer, which the other kinds in
        // this switch do without.
        case K::roll: e = new Traced<MultiBeatFxRoll> (rate, bufferSize, position, events, getRingBuffer()); break;
        case K::slipRoll:
            e = new Traced<MultiBeatFxSlipRoll> (rate, bufferSize, position, events, getRingBuffer());
            break;
        case K::reverseRoll:
            e = new Traced<MultiBeatFxReverseRoll> (rate, bufferSize, position, events, getRingBuffer());
            break;
        case K::trans: e = new Traced<MultiBeatFxTrans> (rate, bufferSize, position, events); break;
        case K::pan: e = new Traced<MultiBeatFxPan> (rate, bufferSize, position, events); break;
        case K::releaseEcho:
        {
            e = new Traced<ReleaseEcho> (rate, bufferSize, position, events);
            // Starts at a fixed 500 ms without regard to beatMs, and the early return also skips
            // the level.
            e->setParameter (ReleaseEcho::echoTime, 500.0f);
            return e; // the release layer leaves the output high-pass off
        }
    }
    if (e == nullptr)
        return nullptr;
    e->outputHighPassEnabled = true;
    e->outputHighPassCutoffHz = 30.0f;
    switch (entry.kind)
    {
        case K::spiral:
            e->setParameter (BeatFxSpiral::levelDepth, level);
            // Pad effects start at 500 ms; the other families start at the current beat length,
            // with its sign.
            e->setParameter (BeatFxSpiral::delayTime, family == pad ? 500.0f : beatMs);
            break;
        case K::multiTapDelay:
            e->setParameter (GroupMultiTapDelay::levelDepth, level);
            // Unlike the spiral, the multi-tap delay starts at 500 ms in every family.
            e->setParameter (GroupMultiTapDelay::delayTime, 500.0f);
            break;
        case K::delay:
        case K::reverseDelay:
            // The delays take their time through setBeatTime. Naming the base class in that call
            // switches off virtual dispatch, so the override in Traced does not run; a plain call
            // would log a quantise point that never happened.
            e->setParameter (0, level);
            // Not a quantise point: past the trace.
            static_cast<MultiBeatFxDelayBase*> (e)->MultiBeatFxDelayBase::setBeatTime (family == pad ? 500.0f : beatMs,
                                                                                        0.0f);
            break;
        // The remaining kinds receive only their level here and no beat time.
        default: e->setParameter (0, level); break;
    }
    return e;
}

// Fills one slot. The order of the attempts matters, because the echo at the end is what remains
// after the beat table and makeFilterFamilyEffect have both declined, and only the check against
// builds keeps unknown types from reaching it.
void DjfxLayer::createEffect (int type, int slot, int bufferSize, double samplingRate)
{
    setSlotPosition (slot, positionOf (family, type));
    if (! builds (type))
    {
        // An unknown type leaves the slot empty instead of keeping the effect that was there
        // before.
        setEffect (slot, nullptr);
        return;
    }
    if (const auto* entry = beatEffectOf (family, type))
    {
        const auto& q = getQuantizeManager();
        const double r = q.getSamplingRate() > 0.0 ? q.getSamplingRate() : samplingRate;
        float beatMs = 500.0f;
        // A beat of 24000 frames at 48000 Hz becomes 500 ms, or -500 ms in reverse, so the sign
        // alone carries the direction to createBeatEffect.
        if (r > 0.0)
            beatMs = (float) (q.framesOf (q.getCurrentBeats()) * 1000.0 / r) * (q.isReverse() ? -1.0f : 1.0f);
        setEffect (slot, createBeatEffect (*entry, (int) samplingRate, bufferSize, beatMs));
        return;
    }
    if (auto* effect = makeFilterFamilyEffect (type, bufferSize, samplingRate))
    {
        setEffect (slot, effect);
        return;
    }
    // Reached by the echo type of the pad and multi families. The pointer keeps its concrete type
    // so that the qualified setBeatTime call below can go past the trace.
    auto* echo = new Traced<MultiBeatFxEcho> ((int) samplingRate, bufferSize, position, events);
    echo->outputHighPassEnabled = true;
    echo->outputHighPassCutoffHz = 30.0f;
    echo->setParameter (0, family == pad ? 0.5f : levelKnob);
    // The beat length the quantise manager holds now, in whole frames.
    const auto& quantizer = getQuantizeManager();
    const double rate = quantizer.getSamplingRate() > 0.0 ? quantizer.getSamplingRate() : samplingRate;
    float beatMs = 500.0f;
    // The pad echo keeps the 500 ms above; only the multi echo starts from the selected length and
    // direction.
    if (family == multi && rate > 0.0)
    {
        beatMs = (float) (quantizer.framesOf (quantizer.getCurrentBeats()) * 1000.0 / rate);
        if (quantizer.isReverse())
            beatMs = -beatMs;
    }
    echo->MultiBeatFxEcho::setBeatTime (beatMs, 0.0f); // not a quantise point
    setEffect (slot, echo);
}

DjfxUnit::DjfxUnit (DjfxLayer::Family family, AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller,
                    RenderPosition& position, std::vector<FxEvent>& events)
    : AbstractFxUnit (callbacker, caller, 0)
{
    // The base is constructed first, so getBpmManager can be used here. This must remain the first
    // layer added, because layer() casts layer 0 to DjfxLayer without a check.
    addLayer (std::make_unique<DjfxLayer> (family, callbacker, getBpmManager(), position, events));
}

} // namespace vqxfrm::djfx
