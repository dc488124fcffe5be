/*
 * Drives the djmix tool as a separate process and judges it by exit code, printed text and the
 * audio it renders. A typical test writes tracks and a timed command script into a temporary
 * folder, runs the tool, reads the WAV file back and measures tone levels, frequencies or click
 * positions. Decks that must be told apart play different frequencies, so one mixed channel shows
 * how loud each of them is. Bad options are expected to exit with 2, and script lines that cannot
 * be carried out with 1. Windows for measuring start some time after a command, so that
 * transitions stay out of the result.
 */
#include "support/ToolProcess.h"
// djmix as a user runs it: options, script errors by line, a mix of two
// decks through the DJ mixer written as a WAV file by the offline device, and
// the mixer's controls and output pairs heard in that file.
#include "Audio/AudioSource/paging/PagingTestSupport.h"

#include "support/Signals.h"
#include "support/TimecodeSignal.h"
#include "support/ToneMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace
{
// Rate of the generated tracks and of the expected output, in frames per second. Frame positions
// throughout are derived from it: 400 ms is 17640 frames and one beat at 120 BPM is 22050.
constexpr int kRate = 44100;

testkit::ToolRun runDjmix (const juce::StringArray& arguments)
{
    return testkit::runTool (DJMIX_PATH, arguments, 300000);
}

// Reads a whole WAV file into memory. If no reader can be made, the buffer comes back empty and
// `rate` keeps the caller's value, so callers should check the exit code or the number of samples
// before they index into the result.
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::AudioBuffer<float> audio;
    juce::WavAudioFormat format;
    // The stream is released because the reader takes over the raw pointer; the `true` makes JUCE
    // delete the stream as well when no reader can be created.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return audio;
    rate = reader->sampleRate;
    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The name is fixed, so a second script in the same folder replaces the first. Tests that use
// several scripts must run the tool on one before they write the next.
juce::File writeScript (const testfiles::TempFolder& folder, const juce::String& text)
{
    auto file = folder.file ("mix.txt");
    file.replaceWithText (text);
    return file;
}

TEST (DjMixTool, HelpListsEveryCommand)
{
    const auto result = runDjmix ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const char* command : { "load", "play", "pause", "tempo", "mastertempo", "bend", "slope", "scratch",
                                 "stopscratch", "vinylrates", "vinyl", "eject", "scan", "stopscan", "mssearch",
                                 "autocue", "autocuelevel", "jogchain", "jog", "jogtouch", "jogpause", "jogset" })
        EXPECT_NE (result.output.find (std::string ("  ") + command), std::string::npos) << command;
    // The trailing space makes the whole word count: without it "  eq" would be found in "
    // eqmode" and "  master" in "  mastercue", and a missing command could go unnoticed.
    for (const char* command : { "mixer", "trim", "digitaltrim", "trimgain", "eq", "eqmode", "fader", "fadercurve",
                                 "xfader", "xfadercurve", "assign", "mute", "cue", "mastercue", "hpmix", "hplevel",
                                 "master", "mastervolume", "outputmute", "samplervolume", "samplercue", "launch",
                                 "forcestop", "switch", "route" })
        EXPECT_NE (result.output.find (std::string ("  ") + command + " "), std::string::npos) << command;
    EXPECT_NE (result.output.find ("--out"), std::string::npos);
}

TEST (DjMixTool, HelpListsTheSlipQuantiseAndSlicerCommands)
{
    const auto result = runDjmix ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    // The argument forms are part of the expected text here, so a change to the words a command
    // accepts in the help has to be repeated in this list.
    for (const char* command : { "slip on|off", "reverse", "forward", "slipreverse", "quantize on|off", "dvs on|off",
                                 "dvsmode internal|relative|absolute", "needledrop on|off", "calibrate", "noisecal",
                                 "qmode wait|move", "qunit BEATS", "slicer on|off", "slice N", "release",
                                 "slicermode loop|follow" })
        EXPECT_NE (result.output.find (std::string ("  ") + command), std::string::npos) << command;
}

TEST (DjMixTool, BadOptionsExitWithTwo)
{
    testfiles::TempFolder folder;
    const auto script = writeScript (folder, "0 deck1 play\n");
    const auto out = folder.file ("out.wav").getFullPathName();
    // One mistake per run, with a script that is valid in itself: an unknown option, a number with
    // a letter behind it, a word in place of a number, an unknown output pair and a missing output
    // path. The script therefore cannot be the cause of the exit code.
    for (const auto& arguments : { juce::StringArray { script.getFullPathName(), out, "--bogus" },
                                   juce::StringArray { script.getFullPathName(), out, "--block", "12x" },
                                   juce::StringArray { script.getFullPathName(), out, "--length-ms", "ten" },
                                   juce::StringArray { script.getFullPathName(), out, "--out", "speakers" },
                                   juce::StringArray { script.getFullPathName() } })
        EXPECT_EQ (runDjmix (arguments).exitCode, 2) << arguments.joinIntoString (" ");
}

