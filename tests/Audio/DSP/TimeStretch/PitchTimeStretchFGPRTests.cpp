/*
 * Renders sine tones through the key-shifting engine, whose worker thread produces the shifted
 * sound, and checks pitch, level, tempo, clamping and the restart log. The engine reaches the disk
 * through a global documents folder, so the cases that use it first point that folder at a
 * temporary one. Tone measurements wait for the worker between blocks, while the log case
 * deliberately lets the blocks outrun it.
 */
#include "StretchHarness.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_PitchTimeStretchFGPR.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using stretchtest::SignalSource;

namespace
{
// Declare it before the engine in a test, so that the engine is destroyed while the folder is
// still set. The member order matters too: root is built from folder, so folder has to be declared
// first.
struct DocumentsInTemporaryFolder
{
    DocumentsInTemporaryFolder()
        : root (folder.file ("Documents"))
    {
        root.createDirectory();
        platform::DocumentsFolder::set (root.getFullPathName());
    }
    ~DocumentsInTemporaryFolder()
    {
        // Runs before the members are destroyed, so the global setting stops naming the temporary
        // folder first.
        platform::DocumentsFolder::set ({});
    }
    testkit::TemporaryFolder folder;
    juce::File root;
};

// Speed is set before reset, so the engine restarts at the requested tempo. With pacing off and
// the callback waiting for the worker to go idle, the result does not hinge on thread timing.
stretchtest::Rendering renderOffline (dsp::PitchTimeStretchFGPR& engine, int start, int blocks, double speed)
{
    engine.setWorkerPacing (false);
    engine.setSpeed (true, speed);
    engine.reset (start);
    return stretchtest::renderEngine (engine, start, blocks, 512, speed,
                                      [&] (int) { engine.waitUntilWorkerIdle (5000); });
}
} // namespace

TEST (PitchTimeStretchFGPR, KeyShiftMovesAToneByTheSemitonesAndKeepsTheTempo)
{
    DocumentsInTemporaryFolder documents;
    for (const double speed : { 1.0, 1.08 })
        for (const int semitones : { -12, -3, -1, 1, 3, 12 })
        {
            SCOPED_TRACE (testing::Message() << "speed " << speed << " semitones " << semitones);
            auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 220500, 0.5));
            dsp::PitchTimeStretchFGPR engine;
            engine.prepare (1024);
            engine.setAudioSource (source);
            // Twelve semitones either way give exactly 2.0 and 0.5, the ends of the allowed range;
            // 3 semitones give about 1.189, so 440 Hz should become about 523.3 Hz.
            engine.setPitch (false, std::pow (2.0, semitones / 12.0));
            const auto r = renderOffline (engine, 1000, 160, speed);
            EXPECT_TRUE (engine.isPlayingWorkerOutput());
            const auto steady = stretchtest::leftOf (r.output, 8192);
            const double expected = 440.0 * std::pow (2.0, semitones / 12.0);
            EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), expected), 0.0, 1.0);
            // At speed 1.08 the 81920 output frames should move the position by about 88474 source
            // frames, whatever the key shift.
            EXPECT_NEAR (testkit::rmsDb (steady), testkit::rmsDb (testkit::sine (440.0, 44100.0, 4096, 0.5)), 3.0);
            // The position reported is the one heard: the tempo holds to a
            // few frames over the 160 blocks.
            EXPECT_NEAR ((double) (r.positionsAfter.back() - 1000), speed * 160 * 512, 4.0);
        }
}

TEST (PitchTimeStretchFGPR, PitchIsClampedToAnOctaveEachWay)
{
    DocumentsInTemporaryFolder documents;
    dsp::PitchTimeStretchFGPR engine;
    engine.setPitch (false, 3.0);
    EXPECT_EQ (engine.getPitch(), 2.0);
    engine.setPitch (false, 0.25);
    EXPECT_EQ (engine.getPitch(), 0.5);
}

TEST (PitchTimeStretchFGPR, RestartsAreLoggedOnlyWhenTheSwitchFileExists)
{
    DocumentsInTemporaryFolder documents;
    const auto folder = documents.root.getChildFile ("tessaloom");
    const auto logFile = folder.getChildFile ("PitchShiftError.txt");

    // Builds a new engine on every call, so the two runs share nothing but the documents folder.
    // Unlike renderOffline it never waits for the worker, which lets the stall take effect.
    const auto run = [] {
        auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 44100, 0.5));
        dsp::PitchTimeStretchFGPR engine;
        engine.prepare (1024);
        engine.setAudioSource (source);
        engine.stallWorkerForTesting (300); // the first lead-in ends without worker output
        engine.setSpeed (true, 1.0);
        engine.reset (0);
        std::vector<vqxfrm::Float2> block (512);
        int position = 0;
        for (int b = 0; b < 12; ++b)
            position = engine.operate (position, block.data(), 512, nullptr, false);
    };

    run();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (logFile.exists());

    // The file's presence alone is the switch. It is created between runs, so this covers an
    // engine that starts with it in place, not one already running.
    folder.getChildFile ("debugPitchShift").create();
    run();
    ASSERT_TRUE (logFile.existsAsFile());
    const auto text = logFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("--- Log at "));
    EXPECT_TRUE (text.contains ("reset1 : "));
}
