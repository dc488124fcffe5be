#pragma once

// What the window tests share: a script run under xvfb-run against the
// application, a generated tone, the shell functions their scripts wait
// with (on the application's --verbose lines and status replies) and the
// pixel comparison of a screenshot with a picture drawn headless.

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/codec/CodecFixtures.h"
#include "support/ui/Snapshot.h"
#include "support/ui/TutorialEnded.h"
#include "support/ui/XvfbRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// The deck screen as the application first shows it, drawn headless in this
// process in a 1334 × 750 key window at scale 1 (the window tests' size),
// its settings in the file `settingsName` of `folder`, on the manual clock:
// where the window tests read their positions and reference pictures.
inline std::shared_ptr<ui::Window> headlessWindow (const testkit::TemporaryFolder& folder, const juce::String& settingsName)
{
    platform::UserDefaults::setStandardFile (folder.file (settingsName));
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0), 1.0);
    window->setRootViewController (deck::JogMainViewController::sharedInstance());
    window->makeKey();
    return window;
}

// The last `count` lines of a file of `folder`.
inline std::string lastLinesOf (const testkit::TemporaryFolder& folder, const char* name, int count)
{
    juce::StringArray lines;
    lines.addLines (folder.file (name).loadFileAsString());
    lines.removeRange (0, lines.size() - count);
    return lines.joinIntoString ("\n").toStdString();
}

// xdotool's `mousemove --sync X Y` waits for the pointer to move, and when
// it already stands at X Y it waits 15 s for a move that never comes (a
// second tap at the same point did): the scripts' xdotool drops --sync from
// a first move to where the pointer is.
inline const char* const kPointerAlreadyThere =
    "xdotool() { if [ \"${1-} ${2-}\" = 'mousemove --sync' ] && [ \"$(command xdotool getmouselocation | cut -d ' ' -f 1,2)\" = \"x:${3-} y:${4-}\" ];"
    " then shift 2; command xdotool mousemove \"$@\"; else command xdotool \"$@\"; fi; }\n";

// Runs `script` (bash, with $APP the application) under xvfb-run with a
// 1400 × 800 screen, in `folder`, with the settings and documents there
// (settings past the tutorial unless the test said otherwise). A run that
// fails or is killed at its time limit adds to its output the last commands
// the script ran (its trace) and the last lines the application wrote
// (out.txt), which show where it stood.
inline testkit::ToolRun underXvfb (const testkit::TemporaryFolder& folder, const juce::String& script)
{
    testkit::storeTutorialEnded (folder.get());
    const auto file = folder.file ("run.sh");
    file.replaceWithText ("set -u\ncd '" + folder.get().getFullPathName() + "'\nexport HOME='" + folder.get().getFullPathName()
                          + "' APP='" BRENMARDJ_PATH "'\nunset XDG_CONFIG_HOME\n" + kPointerAlreadyThere
                          + "exec 9> trace.txt\nPS4='+ $EPOCHREALTIME '\nBASH_XTRACEFD=9\nset -x\n" + script,
                          false, false, "\n");
    auto run = testkit::runTool ("xvfb-run", { "-a", "-s", juce::String ("-screen 0 ") + testkit::XvfbRunner::screen, "bash",
                                               file.getFullPathName() },
                                 400000);
    if (run.exitCode != 0)
        run.output += "\nThe script's last commands:\n" + lastLinesOf (folder, "trace.txt", 40) + "\nThe application's last lines:\n"
                      + lastLinesOf (folder, "out.txt", 40) + "\n";
    return run;
}

// A 440 Hz tone of `seconds` at `amplitude` (16-bit), stereo WAV at 44.1 kHz.
inline bool writeTone (const juce::File& file, int seconds, double amplitude = 16000.0)
{
    testkit::Pcm tone;
    for (int i = 0; i < 44100 * seconds; ++i)
    {
        const auto v = (std::int32_t) std::lround (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
        tone.samples.push_back (v);
        tone.samples.push_back (v);
    }
    return testkit::writeWav (file, tone);
}

// A 120-BPM track for the beat effect: a 100 ms 1 kHz burst every 2 s
// (four beats), silence between: an echo's repeats fill the silence.
inline bool writeBursts (const juce::File& file, int seconds)
{
    testkit::Pcm pcm;
    for (int i = 0; i < 44100 * seconds; ++i)
    {
        const bool burst = i % 88200 < 4410;
        const auto v = burst ? (std::int32_t) std::lround (16000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0)) : 0;
        pcm.samples.push_back (v);
        pcm.samples.push_back (v);
    }
    return testkit::writeWav (file, pcm);
}

