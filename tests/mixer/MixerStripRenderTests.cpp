// A deck's channel strip rendered by its own graph render, where the meters
// and the side-chain envelopes read the strip's signal from the memory it is
// in, gives the outputs, peaks and envelopes of the framework's render bit
// for bit, in blocks and in pieces.
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/mixer/InputChannelGraph.h"
#include "Source/mixer/OfflineMixerRig.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
constexpr double kStripRate = 44100.0;
constexpr int kStripBlock = 256;

void setUpStrip (vqxfrm::InputChannelGraph& strip)
{
    strip.setDigitalTrim (0.8f);
    strip.setEqualizer (2, 0.9f);
    strip.setChannelFader (0.7f);
    strip.prepareToPlay (kStripRate, kStripBlock);
}
} // namespace

TEST (InputChannelGraph, OwnRenderGivesTheFrameworksOutputsPeaksAndEnvelopes)
{
    for (const int n : { kStripBlock, 100, 700 })
    {
        SCOPED_TRACE (n);
        vqxfrm::InputChannelGraph own (0), framework (0);
        setUpStrip (own);
        setUpStrip (framework);
        constexpr int kBlocks = 4;
        const auto left = testkit::sine (440.0, kStripRate, std::size_t (n * kBlocks), 0.5);
        const auto right = testkit::sine (3000.0, kStripRate, std::size_t (n * kBlocks), 0.3);
        const auto bytes = sizeof (float) * std::size_t (n);
        for (int block = 0; block < kBlocks; ++block)
        {
            juce::AudioBuffer<float> actual (6, n), expected (6, n);
            for (auto* buffer : { &actual, &expected })
            {
                buffer->clear();
                buffer->copyFrom (0, 0, left.data() + block * n, n);
                buffer->copyFrom (1, 0, right.data() + block * n, n);
            }
            juce::MidiBuffer midi;
            own.processBlock (actual, midi);
            framework.juce::AudioProcessorGraph::processBlock (expected, midi);
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ (std::memcmp (actual.getReadPointer (c), expected.getReadPointer (c), bytes), 0)
                    << "channel " << c << ", block " << block;
            for (int c = 0; c < 2; ++c)
            {
                const float peak = own.getPeakLevel (c), expectedPeak = framework.getPeakLevel (c);
                EXPECT_EQ (std::memcmp (&peak, &expectedPeak, sizeof peak), 0) << "peak " << c << ", block " << block;
                EXPECT_GT (peak, -20.0f);
            }
            ASSERT_EQ (own.envelopes().size(), framework.envelopes().size());
            for (int e = 0; e < own.envelopes().size(); ++e)
            {
                const auto& a = own.envelopes().element (e);
                const auto& b = framework.envelopes().element (e);
                const float levels[] = { a.getLevel(), a.getHeldLevel(), b.getLevel(), b.getHeldLevel() };
                EXPECT_EQ (std::memcmp (levels, levels + 2, 2 * sizeof (float)), 0) << "envelope " << e;
                EXPECT_EQ (a.getRectified(), b.getRectified()) << "envelope " << e;
            }
        }
    }
}

// A mixer whose strips skip the blocks they rest through against one that
// renders every block: tones with silence between them, effects ringing out
// into the rest and controls moved over it, and every output of every block,
// the channel meters and the envelopes the same bit for bit.
namespace
{
using StripSignal = std::vector<float>;

// Two mixers and their effect units, driven alike.
struct RestRig
{
    struct Side
    {
        explicit Side (int blockSize) : rig (kStripRate, blockSize), callbacker (65536)
        {
            callbacker.stopTimer();
            colour = std::make_unique<vqxfrm::DjMobileColorFxUnit> (&callbacker, nullptr, 0);
            beat = std::make_unique<vqxfrm::DjMobileMultiFxUnit> (&callbacker, nullptr, 1);
        }
        ~Side()
        {
            rig.mixer().detachEffectUnit (colour.get());
            rig.mixer().detachEffectUnit (beat.get());
        }
        vqxfrm::OfflineMixerRig rig;
        vqxfrm::AudioThreadCallbacker callbacker;
        std::unique_ptr<vqxfrm::DjMobileColorFxUnit> colour;
        std::unique_ptr<vqxfrm::DjMobileMultiFxUnit> beat;
    };

