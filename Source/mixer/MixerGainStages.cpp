/*
 * Implements the mixer's gain stages, which work on the channels of a MixerBlock in place. In most
 * of them setParameter stores a value, process turns it into a target gain, aims a ramp at it and
 * lets the ramp multiply the samples, so a control change is heard as a short fade. restsOnSilence
 * repeats the target computation without changing anything and tells whether a block of silence
 * would leave output and ramps as they are. Both must therefore derive the target in the same way.
 * The limiter instead adjusts its gain from sample to sample, and the meter only measures.
 */
#include "MixerGainStages.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{
namespace
{
// NaN comes out as lo: the comparison fails and std::max returns its first argument. Swapping the
// arguments would let NaN through.
float clampf (float v, float lo, float hi) noexcept { return std::min (hi, std::max (lo, v)); }

// Sets a new target only where the ramp takes one and it differs.
void aim (GainRamp& ramp, float target) noexcept
{
    // The exact comparison works because an unmoved control yields the same float from the same
    // table entry each time.
    if (ramp.isAccepting() && ramp.getTarget() != target)
        ramp.setTarget (target);
}

// A steady ramp that aim (ramp, target) leaves alone multiplies +0.0 by its
// value, which gives +0.0 for a finite value without its sign bit, and keeps
// its state.
bool restsAt (const GainRamp& ramp, float target) noexcept
{
    // The finite test is needed because infinity or NaN times 0 is NaN, which would turn silence
    // into garbage.
    const float g = ramp.getCurrent();
    return ramp.isSteady() && (! ramp.isAccepting() || ramp.getTarget() == target) && ! std::signbit (g)
        && std::isfinite (g);
}

void applyStereo (GainRamp& ramp, const MixerBlock& block, int first) noexcept
{
    // A block without the pair leaves the ramp unadvanced, with any target still pending.
    if (block.numChannels < first + 2)
        return;
    auto* l = block.channels[first];
    auto* r = block.channels[first + 1];
    ramp.process (l, r, l, r, block.numSamples);
}
} // namespace

float quantiseStep (float x, int steps) noexcept
{
    // With 255 steps, 0.5 gives 127.5 and becomes 128.
    return std::nearbyint (clampf (x, 0.0f, 1.0f) * (float) steps);
}

// ---------------------------------------------------------------- Trim

Trim::Trim()
{
    // Starts at the gain of the default position, so the first block does not begin with a fade.
    ramp.setValue (mixercurves::trimCurve()[127]);
}

float Trim::aimedGain() const noexcept
{
    const int step = std::clamp ((int) position.get(), 0, 255);
    // The decibel factor comes on top of the curve, so the result can exceed unity: step 253 with
    // +6 dB gives 1.995.
    return mixercurves::trimCurve()[(size_t) step] * gainFactor.get();
}

int Trim::process (const MixerBlock& block)
{
    aim (ramp, aimedGain());
    applyStereo (ramp, block, 0);
    return kDone;
}

bool Trim::restsOnSilence() const noexcept
{
    return restsAt (ramp, aimedGain());
}

int Trim::setParameter (int index, float value)
{
    if (index == 0)
        position.set (clampf (value, 0.0f, 255.0f));
    else if (index == 1)
    {
        // The decibel value is kept for getParameter, and its linear factor is worked out here so
        // that the audio path only multiplies.
        gainDb.set (value);
        gainFactor.set ((float) std::pow (10.0, value / 20.0));
    }
    return kDone;
}

float Trim::getParameter (int index)
{
    return index == 0 ? position.get() : (index == 1 ? gainDb.get() : 0.0f);
}