TEST (DjMixTool, ABadLineFailsWithItsNumber)
{
    testfiles::TempFolder folder;
    const auto out = folder.file ("out.wav");
    const struct
    {
        const char* script;
        // Text that must occur in the output. Where a line could fail for more than one reason,
        // the entry goes past the number and includes the start of the message, as with the two
        // jog entries, one a usage error and the other a deck without a jogchain.
        const char* line;
    } cases[] = {
        { "# a mix\n0 deck1 play\n\n100 deck3 play\n", "line 4" },
        { "0 deck1 play\n5 deck1 tempo fast\n", "line 2" },
        { "0 deck2 jump 10\n", "line 1" },
        { "0 deck1 vinylrates 1\n", "line 1" },
        { "x deck1 play\n", "line 1" },
        { "0 deck1 mastertempo maybe\n", "line 1" },
        { "0 mixer xfader 0.5\n10 mixer xfader 1.5\n", "line 2" },
        { "0 mixer eq deck1 bass 0.5\n", "line 1" },
        { "0 mixer fader deck3 1\n", "line 1" },
        { "0 mixer trim deck1\n", "line 1" },
        { "0 mixer eqmode 1.5\n", "line 1" },
        { "0 mixer wobble 1\n", "line 1" },
        { "0 sampler launch\n", "line 1: usage" },
        { "0 sampler route 1 3\n", "line 1: usage" },
        { "0 sampler mode 1 1 forever\n", "line 1: usage" },
        { "0 sampler spin 1\n", "line 1: unknown sampler command" },
        { "0 sampler launch 17\n", "line 1: the sampler has no track 17" },
        { "0 sampler switch 1 9\n", "line 1: the sampler's tracks have no slot 9" },
        { "0 sampler load 1 1 missing.wav\n", "line 1: no reader opens missing.wav" },
        // A fresh mixer is already on: the mixer refuses, and says so.
        { "0 deck1 play\n0 mixer mixer on\n", "line 2: the mixer refused mixer" },
        { "0 deck1 qmode later\n", "line 1" },
        { "0 deck1 slicermode loop\n0 deck1 slicermode loop|follow\n", "line 2" },
        { "0 deck1 slip maybe\n", "line 1" },
        { "0 deck1 slice 9\n", "line 1: slice takes a unit number from 0 to 7" },
        { "0 deck1 jogchain scratch wifi\n", "line 1: usage" },
        { "0 deck1 jogchain scratch usb\n0 deck1 jogset rpm 45\n", "line 2: usage" },
        { "0 deck1 jog 3 0 100\n", "line 1: usage" },
        { "0 deck1 jogchain search ble\n0 deck2 jog 3\n", "line 2: jog needs a jogchain" },
    };
    for (const auto& c : cases)
    {
        const auto script = writeScript (folder, c.script);
        const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << c.script;
        EXPECT_NE (result.output.find (c.line), std::string::npos) << result.output;
        // A failed script must leave no output file. The path is shared by all cases, so a file
        // left by one of them would also fail the cases after it.
        EXPECT_FALSE (out.exists());
    }
}