// A recording's first channel in 10 ms windows: their RMS levels (empty when
// the file cannot be read) at the file's rate.
struct TenMsLevels
{
    double rate = 0.0;
    std::vector<double> rms;

    int window() const { return (int) (rate / 100.0); }
    double loudest() const { return rms.empty() ? 0.0 : *std::max_element (rms.begin(), rms.end()); }
    // The share of the windows between frames `from` and `to` that sound
    // (within 20 dB of the loudest window); -1 for no window.
    double soundingShare (std::int64_t from, std::int64_t to) const
    {
        const double floor = loudest() * 0.1;
        int loud = 0, all = 0;
        for (auto w = from / window(); w < to / window() && w < (std::int64_t) rms.size(); ++w, ++all)
            loud += rms[(size_t) w] > floor ? 1 : 0;
        return all > 0 ? (double) loud / all : -1.0;
    }
};

inline TenMsLevels tenMsLevels (const juce::File& wav)
{
    TenMsLevels levels;
    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (new juce::FileInputStream (wav), true));
    if (reader == nullptr || reader->sampleRate < 100.0)
        return levels;
    levels.rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true))
        return levels;
    for (int start = 0; start + levels.window() <= buffer.getNumSamples(); start += levels.window())
        levels.rms.push_back (buffer.getRMSLevel (0, start, levels.window()));
    return levels;
}

// The frames the engine had rendered by a status reply ("...; N frames
// rendered...").
inline std::int64_t framesRendered (const juce::String& statusReply)
{
    return statusReply.upToFirstOccurrenceOf (" frames rendered", false, false).fromLastOccurrenceOf ("; ", false, false).getLargeIntValue();
}

// `seconds` of a minor triad on `rootHz` (A minor by default) with a click
// on every beat of `bpm`, stereo at 44.1 kHz.
inline testkit::Pcm clickedTone (int seconds, double bpm, double rootHz = 440.0)
{
    testkit::Pcm pcm;
    const int frames = 44100 * seconds, beat = (int) std::lround (44100.0 * 60.0 / bpm);
    pcm.samples.reserve ((std::size_t) frames * 2);
    const auto sine = [] (double hz, int i) { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0); };
    for (int i = 0; i < frames; ++i)
    {
        const int sinceBeat = i % beat;
        const double click = sinceBeat < 900 ? 0.8 * std::exp (-sinceBeat / 150.0) * sine (1000.0, i) : 0.0;
        const double tone = 0.25 * sine (rootHz, i) + 0.12 * sine (rootHz * 523.25 / 440.0, i) + 0.12 * sine (rootHz * 659.25 / 440.0, i);
        const auto v = (std::int32_t) std::lround (16000.0 * (tone + click));
        pcm.samples.push_back (v);
        pcm.samples.push_back (v);
    }
    return pcm;
}

// Waits (at most 180 s) for the deck screen to lift its launch cover (the
// start-up tracks restored) and then for one more frame, in a run with
// --verbose and the frame functions below.
inline const char* const kWaitForDecks =
    "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
    "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n";

// Waits (at most 60 s) for the window's line in out.txt.
inline const char* const kWaitForWindow = "for i in $(seq 1 600); do grep -q 'Window open' out.txt && break; sleep 0.1; done\n";

// Shell functions over out.txt of a run with --verbose: `frames` counts the
// frames the window drew so far; `waitForFrames N` waits (at most 180 s)
// until it drew N.
inline const char* const kFrameFunctions =
    "frames() { grep -c 'Window drawn: frame' out.txt; }\n"
    "waitForFrames() { for i in $(seq 1 1800); do [ \"$(frames)\" -ge \"$1\" ] && return 0; sleep 0.1; done; return 1; }\n"
    // A frame after now, if one comes within 2 s: a window where nothing
    // moves draws none, so this is for after a change already drawn.
    "nextFrame() { drawn=$(frames); for i in $(seq 1 20); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.1; done; }\n"
    // The frames reported after the last line of out.txt that holds TEXT (all
    // of them when none does), and a wait (at most 180 s) for N of them: a
    // frame reported after a change's line shows the change.
    "framesAfter() { awk -v text=\"$1\" 'index($0, text) { n = 0 } /Window drawn: frame/ { n++ } END { print n + 0 }' out.txt; }\n"
    "waitForFramesAfter() { for i in $(seq 1 1800); do [ \"$(framesAfter \"$1\")\" -ge \"$2\" ] && return 0; sleep 0.1; done; return 1; }\n";

