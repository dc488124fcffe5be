#include "SessionTestSupport.h"

#include "support/Signals.h"
#include "support/codec/CodecFixtures.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <sstream>

// Scripts of commands given at once, without waits between them: each reply
// must tell what the engine then does, and the recording that follows must
// show it.

namespace
{
constexpr int kRate = 44100;

// Tones of `frequencies` (each at `amplitude`) in both channels, `seconds`
// long, or clicks: a 30 ms decaying burst at `clickHz` on every beat of
// `bpm` from `firstBeatMs`.
testkit::Pcm tonePcm (std::initializer_list<double> frequencies, double seconds, double amplitude = 0.25)
{
    testkit::Pcm pcm;
    const auto frames = (std::size_t) (seconds * kRate);
    pcm.samples.resize (frames * 2);
    for (std::size_t n = 0; n < frames; ++n)
    {
        double x = 0.0;
        for (double f : frequencies)
            x += amplitude * std::sin (2.0 * M_PI * f * (double) n / kRate);
        pcm.samples[2 * n] = pcm.samples[2 * n + 1] = (std::int32_t) std::lround (x * 32767.0);
    }
    return pcm;
}

testkit::Pcm clickPcm (double bpm, double firstBeatMs, double clickHz, double seconds)
{
    testkit::Pcm pcm;
    const auto frames = (std::size_t) (seconds * kRate);
    pcm.samples.assign (frames * 2, 0);
    for (int beat = 0;; ++beat)
    {
        const auto start = (std::size_t) std::llround ((firstBeatMs + beat * 60000.0 / bpm) * kRate / 1000.0);
        if (start >= frames)
            break;
        for (std::size_t i = 0; i < (std::size_t) (0.03 * kRate) && start + i < frames; ++i)
        {
            const double x = 0.8 * std::exp (-(double) i / (0.006 * kRate)) * std::sin (2.0 * M_PI * clickHz * (double) i / kRate);
            pcm.samples[2 * (start + i)] = pcm.samples[2 * (start + i) + 1] = (std::int32_t) std::lround (x * 32767.0);
        }
    }
    return pcm;
}

// Where the first click of `file` lies as the engine reads the file (ms):
// compressed formats keep their encoder's lead-in, so this is the first beat
// a user gives to `load`.
double firstClickMs (const juce::File& file)
{
    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2> owner (kRate);
    if (! owner.openReader (file.getFullPathName(), vqxfrm::AudioReaderFactory::getInstance()))
        return -1.0;
    std::vector<vqxfrm::Float2> frames ((std::size_t) kRate);
    owner.decode (0, frames.data(), (int) frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (std::abs (frames[i].left) > 0.1f)
            return (double) i * 1000.0 / kRate;
    return -1.0;
}

std::string path (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The reply lines of a run: every line after the start-up lines.
std::vector<std::string> repliesOf (const std::string& output)
{
    std::vector<std::string> replies;
    std::istringstream lines (output);
    for (std::string line; std::getline (lines, line);)
        if (line.rfind ("ok", 0) == 0 || line.rfind ("error:", 0) == 0)
            replies.push_back (line);
    return replies;
}

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

struct SessionCase
{
    const char* name;
    std::string script;            // "record stop" and "quit" follow
    std::vector<std::string> replies; // each reply line starts with, or (from "~") contains, its entry
    std::function<void (const std::vector<float>&)> check; // on the recording's left channel
};
} // namespace

TEST (SessionReplies, EachReplyTellsWhatTheEngineThenDoes)
{
    testkit::TemporaryFolder folder;
    const auto a = folder.file ("a.wav"), b = folder.file ("b.wav"), both = folder.file ("both.wav");
    ASSERT_TRUE (testkit::writeWav (a, tonePcm ({ 440.0 }, 6.0)));
    ASSERT_TRUE (testkit::writeWav (b, tonePcm ({ 660.0 }, 6.0)));
    ASSERT_TRUE (testkit::writeWav (both, tonePcm ({ 300.0, 5000.0 }, 6.0)));
    const auto empty = folder.file ("empty.wav"), text = folder.file ("text.mp3"), dir = folder.file ("adir.wav");
    ASSERT_TRUE (empty.create().wasOk());
    ASSERT_TRUE (text.replaceWithText (std::string (4000, 'x')));
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const auto existing = folder.file ("taken.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier take"));
    const auto missingFolder = folder.file ("nowhere/rec.wav");

    const auto tone = [] (double hz, double lowestDb) {
        return [hz, lowestDb] (const std::vector<float>& x) {
            EXPECT_GT (sessiontest::toneDb (x, 0.3, 0.6, hz), lowestDb) << hz << " Hz";
        };
    };
    const auto noTone = [] (double hz) {
        return [hz] (const std::vector<float>& x) { EXPECT_LT (sessiontest::toneDb (x, 0.3, 0.6, hz), -80.0) << hz << " Hz"; };
    };

    const SessionCase cases[] = {
        { "load then play over a loaded deck",
          "load 1 " + path (a) + "\nload 1 " + path (b) + "\ndeck1 play\n",
          { "ok deck1 a.wav", "ok deck1 b.wav", "ok" },
          [&] (const std::vector<float>& x) {
              tone (660.0, -40.0) (x);
              noTone (440.0) (x);
          } },
        { "select then switch a colour effect",
          "load 1 " + path (both) + "\ndeck1 play\nfx 1 colour 0\nfx 1 colour knob 0.05\nfx 1 colour on\n",
          { "ok deck1 both.wav", "ok", "ok deck1 colour FILTER (0)", "ok deck1 colour knob 0.050", "ok deck1 colour on" },
          [] (const std::vector<float>& x) {
              // The low-pass keeps 300 Hz and takes 5 kHz away (the track
              // holds both at one level).
              EXPECT_GT (sessiontest::toneDb (x, 0.3, 0.6, 300.0) - sessiontest::toneDb (x, 0.3, 0.6, 5000.0), 30.0);
          } },
        { "select a beat effect by name and switch it",
          "load 1 " + path (a) + " 120 0\ndeck1 play\nfx 1 beat multi-echo\nfx 1 beat TRANS\nfx 1 beat level 1\nfx 1 beat on\n",
          { "ok deck1 a.wav at 120.00 BPM", "ok", "ok deck1 beat MULTI ECHO (1)", "ok deck1 beat TRANS (5)",
            "ok deck1 beat level 1.000", "ok deck1 beat on" },
          [] (const std::vector<float>& x) {
              // The gate cuts the tone on the beat: 10 ms windows from
              // loud to silent.
              double loudest = -400.0, quietest = 400.0;
              for (double at = 0.3; at < 0.9; at += 0.01)
              {
                  const double level = testkit::rmsDb (x.data() + (std::size_t) (at * kRate), 441);
                  loudest = std::max (loudest, level);
                  quietest = std::min (quietest, level);
              }
              EXPECT_GT (loudest - quietest, 30.0);
          } },
        { "bad files onto a playing deck",
          "load 1 " + path (a) + "\ndeck1 play\nload 1 " + path (empty) + "\nload 1 " + path (text) + "\nload 1 " + path (dir)
              + "\ndeck1 load " + path (folder.file ("missing.wav")) + "\nui load 1 " + path (b) + "\n",
          { "ok deck1 a.wav", "ok", "error: " + path (empty) + ": ", "error: " + path (text) + ": no reader opens",
            "error: " + path (dir) + ": is a directory", "error: " + path (folder.file ("missing.wav")) + ": no such file",
            "error: ui load needs the deck screen (start with --window)" },
          tone (440.0, -40.0) },
        { "mixer words move the screens' controls",
          "load 1 " + path (a) + "\nload 2 " + path (b) + "\ndeck1 play\ndeck2 play\nmixer assign deck1 b\nmixer assign deck2 a\n"
              "xfcurve 1\nmixer fader deck1 0.5\nmixer trim deck2 0.6\nmixer eq deck2 low 0.4\nmixer cue deck1 on\n"
              "mixer xfader 0\n",
          { "ok deck1 a.wav", "ok deck2 b.wav", "ok", "ok", "ok", "ok", "ok Cross Fader Curve 1", "ok", "ok", "ok", "ok", "ok" },
          [&] (const std::vector<float>& x) {
              // The crossfader on side A: deck 2 (on A) only.
              tone (660.0, -40.0) (x);
              noTone (440.0) (x);
          } },
        { "mixer and deck words no screen control holds, and the words left to djmix",
          "load 1 " + path (a) + "\nload 2 " + path (b) + "\ndeck1 play\ndeck2 play\nmixer mute deck2 on\nmixer eqmode 1\n"
              "mixer master 0.8\ndeck1 loop 1000 5000\ndeck1 hotcue 9\ndeck1 jog 5\ndeck1 keysync on\ndeck1 slice 9\n",
          { "ok deck1 a.wav", "ok deck2 b.wav", "ok", "ok", "ok", "ok", "ok", "ok",
            "error: hotcue takes a hot cue number from 0 to 7", "error: \"jog\" is a djmix word",
            "error: \"keysync\" is a djmix word", "error: slice takes a unit number from 0 to 7" },
          [&] (const std::vector<float>& x) {
              // Deck 1 plays on in its loop; deck 2's channel is muted. The
              // loop is longer than the recording: its junction is faded
              // (an amplitude dip that spreads well above -80 dB around
              // 440 Hz), and on a slow machine a 1 s loop's junction fell
              // inside the measured window.
              tone (440.0, -40.0) (x);
              noTone (660.0) (x);
          } },
        { "sampler words through the sampler pads",
          "sampler load 1 1 " + path (b) + "\nsampler mode 1 1 loop\nsampler launch 1\nsampler load 1 2 " + path (a)
              + "\nsampler load 17 1 " + path (a) + "\nsampler load 2 1 " + path (text) + "\nsampler volume 2\n",
          { "ok", "ok", "ok", "error: a sampler pad holds one sample: slot 1", "error: the sampler has no pad 17",
            "error: " + path (text) + ": no reader opens", "error: usage: sampler volume X (0..1" },
          tone (660.0, -40.0) },
        { "out-of-range values",
          "load 1 " + path (a) + "\ndeck1 play\nmixer trimgain 1e308\ndeck1 tempo -2\nload 2 " + path (b)
              + " 122 1e12\nfader 1 2\nfx 1 colour knob 3\nfx 1 beat 18\n",
          { "ok deck1 a.wav", "ok", "error: usage: mixer trimgain DB (-24..24)",
            "error: tempo takes a ratio difference from -1 to 1", "error: the first beat is from 0 ms to the track's end (6000 ms)",
            "error: usage: fader DECK X (0..1)", "error: the colour knob is 0..1",
            "error: the beat effects are -1 (none), 0 DELAY, 1 MULTI ECHO" },
          tone (440.0, -40.0) },
    };

    // Recording onto targets it must refuse: the reply says why at once and
    // nothing changes on the disk.
    const std::string refusedTargets = "record start " + path (existing) + "\nrecord start " + path (dir) + "\nrecord start "
                                     + path (missingFolder) + "\n";

    std::vector<std::future<testkit::ToolRun>> runs;
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        const auto recording = folder.file ("rec" + juce::String ((int) i) + ".wav");
        const auto script = cases[i].script + refusedTargets + "record start " + path (recording) + "\nwait 1000\nrecord stop\nquit\n";
        const auto file = folder.file ("session" + juce::String ((int) i) + ".txt");
        file.replaceWithText (script);
        runs.push_back (std::async (std::launch::async, [file] {
            return testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--script", file.getFullPathName() }, 60000);
        }));
    }
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto run = runs[i].get();
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto replies = repliesOf (run.output);
        ASSERT_EQ (replies.size(), c.replies.size() + 6) << run.output;
        for (std::size_t r = 0; r < c.replies.size(); ++r)
            EXPECT_EQ (replies[r].rfind (c.replies[r], 0), 0u) << "reply " << r << ": " << replies[r];

