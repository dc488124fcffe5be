#pragma once

// What the robustness tests of the effect families share: the family's
// effects as their layers build them, the level a run leaves above 4 kHz,
// switching among the effects in one layer, and music then two minutes of
// silence under the real-time guard.

#include "FxTestSupport.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fxrobust
{

constexpr int kRate = 44100;
constexpr int kBlock = 512;

// One effect of a family (knob indexes: a colour effect's two knobs, a beat
// effect's LEVEL / DEPTH).
struct Kind
{
    const char* name;
    std::function<std::unique_ptr<vqxfrm::EffectBase>()> make;
    std::vector<int> knobs;
    // Sounds above 4 kHz by design (crushing, noise): not held to the high
    // band, and left out of the switching run.
    bool ownSound = false;
    // How far above 4 kHz knob jumps may reach, in dB against the tone.
    double highBandLimitDb = -40.0;
    // Falls silent once its input has (noise does not).
    bool silentAfterInput = true;
};

// Peak of what lies above 4 kHz (two second-order 4 kHz high-passes)
// against `tonePeak`, in dB; the tone's own onset (its first 4096 frames) is
// left out.
inline double highBandDb (const std::vector<float>& x, double tonePeak)
{
    vqxfrm::IirHpf2ndOrder a (kRate, 4000.0f), b (kRate, 4000.0f);
    std::vector<float> l (x), r (x);
    a.processInPlace (l.data(), r.data(), (int) l.size());
    b.processInPlace (l.data(), r.data(), (int) l.size());
    float peak = 0.0f;
    for (size_t i = 4096; i < l.size(); ++i)
        peak = std::max (peak, std::abs (l[i]));
    return 20.0 * std::log10 (std::max ((double) peak, 1e-12) / tonePeak);
}

// One step of a knob-jump run, at the start of block `block`.
struct Step
{
    enum Action
    {
        turnOn,
        turnOff,
        allKnobs,  // every knob of the kind to `value`
        firstKnob, // the kind's first knob to `value`
        beatTime,  // a beat of `value` ms
        deactivate
    };
    int block;
    Action action;
    float value = 0.0f;
};

// A 100 Hz tone of `seconds` through one effect (knobs at 0, a beat of
// `beatTimeMs` first when positive), activated and stepped as `steps` say:
// every output finite, and what it leaves above 4 kHz below the kind's
// limit unless the effect sounds there on its own.
inline void expectKnobJumpsClean (const Kind& kind, int seconds, float beatTimeMs, const std::vector<Step>& steps)
{
    const auto tone = testkit::sine (100.0, kRate, seconds * kRate, 0.5);
    auto effect = kind.make();
    if (beatTimeMs > 0.0f)
        effect->setBeatTime (beatTimeMs, 0.0f);
    for (int k : kind.knobs)
        effect->setParameter (k, 0.0f);
    std::vector<float> l (tone), r (tone);
    effect->activate (false, 1.0f);
    for (int pos = 0, b = 0; pos < (int) l.size(); pos += kBlock, ++b)
    {
        for (const auto& step : steps)
        {
            if (step.block != b)
                continue;
            switch (step.action)
            {
                case Step::turnOn: effect->turnOn (0.0f); break;
                case Step::turnOff: effect->turnOff(); break;
                case Step::allKnobs:
                    for (int k : kind.knobs)
                        effect->setParameter (k, step.value);
                    break;
                case Step::firstKnob: effect->setParameter (kind.knobs[0], step.value); break;
                case Step::beatTime: effect->setBeatTime (step.value, 0.0f); break;
                case Step::deactivate: effect->deactivate (1.0f); break;
            }
        }
        effect->process (l.data() + pos, r.data() + pos, std::min (kBlock, (int) l.size() - pos));
    }
    const double hf = highBandDb (l, 0.5);
    ::testing::Test::RecordProperty (kind.name, std::to_string (hf));
    if (! kind.ownSound)
    {
        EXPECT_LT (hf, kind.highBandLimitDb) << kind.name;
    }
    for (float v : l)
        ASSERT_TRUE (std::isfinite (v)) << kind.name;
}

// A 100 Hz tone of `seconds` through one layer whose effect changes every 80
// blocks (knobs at 0.3, turned on 20 blocks after each selection): the level
// it leaves above 4 kHz.
inline double switchingHighBandDb (const std::vector<Kind>& kinds, int seconds)
{
    vqxfrm::AudioThreadCallbacker callbacker (65536);
    callbacker.stopTimer();
    std::vector<Kind> all;
    for (const auto& k : kinds)
        if (! k.ownSound)
            all.push_back (k);
    fxtest::TestUnit unit (&callbacker, 1, 0, (int) all.size(),
                           [&all] (int type, int, int) -> vqxfrm::EffectBase* {
                               auto e = all[(size_t) type].make();
                               for (int k : all[(size_t) type].knobs)
                                   e->setParameter (k, 0.3f);
                               return e.release();
                           },
                           true, 0, 6);
    unit.getBpmManager()->setBpm (120.0);
    const auto tone = testkit::sine (100.0, kRate, seconds * kRate, 0.5);
    std::vector<float> l (tone), r (tone);
    int type = 0;
    for (int pos = 0, b = 0; pos < (int) l.size(); pos += kBlock, ++b)
    {
        if (b % 80 == 0)
        {
            unit.selectEffect (0, type);
            type = (type + 1) % (int) all.size();
        }
        if (b % 80 == 20)
            unit.turnOn (0);
        fxtest::runBlock (unit, l.data() + pos, r.data() + pos, std::min (kBlock, (int) l.size() - pos), 6);
    }
    return highBandDb (l, 0.5);
}

// Each effect on (knobs at 0.9, beat time `beatTimeMs` when positive) over
// 30 s of chords and drums and then 120 s of silence: every output finite,
// the last block below -60 dB unless the effect sounds on its own, and no
// allocation, lock or sleep on the way.
inline void expectFiniteAfterMusicAndSilence (const std::vector<Kind>& kinds, float beatTimeMs)
{
    auto music = testkit::chordPad (3, false, kRate, 30.0, 440.0, 2.0, 0.5);
    const auto drums = testkit::drumClickTrack (128.0, kRate, music.size());
    for (size_t i = 0; i < music.size(); ++i)
        music[i] += 0.5f * drums[i];
    const size_t silence = (size_t) 120 * kRate;
    for (const auto& kind : kinds)
    {
        auto effect = kind.make();
        if (beatTimeMs > 0.0f)
            effect->setBeatTime (beatTimeMs, 0.0f);
        for (int k : kind.knobs)
            effect->setParameter (k, 0.9f);
        effect->activate (false, 1.0f);
        effect->turnOn (0.0f);
        std::vector<float> l (kBlock), r (kBlock);
        bool finite = true;
        double lastPeak = 0.0;
        testkit::RealtimeGuard::resetViolations();
        {
            testkit::RealtimeGuard guard;
            for (size_t pos = 0; pos < music.size() + silence; pos += kBlock)
            {
                for (int i = 0; i < kBlock; ++i)
                    l[(size_t) i] = r[(size_t) i] = pos + (size_t) i < music.size() ? music[pos + (size_t) i] : 0.0f;
                effect->process (l.data(), r.data(), kBlock);
                double peak = 0.0;
                for (int i = 0; i < kBlock; ++i)
                {
                    finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                    peak = std::max (peak, (double) std::abs (l[(size_t) i]));
                }
                lastPeak = peak;
            }
        }
        EXPECT_TRUE (finite) << kind.name;
        if (kind.silentAfterInput)
        {
            EXPECT_LT (lastPeak, 1e-3) << kind.name;
        }
        if (testkit::RealtimeGuard::isAvailable())
        {
            EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u)
                << kind.name << ": " << testkit::RealtimeGuard::describeViolations();
        }
    }
}

} // namespace fxrobust
