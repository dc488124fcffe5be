#include "Source/mixer/OfflineMixerRig.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vqxfrm;

// The control thread moves every control, reads meters and levels and
// ticks the meter timer and switches the internal mixer off and on while
// another thread renders and, after each block, asks whether the decks are
// audible as the effects' tempo check does there: the control path is
// single-word stores, a rewiring is a render plan handed over whole, the
// meters are handed over under their own locks, and the held levels and the
// crossfader's edge flag that the audible test reads are atomic words.
TEST (MixerConcurrency, ControlsAndMetersWhileRendering)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    auto* channelMeter = m.getChannelLevelMeter (0);
    auto* masterMeter = m.getMasterLevelMeter();
    const auto tone = testkit::sine (440.0, 44100.0, 512, 0.5);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        auto buffer = rig.makeBlockBuffer();
        while (! stop.load (std::memory_order_acquire))
        {
            for (int c = 0; c < 4; ++c)
                buffer.copyFrom (c, 0, tone.data(), 512);
            rig.processBlock (buffer);
            m.isChannelAudible (0);
            m.isChannelAudible (1);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    for (int i = 0; i < 300 || blocks.load() < 50; ++i)
    {
        const float x = (float) (i % 100) / 100.0f;
        m.setEqualizer (i % 2, i % 3, x);
        m.setChannelFader (i % 2, 1.0f - x);
        m.setCrossFader (x);
        m.setDigitalTrim (i % 2, x);
        m.setMasterVolume (x);
        m.setHeadphoneCue (0, i % 2 == 0);
        m.setRateHeadphoneCueMix (x);
        m.setEqualizerMode (i % 40 == 0 ? (i / 40) % 4 : m.getEqualizerMode());
        m.setCrossFaderAssign (1, i % 3);
        if (i % 50 == 0)
            m.getChannelLevelMeter (1);
        if (i % 100 == 70)
            m.setMixerEnabled (! m.isMixerEnabled());
        int bar = 0, hold = 0;
        channelMeter->getLevel (&bar, &hold, 0);
        masterMeter->getMaxLevel (&bar, &hold);
        rig.tickMeters();
        m.isChannelAudible (0);
        std::this_thread::yield();
    }
    stop.store (true, std::memory_order_release);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}