    explicit RestRig (int blockSize) : skipping (blockSize), rendering (blockSize)
    {
        for (auto* side : { &skipping, &rendering })
        {
            auto& mixer = side->rig.mixer();
            mixer.setEqualizerMode (3);
            for (int deck = 0; deck < 2; ++deck)
            {
                mixer.setDigitalTrim (deck, 200.0f / 255.0f);
                mixer.setChannelFader (deck, 0.9f);
                mixer.setCrossFaderAssign (deck, 2);
            }
            mixer.setMasterVolume (818.0f / 1023.0f);
            mixer.setEffectUnit (side->colour.get(), 0, 0);
            mixer.setEffectUnit (side->beat.get(), 1, 1);
        }
        rendering.rig.mixer().setStripsSkipAtRest (false);
    }

    Side skipping, rendering;
};

// The frames of one block.
struct RestBlock
{
    long long start, end;
    bool holds (long long frame) const noexcept { return start <= frame && frame < end; }
};

struct RestCase
{
    const char* name;
    // Applied to both sides before each block.
    std::function<void (RestRig::Side&, const RestBlock&)> beforeBlock;
    // Both decks' strips, their effects included, come to rest.
    bool everyDeckRests = false;
};

// 0.5 s of tones, 4 s of silence (the envelopes come to rest about 2.5 s
// in), 0.5 s of tones, about 3 s of silence: a whole number of blocks of
// either size the cases render, so the last block reads no frame past the
// inputs.
constexpr long long kToneEnd = 22050, kRestEnd = 198450, kSecondToneEnd = 220500, kRestCaseFrames = 1378LL * kStripBlock;
static_assert (kRestCaseFrames % kStripBlock == 0 && kRestCaseFrames % 64 == 0);

std::vector<StripSignal> restCaseInputs()
{
    const auto tone = testkit::sine (330.0, kStripRate, (size_t) kRestCaseFrames, 0.5);
    const auto high = testkit::sine (4100.0, kStripRate, (size_t) kRestCaseFrames, 0.25);
    std::vector<StripSignal> inputs (4, StripSignal ((size_t) kRestCaseFrames, 0.0f));
    for (long long i = 0; i < kRestCaseFrames; ++i)
        if (i < kToneEnd || (i >= kRestEnd && i < kSecondToneEnd))
        {
            inputs[0][(size_t) i] = tone[(size_t) i];
            inputs[1][(size_t) i] = high[(size_t) i];
            inputs[2][(size_t) i] = high[(size_t) i];
            inputs[3][(size_t) i] = tone[(size_t) i];
        }
    return inputs;
}

} // namespace