// Checks the tempo and the sum of two decks in one render. Deck 1 starts alone and deck 2 joins at
// 1000 ms, so the first second serves as the reference for the second.
TEST (DjMixTool, TwoDecksSumOnTheOfflineDevice)
{
    testfiles::TempFolder folder;
    const auto low = pagingtest::writeTrack (folder, "low.wav", pagingtest::FileKind::wav, kRate,
                                             pagingtest::sineSamples (3 * kRate, kRate, 440.0, 0.3));
    const auto high = pagingtest::writeTrack (folder, "high.flac", pagingtest::FileKind::flac, kRate,
                                              pagingtest::sineSamples (3 * kRate, kRate, 1000.0, 0.3));
    // A tempo of 0.06 means 6 % faster, which turns 440 Hz into 440 * 1.06 = 466.4 Hz. At that
    // speed the three-second track still lasts about 2.83 s, so deck 1 does not run out within the
    // 2 s that are rendered.
    const auto script = writeScript (folder, "# two decks\n"
                                             "0 deck1 load " + low.getFullPathName() + "\n"
                                             "0 deck2 load " + high.getFullPathName() + "\n"
                                             "0 deck1 tempo 0.06\n"
                                             "0 deck1 play\n"
                                             "1000 deck2 play\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "2000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0;
    const auto audio = readWav (out, rate);
    EXPECT_EQ (rate, kRate);
    ASSERT_EQ (audio.getNumSamples(), 2 * kRate);

    // First second: deck 1 alone at 466.4 Hz; second second: both.
    const float* left = audio.getReadPointer (0);
    EXPECT_NEAR (testkit::peakFrequency (left + 4096, 32768, kRate), 466.4, 0.5);
    // Two tones of equal level and different frequency add in power: 10 * log10 (2) is 3.01 dB.
    // Both windows begin 4096 frames into their second to leave out the start of a deck, and the
    // later one ends at frame 80964 of 88200.
    const double both = testkit::rmsDb (left + kRate + 4096, 32768);
    const double alone = testkit::rmsDb (left + 4096, 32768);
    EXPECT_NEAR (both - alone, 3.0, 0.5);
}

// The pause at 500 ms comes halfway through a one-second track. An output of about 22050 frames
// therefore shows that the pause ended the mix, since the end of the track would give about 44100.
TEST (DjMixTool, WithoutALengthItStopsWhenTheDecksFallSilent)
{
    testfiles::TempFolder folder;
    const auto track = pagingtest::writeTrack (folder, "a.wav", pagingtest::FileKind::wav, kRate,
                                               pagingtest::sineSamples (kRate, kRate, 440.0, 0.3));
    const auto script = writeScript (folder, "0 deck1 load " + track.getFullPathName() + "\n0 deck1 play\n"
                                             "500 deck1 pause\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    // The tolerance is two blocks of 512 frames, because the tool may notice the silence a little
    // after the pause.
    EXPECT_NEAR (audio.getNumSamples(), kRate / 2, 2 * 512);
}

TEST (DjMixTool, AutoCuedLoadPlaysFromTheFirstSound)
{
    // Silence, then a tone from frame 1000: auto cue parks the deck at 882,
    // so the tone sounds 118 frames after the block the play lands in.
    testfiles::TempFolder folder;
    std::vector<std::int32_t> samples;
    // The tone is a cosine, so frame 1000 is already at full level and the onset is a hard edge; a
    // sine would climb from zero and blur the position. The value is pushed twice because the
    // samples are interleaved stereo.
    for (int i = 0; i < 2 * kRate; ++i)
    {
        const double value = i < 1000 ? 0.0 : 0.5 * std::cos (2.0 * M_PI * 440.0 * (i - 1000) / kRate);
        const auto sample = static_cast<std::int32_t> (std::lround (value * 32767.0));
        samples.push_back (sample);
        samples.push_back (sample);
    }
    const auto track = pagingtest::writeTrack (folder, "onset.wav", pagingtest::FileKind::wav, kRate, samples);
    const auto script = writeScript (folder, "0 deck1 autocue on\n0 deck1 load " + track.getFullPathName()
                                                 + "\n0 deck1 vinylrates 1000 1000\n100 deck1 play\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "300" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    // The mixer's default trim and master lower the tone; its onset is
    // found against its own level.
    const float* left = audio.getReadPointer (0);
    const float peak = audio.getMagnitude (0, 0, audio.getNumSamples());
    ASSERT_GT (peak, 0.01f);
    int first = -1;
    // Stops at the first frame above a tenth of the peak. If there is none, `first` stays -1 and
    // the comparison below fails.
    for (int i = 0; i < audio.getNumSamples() && first < 0; ++i)
        if (std::abs (left[i]) > 0.1f * peak)
            first = i;
    // The play runs before the first 512-frame block at or after 100 ms.
    EXPECT_NEAR (first, 9 * 512 + 118, 2);
}

} // namespace

// ---------------------------------------------------------------- the mixer

namespace
{
// Used both to generate the tracks and, through kTrackDb, to compute the expected levels, so the
// two change together.
constexpr double kSineAmplitude = 0.3;
// The decks' tracks: 0.3 full scale, -10.46 dBFS.
const double kTrackDb = 20.0 * std::log10 (kSineAmplitude);
// Trim step 253 and master step 818: the strip is unity, the master -0.04 dB.
const char* const kNeutralTrim = "0.99215686";   // 253 / 255
// Passed to the tool as text. The fractions are written out so that they fall on a control step,
// because the expected levels below are worked out for exactly these steps and the tolerances go
// down to 0.05 dB.
const char* const kMasterStep818 = "0.79960899"; // 818 / 1023
const char* const kHalfStep127 = "0.49803922";   // 127 / 255

// Level in dBFS of the `frequency` tone in the left channel between two times,
// measured over whole periods.
double toneDb (const juce::AudioBuffer<float>& audio, double fromMs, double toMs, double frequency)
{
    const auto from = static_cast<std::size_t> (fromMs * kRate / 1000.0);
    // Rounds the window down to whole periods, since a part of a period would distort the measured
    // amplitude. For 441 Hz between 200 and 950 ms, 0.75 * 441 = 330.75 becomes 330 periods, or
    // 33000 frames starting at frame 8820. The window must lie inside the buffer; nothing here
    // checks it.
    const auto periods = std::floor ((toMs - fromMs) / 1000.0 * frequency);
    const auto count = static_cast<std::size_t> (std::lround (periods * kRate / frequency));
    const double amplitude = testkit::toneAmplitude (audio.getReadPointer (0) + from, count, frequency, kRate);
    // Stands in for minus infinity when the tone is absent, so that differences between two levels
    // stay finite.
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -400.0;
}

std::vector<std::int32_t> twoTones (int frames, double a, double b)
{
    auto samples = pagingtest::sineSamples (frames, kRate, a, kSineAmplitude);
    const auto second = pagingtest::sineSamples (frames, kRate, b, kSineAmplitude);
    // Both vectors come from the same frame count and have the same size. The sum peaks at no more
    // than 0.6 of full scale, which leaves it within 16 bits.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += second[i];
    return samples;
}

// Outcome of mixTwoTones(). The audio is empty when the run failed, so a test has to assert the
// exit code before it measures.
struct RenderedMix
{
    testkit::ToolRun run;
    juce::AudioBuffer<float> audio;
};

// Two decks with a 440 Hz and a 1 kHz tone, both playing from 0 ms, then
// `commands`; renders `lengthMs` of the output pair `out`.
RenderedMix mixTwoTones (const juce::String& commands, const char* out, int lengthMs)
{
    // The folder lives as long as this call, which is why the rendered audio is read into memory
    // before returning and no file is handed out.
    testfiles::TempFolder folder;
    // Whole seconds of the render plus two, so the tracks outlast it: 1500 ms gives 1 + 2 = 3 s of
    // tone. A track that ended early would look like a muted deck.
    const int frames = (lengthMs / 1000 + 2) * kRate;
    const auto a = pagingtest::writeTrack (folder, "a440.wav", pagingtest::FileKind::wav, kRate,
                                           pagingtest::sineSamples (frames, kRate, 440.0, kSineAmplitude));
    const auto b = pagingtest::writeTrack (folder, "b1000.wav", pagingtest::FileKind::wav, kRate,
                                           pagingtest::sineSamples (frames, kRate, 1000.0, kSineAmplitude));
    // The fixed part ends with a line break, so `commands` can start directly with a time, and it
    // may be empty. Commands at 0 ms stand behind the loads and plays.
    const auto script = writeScript (folder, "0 deck1 load " + a.getFullPathName() + "\n0 deck2 load "
                                                 + b.getFullPathName() + "\n0 deck1 play\n0 deck2 play\n" + commands);
    const auto file = folder.file ("mix.wav");
    RenderedMix mix;
    mix.run = runDjmix ({ script.getFullPathName(), file.getFullPathName(), "--length-ms", juce::String (lengthMs),
                          "--out", out });
    double rate = 0;
    if (mix.run.exitCode == 0)
        mix.audio = readWav (file, rate);
    return mix;
}
} // namespace

TEST (DjMixTool, DecksPlayThroughTheMixerAtItsDefaults)
{
    // Trim step 127 (-8.79 dB) and master step 512 (-11.49 dB).
    const auto mix = mixTwoTones ("", "master", 1000);
    ASSERT_EQ (mix.run.exitCode, 0) << mix.run.output;
    // The two attenuations add up to 20.28 dB, so each tone is expected at about -30.74 dBFS.
    // Measuring both frequencies shows that the two decks have the same defaults.
    EXPECT_NEAR (toneDb (mix.audio, 400, 1000, 440.0), kTrackDb - 20.28, 0.1);
    EXPECT_NEAR (toneDb (mix.audio, 400, 1000, 1000.0), kTrackDb - 20.28, 0.1);
}

TEST (DjMixTool, CrossfaderAtItsEndsAndInTheMiddle)
{
    // The trims and the master are set to known steps first, so the crossfader is the one control
    // left that changes the levels. The assignment is needed for it to act on a deck: deck 1 goes
    // to side a, deck 2 to side b.
    const auto mix = mixTwoTones (juce::String ("0 mixer trim deck1 ") + kNeutralTrim + "\n0 mixer trim deck2 "
                                      + kNeutralTrim + "\n0 mixer master " + kMasterStep818
                                      + "\n0 mixer assign deck1 a\n0 mixer assign deck2 b\n0 mixer xfader 0\n"
                                        "1000 mixer xfader 0.5\n2000 mixer xfader 1\n",
                                  "master", 3000);
    ASSERT_EQ (mix.run.exitCode, 0) << mix.run.output;
    const double neutral = kTrackDb - 0.04;
    // Side A end: deck 1 alone; the middle: both at full (curve 0); side B end: deck 2 alone.
    EXPECT_NEAR (toneDb (mix.audio, 400, 1000, 440.0), neutral, 0.05);
    EXPECT_LT (toneDb (mix.audio, 400, 1000, 1000.0), -90.0);
    // The crossfader moves at 1000 and 2000 ms, and the windows open 100 ms later, so the change
    // itself is not measured.
    EXPECT_NEAR (toneDb (mix.audio, 1100, 2000, 440.0), neutral, 0.05);
    EXPECT_NEAR (toneDb (mix.audio, 1100, 2000, 1000.0), neutral, 0.05);
    EXPECT_LT (toneDb (mix.audio, 2100, 3000, 440.0), -90.0);
    EXPECT_NEAR (toneDb (mix.audio, 2100, 3000, 1000.0), neutral, 0.05);
}

TEST (DjMixTool, IsolatorKillOnTheRecorderFeed)
{
    // One deck with 60 Hz and 1 kHz; the isolator's low band killed at 1 s.
    // The recorder feed is the master before the master volume.
    testfiles::TempFolder folder;
    const auto track = pagingtest::writeTrack (folder, "two.wav", pagingtest::FileKind::wav, kRate,
                                               twoTones (4 * kRate, 60.0, 1000.0));
    // The master at 0.2 is there on purpose: the levels expected below have no term for it, so
    // they hold only if the recorder feed is taken ahead of that control. Trimming the strip to
    // unity removes the other offset.
    const auto script = writeScript (folder, "0 deck1 load " + track.getFullPathName()
                                                 + "\n0 deck1 play\n0 mixer eqmode 0\n0 mixer trim deck1 " + kNeutralTrim
                                                 + "\n0 mixer master 0.2\n1000 mixer eq deck1 low 0\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "2500", "--out",
                                    "recorder" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    EXPECT_NEAR (toneDb (audio, 300, 1000, 60.0), kTrackDb, 0.05);
    EXPECT_NEAR (toneDb (audio, 300, 1000, 1000.0), kTrackDb, 0.05);
    // Compares the low tone with itself before the kill, so just the isolator's effect remains:
    // -54 dB is about 0.002 of the amplitude. The 1 kHz tone is checked next to it, because a kill
    // that lowered the whole deck would pass this line too.
    EXPECT_NEAR (toneDb (audio, 1300, 2500, 60.0) - toneDb (audio, 300, 1000, 60.0), -54.0, 0.3);
    EXPECT_NEAR (toneDb (audio, 1300, 2500, 1000.0), kTrackDb, 0.1);
}

TEST (DjMixTool, HeadphonesCarryTheCuedDeckWhateverItsFaders)
{
    // Deck 1 is taken out of the master twice, by its fader at 0 and by the crossfader at the far
    // side, and must still reach the headphones through its cue. Deck 2 stays audible in the
    // master, so its absence at hpmix 0 also shows that no master signal gets into the headphones.
    const auto mix = mixTwoTones (juce::String ("0 mixer trim deck1 ") + kNeutralTrim + "\n0 mixer trim deck2 "
                                      + kNeutralTrim + "\n0 mixer cue deck1 on\n0 mixer hplevel " + kHalfStep127
                                      + "\n0 mixer hpmix 0\n0 mixer fader deck1 0\n0 mixer assign deck1 a\n"
                                        "0 mixer xfader 1\n",
                                  "headphones", 1000);
    ASSERT_EQ (mix.run.exitCode, 0) << mix.run.output;
    // Level step 127 is (125/251)^2.6, -15.74 dB; deck 2 is not cued.
    EXPECT_NEAR (toneDb (mix.audio, 400, 1000, 440.0), kTrackDb - 15.74, 0.05);
    EXPECT_LT (toneDb (mix.audio, 400, 1000, 1000.0), -90.0);
}

TEST (DjMixTool, MixerOffPutsDeckTwoOnTheHeadphonePairAndOnRestores)
{
    const auto mix = mixTwoTones ("0 mixer fader deck2 0.5\n1000 mixer mixer off\n2000 mixer mixer on\n", "headphones",
                                  3000);
    ASSERT_EQ (mix.run.exitCode, 0) << mix.run.output;
    // On: nothing is cued. Off: deck 2 alone through its limiter, its strip
    // neutral (trim 0.5, step 128 of the trim curve; fader full). On again:
    // silent headphones.
    const double trimStep128 = 1.0 / 30.0 + 94.0 * 0.6 / 169.0;
    EXPECT_LT (toneDb (mix.audio, 400, 1000, 1000.0), -90.0);
    EXPECT_NEAR (toneDb (mix.audio, 1300, 2000, 1000.0), kTrackDb + 20.0 * std::log10 (trimStep128), 0.05);
    EXPECT_LT (toneDb (mix.audio, 1300, 2000, 440.0), -90.0);
    EXPECT_LT (toneDb (mix.audio, 2300, 3000, 1000.0), -90.0);

    // The master after the mode switches: deck 2's fader is back at 0.5.
    const auto master = mixTwoTones ("0 mixer fader deck2 0.5\n0 mixer fader deck1 0\n300 mixer mixer off\n"
                                     "600 mixer mixer on\n",
                                     "master", 1500);
    ASSERT_EQ (master.run.exitCode, 0) << master.run.output;
    EXPECT_LT (toneDb (master.audio, 900, 1500, 440.0), -90.0);
    // Compares two stretches of the same render, before the mixer goes off at 300 ms and after it
    // comes back at 600 ms, so no absolute level is needed. Equal levels mean that the earlier
    // fader value was restored.
    EXPECT_NEAR (toneDb (master.audio, 900, 1500, 1000.0), toneDb (master.audio, 150, 300, 1000.0), 0.05);
}

// The sampler's clips through the mixer's sampler channel: launched, switched
// to another slot, routed between its master-out pairs, heard on the
// headphones through the channel's cue.
class DjMixSampler : public ::testing::Test
{
protected:
    // Half-second clips, 22050 frames: short enough to have played out before a command at 1000
    // ms, and long enough to cover the measuring windows.
    void SetUp() override
    {
        low = pagingtest::writeTrack (folder, "low.wav", pagingtest::FileKind::wav, kRate,
                                      pagingtest::sineSamples (kRate / 2, kRate, 440.0, 0.3));
        high = pagingtest::writeTrack (folder, "high.wav", pagingtest::FileKind::wav, kRate,
                                       pagingtest::sineSamples (kRate / 2, kRate, 1000.0, 0.3));
    }

    // Renders one script and returns its audio. A fatal gtest assertion cannot be used in a
    // function that returns a value, so a bad exit code is recorded with EXPECT and the callers
    // check the number of samples themselves. Script and output keep the same names on each call.
    juce::AudioBuffer<float> mix (const juce::String& script, const juce::StringArray& options = {})
    {
        const auto out = folder.file ("mix.wav");
        juce::StringArray arguments { writeScript (folder, script).getFullPathName(), out.getFullPathName() };
        arguments.addArray (options);
        const auto result = runDjmix (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        double rate = 0;
        return readWav (out, rate);
    }

    testfiles::TempFolder folder;
    juce::File low, high;
};

TEST_F (DjMixSampler, ALaunchedClipPlaysAndASwitchPlaysTheOtherSlot)
{
    // The launch at 100 ms is frame 4410, so the first clip ends near frame 26460 and the silence
    // is measured from 28000. The switch at frame 44100 starts the second clip by itself, with no
    // further launch, which puts the end at 66150 plus a few blocks.
    const auto audio = mix ("0 sampler load 1 1 " + low.getFullPathName() + "\n"
                            "0 sampler load 1 2 " + high.getFullPathName() + "\n"
                            "100 sampler launch 1\n"
                            "1000 sampler switch 1 2\n");
    // Without a length the mix ends when the second clip has played out.
    EXPECT_GE (audio.getNumSamples(), kRate + kRate / 2);
    EXPECT_LE (audio.getNumSamples(), kRate + kRate / 2 + 4 * 512);
    ASSERT_GT (audio.getNumSamples(), kRate + 8192);
    const float* left = audio.getReadPointer (0);
    EXPECT_LT (testkit::rmsDb (left, 4410), -90.0);
    // This window has a quarter of the 32768 frames used for the decks and resolves frequencies
    // less finely, hence the tolerance of 5 Hz; the two clips are 560 Hz apart.
    EXPECT_NEAR (testkit::peakFrequency (left + 6000, 8192, kRate), 440.0, 5.0);
    // The one-shot has ended before the switch: silence between.
    EXPECT_LT (testkit::rmsDb (left + 28000, 8192), -90.0);
    EXPECT_NEAR (testkit::peakFrequency (left + kRate + 1024, 8192, kRate), 1000.0, 5.0);
}

TEST_F (DjMixSampler, RoutingCueAndVolumeReachTheirOutputs)
{
    const auto clip = "0 sampler load 1 1 " + low.getFullPathName() + "\n0 sampler launch 1\n";
    // `lines` goes ahead of the clip's load and launch, so a setting at 0 ms is in place before
    // the clip sounds. In the third case a line for 10 ms precedes lines for 0 ms: the script need
    // not be sorted by time.
    const struct
    {
        const char* lines;
        const char* out;
        bool heard;
    } cases[] = {
        { "", "master", true },
        // The mixer's sampler channel mixes the sampler's first pair.
        { "0 sampler route 1 2\n", "master", false },
        { "0 sampler route 1 2\n10 sampler route 1 1\n", "master", true },
        { "0 sampler volume 0\n", "master", false },
        { "0 mixer samplervolume 0\n", "master", false },
        { "", "headphones", false },
        // The mixer's sampler cue sends its channel to the headphones.
        { "0 mixer samplercue on\n", "headphones", true },
    };
    for (const auto& c : cases)
    {
        const auto audio = mix (juce::String (c.lines) + clip, { "--out", c.out, "--length-ms", "400" });
        ASSERT_EQ (audio.getNumSamples(), 17640) << c.lines << c.out;
        // The window ends at frame 12288, about 279 ms, while the half-second clip is still
        // playing. The limits of -40 and -90 dB are far apart because the question here is whether
        // the clip is heard, not how loud it is.
        const double level = testkit::rmsDb (audio.getReadPointer (0) + 4096, 8192);
        if (c.heard)
            EXPECT_GT (level, -40.0) << c.lines << c.out;
        else
            EXPECT_LT (level, -90.0) << c.lines << c.out;
    }
}

// ------------------------------------------------------------- slip mode

namespace
{
// Deck 1 plays a 441 Hz tone, deck 2 the same tone upside down, both from
// 0 ms: the mix is silent exactly while the decks stand at the same sample.
// Deck 1 scratches backward from 1000 to 3000 ms; `slip` is its slip mode.
juce::AudioBuffer<float> scratchAgainstInvertedTwin (const char* slip)
{
    testfiles::TempFolder folder;
    // A track and its negated copy add up to zero when both decks play in step at the same level.
    // The tracks last 8 s against 5 s of output, so neither deck reaches its end.
    auto tone = pagingtest::sineSamples (8 * kRate, kRate, 441.0, kSineAmplitude);
    auto inverted = tone;
    for (auto& s : inverted)
        s = -s;
    const auto a = pagingtest::writeTrack (folder, "tone.wav", pagingtest::FileKind::wav, kRate, tone);
    const auto b = pagingtest::writeTrack (folder, "inverted.wav", pagingtest::FileKind::wav, kRate, inverted);
    // Apart from the slip mode the two decks get the same settings and start at the same time,
    // since any other difference between them would keep the mix from cancelling even before the
    // scratch.
    const auto script = writeScript (folder, "0 deck1 load " + a.getFullPathName() + "\n0 deck2 load "
                                                 + b.getFullPathName() + "\n0 deck1 vinyl off\n0 deck2 vinyl off\n"
                                                 + "0 deck1 slip " + slip + "\n0 deck1 play\n0 deck2 play\n"
                                                 + "1000 deck1 scratch -0.5\n3000 deck1 stopscratch\n");
    const auto file = folder.file ("mix.wav");
    const auto run = runDjmix ({ script.getFullPathName(), file.getFullPathName(), "--length-ms", "5000" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    double rate = 0;
    // A failed run gives an empty buffer, which the caller's check of the sample count catches
    // before toneDb() reads from it.
    return run.exitCode == 0 ? readWav (file, rate) : juce::AudioBuffer<float>();
}
} // namespace

TEST (DjMixTool, SlipLandsAScratchedDeckBackOnItsUnscratchedTwin)
{
    // The second render differs in the slip mode alone. It is the control: if it cancelled after
    // the scratch too, the silence of the first would prove nothing.
    const auto slipped = scratchAgainstInvertedTwin ("on");
    const auto plain = scratchAgainstInvertedTwin ("off");
    ASSERT_EQ (slipped.getNumSamples(), 5 * kRate);
    ASSERT_EQ (plain.getNumSamples(), 5 * kRate);

    // Before the scratch both mixes cancel; during it both sound.
    EXPECT_LT (toneDb (slipped, 200, 950, 441.0), kTrackDb - 60.0);
    EXPECT_GT (toneDb (slipped, 1500, 2900, 441.0), kTrackDb - 40.0);
    // After the release the slipped deck stands on its twin's sample again
    // (the two cancel); without slip it plays on two seconds apart.
    EXPECT_LT (toneDb (slipped, 3100, 5000, 441.0), kTrackDb - 60.0);
    EXPECT_GT (toneDb (plain, 3100, 5000, 441.0), kTrackDb - 40.0);
}

TEST (DjMixTool, KeySyncShiftsTheFollowingDeckOnlyWithThePitchShifter)
{
    // Both tracks hold the same 440 Hz tone, which is no problem because the leader never plays:
    // what is heard is the follower alone.
    testfiles::TempFolder folder;
    const auto leader = pagingtest::writeTrack (folder, "leader.wav", pagingtest::FileKind::wav, kRate,
                                                pagingtest::sineSamples (4 * kRate, kRate, 440.0, 0.3));
    const auto follower = pagingtest::writeTrack (folder, "follower.wav", pagingtest::FileKind::wav, kRate,
                                                  pagingtest::sineSamples (4 * kRate, kRate, 440.0, 0.3));
    // The leader in 8A stays paused (a paused deck may lead); the follower
    // in 11A aims at 9A, two semitones down.
    const auto script = writeScript (folder, "0 deck1 load " + leader.getFullPathName() + "\n"
                                             "0 deck2 load " + follower.getFullPathName() + "\n"
                                             "50 deck1 key 8A\n"
                                             "50 deck2 key 11A\n"
                                             "100 deck2 keysync on\n"
                                             "100 deck2 play\n");
    // (options, expected tone): the engine's decks refuse key shifts.
    const std::pair<juce::StringArray, double> runs[] = {
        { { "--keyshift" }, 440.0 * std::pow (2.0, -2.0 / 12.0) },
        { {}, 440.0 },
    };
    // The same script runs with and without the pitch shifter. Two semitones down is 440 *
    // 2^(-2/12), about 392 Hz. Without the option the run must still succeed, with the tone left
    // at 440 Hz.
    for (const auto& [options, expected] : runs)
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        const auto out = folder.file ("keysync.wav");
        juce::StringArray arguments { script.getFullPathName(), out.getFullPathName(), "--length-ms", "2500" };
        arguments.addArray (options);
        const auto result = runDjmix (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        double rate = 0;
        const auto audio = readWav (out, rate);
        ASSERT_EQ (audio.getNumSamples(), 2500 * kRate / 1000);
        const float* left = audio.getReadPointer (0);
        // Measures the second from 1 s to 2 s, long after the play at 100 ms. The tolerance of one
        // cent is about 0.23 Hz at 392 Hz.
        const double heard = testkit::medianCrossingFrequency (left + kRate, static_cast<std::size_t> (kRate), kRate);
        EXPECT_NEAR (testkit::cents (heard, expected), 0.0, 1.0) << heard;
    }

    const auto help = runDjmix ({ "--help" });
    for (const char* line : { "  key 1A..12B|none", "  keysync on|off", "--keyshift" })
        EXPECT_NE (help.output.find (line), std::string::npos) << line;
    // Replaces the script used by the loop above, so it has to come after it. 13A lies just past
    // the range 1A..12B named in the help.
    const auto bad = writeScript (folder, "0 deck1 key 13A\n");
    const auto refused = runDjmix ({ bad.getFullPathName(), folder.file ("bad.wav").getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_NE (refused.output.find ("line 1: usage"), std::string::npos) << refused.output;
}

namespace
{
// A timecode record (the system's own format) as a 16-bit stereo WAV file.
juce::File writeTimecode (const testfiles::TempFolder& folder, double startCycles, double speed, double seconds)
{
    testkit::TimecodeSignal turntable;
    // The start is given in cycles of the timecode. The speed is a factor, so 1.06 plays the
    // record 6 % fast.
    turntable.position = startCycles;
    turntable.speed = speed;
    const int frames = static_cast<int> (seconds * kRate);
    std::vector<float> l (static_cast<std::size_t> (frames)), r (static_cast<std::size_t> (frames));
    turntable.fill (l.data(), r.data(), frames);
    std::vector<std::int32_t> samples;
    samples.reserve (static_cast<std::size_t> (frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        // Interleaves left and right and scales them to 16 bits. The two channels differ, unlike
        // in the tone tracks, and their order matters to whatever decodes them.
        samples.push_back (static_cast<std::int32_t> (std::lround (l[static_cast<std::size_t> (i)] * 32767.0f)));
        samples.push_back (static_cast<std::int32_t> (std::lround (r[static_cast<std::size_t> (i)] * 32767.0f)));
    }
    return pagingtest::writeTrack (folder, "timecode.wav", pagingtest::FileKind::wav, kRate, samples);
}
} // namespace

TEST (DjMixTool, ATimecodeDeckFollowsTheRecordOnItsInput)
{
    testfiles::TempFolder folder;
    // The record starts at 20 s and covers 3 * 1.06 = 3.18 s of track, so in absolute mode the
    // deck needs sound from 20 s to beyond 23 s; the 40 s give plenty of room on both sides.
    const auto track = pagingtest::writeTrack (folder, "tone.wav", pagingtest::FileKind::wav, kRate,
                                               pagingtest::sineSamples (40 * kRate, kRate, 441.0, 0.3));
    // The record runs 6 % fast from 20 s on.
    const auto timecode = writeTimecode (folder, 20000.0, 1.06, 3.0);
    // There is no play command: the timecode on the input has to set the deck in motion. The
    // `--dvs deck1` option below is needed as well, since the deck's dvs commands are refused
    // without it.
    const auto script = writeScript (folder, "0 deck1 load " + track.getFullPathName() + "\n"
                                             "0 deck1 dvs on\n"
                                             "0 deck1 dvsmode absolute\n"
                                             "0 deck1 needledrop on\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "3000", "--dvs",
                                    "deck1", "--input", "deck1", timecode.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0;
    const auto audio = readWav (out, rate);
    ASSERT_EQ (audio.getNumSamples(), 3 * kRate);
    // The deck plays the tone at the record's speed once it follows it.
    const float* left = audio.getReadPointer (0);
    // 441 * 1.06 is 467.46 Hz. The first second is skipped to give the deck time to lock on, and
    // the window ends at frame 109636 of 132300.
    EXPECT_NEAR (testkit::peakFrequency (left + kRate, 65536, kRate), 441.0 * 1.06, 1.0);
}

TEST (DjMixTool, TimecodeCommandsNeedATimecodeDeck)
{
    testfiles::TempFolder folder;
    const auto timecode = writeTimecode (folder, 20000.0, 1.0, 0.5);
    const auto out = folder.file ("mix.wav").getFullPathName();
    for (const char* line : { "0 deck1 dvs on\n", "0 deck1 dvsmode relative\n", "0 deck1 calibrate\n" })
    {
        const auto script = writeScript (folder, line);
        const auto result = runDjmix ({ script.getFullPathName(), out, "--length-ms", "100" });
        EXPECT_EQ (result.exitCode, 1) << line;
        EXPECT_NE (result.output.find ("deck1 has no timecode control"), std::string::npos) << result.output;
    }
    // Two kinds of failure are kept apart. An input for a deck without `--dvs`, or a deck that
    // does not exist, is a wrong use of the options and gives 2; an input file that is not there
    // gives 1, although the options are well formed.
    const auto script = writeScript (folder, "0 deck1 dvs on\n");
    EXPECT_EQ (runDjmix ({ script.getFullPathName(), out, "--input", "deck1", timecode.getFullPathName() }).exitCode, 2);
    EXPECT_EQ (runDjmix ({ script.getFullPathName(), out, "--dvs", "deck3" }).exitCode, 2);
    EXPECT_EQ (runDjmix ({ script.getFullPathName(), out, "--dvs", "deck1", "--length-ms", "100", "--input", "deck1",
                           folder.file ("missing.wav").getFullPathName() })
                   .exitCode,
               1);
}

// ---------------------------------------------------------------- sync

namespace
{
// Single-sample clicks on every beat of a steady `bpm` from frame 0.
std::vector<std::int32_t> clickTrackSamples (double bpm, double seconds)
{
    std::vector<std::int32_t> samples (static_cast<std::size_t> (seconds * kRate) * 2, 0);
    // 22050 frames at 120 BPM, about 21338.71 at 124.
    const double spacing = kRate * 60.0 / bpm;
    for (int beat = 0;; ++beat)
    {
        // Computed from the beat number and not by adding up rounded steps, so the error stays
        // below one frame. At 124 BPM beat 3 falls on frame 64016, where three steps of 21338
        // would give 64014.
        const auto frame = static_cast<std::size_t> (std::floor (beat * spacing));
        // Ends at the first beat whose right sample would lie outside the vector; the loop has no
        // other end.
        if (2 * frame + 1 >= samples.size())
            break;
        samples[2 * frame] = samples[2 * frame + 1] = 26000;
    }
    return samples;
}

// Energy of the left channel per second between two times.
double energyPerSecond (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    const float* left = audio.getReadPointer (0);
    double sum = 0.0;
    for (auto i = static_cast<int> (fromSeconds * kRate); i < static_cast<int> (toSeconds * kRate); ++i)
        sum += static_cast<double> (left[i]) * left[i];
    // Dividing by the length lets windows of different size be compared, such as 7 s against 1.5 s
    // below. The end must not lie past the buffer.
    return sum / (toSeconds - fromSeconds);
}

// Onsets of clicks in the left channel, relative to its loudest click;
// bursts closer than `gap` frames count once.
std::vector<int> clickOnsets (const juce::AudioBuffer<float>& audio, int from, int gap = 2000)
{
    // The peak is taken over the whole buffer, including what precedes `from`. Where two clicks
    // coincide they set the peak, and a click of one deck alone has about half that height, which
    // is still well above the threshold of 0.2.
    const float peak = audio.getMagnitude (0, 0, audio.getNumSamples());
    const float* left = audio.getReadPointer (0);
    std::vector<int> at;
    // Starts at 1 or later because the test looks at the frame before. An onset is a rise from at
    // or below the threshold to above it. With a gap of 100, a rise 50 frames after the last
    // counted onset is skipped, while one 150 frames after it counts as a click of its own.
    for (int i = std::max (from, 1); i < audio.getNumSamples(); ++i)
        if (std::abs (left[i]) > 0.2f * peak && std::abs (left[i - 1]) <= 0.2f * peak
            && (at.empty() || i - at.back() > gap))
            at.push_back (i);
    return at;
}
} // namespace

TEST (DjMixTool, HelpListsTheSyncCommands)
{
    const auto result = runDjmix ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const char* command : { "sync on|off", "syncpolicy N", "multibpm on|off", "instantdouble",
                                 "syncpos MS MASTER_MS", "loadgrid BPM PATH" })
        EXPECT_NE (result.output.find (std::string ("  ") + command), std::string::npos) << command;
}

// A 124 BPM click track synced to a 120 BPM one: in the mix every click of
// both decks falls on one 120 BPM lattice, within 0.01 beat.
TEST (DjMixTool, ASyncedDeckPlaysItsClicksOnTheLeadersBeats)
{
    testfiles::TempFolder folder;
    const auto lead = pagingtest::writeTrack (folder, "lead.wav", pagingtest::FileKind::wav, kRate,
                                              clickTrackSamples (120.0, 14.0));
    const auto follow = pagingtest::writeTrack (folder, "follow.wav", pagingtest::FileKind::wav, kRate,
                                                clickTrackSamples (124.0, 14.0));
    // Deck 2 is set up to be out of step: at 124 BPM a beat lasts 483.9 ms, so 1700 ms is about
    // 3.5 beats into the track, and it starts at 2100 ms, between two beats of the leader. Sync
    // has to correct both tempo and position.
    const auto script = writeScript (folder, "0 deck1 loadgrid 120 " + lead.getFullPathName() + "\n"
                                             "0 deck2 loadgrid 124 " + follow.getFullPathName() + "\n"
                                             "0 deck2 seek 1700\n"
                                             "0 deck1 play\n"
                                             "100 deck2 sync on\n"
                                             "2100 deck2 play\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "10000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    ASSERT_EQ (audio.getNumSamples(), 10 * kRate);

    // Deck 2 sounds from 2.1 s: its clicks add to deck 1's.
    EXPECT_GT (energyPerSecond (audio, 3.0, 10.0), 1.8 * energyPerSecond (audio, 0.5, 2.0));

    // The leader's beats from 0.5 s to 9.5 s make 19 onsets. The gap of 100 frames is small, so
    // that clicks of deck 2 lying further off show up as separate onsets.
    const auto onsets = clickOnsets (audio, kRate / 2, 100);
    ASSERT_GT (onsets.size(), 18u);
    // Deck 2 joins at 2.1 s: from then on each beat has one onset (the two
    // clicks coincide), 22050 frames apart.
    const int origin = onsets.front();
    int worst = 0;
    for (int t : onsets)
    {
        const int offset = (t - origin) % 22050;
        // Distance to the nearest beat on either side. An onset 44000 frames after the origin has
        // an offset of 21950, which is 100 frames early and not 21950 late.
        worst = std::max (worst, std::min (offset, 22050 - offset));
    }
    // 220 frames is a hundredth of the 22050 frames of a beat.
    EXPECT_LE (worst, 220) << "an onset " << worst << " frames off the leader's beats";
}

// An instant double on a synced deck 2 continues deck 1's click track
// where deck 1 plays: from then on both decks' clicks coincide.
TEST (DjMixTool, InstantDoubleContinuesTheLeadersTrackInStep)
{
    testfiles::TempFolder folder;
    const auto lead = pagingtest::writeTrack (folder, "lead.wav", pagingtest::FileKind::wav, kRate,
                                              clickTrackSamples (120.0, 14.0));
    // Deck 2 is given neither a track nor a play command: the instant double must supply both, at
    // the place deck 1 has reached. Sync is switched on beforehand.
    const auto script = writeScript (folder, "0 deck1 loadgrid 120 " + lead.getFullPathName() + "\n"
                                             "0 deck1 play\n"
                                             "0 deck2 sync on\n"
                                             "2000 deck2 instantdouble\n");
    const auto out = folder.file ("mix.wav");
    const auto result = runDjmix ({ script.getFullPathName(), out.getFullPathName(), "--length-ms", "8000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto audio = readWav (out, rate);
    ASSERT_EQ (audio.getNumSamples(), 8 * kRate);

    // Deck 2 sounds from then on (twice the clicks' energy or more).
    EXPECT_GT (energyPerSecond (audio, 4.0, 8.0), 1.8 * energyPerSecond (audio, 0.5, 2.0));
    // Its clicks fall on deck 1's: no onset of its own between them.
    const auto onsets = clickOnsets (audio, kRate / 2, 100);
    ASSERT_GT (onsets.size(), 12u);
    int worst = 0;
    for (int t : onsets)
    {
        const int offset = (t - onsets.front()) % 22050;
        worst = std::max (worst, std::min (offset, 22050 - offset));
    }
    EXPECT_LE (worst, 220) << "an onset " << worst << " frames off the leader's beats";
}
