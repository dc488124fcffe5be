/*
 * Stress-tests the pitch, robot, backspin and vinyl brake effects with sudden knob jumps and
 * repeated switching while music plays. A table gives each effect a factory and the knob values to
 * jump between, and one loop runs every entry at four block sizes. During the loop only plain
 * variables collect the results; the expectations follow once the real-time guard has ended. The
 * jumps come from a fixed seed, so a failure can be repeated.
 */
#include "DirectFxSupport.h"

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/DJ/DjEffector/FxComponent/BackSpin/ReleaseFxBackSpin.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxAutoTune.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxRobot.h"
#include "Source/DJ/DjEffector/FxComponent/VinylBrake/VinylBrakeCore.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vqxfrm;

namespace
{
constexpr int kPitchReleaseRate = 44100;

struct PitchReleaseKind
{
    const char* name;
    // The ring buffer is passed to every factory, but only the BACKSPIN entry uses it.
    std::function<EffectBase* (RingBuffer*)> make;
    // Knob index and the values a jump picks from.
    std::vector<std::pair<int, std::vector<float>>> knobs;
};

std::vector<PitchReleaseKind> pitchReleaseKinds()
{
    // Holds both ends, the centre and values close to it on either side, for knobs that run from 0
    // to 1.
    const std::vector<float> unit { 0.0f, 0.1f, 0.49f, 0.5f, 0.55f, 0.9f, 1.0f };
    return {
        { "PITCH", [] (RingBuffer*) { return (EffectBase*) new ColorFxPitch (kPitchReleaseRate, 512); }, { { 0, unit }, { 1, unit } } },
        { "CFX AUTO TUNE", [] (RingBuffer*) { return (EffectBase*) new ColorFxAutoTune (kPitchReleaseRate, 512); }, { { 0, unit } } },
        { "ROBOT", [] (RingBuffer*) { return (EffectBase*) new MultiFxRobot (kPitchReleaseRate, 512); },
          { { 0, unit }, { 1, { -100.0f, -40.0f, 0.0f, 20.0f, 100.0f } } } },
        { "PITCH (multi)", [] (RingBuffer*) { return (EffectBase*) new MultiFxPitch (kPitchReleaseRate, 512); },
          { { 0, unit }, { 1, { -200.0f, -100.0f, 0.0f, 50.0f, 200.0f } } } },
        { "BACKSPIN", [] (RingBuffer* ring) { return (EffectBase*) new ReleaseFxBackSpin (kPitchReleaseRate, 512, ring); },
          { { 0, { 10.0f, 300.0f, 1000.0f, 5000.0f } }, { 1, { 10.0f, 700.0f, 4000.0f } } } },
        { "VINYLBRAKE", [] (RingBuffer*) { return (EffectBase*) new VinylBrakeCore (kPitchReleaseRate, 512); },
          { { 0, { 10.0f, 500.0f, 3000.0f, 12000.0f } } } },
    };
}
} // namespace

TEST (PitchReleaseFamily, KnobJumpsAndSwitchingStayFiniteBoundedAndRealTimeSafe)
{
    const auto music = testkit::chordPad (3, false, kPitchReleaseRate, 8.0);
    for (const auto& kind : pitchReleaseKinds())
        for (int block : { 64, 441, 512, 1024 })
        {
            RingBuffer ring (2 * 9 * kPitchReleaseRate, 512);
            std::unique_ptr<EffectBase> effect (kind.make (&ring));
            effect->activate (false, 1.0f);
            effect->turnOn (0.0f);
            std::vector<float> l ((size_t) block), r ((size_t) block);
            bool finite = true;
            float largest = 0.0f;
            unsigned pick = 7u;
            // Reset for each run, so that a violation is reported under the effect and block size
            // that caused it.
            testkit::RealtimeGuard::resetViolations();
            {
                // The guard lives only in this inner block. The buffers and the effect are created
                // before it, and the expectations, which may allocate when they build messages,
                // come after it.
                testkit::RealtimeGuard guard;
                int n = 0;
                for (size_t pos = 0; pos + (size_t) block <= music.size(); pos += (size_t) block, ++n)
                {
                    // Knobs jump at blocks 36, 73, 110 and so on. The effect is off from block 100
                    // to 120 of every 150, so some jumps, such as the one at 110, fall while it is
                    // switched off.
                    if (n % 37 == 36)
                        for (const auto& [index, values] : kind.knobs)
                        {
                            // Unsigned overflow wraps by definition, which this generator relies
                            // on. The index is taken from the upper 16 bits because the low bits
                            // of such a sequence repeat after a short period.
                            pick = pick * 1664525u + 1013904223u;
                            effect->setParameter (index, values[(pick >> 16) % values.size()]);
                        }
                    if (n % 150 == 100)
                        effect->turnOff();
                    if (n % 150 == 120)
                        effect->turnOn (0.0f);
                    for (int i = 0; i < block; ++i)
                    {
                        l[(size_t) i] = music[pos + (size_t) i];
                        // The right channel is the left inverted, so the two differ and their sum
                        // is zero.
                        r[(size_t) i] = -music[pos + (size_t) i];
                    }
                    // The ring has to get the block first, because process overwrites l and r with
                    // its output.
                    ring.write (l.data(), r.data(), block);
                    effect->process (l.data(), r.data(), block);
                    for (int i = 0; i < block; ++i)
                    {
                        // Kept apart from the peak: comparisons with NaN are false, so std::max
                        // would leave largest unchanged and hide it.
                        finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                        largest = std::max ({ largest, std::abs (l[(size_t) i]), std::abs (r[(size_t) i]) });
                    }
                }
            }
            EXPECT_TRUE (finite) << kind.name << " block " << block;
            EXPECT_LT (largest, 4.0f) << kind.name << " block " << block;
            if (testkit::RealtimeGuard::isAvailable())
            {
                EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u)
                    << kind.name << " block " << block << ": " << testkit::RealtimeGuard::describeViolations();
            }
        }
}