TEST (InputChannelGraph, StripsSkippingTheirRestGiveTheRenderedOutputsMetersAndEnvelopesBitForBit)
{
    const std::vector<RestCase> cases {
        { "dry strips", [] (RestRig::Side&, const RestBlock&) {} },
        { "a resonant low-pass ringing into the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              // The knobs reach the effect once it runs.
              if (block.start == 0)
                  side.colour->selectEffect (0, 0);
              if (block.holds (1024))
              {
                  side.colour->setParameterRatio (0, 0, 0.1f);
                  side.colour->setParameterRatio (0, 1, 0.6f);
              }
              if (block.holds (2048))
                  side.colour->turnOn (0);
          } },
        { "a low-pass still ringing when the tones come back",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.colour->selectEffect (0, 0);
              if (block.holds (1024))
              {
                  side.colour->setParameterRatio (0, 0, 0.1f);
                  side.colour->setParameterRatio (0, 1, 1.0f);
              }
              if (block.holds (2048))
                  side.colour->turnOn (0);
          } },
        { "the high-pass turned off and on again in the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.colour->selectEffect (0, 0);
              if (block.holds (1024))
                  side.colour->setParameterRatio (0, 0, 0.9f);
              if (block.holds (2048))
                  side.colour->turnOn (0);
              if (block.holds (150000))
                  side.colour->turnOff (0);
              if (block.holds (170000))
                  side.colour->turnOn (0);
          } },
        { "the colour knobs moved in the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.colour->selectEffect (0, 0);
              if (block.holds (2048))
                  side.colour->turnOn (0);
              if (block.holds (160000))
                  side.colour->setParameterRatio (0, 0, 0.2f);
              if (block.holds (180000))
                  side.colour->setParameterRatio (0, 1, 0.7f);
          } },
        { "the filter chosen and switched on in the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.holds (140000))
                  side.colour->selectEffect (0, 0);
              if (block.holds (150000))
                  side.colour->setParameterRatio (0, 0, 0.05f);
              if (block.holds (160000))
                  side.colour->turnOn (0);
          } },
        { "a beat echo ringing on through the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.beat->selectEffect (1, 0);
              if (block.holds (2048))
                  side.beat->turnOn (0);
              if (block.holds (190000))
                  side.beat->turnOff (0);
          } },
        { "an echo and a filter chosen and left off",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
              {
                  side.colour->selectEffect (0, 0);
                  side.beat->selectEffect (1, 0);
              }
              if (block.holds (1024))
                  side.colour->setParameterRatio (0, 0, 0.2f);
          },
          true },
        { "a beat echo switched on and off again in the rest, its beat changed",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.beat->selectEffect (1, 0);
              if (block.holds (140000))
                  side.beat->setBeat (0, vqxfrm::BeatFraction { 1, 2 });
              if (block.holds (150000))
                  side.beat->turnOn (0);
              if (block.holds (155000))
                  side.beat->setParameterRatio (0, 0, 0.9f);
              if (block.holds (160000))
                  side.beat->setBeatTimeMs (0, 300);
              if (block.holds (170000))
                  side.beat->turnOff (0);
          },
          true },
        { "a beat echo switched on in the rest and on when the tones come back",
          [] (RestRig::Side& side, const RestBlock& block) {
              if (block.start == 0)
                  side.beat->selectEffect (1, 0);
              if (block.holds (160000))
                  side.beat->setBeat (0, vqxfrm::BeatFraction { 1, 4 });
              // Still gliding on when the tones come back.
              if (block.holds (198400))
                  side.beat->turnOn (0);
          } },
        { "gains, routing and equaliser moved in the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              auto& mixer = side.rig.mixer();
              if (block.holds (160000))
                  mixer.setDigitalTrim (0, 253.0f / 255.0f);
              if (block.holds (163000))
                  mixer.setChannelFader (1, 0.3f);
              if (block.holds (166000))
                  mixer.setCrossFaderAssign (0, 0);
              if (block.holds (169000))
                  mixer.setCrossFader (0.2f);
              if (block.holds (172000))
                  mixer.setEqualizer (1, 0, 0.1f);
              if (block.holds (175000))
                  mixer.setChannelMute (0, true);
              if (block.holds (185000))
                  mixer.setChannelMute (0, false);
              // Ramps still running when the tones come back.
              if (block.holds (198200))
                  mixer.setCrossFaderAssign (1, 1);
              if (block.holds (198300))
                  mixer.setCrossFader (0.9f);
              if (block.holds (250000))
                  mixer.setEqualizerMode (1);
          } },
        { "the limiter recovering into the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              // +48 dB of trim and the master at its top take the tones far
              // past the rider's ceiling: its gain (about 0.005) is still
              // coming back up after the envelopes have come to rest, so
              // the master strip must keep rendering until it is at unity.
              auto& mixer = side.rig.mixer();
              if (block.start == 0)
              {
                  mixer.setDigitalTrimGain (48.0f);
                  mixer.setMasterVolume (1.0f);
              }
          } },
        { "headphone cues, mix and level moved in the rest",
          [] (RestRig::Side& side, const RestBlock& block) {
              // Each deck's cue moves alone, with nothing after it that
              // would aim the bus's ramps before the tones come back.
              auto& mixer = side.rig.mixer();
              if (block.start == 0)
                  mixer.setHeadphoneCue (0, true);
              if (block.holds (150000))
                  mixer.setRateHeadphoneCueMix (0.2f);
              if (block.holds (160000))
                  mixer.setHeadphoneMasterCue (true);
              if (block.holds (170000))
                  mixer.setHeadphoneCueLevel (0.3f);
              if (block.holds (180000))
                  mixer.setHeadphoneCue (1, true);
              // A ramp still running when the tones come back.
              if (block.holds (198300))
                  mixer.setHeadphoneCue (0, false);
              if (block.holds (250000))
                  mixer.setRateHeadphoneCueMix (0.8f);
              if (block.holds (260000))
                  mixer.setHeadphoneMasterCue (false);
          } },
    };
    const auto inputs = restCaseInputs();
    // The system's block, and one shorter than the gain ramps.
    for (const int blockSize : { kStripBlock, 64 })
        for (const auto& restCase : cases)
        {
            SCOPED_TRACE (restCase.name);
            SCOPED_TRACE (blockSize);
            RestRig rest (blockSize);
            auto& skipping = rest.skipping.rig;
            auto& rendering = rest.rendering.rig;
            auto a = skipping.makeBlockBuffer(), b = rendering.makeBlockBuffer();
            const auto bytes = sizeof (float) * (size_t) blockSize;
            for (long long frame = 0; frame < kRestCaseFrames; frame += blockSize)
            {
                for (auto* side : { &rest.skipping, &rest.rendering })
                    restCase.beforeBlock (*side, { frame, frame + blockSize });
                for (auto* buffer : { &a, &b })
                {
                    buffer->clear();
                    for (int c = 0; c < (int) inputs.size(); ++c)
                        buffer->copyFrom (c, 0, inputs[(size_t) c].data() + frame, blockSize);
                }
                skipping.processBlock (a);
                rendering.processBlock (b);
                for (int c = 0; c < skipping.getNumOutputs(); ++c)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), bytes), 0)
                        << "output " << c << " at frame " << frame;
                for (int c = 0; c < 2; ++c)
                {
                    const float peaks[] = { skipping.mixer().getOutputStrip()->levelMeter().getPeak (c),
                                            rendering.mixer().getOutputStrip()->levelMeter().getPeak (c) };
                    ASSERT_EQ (std::memcmp (peaks, peaks + 1, sizeof (float)), 0) << "master at frame " << frame;
                }
                for (int deck = 0; deck < 2; ++deck)
                {
                    auto* own = skipping.mixer().getChannelStrip (deck);
                    auto* reference = rendering.mixer().getChannelStrip (deck);
                    for (int c = 0; c < 2; ++c)
                    {
                        const float peaks[] = { own->getPeakLevel (c), reference->getPeakLevel (c) };
                        ASSERT_EQ (std::memcmp (peaks, peaks + 1, sizeof (float)), 0)
                            << "deck " << deck << " at frame " << frame;
                    }
                    for (int e = 0; e < own->envelopes().size(); ++e)
                    {
                        const auto& x = own->envelopes().element (e);
                        const auto& y = reference->envelopes().element (e);
                        const float levels[] = { x.getLevel(), x.getHeldLevel(), y.getLevel(), y.getHeldLevel() };
                        ASSERT_EQ (std::memcmp (levels, levels + 2, 2 * sizeof (float)), 0)
                            << "envelope " << e << " at frame " << frame;
                    }
                }
            }
            // The rests were skipped, not only compared.
            EXPECT_GT ((skipping.mixer().getChannelStrip (0)->getBlocksTakenAsSilence()
                        + skipping.mixer().getChannelStrip (1)->getBlocksTakenAsSilence())
                           * blockSize,
                       25600);
            // The sampler's, master's and headphone strips too.
            EXPECT_GT ((skipping.mixer().getStripBlocksTakenAsSilence()
                        - skipping.mixer().getChannelStrip (0)->getBlocksTakenAsSilence()
                        - skipping.mixer().getChannelStrip (1)->getBlocksTakenAsSilence())
                           * blockSize,
                       3 * 25600);
            EXPECT_EQ (rendering.mixer().getStripBlocksTakenAsSilence(), 0);
            if (restCase.everyDeckRests)
            {
                for (int deck = 0; deck < 2; ++deck)
                {
                    EXPECT_GT (skipping.mixer().getChannelStrip (deck)->getBlocksTakenAsSilence() * blockSize, 25600)
                        << "deck " << deck;
                }
            }
        }
}