        const auto recordReplies = std::vector<std::string> (replies.end() - 6, replies.end());
        EXPECT_EQ (recordReplies[0], "error: " + path (existing) + ": the file exists (a recording never replaces a file)");
        EXPECT_EQ (recordReplies[1], "error: " + path (dir) + ": is a folder");
        EXPECT_EQ (recordReplies[2], "error: " + path (missingFolder) + ": its folder does not exist");
        const auto recording = folder.file ("rec" + juce::String ((int) i) + ".wav");
        EXPECT_EQ (recordReplies[3], "ok recording " + path (recording));
        EXPECT_EQ (recordReplies[4], "ok waited 1000 ms");

        // The stop tells the length the file holds.
        const auto x = sessiontest::readLeft (recording);
        ASSERT_GT (x.size(), (std::size_t) kRate) << run.output;
        long long ms = -1, dropped = -1;
        EXPECT_EQ (std::sscanf (recordReplies[5].c_str(), "ok recording result 8, %lld ms, %lld frames dropped", &ms, &dropped), 2)
            << recordReplies[5];
        EXPECT_NEAR ((double) ms, (double) x.size() * 1000.0 / kRate, 2.0) << recordReplies[5];
        c.check (x);
    }
    EXPECT_EQ (existing.loadFileAsString(), "an earlier take");
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (missingFolder.getParentDirectory().exists());
}

