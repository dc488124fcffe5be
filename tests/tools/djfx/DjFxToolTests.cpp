/*
 * Runs the program at DJFX_PATH as a child process on synthesised WAV input and judges it by its
 * exit code, its printed text and the samples it writes. A test builds a signal, stores it with
 * writeWav, starts the program through djfx and gets the result back with readLeft. The input
 * carries the same signal in both channels, and of the result just the left one is examined. Exit
 * code and length are asserted before samples are looked at, because readLeft gives an empty
 * vector for a file it cannot open.
 */
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// The fatal assertions here return from this helper alone. The calling test carries on, already
// marked as failed, so later assertions may fail as a consequence.
void writeWav (const juce::File& file, const std::vector<float>& samples, int bits = 16)
{
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once createWriterFor has succeeded. Releasing before the null
    // check would leak the stream on failure, and not releasing at all would delete it twice.
    stream.release();
    const float* channels[2] = { samples.data(), samples.data() };
    // The file is complete only after the writer is destroyed at the end of this function, when
    // the WAV header gets its final sizes. That happens before the tool is started.
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) samples.size()));
}

// Leaves bits untouched when no reader opens the file, so callers start it at 0.
std::vector<float> readLeft (const juce::File& file, int& bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    bits = (int) reader->bitsPerSample;
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    // Integer formats are converted to floats in the range -1 to 1 and float formats are taken as
    // they are, so results compare alike whatever the bit depth.
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

testkit::ToolRun djfx (const juce::StringArray& arguments)
{
    // The time limit is in milliseconds: two minutes for one run.
    return testkit::runTool (DJFX_PATH, arguments, 120000);
}
} // namespace

TEST (DjFxTool, MultiEchoRepeatsAnImpulseOnTheBeatAndReportsThePoints)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    std::vector<float> input (44100 * 3, 0.0f);
    input[44100] = 0.5f;   // a second in, after the turn-on at beat 0
    writeWav (in, input);

    // At 120 BPM a beat lasts 500 ms, so half a beat is 250 ms or 11025 frames. A block value of
    // 441 divides that exactly 25 times, which puts the grid points on multiples of it.
    const auto run = djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", "multi", "--effect", "1",
                             "--bpm", "120", "--beat", "1/2", "--level", "0.5", "--block", "441" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    int bits = 0;
    const auto result = readLeft (out, bits);
    // Must be fatal, since the fixed indexes below would run past the end of a shorter result.
    ASSERT_EQ (result.size(), input.size());
    // The input was written with 16 bits, so this shows that the output depth does not follow the
    // input.
    EXPECT_EQ (bits, 32);
    EXPECT_NEAR (result[44100], 0.5f, 1e-4f);
    // The first echo has two thirds of the impulse and each later one 0.7 of the one before:
    // 0.333, 0.233, 0.163 and 0.114 at frames 55125, 66150, 77175 and 88200.
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR (result[(size_t) (44100 + k * 11025)], 0.5 * 0.6666667 * std::pow (0.7, k - 1), 0.01) << k;

    // Turn-on and quantise points on the half-beat grid, in frames.
    EXPECT_NE (run.output.find ("on "), std::string::npos) << run.output;
    // Frames 22050 and 33075 are the second and third multiples of 11025, and 60000 / 120 / 2
    // gives the 250 ms.
    EXPECT_NE (run.output.find ("point 22050 beat-ms 250.0000"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("point 33075 beat-ms 250.0000"), std::string::npos) << run.output;
}

TEST (DjFxTool, RefusesBadArgumentsAndTypesOutsideTheTables)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    // A valid input, so that the refusals below come from the arguments and not from the file.
    writeWav (in, std::vector<float> (4410, 0.0f));
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--effect", "1", "--beat", "0/4" }).exitCode, 2);
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--effect", "99" }).exitCode, 2);
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--effect", "12", "--layer", "colour" }).exitCode, 2);
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--effect", "3", "--layer", "release" }).exitCode, 2);
    // The arguments are well formed here and the input is what fails, hence exit code 1 instead of
    // 2.
    EXPECT_EQ (djfx ({ folder.file ("missing.wav").getFullPathName(), out.getFullPathName(), "--effect", "1" }).exitCode, 1);
    // All five runs name the same output, so this one check shows that none of them left a file
    // behind.
    EXPECT_FALSE (out.existsAsFile());
}

TEST (DjFxTool, BeatDelayByNameRepeatsAnImpulseOnceOneBeatLater)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    std::vector<float> input (44100 * 3, 0.0f);
    input[44100] = 0.5f;
    writeWav (in, input);

    // The pad's DELAY at full level: no dry, one repeat a beat (500 ms) later.
    const auto run = djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", "pad", "--effect", "DELAY",
                             "--bpm", "120", "--beat", "1", "--level", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    int bits = 0;
    const auto result = readLeft (out, bits);
    ASSERT_EQ (result.size(), input.size());
    // The impulse itself has to vanish from its own frame, which tells a fully wet delay from one
    // that mixes in the dry sound.
    EXPECT_NEAR (result[44100], 0.0f, 1e-3f);
    EXPECT_NEAR (result[44100 + 22050], 0.5f, 0.01f);
    // Nothing may come two beats later. An echo with feedback would pass the check before this one
    // and fail here.
    EXPECT_NEAR (result[44100 + 2 * 22050], 0.0f, 1e-3f);
    EXPECT_EQ (run.output.find ("point 0 "), std::string::npos) << "building the effect is not a quantise point";
}