// Shell functions over the status replies of a run with a command screen
// on fd 3: `ask` sends a status and waits (at most 60 s) for its reply
// (every status reply names the crossfader); `said` is the last reply;
// `poll SECONDS CONDITION` asks until the condition holds of the reply, for
// at most SECONDS; `recordedFor MS` holds once the recorder reports MS.
inline const char* const kStatusFunctions =
    "ask() { n=$(grep -c 'xfader' out.txt); echo status >&3; for i in $(seq 1 1200); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && return 0; sleep 0.05; done; return 1; }\n"
    "said() { grep 'xfader' out.txt | tail -1; }\n"
    "poll() { end=$(( $(date +%s) + $1 )); shift; while [ \"$(date +%s)\" -lt \"$end\" ]; do ask || return 1; eval \"$1\" && return 0; sleep 0.05; done; return 1; }\n"
    "recordedFor() { ms=$(said | sed -n 's/.*; recording \\([0-9]*\\) ms.*/\\1/p'); [ -n \"$ms\" ] && [ \"$ms\" -ge \"$1\" ]; }\n"
    // `rewindDeck N`: deck N's needle back to the start of its track, until a
    // reply has it playing in its first ten seconds. A script that runs
    // longer than its track between two rewinds would see the deck end.
    "rewindDeck() { echo \"needle $1 0\" >&3; poll 30 \"said | grep -q 'deck$1 playing at [0-9]\\{1,4\\} ms'\"; }\n";

// Shell function over the frame functions: `tap X Y` clicks there, waits
// (at most 60 s) until the window has handed the release to its views (the
// --verbose "Window touch ended" line: a frame drawn after the click does
// not show that, a busy window handles input late), then 0.8 s, longer than
// any slide or fade it started, and then for one more frame (at most 2 s:
// an idle window draws nothing). A click on a page still sliding or fading
// in would land on the page below it.
inline const char* const kTapFunction =
    "tap() { ended=$(grep -c 'Window touch ended' out.txt); xdotool mousemove --sync \"$1\" \"$2\" click 1;"
    " for i in $(seq 1 600); do [ \"$(grep -c 'Window touch ended' out.txt)\" -gt \"$ended\" ] && break; sleep 0.1; done;"
    " sleep 0.8; drawn=$(frames); for i in $(seq 1 20); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.1; done; }\n";

// Shell functions over the frame functions for the browser's search field,
// through the browser's --verbose line "browser: the search "TEXT" lists N
// tracks" (the X server may hand the window the last keys after xdotool has
// returned, so a frame drawn after typing does not show them handled):
// `searchLines TEXT` counts that search's lines so far; `searchShown TEXT N`
// waits (at most 180 s) until there are more than N, then for a frame (at
// most 2 s); `typed TEXT` types and waits for its list; `erased N` deletes N
// letters, to the empty search; `searchFor X Y TEXT` touches the field at
// X Y, waits (at most 60 s) until the window has handled the touch, then
// types.
inline const char* const kSearchFunctions =
    "searchLines() { grep -c \"the search \\\"$1\\\" lists\" out.txt; }\n"
    "searchShown() { for i in $(seq 1 1800); do [ \"$(searchLines \"$1\")\" -gt \"$2\" ] && break; sleep 0.1; done;"
    " drawn=$(frames); for i in $(seq 1 20); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.1; done; }\n"
    "typed() { n=$(searchLines \"$1\"); xdotool type --delay 50 \"$1\"; searchShown \"$1\" $n; }\n"
    "erased() { n=$(searchLines ''); xdotool key --delay 30 --repeat \"$1\" BackSpace; searchShown '' $n; }\n"
    "searchFor() { ended=$(grep -c 'Window touch ended' out.txt); xdotool mousemove --sync \"$1\" \"$2\" click 1;"
    " for i in $(seq 1 600); do [ \"$(grep -c 'Window touch ended' out.txt)\" -gt \"$ended\" ] && break; sleep 0.1; done;"
    " typed \"$3\"; }\n";

using testkit::differsVisibly;