// One click track at 123 BPM in four formats, loaded with its tempo and
// first beat and synced to a 118 BPM deck: every click on a beat of the
// leader within 5 ms, whatever the format.
TEST (SessionReplies, EveryFormatGivenATempoAndFirstBeatSyncs)
{
    testkit::TemporaryFolder folder;
    const auto lead = folder.file ("lead.wav");
    ASSERT_TRUE (testkit::writeWav (lead, clickPcm (118.0, 0.0, 1000.0, 10.0)));
    constexpr double kFirstBeatMs = 250.0, kFollowHz = 4000.0;
    const auto follow = clickPcm (123.0, kFirstBeatMs, kFollowHz, 10.0);

    struct Format
    {
        const char* extension;
        juce::StringArray arguments;
    };
    const Format formats[] = {
        { "wav", {} },
        { "flac", { "-c:a", "flac" } },
        { "mp3", { "-c:a", "libmp3lame", "-b:a", "256k" } },
        { "m4a", { "-c:a", "aac", "-b:a", "256k" } },
    };
    std::vector<juce::File> scripts;
    for (const auto& format : formats)
    {
        const auto track = folder.file (juce::String ("follow.") + format.extension);
        ASSERT_TRUE (format.arguments.isEmpty() ? testkit::writeWav (track, follow)
                                                : testkit::encodeWithFfmpeg (follow, track, format.arguments))
            << format.extension;
        const double firstBeatMs = firstClickMs (track);
        std::printf ("%s: first beat at %.2f ms as the engine reads it\n", format.extension, firstBeatMs);
        ASSERT_GE (firstBeatMs, kFirstBeatMs - 1.0) << format.extension;
        const auto script = folder.file (juce::String ("sync-") + format.extension + ".txt");
        script.replaceWithText ("load 1 " + path (lead) + " 118 0\nload 2 " + path (track) + " 123 " + juce::String (firstBeatMs, 2).toStdString()
                                + "\nrecord start " + path (folder.file (juce::String ("mix-") + format.extension + ".wav"))
                                + "\ndeck1 play\ndeck2 mastertempo off\nsync 2 on\ndeck2 play\nwait 4000\nrecord stop\nquit\n");
        scripts.push_back (script);
    }
    // One session at a time: the clicks are measured on what the engine
    // played, which a machine crowded by the test itself could starve.
    for (std::size_t i = 0; i < std::size (formats); ++i)
    {
        SCOPED_TRACE (formats[i].extension);
        const auto run = testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--script", scripts[i].getFullPathName() }, 60000);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (contains (run.output, "error:")) << run.output;
        EXPECT_TRUE (contains (run.output, "ok deck2 follow." + std::string (formats[i].extension) + " at 123.00 BPM from"))
            << run.output;
        const auto mix = sessiontest::readLeft (folder.file (juce::String ("mix-") + formats[i].extension + ".wav"));
        ASSERT_GT (mix.size(), (std::size_t) (3.8 * kRate)) << run.output;

        const auto leader = sessiontest::clickOnsets (mix, 1.0, 2.8, 1000.0);
        const auto follower = sessiontest::clickOnsets (mix, 1.0, 2.8, kFollowHz * 118.0 / 123.0);
        ASSERT_GE (leader.size(), 4u) << run.output;
        ASSERT_GE (follower.size(), 4u) << run.output;
        const double worst = sessiontest::worstDistance (follower, leader);
        std::printf ("%s: worst distance of a synced click to the leader's %.2f ms\n", formats[i].extension, worst * 1000.0);
        EXPECT_LT (worst, 0.005);
    }
}