TEST (DjFxTool, RunsTheRollsTransAndPanOfThePadLayer)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    std::vector<float> input (44100 * 2);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (0.3 * std::sin (2.0 * M_PI * 220.0 * (double) i / 44100.0));
    writeWav (in, input);
    // The seven runs share one output path. The exit code is therefore asserted before reading, as
    // a failed run could leave the file of the effect before it in place.
    for (const char* effect : { "ROLL", "SLIP ROLL", "REV ROLL", "TRANS", "PAN", "UP ECHO", "SPIRAL" })
    {
        const auto run = djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", "pad", "--effect", effect,
                                 "--bpm", "120", "--beat", "1/2" });
        ASSERT_EQ (run.exitCode, 0) << effect << ": " << run.output;
        int bits = 0;
        const auto result = readLeft (out, bits);
        ASSERT_EQ (result.size(), input.size()) << effect;
        // No waveform is expected here, just the right length and no NaN or infinity, which a
        // faulty feedback path or division would spread through the output.
        for (float x : result)
            ASSERT_TRUE (std::isfinite (x)) << effect;
    }
}

TEST (DjFxTool, RunsThePitchRobotAndReleaseEffects)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    std::vector<float> input (44100 * 3);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (0.3 * std::sin (2.0 * M_PI * 230.0 * (double) i / 44100.0));
    writeWav (in, input);
    // The knob differs by case (colour, level or time), so each row carries its option name
    // together with the value.
    const struct
    {
        const char *layer, *effect, *knob, *value;
        bool silentEnd;
    } runs[] = { { "colour", "PITCH", "--color", "0", false },     { "colour", "CFX AUTO TUNE", "--color", "0.55", false },
                 { "pad", "PITCH", "--color", "1", false },        { "pad", "ROBOT", "--level", "0.8", false },
                 { "multi", "ROBOT", "--level", "0.3", false },    { "multi", "PITCH", "--level", "1", false },
                 { "release", "VINYLBRAKE", "--time-ms", "500", true }, { "release", "BACKSPIN", "--time-ms", "500", true } };
    for (const auto& r : runs)
    {
        const auto run = djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", r.layer, "--effect", r.effect,
                                 "--bpm", "120", r.knob, r.value, "--on-ms", "1000" });
        ASSERT_EQ (run.exitCode, 0) << r.layer << " " << r.effect << ": " << run.output;
        int bits = 0;
        const auto result = readLeft (out, bits);
        ASSERT_EQ (result.size(), input.size()) << r.effect;
        double energy = 0.0;
        for (float x : result)
        {
            ASSERT_TRUE (std::isfinite (x)) << r.effect;
            energy += (double) x * x;
        }
        // The dry input has about 132300 * 0.3 * 0.3 / 2 = 5950, and a single second of it about
        // 1985. The limit of 100 catches a nearly silent result without fixing the level of an
        // effect.
        EXPECT_GT (energy, 100.0) << r.effect;
        if (r.silentEnd)
        {
            // Braked or spun to a stop well before the end of the file.
            for (size_t i = result.size() - 4410; i < result.size(); ++i)
                ASSERT_EQ (result[i], 0.0f) << r.effect << " frame " << i;
        }
    }
}

TEST (DjFxTool, DrivesEachLayerOfTheUnitsByTypeOrName)
{
    testkit::TemporaryFolder folder;
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    // A second of a 330 Hz tone in bursts, then a second of silence for tails.
    std::vector<float> input (44100 * 2, 0.0f);
    // Integer division cuts the second into slots of 100 ms: frames 0 to 4409 sound, 4410 to 8819
    // are silent, and so on.
    for (size_t i = 0; i < 44100; ++i)
        input[i] = (i / 4410) % 2 == 0 ? (float) (0.4 * std::sin (2.0 * M_PI * 330.0 * (double) i / 44100.0)) : 0.0f;
    writeWav (in, input);

    struct Case
    {
        juce::StringArray arguments;
    };
    const Case cases[] = {
        { { "--layer", "colour", "--effect", "CRUSH", "--color", "1", "--param", "1" } },
        { { "--layer", "colour", "--effect", "REVERB", "--color", "0.9" } },
        { { "--layer", "colour", "--effect", "7", "--color", "0.1" } },
        { { "--layer", "multi", "--effect", "REVERB", "--beat", "2", "--level", "0.9" } },
        { { "--layer", "multi", "--effect", "SPIRAL", "--beat", "1/4" } },
        { { "--layer", "pad", "--effect", "FILTER(OLD)", "--color", "0.3" } },
        { { "--layer", "pad", "--effect", "GATE COMP", "--color", "1" } },
        { { "--layer", "release", "--effect", "RELEASEECHO", "--beat", "1/4", "--off-ms", "800" } },
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // Both inserts go to index 0, so the output path has to be inserted first to end up
        // second, behind the input path.
        arguments.insert (0, out.getFullPathName());
        arguments.insert (0, in.getFullPathName());
        arguments.addArray ({ "--bpm", "120" });
        const auto run = djfx (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.arguments.joinIntoString (" ") << ": " << run.output;
        int bits = 0;
        const auto result = readLeft (out, bits);
        ASSERT_EQ (result.size(), input.size()) << c.arguments.joinIntoString (" ");
        double difference = 0.0;
        for (size_t i = 0; i < result.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (result[i])) << c.arguments.joinIntoString (" ");
            difference += (result[i] - input[i]) * (result[i] - input[i]);
        }
        // Every case changes the sound audibly.
        EXPECT_GT (10.0 * std::log10 (difference / (double) result.size() + 1e-20), -50.0)
            << c.arguments.joinIntoString (" ");
    }
    // Knobs a layer does not have, and names it does not know, are refused.
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", "colour", "--effect", "JET", "--level",
                       "0.5" })
                   .exitCode,
               2);
    EXPECT_EQ (djfx ({ in.getFullPathName(), out.getFullPathName(), "--layer", "release", "--effect", "JET" }).exitCode, 2);
}