int Trim::setSampleRate()
{
    ramp.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- MuteModule

MuteModule::MuteModule()
{
    ramp.setValue (1.0f);
}

int MuteModule::process (const MixerBlock& block)
{
    // Relaxed order is enough, as the flag stands alone and no other data is published through it.
    // A change takes effect at the next block.
    aim (ramp, muted.load (std::memory_order_relaxed) ? 0.0f : 1.0f);
    applyStereo (ramp, block, 0);
    return kDone;
}

bool MuteModule::restsOnSilence() const noexcept
{
    return restsAt (ramp, muted.load (std::memory_order_relaxed) ? 0.0f : 1.0f);
}

int MuteModule::setParameter (int index, float value)
{
    if (index == 0)
        muted.store (value >= 0.99999f, std::memory_order_relaxed);
    return kDone;
}

int MuteModule::setSampleRate()
{
    ramp.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- ChannelFader

ChannelFader::ChannelFader (float rampMs) : curve (&mixercurves::faderCurve (0)), ramp (rampMs)
{
    // The default position 1023 is unity on each curve, so the ramp starts where the first block
    // will aim it.
    ramp.setValue (1.0f);
}

float ChannelFader::aimedGain() const noexcept
{
    const int step = (int) position.get();
    // The step is not clamped here: it relies on setParameter keeping position within 0..1023. Any
    // other writer of position must do the same.
    return (*curve.load (std::memory_order_relaxed))[(size_t) step];
}

int ChannelFader::process (const MixerBlock& block)
{
    aim (ramp, aimedGain());
    applyStereo (ramp, block, 0);
    return kDone;
}

bool ChannelFader::restsOnSilence() const noexcept
{
    return restsAt (ramp, aimedGain());
}

int ChannelFader::setParameter (int index, float value)
{
    if (index == 0)
        position.set (clampf (value, 0.0f, 1023.0f));
    else if (index == 1)
    {
        const float x = clampf (value, 0.0f, 1.0f);
        const int chosen = x < 0.333f ? 2 : (x < 0.666f ? 1 : 0);
        // Skips the table store while the chooser moves within one range, such as from 0.4 to 0.6,
        // which both mean curve 1.
        if (chosen != curveNumber.get())
            selectCurve (chosen);
    }
    return kDone;
}

float ChannelFader::getParameter (int index)
{
    return index == 0 ? position.get() : (index == 1 ? (float) curveNumber.get() : 0.0f);
}

void ChannelFader::selectCurve (int c) noexcept
{
    // Swapping the table is a single pointer store to a static table. The next block aims at the
    // new curve's gain and the ramp smooths the change.
    if (c >= 0 && c <= 2)
        curve.store (&mixercurves::faderCurve (c), std::memory_order_relaxed);
    curveNumber.set (c);
}

int ChannelFader::setSampleRate()
{
    ramp.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- CrossFaderAssign

CrossFaderAssign::CrossFaderAssign()
{
    // Matches the initial inForce value, through: that ramp is open and the other two are closed.
    rampT.setValue (1.0f);
    rampA.setValue (0.0f);
    rampB.setValue (0.0f);
}

GainRamp& CrossFaderAssign::rampFor (int a) noexcept
{
    // Any value other than sideA or sideB means through, so an unknown request still has a ramp.
    return a == sideA ? rampA : (a == sideB ? rampB : rampT);
}

int CrossFaderAssign::process (const MixerBlock& block)
{
    if (block.numChannels != 6)
        return 1;

    // Read once, so that a request arriving during this call cannot split the switch between two
    // assignments. A switch starts only when all three ramps are steady; until then the request
    // waits, and only the latest one is served.
    const int wanted = requested.get();
    if (rampA.isSteady() && rampB.isSteady() && rampT.isSteady() && wanted != inForce.get())
    {
        auto& in = rampFor (wanted);
        // The two other ramps fall at once, while the new one is delayed by a full ramp length and
        // so starts when they have finished. Going from through to side A, rampT falls for 3.3 ms,
        // then rampA rises for 3.3 ms.
        for (int a : { (int) sideA, (int) sideB, (int) through })
            if (&rampFor (a) != &in)
                rampFor (a).setTarget (0.0f);
        // The chosen ramp may already be aimed at 1, for instance when an unknown value is
        // requested while through is in force.
        if (in.getTarget() != 1.0f)
            in.setDelayedTarget (1.0f, rampA.getLength());
        // Set at the start of the switch, so inForce names the new assignment while the old one is
        // still fading out.
        inForce.set (wanted);
    }

    auto* const* ch = block.channels;
    const int n = block.numSamples;
    // rampT must come last: it overwrites channels 0 and 1, which the two side ramps read as their
    // input.
    rampA.process (ch[0], ch[1], ch[2], ch[3], n);
    rampB.process (ch[0], ch[1], ch[4], ch[5], n);
    rampT.process (ch[0], ch[1], ch[0], ch[1], n);
    return kDone;
}

bool CrossFaderAssign::restsOnSilence() const noexcept
{
    // Each ramp writes its value times +0.0 into its pair; steady ramps take
    // a new routing only when one is asked for.
    const auto rests = [] (const GainRamp& ramp) { return restsAt (ramp, ramp.getTarget()); };
    return rests (rampA) && rests (rampB) && rests (rampT) && requested.get() == inForce.get();
}

int CrossFaderAssign::setParameter (int index, float value)
{
    if (index != 0)
        return kBadArgument;
    // The values 0, 0.5 and 1 that getParameter returns select the same assignments here.
    requested.set (value < 0.333f ? sideA : (value < 0.6666f ? sideB : through));
    return kDone;
}

float CrossFaderAssign::getParameter (int index)
{
    if (index > 1)
        return -1.0f;
    // Reports the assignment in force, which lags behind a request until the switch begins.
    const int a = inForce.get();
    return a == sideA ? 0.0f : (a == sideB ? 0.5f : 1.0f);
}

int CrossFaderAssign::setSampleRate()
{
    rampA.setSampleRate (sampleRate);
    rampB.setSampleRate (sampleRate);
    rampT.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- CrossFaderVolumeControl

CrossFaderVolumeControl::CrossFaderVolumeControl() : table (&mixercurves::crossFaderCurve (0, 0))
{
    // The gains at position 0 on the default curve: entry 0 is 32767 and entry 1023 is 0.
    rampA.setValue (1.0f);
    rampB.setValue (0.0f);
}

int CrossFaderVolumeControl::process (const MixerBlock& block)
{
    // The pointer is loaded once so that both sides use the same curve even if selectCurve runs
    // meanwhile.
    const auto& t = *table.load (std::memory_order_relaxed);
    const int p = std::clamp ((int) position.get(), 0, 1023);
    aim (rampA, (float) t[(size_t) p] / 32767.0f);
    // Side B reads the table mirrored. On type 0, curve 1, position 300 gives side A entry 300,
    // full gain, and side B entry 723, which is 17103 / 32767 = 0.522.
    aim (rampB, (float) t[(size_t) (1023 - p)] / 32767.0f);
    // Side A is expected on channels 0 and 1 here, whereas CrossFaderAssign puts it on 2 and 3, so
    // the caller has to pass the channels rearranged.
    applyStereo (rampA, block, 0);
    applyStereo (rampB, block, 2);
    return kDone;
}

bool CrossFaderVolumeControl::restsOnSilence() const noexcept
{
    const auto& t = *table.load (std::memory_order_relaxed);
    const int p = std::clamp ((int) position.get(), 0, 1023);
    return restsAt (rampA, (float) t[(size_t) p] / 32767.0f) && restsAt (rampB, (float) t[(size_t) (1023 - p)] / 32767.0f);
}

void CrossFaderVolumeControl::selectCurve (int type, int c) noexcept
{
    // For type 0 any number except 0 and 1 selects curve 2, negative ones included. The raw number
    // is still recorded, so curve 20 chosen under type 0 plays curve 2 and becomes curve 20 once
    // the type changes to 1.
    if (type == 1)
        table.store (&mixercurves::crossFaderCurve (1, c), std::memory_order_relaxed);
    else if (type == 0)
        table.store (&mixercurves::crossFaderCurve (0, c == 0 ? 0 : (c == 1 ? 1 : 2)), std::memory_order_relaxed);
    curveType.set (type);
    curveNumber.set (c);
}

int CrossFaderVolumeControl::setParameter (int index, float value)
{
    if (index == 0)
        position.set (clampf (value, 0.0f, 1023.0f));
    else if (index == 1)
    {
        const int type = value >= 0.5f ? 1 : 0;
        if (type != curveType.get())
            selectCurve (type, curveNumber.get());
    }
    else if (index == 2)
    {
        const int c = (int) value;
        if (c != curveNumber.get())
            selectCurve (curveType.get(), c);
    }
    return kDone;
}

float CrossFaderVolumeControl::getParameter (int index)
{
    return index == 0 ? position.get() : (index == 1 ? (float) curveType.get() : 0.0f);
}

int CrossFaderVolumeControl::setSampleRate()
{
    rampA.setSampleRate (sampleRate);
    rampB.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- MasterVolume

MasterVolume::MasterVolume()
{
    ramp.setValue (mixercurves::masterGain (512));
}

float MasterVolume::aimedGain() const noexcept
{
    // Disabling leaves position untouched, so enabling again returns to the stored step through
    // the ramp.
    return isEnabled() ? mixercurves::masterGain ((int) position.get()) : 1.0f;
}

int MasterVolume::process (const MixerBlock& block)
{
    aim (ramp, aimedGain());
    applyStereo (ramp, block, 0);
    return kDone;
}

bool MasterVolume::restsOnSilence() const noexcept
{
    return restsAt (ramp, aimedGain());
}

int MasterVolume::setParameter (int index, float value)
{
    if (index == 0)
        position.set (clampf (value, 0.0f, 1023.0f));
    return kDone;
}

float MasterVolume::getParameter (int index)
{
    if (index != 0)
        return 0.0f;
    return isEnabled() ? position.get() : 818.0f;
}

int MasterVolume::setSampleRate()
{
    ramp.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- Limitter

Limitter::Limitter()
{
    setSampleRate();
}

int Limitter::setSampleRate()
{
    // Falls back to 44100 Hz when no rate is set, which keeps the divisions finite. At that rate
    // the hold is 2205 samples, the release factor about 1.0000378 and the attack factor about
    // 0.99247.
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    holdLength = (int) (rate * 0.05);
    releaseFactor = (float) std::exp (1000.0 / (rate * releaseTimeMs));
    attackFactor = (float) std::exp (-1000.0 / (rate * attackTimeMs));
    return kDone;
}

bool Limitter::atRest() const noexcept
{
    // Each condition rules out one change in the loop: a gain below unity would scale samples, a
    // running hold would count down, and a release factor below 1 would lower the gain.
    return gain == 1.0f && holdCounter <= 0 && releaseFactor >= 1.0f;
}

bool Limitter::staysQuiet (const float* l, const float* r, int n) const noexcept
{
    // The rider's own test of each sample, at unity gain.
    bool quiet = true;
    for (int i = 0; i < n; ++i)
    {
        const float m = std::max (std::abs (l[i]), std::abs (r[i]));
        // Written as negated comparisons so that NaN takes the same way as in process, where it
        // also fails both tests.
        quiet &= ! (m > ceiling) && ! (m > holdThreshold);
    }
    return quiet;
}

int Limitter::process (const MixerBlock& block)
{
    if (block.numChannels < 2)
        return kDone;
    float* l = block.channels[0];
    float* r = block.channels[1];
    // The loop would multiply by 1 and cap the gain at 1 again, so returning early gives the same
    // result.
    if (skipsAtRest && atRest() && staysQuiet (l, r, block.numSamples))
        return kDone;
    for (int i = 0; i < block.numSamples; ++i)
    {
        // The gain is applied before measuring, so the level tested is that of the output, and a
        // correction acts from the next sample on. At 44100 Hz a sample of 2.0 at unity leaves as
        // 2.0 and lowers the gain to 0.99247.
        l[i] *= gain;
        r[i] *= gain;
        const float m = std::max (std::abs (l[i]), std::abs (r[i]));
        if (m > ceiling)
        {
            // Rearmed by each loud sample, so recovery starts only after a full hold time below
            // the threshold.
            holdCounter = holdLength;
            gain *= attackFactor;
        }
        else if (m > holdThreshold)
            holdCounter = holdLength;
        else if (holdCounter <= 0)
        {
            // Recovery is exponential: from 0.5 back to 1 takes 0.6 s * ln 2, about 0.42 s. The
            // cap stops it from amplifying.
            gain *= releaseFactor;
            if (gain >= 1.0f)
                gain = 1.0f;
        }
        else
            --holdCounter;
    }
    return kDone;
}

// ---------------------------------------------------------------- HeadPhoneVolume

HeadPhoneVolume::HeadPhoneVolume (int decks)
    : numDecks (std::max (0, decks)), cue ((size_t) numDecks), deckRamps ((size_t) numDecks, GainRamp (3.3f))
{
    // All cues start off, so every ramp starts closed. A negative deck count was turned into 0
    // decks.
    masterRamp.setValue (0.0f);
    for (auto& r : deckRamps)
        r.setValue (0.0f);
}

float HeadPhoneVolume::aimedMasterGain() const noexcept
{
    const int m = std::clamp ((int) mix.get(), 0, 255);
    const float lv = mixercurves::headphoneLevelCurve()[(size_t) std::clamp ((int) level.get(), 0, 255)];
    // The master reads the mix curve forwards and the decks read it at 255 - m: mix 0 leaves only
    // the cues, 255 only the master, and 127 has both at full gain before the level factor.
    return isMasterCue() ? mixercurves::headphoneMixCurve()[(size_t) m] * lv : 0.0f;
}

float HeadPhoneVolume::aimedDeckGain (int d) const noexcept
{
    const int m = std::clamp ((int) mix.get(), 0, 255);
    const float lv = mixercurves::headphoneLevelCurve()[(size_t) std::clamp ((int) level.get(), 0, 255)];
    return cue[(size_t) d].get() != 0.0f ? mixercurves::headphoneMixCurve()[(size_t) (255 - m)] * lv : 0.0f;
}

bool HeadPhoneVolume::restsOnSilence() const noexcept
{
    if (! restsAt (masterRamp, aimedMasterGain()))
        return false;
    for (int d = 0; d < numDecks; ++d)
        if (! restsAt (deckRamps[(size_t) d], aimedDeckGain (d)))
            return false;
    return true;
}

int HeadPhoneVolume::process (const MixerBlock& block)
{
    if (block.numChannels < 2)
        return kDone;

    // The master feed must be scaled before the decks are added to channels 0 and 1, or the master
    // gain would also act on the cues.
    aim (masterRamp, aimedMasterGain());
    applyStereo (masterRamp, block, 0);

    for (int d = 0; d < numDecks; ++d)
    {
        // Deck d needs channels up to 3 + 2d, so deck 1 needs six. Later decks need even more,
        // hence the break.
        if (block.numChannels < 4 + 2 * d)
            break;
        auto& ramp = deckRamps[(size_t) d];
        aim (ramp, aimedDeckGain (d));
        // Scales the deck's own channels in place, so the cue feed is changed for whoever reads it
        // afterwards.
        applyStereo (ramp, block, 2 + 2 * d);
        float* l = block.channels[2 + 2 * d];
        float* r = block.channels[3 + 2 * d];
        for (int i = 0; i < block.numSamples; ++i)
        {
            block.channels[0][i] += l[i];
            block.channels[1][i] += r[i];
        }
    }
    return kDone;
}

int HeadPhoneVolume::setParameter (int index, float value)
{
    if (index == 0)
        mix.set (clampf (value, 0.0f, 255.0f));
    else if (index == 1)
        level.set (clampf (value, 0.0f, 255.0f));
    else
        return kBadArgument;
    return kDone;
}

float HeadPhoneVolume::getParameter (int index)
{
    return index == 0 ? mix.get() : (index == 1 ? level.get() : -1.0f);
}

void HeadPhoneVolume::setCue (int deck, bool on) noexcept
{
    // A deck number out of range is ignored, and isCue answers false for it.
    if (deck >= 0 && deck < numDecks)
        cue[(size_t) deck].set (on ? 1.0f : 0.0f);
}

bool HeadPhoneVolume::isCue (int deck) const noexcept
{
    return deck >= 0 && deck < numDecks && cue[(size_t) deck].get() != 0.0f;
}

int HeadPhoneVolume::setSampleRate()
{
    masterRamp.setSampleRate (sampleRate);
    for (auto& r : deckRamps)
        r.setSampleRate (sampleRate);
    return kDone;
}

// ---------------------------------------------------------------- LevelMeter

int LevelMeter::process (const MixerBlock& block)
{
    for (int c = 0; c < 2; ++c)
    {
        // Starting from 0 makes an empty block or a missing channel read as 0. Samples 0.2 and
        // -0.7 give 0.7.
        float peak = 0.0f;
        if (c < block.numChannels)
            for (int i = 0; i < block.numSamples; ++i)
                peak = std::max (peak, std::abs (block.channels[c][i]));
        peaks[(size_t) c].set (peak);
    }
    return kDone;
}

void LevelMeter::takeSilence (int) noexcept
{
    // Leaves what process would store for a silent block, without reading any samples.
    for (auto& peak : peaks)
        peak.set (0.0f);
}

float LevelMeter::getPeak (int channel) const noexcept
{
    return channel >= 0 && channel < 2 ? peaks[(size_t) channel].get() : 0.0f;
}

void LevelMeter::resetPeak (int channel) noexcept
{
    if (channel >= 0 && channel < 2)
        peaks[(size_t) channel].set (0.0f);
}

} // namespace vqxfrm