// Paths are taken from where the user stands: a script given by a relative
// path from another folder, a track relative to it and a recording written
// into the folder the application was started in.
TEST (SessionReplies, PathsAreTakenFromWhereTheUserStands)
{
    testkit::TemporaryFolder folder;
    const auto here = folder.file ("here"), scripts = folder.file ("x");
    ASSERT_TRUE (here.createDirectory().wasOk());
    ASSERT_TRUE (scripts.createDirectory().wasOk());
    ASSERT_TRUE (testkit::writeWav (scripts.getChildFile ("a.wav"), tonePcm ({ 440.0 }, 5.0)));
    ASSERT_TRUE (scripts.getChildFile ("session.txt")
                     .replaceWithText ("load 1 ../x/a.wav\nrecord start mix.wav\ndeck1 play\nwait 500\nrecord stop\nquit\n"));

    const auto run = testkit::runTool ("/bin/sh", { "-c", "cd \"$0\" && exec \"$1\" --audio-device null --script ../x/session.txt",
                                                    here.getFullPathName(), BRENMARDJ_PATH },
                                       60000);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (contains (run.output, "error:")) << run.output;
    EXPECT_TRUE (contains (run.output, "ok recording " + path (here.getChildFile ("mix.wav")))) << run.output;
    EXPECT_GT (sessiontest::toneDb (sessiontest::readLeft (here.getChildFile ("mix.wav")), 0.1, 0.3, 440.0), -40.0);
}

// scripts/run builds every tool whose path the README gives, and starts
// the application where the user stands (it never changes folder).
TEST (SessionReplies, TheRunScriptBuildsEveryToolTheReadmeNames)
{
    const juce::File root (DJ_SOURCE_DIR);
    const auto readme = root.getChildFile ("README.md").loadFileAsString().toStdString();
    const auto run = root.getChildFile ("scripts/run").loadFileAsString().toStdString();
    const auto targets = run.substr (run.find ("--target"));
    int named = 0;
    for (auto at = readme.find ("build/release/"); at != std::string::npos; at = readme.find ("build/release/", at + 1))
    {
        const auto end = readme.find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789_/.", at);
        const auto toolPath = readme.substr (at, end - at);
        const auto tool = toolPath.substr (toolPath.find_last_of ('/') + 1);
        EXPECT_TRUE (contains (targets.substr (0, targets.find ('\n')), " " + tool)) << toolPath << " is not built by scripts/run";
        ++named;
    }
    EXPECT_GE (named, 5);
    EXPECT_FALSE (contains (run, "\ncd ")) << "scripts/run changes folder";
}

// The deck words reach the decks through the UI side: the screens' messages
// come out as event lines, the pads and codes act on the deck, and the words
// only djmix carries out are refused naming it.
// The application on the null output with a 10 s tone loaded on deck 1
// (events on, auto cue off), then `commands`.
static testkit::ToolRun runWithToneOnDeck1 (const std::string& commands)
{
    testkit::TemporaryFolder folder;
    const auto track = folder.file ("a.wav");
    if (! testkit::writeWav (track, tonePcm ({ 440.0 }, 10.0)))
        return {};
    const auto script = folder.file ("session.txt");
    script.replaceWithText ("events on\npref Auto Cue 0\nload 1 " + path (track) + " 120 0\n" + commands);
    return testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--script", script.getFullPathName() }, 60000);
}

TEST (SessionReplies, DeckWordsGoThroughTheUiPlayers)
{
    const auto run = runWithToneOnDeck1 ("pad 1 1 down\npad 1 1 up\ncode 1 15 1 16\ndeck1 keyshift 2\n"
                                         "deck1 play\nwait 200\nstatus\nquit\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (contains (run.output, "event loadedTrackChanged 1 type 7 a.wav")) << run.output;
    EXPECT_TRUE (contains (run.output, "event updateSliderPos 0")) << run.output;
    EXPECT_TRUE (contains (run.output, "error: \"keyshift\" is a djmix word")) << run.output;
    EXPECT_TRUE (contains (run.output, "deck1 playing")) << run.output;
}

TEST (SessionReplies, ControllerWordsArriveThroughTheMapping)
{
    const auto run = runWithToneOnDeck1 ("ctl 1 PlayPause press\nctl 1 PlayPause release\nwait 200\nstatus\nquit\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (contains (run.output, "event notifyChangeConnectedDevice KZT-410 yes")) << run.output;
    EXPECT_TRUE (contains (run.output, "deck1 playing")) << run.output;
}
