// The application's window in the horizontal layout (argument 1) or the
// vertical one (2) under Xvfb, both decks playing generated tracks, the application pinned to two cores: the
// intervals between the frames the window draws over 60 s (median and 95th
// percentile, ms). The frames are the application's own --verbose lines,
// timed as they arrive here.
//
// Needs xvfb-run (scripts/setup installs it); cores 6 and 7 by default
// (DJ_BENCH_APP_CORES overrides, a taskset list); DJ_BENCH_APP_SECONDS
// shortens the measured time.
//
// Also, in the jog layout: the time from a click on "PlayBtnL" (xdotool,
// done) to the status reply that says deck 1 plays, over ten clicks that
// start it (each followed by one that pauses it): median and largest, ms;
// beside it the median round trip of a status asked while nothing changes,
// the part of that time the asking itself takes.
//
// And, in the jog, the horizontal and the vertical layout: the
// application's CPU time per wall second while both decks play
// (DJ_BENCH_APP_SECONDS long), with the main thread's CPU time per window
// paint over the same span (mean and 99th percentile, ms: drawing the view
// tree, from the --verbose frame lines); and in the jog layout with both
// decks loaded and paused, never played, their PLAY buttons flashing (also
// in the horizontal layout, and without the window); and with both decks
// played and paused again, nothing moving (jog, horizontal, no window).
//
// And, in the jog layout with deck 1 playing a 100 BPM track: the time from
// a click on the BPM edit panel's TAP that ends a two-tap series (xdotool,
// done) to the status reply that shows deck 1's new BPM, over ten series:
// median and largest, ms.
//
// And the time from the application's start to its first frame, and to the
// first frame after the deck screen lifted its launch cover (three starts,
// each with fresh settings: median and largest, ms).
//
// And, in the jog layout: a 10 s drag on deck 1's XY effect pad with both
// decks playing (paint CPU per frame, frame intervals, a press to the
// engine's beat effect on); both hot-cue panels open with both decks playing
// (paint CPU per frame, frame intervals, a click on pad A to the deck at its
// cue); a click on sampler pad 1 to its first sample in the --audio-out
// recording. Their points in the window are fixed below.
//
// And with a controller plugged in through the command interface (the
// loopback MIDI back-end), nothing playing so that the window draws only
// what changes: the time from the third-generation compact controller's
// connection (no splash) to the first frame after the compact layout is
// set, and from its loss to the first frame after the standalone layout is
// set (twenty of each: median and largest, ms); and before them, with the
// fourth-generation controller and deck 2's controller panels open, the
// time from deck 2's SHIFT message (pressed or released) to the first frame
// drawn after it, the panels' flipped page (twenty of each: median and
// largest, ms). BM_AppProcessCpu's third argument 1 plugs the compact
// controller in before its span, for the paint CPU per frame in the compact
// layout.

#include "AppBenchSupport.h"
#include "support/ui/TutorialEnded.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;

// 60 Hz, then 6 kHz, each at 0.25, 0.5 and 1.0 of full scale for 2 s, with
// clicks at 120 BPM, repeated to `seconds`.
bool writeTrack (const juce::File& file, int seconds)
{
    juce::AudioBuffer<float> audio (2, kRate * seconds);
    const double amplitudes[3] = { 0.25, 0.5, 1.0 };
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const int segment = i / (2 * kRate) % 6;
        const double hz = segment < 3 ? 60.0 : 6000.0;
        double v = 0.8 * amplitudes[segment % 3] * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / kRate);
        if (i % (kRate / 2) < 200)
            v += 0.2;
        audio.setSample (0, i, (float) v);
        audio.setSample (1, i, (float) v);
    }
    return benchfigures::writeWav (file, audio, kRate);
}

using benchfigures::mean;
using benchfigures::paintCpuMs;
using benchfigures::paintTimesOfLines;
using benchfigures::percentile;

// The start of a run's script: in `folder` as its home, with `unset`'s
// variables unset, the app starts on the bench's cores (DJ_BENCH_APP_CORES,
// 6-7 by default) with its window (without it when `window` is false),
// reading commands from the fifo "in" (fd 3) and writing to standard output
// after `redirect`.
juce::String startApp (const juce::File& folder, const char* unset, const char* redirect, const char* options = "", bool window = true)
{
    testkit::storeTutorialEnded (folder);
    const char* cores = std::getenv ("DJ_BENCH_APP_CORES");
    return juce::String ("set -u\ncd '") + folder.getFullPathName() + "'\nexport HOME='" + folder.getFullPathName() + "'\nunset " + unset
         + "\nmkfifo in\ntaskset -c " + (cores != nullptr ? cores : "6-7") + " '" BRENMARDJ_PATH
           "' --audio-device null " + options + (window ? "--window " : "") + "--stdin --verbose < in" + redirect + " 2>&1 &\npid=$!\nexec 3> in\n";
}

// Runs `script` under Xvfb and hands every line it prints to `onLine` as it
// comes; false when xvfb-run cannot start.
bool runUnderXvfb (const juce::File& script, const std::function<void (const std::string&)>& onLine)
{
    const auto command = "xvfb-run -a -s '-screen 0 1400x800x24' bash '" + script.getFullPathName().toStdString() + "'";
    FILE* out = popen (command.c_str(), "r");
    if (out == nullptr)
        return false;
    char line[4096];
    while (std::fgets (line, sizeof (line), out) != nullptr)
        onLine (line);
    pclose (out);
    return true;
}

void BM_AppPaintIntervals (benchmark::State& state)
{
    const char* secondsText = std::getenv ("DJ_BENCH_APP_SECONDS");
    const int seconds = secondsText != nullptr ? std::max (5, std::atoi (secondsText)) : 60;
    const auto folder = juce::File::createTempFile ("app-paint");
    folder.createDirectory();
    folder.getChildFile (".config/BrenmarDJ").createDirectory();
    folder.getChildFile (".config/BrenmarDJ/UserDefaults.json")
        .replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": " + juce::String (state.range (0)) + " }");
    if (! writeTrack (folder.getChildFile ("track.wav"), seconds + 30))
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME", "") + "sleep 4\n"
                              "echo 'load 1 track.wav 120' >&3\necho 'load 2 track.wav 120' >&3\necho 'needle 2 1000' >&3\n"
                              "echo 'deck1 play' >&3\necho 'deck2 play' >&3\necho 'wait 2000' >&3\necho 'status' >&3\n"
                              "sleep " + juce::String (seconds + 6) + "\necho 'status' >&3\necho quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<double> intervals, paintMs;
        Clock::time_point from {}, last {};
        bool measuring = false, bothPlayed = false;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            const auto now = Clock::now();
            if (! measuring && text.find ("deck1 playing") != std::string::npos && text.find ("deck2 playing") != std::string::npos)
            {
                measuring = bothPlayed = true;
                from = last = now;
                return;
            }
            if (! measuring || text.find ("Window drawn: frame") == std::string::npos)
                return;
            if (now - from > std::chrono::seconds (seconds))
            {
                measuring = false;
                return;
            }
            intervals.push_back (std::chrono::duration<double, std::milli> (now - last).count());
            last = now;
            if (const double ms = paintCpuMs (text); ms >= 0.0)
                paintMs.push_back (ms);
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (! bothPlayed || intervals.size() < 2)
        {
            state.SkipWithError ("the decks did not play or the window drew nothing");
            return;
        }
        intervals.erase (intervals.begin()); // from the status line to the first frame
        state.counters["frames"] = (double) intervals.size();
        state.counters["interval_median_ms"] = percentile (intervals, 0.5);
        state.counters["interval_p95_ms"] = percentile (intervals, 0.95);
        state.counters["interval_max_ms"] = percentile (intervals, 1.0);
        state.counters["paint_cpu_mean_ms"] = mean (paintMs);
        state.counters["paint_cpu_p99_ms"] = percentile (paintMs, 0.99);
    }
    folder.deleteRecursively();
}
void BM_AppPlayClickToStatus (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("app-click");
    folder.createDirectory();
    if (! writeTrack (folder.getChildFile ("track.wav"), 60))
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    // "PlayBtnL"'s centre in a 1334 x 750 window in the jog layout.
    const char* const play = "197 680";
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", " > out.txt") +
                              "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
                              "echo 'load 1 track.wav 120' >&3\n"
                              "for i in $(seq 1 600); do grep -q 'ok deck1 track.wav' out.txt && break; sleep 0.1; done\n"
                              "xdotool mousemove --sync " + play + "\n"
                              // Asks for statuses until deck 1 is in state $1 (at most 20 s).
                              "reach() { for i in $(seq 1 2000); do n=$(grep -c 'xfader' out.txt); echo status >&3; "
                              "for j in $(seq 1 2000); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.005; done; "
                              "grep 'xfader' out.txt | tail -1 | grep -q \"deck1 $1 at\" && return 0; done; return 1; }\n"
                              // The status reply's own round trip, with nothing changing.
                              "for k in $(seq 1 10); do n=$(grep -c 'xfader' out.txt); start=$(date +%s%N); echo status >&3; "
                              "for j in $(seq 1 4000); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.005; done; "
                              "echo \"status-round-trip $(( ($(date +%s%N) - start) / 1000000 ))\"; done\n"
                              "for k in $(seq 1 10); do xdotool click 1; start=$(date +%s%N); reach playing || break; "
                              "echo \"click-to-playing $(( ($(date +%s%N) - start) / 1000000 ))\"; xdotool click 1; reach paused || break; done\n"
                              "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        std::vector<double> times, roundTrips;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            if (text.rfind ("click-to-playing ", 0) == 0)
                times.push_back (std::atof (text.c_str() + 17));
            if (text.rfind ("status-round-trip ", 0) == 0)
                roundTrips.push_back (std::atof (text.c_str() + 18));
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (times.empty())
        {
            state.SkipWithError ("deck 1 never played after a click");
            return;
        }
        state.counters["clicks"] = (double) times.size();
        state.counters["click_to_playing_median_ms"] = percentile (times, 0.5);
        state.counters["click_to_playing_max_ms"] = percentile (times, 1.0);
        if (! roundTrips.empty())
            state.counters["status_round_trip_median_ms"] = percentile (roundTrips, 0.5);
    }
    folder.deleteRecursively();
}

const char* layoutName (std::int64_t layout)
{
    return layout == 0 ? "jog" : layout == 1 ? "horizontal" : layout == 2 ? "vertical" : "no window";
}

void BM_AppTapClickToStatus (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("app-tap");
    folder.createDirectory();
    if (! writeTrack (folder.getChildFile ("track.wav"), 90))
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    // In a 1334 x 750 window in the jog layout: deck 1's strip tempo button,
    // its tempo panel's switch to the BPM edit panel, and that panel's TAP.
    const char* const strip = "50 225";
    const char* const bpmEdit = "136 225";
    const char* const tapButton = "78 435";
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", " > out.txt") +
                              "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
                              "echo 'load 1 track.wav 100' >&3\n"
                              "for i in $(seq 1 600); do grep -q 'ok deck1 track.wav' out.txt && break; sleep 0.1; done\n"
                              "echo 'deck1 play' >&3\nsleep 1\n"
                              "xdotool mousemove --sync " + juce::String (strip) + " click 1\nsleep 1\n"
                              "xdotool mousemove --sync " + bpmEdit + " click 1\nsleep 1\n"
                              "xdotool mousemove --sync " + tapButton + "\n"
                              // Deck 1's BPM in the last status reply.
                              "bpm() { grep 'xfader' out.txt | tail -1 | sed -n 's/.*deck1 [a-z]* at [0-9]* ms, \\([0-9.]*\\) BPM.*/\\1/p'; }\n"
                              "ask() { n=$(grep -c 'xfader' out.txt); echo status >&3; "
                              "for j in $(seq 1 4000); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.005; done; }\n"
                              // Asks until deck 1's BPM differs from $1 (at most 20 s).
                              "changed() { for i in $(seq 1 2000); do ask; [ -n \"$(bpm)\" ] && [ \"$(bpm)\" != \"$1\" ] && return 0; done; return 1; }\n"
                              // Each series: a tap, another 0.5 s or 0.6 s later (120 or 100
                              // BPM), timed from the second; 2 s apart so each starts anew.
                              "for k in $(seq 1 10); do ask; before=$(bpm); gap=0.5; [ $((k % 2)) -eq 0 ] && gap=0.6; "
                              "xdotool click 1; sleep $gap; xdotool click 1; start=$(date +%s%N); changed \"$before\" || break; "
                              "echo \"tap-to-status $(( ($(date +%s%N) - start) / 1000000 ))\"; sleep 2; done\n"
                              "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        std::vector<double> times;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            if (text.rfind ("tap-to-status ", 0) == 0)
                times.push_back (std::atof (text.c_str() + 14));
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (times.empty())
        {
            state.SkipWithError ("deck 1's BPM never changed after a tap");
            return;
        }
        std::printf ("TAP click to the new BPM in status: %zu series, median %.0f ms, largest %.0f ms\n", times.size(),
                     percentile (times, 0.5), percentile (times, 1.0));
        state.counters["series"] = (double) times.size();
        state.counters["tap_to_status_median_ms"] = percentile (times, 0.5);
        state.counters["tap_to_status_max_ms"] = percentile (times, 1.0);
    }
    folder.deleteRecursively();
}

// The whole application's CPU while both decks play (second argument 1),
// stand loaded and paused (0: never played, so both PLAY buttons flash) or
// stand paused after each played (2: nothing moves), in the jog layout (first argument 0), the
// horizontal one (1) or the vertical one (2), or without the window (3, the
// engine and the command reader alone): the process's user and system
// time (all its threads, from /proc) over the wall time of the measured
// span, one run. 1.0 is one core busy.
void BM_AppProcessCpu (benchmark::State& state)
{
    const char* secondsText = std::getenv ("DJ_BENCH_APP_SECONDS");
    const int seconds = secondsText != nullptr ? std::max (5, std::atoi (secondsText)) : 60;
    const auto layout = state.range (0);
    const bool playing = state.range (1) == 1;
    const bool still = state.range (1) == 2;
    const bool compact = state.range (2) != 0;
    const char* const wanted = playing ? "playing" : "paused";
    const auto folder = juce::File::createTempFile ("app-cpu");
    folder.createDirectory();
    folder.getChildFile (".config/BrenmarDJ").createDirectory();
    folder.getChildFile (".config/BrenmarDJ/UserDefaults.json")
        .replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": " + juce::String (layout) + " }");
    if (! writeTrack (folder.getChildFile ("track.wav"), seconds + 40))
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    const auto script = folder.getChildFile ("run.sh");
    const bool window = layout != 3;
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME", " > out.txt", compact ? "--midi loopback " : "", window)
                            + (window ? "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n" : "")
                            + (compact ? "echo 'vctl BRENMAR KZT-Tiko3' >&3\n"
                                         "for i in $(seq 1 600); do grep -q 'compact layout is set' out.txt && break; sleep 0.1; done\n"
                                         "grep -q 'compact layout is set' out.txt && echo compact-set\n"
                                       : "")
                            + "echo 'load 1 track.wav 120' >&3\necho 'load 2 track.wav 120' >&3\n"
                              "for i in $(seq 1 600); do grep -q 'ok deck2 track.wav' out.txt && break; sleep 0.1; done\n"
                              "echo 'needle 2 1000' >&3\n" + (playing || still ? "echo 'deck1 play' >&3\necho 'deck2 play' >&3\n" : "")
                            + "both() { n=$(grep -c 'xfader' out.txt); echo status >&3; "
                              "for j in $(seq 1 400); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.05; done; "
                              "grep 'xfader' out.txt | tail -1 | grep \"deck1 $1\" | grep -q \"deck2 $1\"; }\n"
                            + (still ? "for i in $(seq 1 60); do both playing && break; sleep 0.5; done\n"
                                       "sleep 1\necho 'deck1 pause' >&3\necho 'deck2 pause' >&3\n"
                                     : "")
                            // Both decks play or stand (at most 30 s), then 2 s to settle.
                            + "for i in $(seq 1 60); do both " + wanted + " && break; sleep 0.5; done\nsleep 2\n"
                              "cpu() { awk '{ print $14 + $15 }' /proc/$pid/stat; }\n"
                              "t0=$(date +%s%N); c0=$(cpu); l0=$(wc -l < out.txt)\nsleep " + juce::String (seconds)
                            + "\nt1=$(date +%s%N); c1=$(cpu); l1=$(wc -l < out.txt)\n"
                              "both " + juce::String (wanted) + " && echo 'both-played'\n"
                              "echo \"cpu-ticks $((c1 - c0)) $(getconf CLK_TCK) $((t1 - t0))\"\n"
                              "echo \"out-lines $l0 $l1\"\n"
                              "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        double ticks = -1.0, ticksPerSecond = 0.0, wallNs = 0.0;
        long firstLine = 0, lastLine = 0;
        bool bothPlayed = false, compactSet = false;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            if (text.rfind ("both-played", 0) == 0)
                bothPlayed = true;
            else if (text.rfind ("compact-set", 0) == 0)
                compactSet = true;
            else if (text.rfind ("cpu-ticks ", 0) == 0)
                std::sscanf (text.c_str() + 10, "%lf %lf %lf", &ticks, &ticksPerSecond, &wallNs);
            else if (text.rfind ("out-lines ", 0) == 0)
                std::sscanf (text.c_str() + 10, "%ld %ld", &firstLine, &lastLine);
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (compact && ! compactSet)
        {
            state.SkipWithError ("the compact controller's layout was not set");
            return;
        }
        if (! bothPlayed || ticks < 0.0 || ticksPerSecond <= 0.0 || wallNs <= 0.0)
        {
            state.SkipWithError (playing ? "the decks did not both play to the end of the span" : "the decks did not both stand paused");
            return;
        }
        const double cpuSeconds = ticks / ticksPerSecond, wallSeconds = wallNs / 1e9;
        const char* const decks = still ? "played and paused" : wanted;
        std::printf ("App process CPU (%s layout%s, decks %s): %.2f s over %.2f s, %.1f %% of one core\n", layoutName (layout),
                     compact ? ", compact controller" : "", decks,
                     cpuSeconds, wallSeconds, 100.0 * cpuSeconds / wallSeconds);
        state.counters["cpu_s"] = cpuSeconds;
        state.counters["wall_s"] = wallSeconds;
        state.counters["cpu_per_wall"] = cpuSeconds / wallSeconds;
        // The paints of the measured span: the lines the application wrote
        // between the two CPU readings.
        const auto paintMs = paintTimesOfLines (folder.getChildFile ("out.txt"), firstLine, lastLine);
        std::printf ("Window paint CPU (%s layout%s, decks %s): %zu paints, mean %.2f ms, p99 %.2f ms\n", layoutName (layout),
                     compact ? ", compact controller" : "", decks,
                     paintMs.size(), mean (paintMs), percentile (paintMs, 0.99));
        state.counters["paints"] = (double) paintMs.size();
        state.counters["paint_cpu_mean_ms"] = mean (paintMs);
        state.counters["paint_cpu_p99_ms"] = percentile (paintMs, 0.99);
    }
    folder.deleteRecursively();
}
// The main thread's CPU time per window paint (mean and 99th percentile,
// ms) in the horizontal layout while both decks play, after each deck's
// pads A..H were pressed 5 s apart to set eight hot cues (each deck its own
// copy of the track), so the overviews show the letters. The hot cues the
// pads set are counted from the session's events (counter hot_cues); fewer
// than eight is an error.
void BM_AppPaintHotCueLetters (benchmark::State& state)
{
    const char* secondsText = std::getenv ("DJ_BENCH_APP_SECONDS");
    const int seconds = secondsText != nullptr ? std::max (5, std::atoi (secondsText)) : 60;
    const auto folder = juce::File::createTempFile ("app-hotcues");
    folder.createDirectory();
    folder.getChildFile (".config/BrenmarDJ").createDirectory();
    folder.getChildFile (".config/BrenmarDJ/UserDefaults.json").replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": 1 }");
    if (! writeTrack (folder.getChildFile ("track.wav"), seconds + 50))
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    juce::String pads;
    for (int deck = 1; deck <= 2; ++deck)
        for (int pad = 1; pad <= 8; ++pad)
            pads << "echo 'needle " << deck << " " << pad * 5000 << "' >&3\necho 'pad " << deck << " " << pad
                 << " down' >&3\necho 'pad " << deck << " " << pad << " up' >&3\n";
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME", " > out.txt") +
                              "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
                              "cp track.wav track2.wav\necho 'load 1 track.wav 120' >&3\necho 'load 2 track2.wav 120' >&3\n"
                              "for i in $(seq 1 600); do grep -q 'ok deck2 track2.wav' out.txt && break; sleep 0.1; done\n"
                              "echo 'events on' >&3\n"
                            + pads + "echo 'wait 500' >&3\necho 'events off' >&3\necho 'needle 1 0' >&3\necho 'needle 2 1000' >&3\necho 'deck1 play' >&3\necho 'deck2 play' >&3\n"
                              "echo 'wait 2000' >&3\nsleep 4\nl0=$(wc -l < out.txt)\nsleep " + juce::String (seconds)
                            + "\nl1=$(wc -l < out.txt)\necho status >&3\nsleep 1\n"
                              "grep 'xfader' out.txt | tail -1 | grep 'deck1 playing' | grep -q 'deck2 playing' && echo 'both-played'\n"
                              "echo \"out-lines $l0 $l1\"\necho \"hot-cue-pads $(grep -E 'event updateHotCue [12] [0-7] [0-9]+ ' out.txt | cut -d' ' -f3,4 | sort -u | wc -l)\"\n"


                              "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        long firstLine = 0, lastLine = 0, padsSet = 0;
        bool bothPlayed = false, compactSet = false;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            if (text.rfind ("both-played", 0) == 0)
                bothPlayed = true;
            else if (text.rfind ("compact-set", 0) == 0)
                compactSet = true;
            else if (text.rfind ("out-lines ", 0) == 0)
                std::sscanf (text.c_str() + 10, "%ld %ld", &firstLine, &lastLine);
            else if (text.rfind ("hot-cue-pads ", 0) == 0)
                padsSet = std::atol (text.c_str() + 13);
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        std::printf ("Hot cues the pads set: %ld of 16\n", padsSet);
        if (! bothPlayed || padsSet < 8)
        {
            state.SkipWithError ("the decks did not both play, or the pads set fewer than eight hot cues");
            return;
        }
        const auto paintMs = paintTimesOfLines (folder.getChildFile ("out.txt"), firstLine, lastLine);
        std::printf ("Window paint CPU with the pads' hot-cue letters: %zu paints, mean %.2f ms, p99 %.2f ms\n",
                     paintMs.size(), mean (paintMs), percentile (paintMs, 0.99));
        state.counters["hot_cues"] = (double) padsSet;
        state.counters["paints"] = (double) paintMs.size();
        state.counters["paint_cpu_mean_ms"] = mean (paintMs);
        state.counters["paint_cpu_p99_ms"] = percentile (paintMs, 0.99);
    }
    folder.deleteRecursively();
}
// From the start of the application (fresh settings, no track given) to its
// first frame, and to the first frame after the deck screen lifted its
// launch cover (the screen with its start-up decks), over three starts.
void BM_AppStartToDeckScreen (benchmark::State& state)
{
    constexpr int kStarts = 3;
    const auto folder = juce::File::createTempFile ("app-start");
    folder.createDirectory();
    juce::String body;
    for (int k = 0; k < kStarts; ++k)
        body << "rm -rf .config .local in\necho launching\n"
             << startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", "")
             << "for i in $(seq 1 1800); do [ -e .lifted ] && break; sleep 0.1; done\n"
                "echo quit >&3\nexec 3>&-\nwait $pid\nrm -f .lifted\n";
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (body, false, false, "\n");

    for (auto _ : state)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<double> firstFrame, deckScreen;
        Clock::time_point start {};
        bool framed = false, lifted = false;
        const bool started = runUnderXvfb (script, [&] (const std::string& text) {
            const auto now = Clock::now();
            const auto since = [&] { return std::chrono::duration<double, std::milli> (now - start).count(); };
            if (text.rfind ("launching", 0) == 0)
            {
                start = now;
                framed = lifted = false;
            }
            else if (text.find ("launch cover is lifted") != std::string::npos)
                lifted = true;
            else if (text.find ("Window drawn: frame") != std::string::npos)
            {
                if (! framed)
                    firstFrame.push_back (since());
                framed = true;
                if (lifted)
                {
                    deckScreen.push_back (since());
                    lifted = false;
                    folder.getChildFile (".lifted").create();
                }
            }
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (deckScreen.size() != (size_t) kStarts)
        {
            state.SkipWithError ("a start did not reach the deck screen");
            return;
        }
        std::printf ("Start to first frame: %.0f ms median, %.0f ms largest; to the deck screen: %.0f ms median, %.0f ms largest\n",
                     percentile (firstFrame, 0.5), percentile (firstFrame, 1.0), percentile (deckScreen, 0.5),
                     percentile (deckScreen, 1.0));
        state.counters["first_frame_median_ms"] = percentile (firstFrame, 0.5);
        state.counters["first_frame_max_ms"] = percentile (firstFrame, 1.0);
        state.counters["deck_screen_median_ms"] = percentile (deckScreen, 0.5);
        state.counters["deck_screen_max_ms"] = percentile (deckScreen, 1.0);
    }
    folder.deleteRecursively();
}
// Runs `script` under Xvfb as runUnderXvfb does, the lines it prints (the
// application's and the script's own) copied to `folder`/out.txt as they
// come, so that the script can wait on them, and handed to `onLine` with
// the time they came.
using LineClock = std::chrono::steady_clock;
bool runUnderXvfbCopying (const juce::File& folder, const juce::File& script,
                          const std::function<void (const std::string&, LineClock::time_point)>& onLine)
{
    std::unique_ptr<juce::FileOutputStream> copy (folder.getChildFile ("out.txt").createOutputStream());
    if (copy == nullptr)
        return false;
    return runUnderXvfb (script, [&] (const std::string& text) {
        const auto now = LineClock::now();
        copy->write (text.data(), text.size());
        copy->flush();
        onLine (text, now);
    });
}

double msBetween (LineClock::time_point from, LineClock::time_point to) { return std::chrono::duration<double, std::milli> (to - from).count(); }

// The script's shell functions over out.txt (copied by
// runUnderXvfbCopying): `ask` sends a status and waits (at most 60 s) for
// its reply, `said` is the last reply, `poll SECONDS CONDITION` asks until
// the condition holds of the reply; `lifted` waits (at most 180 s) for the
// deck screen's launch cover to lift.
const char* const kStatusFunctions =
    "ask() { n=$(grep -c 'xfader' out.txt); echo status >&3; for i in $(seq 1 1200); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && return 0; sleep 0.05; done; return 1; }\n"
    "said() { grep 'xfader' out.txt | tail -1; }\n"
    "poll() { end=$(( $(date +%s) + $1 )); shift; while [ \"$(date +%s)\" -lt \"$end\" ]; do ask || return 1; eval \"$1\" && return 0; sleep 0.05; done; return 1; }\n"
    "lifted() { for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && return 0; sleep 0.1; done; return 1; }\n"
    // Asks statuses one after another (each once the one before was
    // answered, so that none waits behind a queue of them) until the file
    // $1 exists (at most 2000 replies).
    "askUntil() { for j in $(seq 1 2000); do n=$(grep -c 'xfader' out.txt); echo status >&3; "
    "for i in $(seq 1 4000); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.005; done; [ -e \"$1\" ] && return 0; done; return 1; }\n"
    // A click at a point, then 1.5 s for the fade it may start.
    "clickAt() { xdotool mousemove --sync \"$1\" \"$2\" click 1; sleep 1.5; }\n";

// Where deck 1's and deck 2's controls lie in a 1334 x 750 window in the
// jog layout (window pixels): the performance buttons, the chooser's items
// (deck 1: HOT CUE, XY FX, SAMPLER; deck 2: HOT CUE), deck 1's hot-cue pad
// A, its XY pad's centre and the right and bottom ends of the dot's range,
// its sampler's pad 1.
const char* const kPerformance1 = "50 376";
const char* const kPerformance2 = "1284 376";
const char* const kHotCueItem1 = "541 239";
const char* const kXyItem1 = "310 443";
const char* const kSamplerItem1 = "310 545";
const char* const kHotCueItem2 = "1025 239";
const char* const kPadA1 = "257 333";
const char* const kSamplerPad1 = "257 368";
constexpr int kXyCentre[2] = { 427, 391 };
constexpr int kXyRight = 618, kXyBottom = 475;

// The frames between the lines "measure-start" and "measure-end" of a run:
// intervals between their arrivals and their paint CPU times (ms).
struct MeasuredFrames
{
    bool measuring = false;
    LineClock::time_point last {};
    std::vector<double> intervals, paintMs;

    void take (const std::string& text, LineClock::time_point now)
    {
        if (text.rfind ("measure-start", 0) == 0)
        {
            measuring = true;
            last = now;
            return;
        }
        if (text.rfind ("measure-end", 0) == 0)
            measuring = false;
        if (! measuring || text.find ("Window drawn: frame") == std::string::npos)
            return;
        intervals.push_back (msBetween (last, now));
        last = now;
        if (const double ms = paintCpuMs (text); ms >= 0.0)
            paintMs.push_back (ms);
    }

    void report (benchmark::State& state, const char* what) const
    {
        std::printf ("%s: %zu frames, paint CPU mean %.2f ms, p99 %.2f ms; interval median %.2f ms, p95 %.2f ms\n", what, paintMs.size(),
                     mean (paintMs), percentile (paintMs, 0.99), percentile (intervals, 0.5), percentile (intervals, 0.95));
        state.counters["frames"] = (double) intervals.size();
        state.counters["paint_cpu_mean_ms"] = mean (paintMs);
        state.counters["paint_cpu_p99_ms"] = percentile (paintMs, 0.99);
        state.counters["interval_median_ms"] = percentile (intervals, 0.5);
        state.counters["interval_p95_ms"] = percentile (intervals, 0.95);
    }
};

// The start of a script with both decks playing the track (deck 2 1 s in),
// in the jog layout: the cover lifted, both tracks loaded and both decks
// reported playing.
juce::String bothDecksPlaying()
{
    return juce::String (kStatusFunctions)
         + "lifted\necho 'load 1 track.wav 120' >&3\necho 'load 2 track.wav 120' >&3\n"
           "poll 120 \"said | grep -q 'deck2 paused at'\"\necho 'needle 2 1000' >&3\necho 'deck1 play' >&3\necho 'deck2 play' >&3\n"
           "poll 60 \"said | grep 'deck1 playing' | grep -q 'deck2 playing'\"\n"
           "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n";
}

// A fresh home for a run in the jog layout with the bench's track of
// `seconds`; empty when the track cannot be written.
juce::File jogFolder (const char* name, int seconds)
{
    auto folder = juce::File::createTempFile (name);
    folder.createDirectory();
    folder.getChildFile (".config/BrenmarDJ").createDirectory();
    folder.getChildFile (".config/BrenmarDJ/UserDefaults.json").replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": 0 }");
    if (! writeTrack (folder.getChildFile ("track.wav"), seconds))
    {
        folder.deleteRecursively();
        return {};
    }
    return folder;
}

// The jog layout with both decks playing and deck 1's XY effect panel
// open (through the chooser): a 10 s drag on the pad round an ellipse
// (a move every 20 ms, the finger never lifted): the main thread's paint
// CPU per frame (mean, 99th percentile) and the intervals between frames
// (median), the halos and the trail drawn at every move. Then ten presses
// at the pad's centre, each lifted once seen: the time from the press
// (xdotool done) to the first status reply that shows deck 1's beat effect
// on, as setXyParameter switched it (statuses asked one after another
// after the press): median and largest, ms; beside it the median round
// trip of a status asked while nothing changes. (A move's new beat step is
// no measure of the event's way: the engine's quantizer takes a new length
// at its next beat, so status shows it up to a beat later.)
void BM_AppXyPadDrag (benchmark::State& state)
{
    const auto folder = jogFolder ("app-xy", 120);
    if (folder == juce::File())
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    const auto point = [] (int x, int y) { return juce::String (x) + " " + juce::String (y); };
    juce::String ellipse;
    for (int i = 0; i < 50; ++i)
    {
        const double a = 2.0 * juce::MathConstants<double>::pi * i / 50.0;
        ellipse << " \"" << point ((int) std::lround (kXyCentre[0] + 0.8 * (kXyRight - kXyCentre[0]) * std::cos (a)),
                                   (int) std::lround (kXyCentre[1] + 0.8 * (kXyBottom - kXyCentre[1]) * std::sin (a)))
                << "\"";
    }
    const auto centre = point (kXyCentre[0], kXyCentre[1]);
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", "") + bothDecksPlaying()
                              + "clickAt " + kPerformance1 + "\nclickAt " + kXyItem1 + "\n"
                              "xdotool mousemove --sync " + centre + " mousedown 1\nsleep 1\n"
                              "echo measure-start\nend=$(( $(date +%s%N) + 10000000000 ))\n"
                              "while [ \"$(date +%s%N)\" -lt \"$end\" ]; do for p in" + ellipse + "; do xdotool mousemove $p; sleep 0.02; "
                              "[ \"$(date +%s%N)\" -lt \"$end\" ] || break; done; done\necho measure-end\n"
                              "for k in $(seq 1 10); do n=$(grep -c 'xfader' out.txt); echo \"asked $k\"; echo status >&3; "
                              "for j in $(seq 1 4000); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && break; sleep 0.005; done; done\n"
                              "xdotool mousemove --sync " + centre + " mouseup 1\npoll 30 \"said | grep -q 'beat fx 1 off'\"\nsleep 1\n"
                              "for k in $(seq 1 10); do xdotool mousedown 1; echo \"pressed $k\"; askUntil .seen$k; "
                              "xdotool mouseup 1; poll 30 \"said | grep -q 'beat fx 1 off'\"; sleep 0.5; done\n"
                              "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        MeasuredFrames frames;
        std::vector<double> presses, roundTrips;
        int pressed = 0, asked = 0;
        LineClock::time_point pressedAt {}, askedAt {};
        const bool started = runUnderXvfbCopying (folder, script, [&] (const std::string& text, LineClock::time_point now) {
            frames.take (text, now);
            if (text.rfind ("pressed ", 0) == 0)
            {
                pressed = std::atoi (text.c_str() + 8);
                pressedAt = now;
            }
            else if (text.rfind ("asked ", 0) == 0)
            {
                asked = std::atoi (text.c_str() + 6);
                askedAt = now;
            }
            else if (text.find ("xfader") != std::string::npos)
            {
                if (asked > 0)
                {
                    roundTrips.push_back (msBetween (askedAt, now));
                    asked = 0;
                }
                if (pressed > 0 && text.find ("beat fx 1 on ") != std::string::npos)
                {
                    presses.push_back (msBetween (pressedAt, now));
                    folder.getChildFile (".seen" + juce::String (pressed)).create();
                    pressed = 0;
                }
            }
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (frames.intervals.size() < 10 || presses.empty())
        {
            state.SkipWithError ("the window drew nothing during the drag, or no press reached the engine");
            return;
        }
        frames.report (state, "XY pad drag, both decks playing");
        std::printf ("XY press to the engine's beat effect on in status: %zu presses, median %.1f ms, largest %.1f ms; status round trip median %.1f ms\n",
                     presses.size(), percentile (presses, 0.5), percentile (presses, 1.0), percentile (roundTrips, 0.5));
        state.counters["presses"] = (double) presses.size();
        state.counters["press_to_engine_median_ms"] = percentile (presses, 0.5);
        state.counters["press_to_engine_max_ms"] = percentile (presses, 1.0);
        state.counters["status_round_trip_median_ms"] = percentile (roundTrips, 0.5);
    }
    folder.deleteRecursively();
}

// The jog layout with both decks playing and both decks' hot-cue panels
// open (through the choosers), deck 1's pad A set at 10 s: the main
// thread's paint CPU per frame (mean, 99th percentile) and the intervals
// between frames (median) over DJ_BENCH_APP_SECONDS (60 s). Then deck 1
// paused: ten times moved to 3 s and pad A clicked: the time from the
// click (xdotool done) to the first status reply that puts deck 1 at its
// cue (10 s ± 25 ms; statuses asked one after another after the click): median
// and largest, ms.
void BM_AppHotCuePanels (benchmark::State& state)
{
    const char* secondsText = std::getenv ("DJ_BENCH_APP_SECONDS");
    const int seconds = secondsText != nullptr ? std::max (5, std::atoi (secondsText)) : 60;
    const auto folder = jogFolder ("app-hotcue", seconds + 60);
    if (folder == juce::File())
    {
        state.SkipWithError ("cannot write the track");
        return;
    }
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", "") + kStatusFunctions
                              + "lifted\necho 'load 1 track.wav 120' >&3\necho 'load 2 track.wav 120' >&3\n"
                                "poll 120 \"said | grep -q 'deck2 paused at'\"\n"
                                "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                "clickAt " + kPerformance1 + "\nclickAt " + kHotCueItem1 + "\nclickAt " + kPerformance2 + "\nclickAt " + kHotCueItem2 + "\n"
                                "echo 'needle 1 10000' >&3\npoll 30 \"said | grep -q 'deck1 paused at 10000 ms'\"\nclickAt " + kPadA1 + "\n"
                                "echo 'needle 1 1000' >&3\necho 'needle 2 2000' >&3\necho 'deck1 play' >&3\necho 'deck2 play' >&3\n"
                                "poll 60 \"said | grep 'deck1 playing' | grep -q 'deck2 playing'\"\nsleep 2\n"
                                "echo measure-start\nsleep " + juce::String (seconds) + "\necho measure-end\n"
                                "ask\nsaid | grep 'deck1 playing' | grep -q 'deck2 playing' && echo both-played\n"
                                "echo 'deck1 pause' >&3\nxdotool mousemove --sync " + kPadA1 + "\n"
                                "for k in $(seq 1 10); do echo 'needle 1 3000' >&3; poll 30 \"said | grep -q 'deck1 paused at 3000 ms'\" || break; "
                                "xdotool click 1; echo \"clicked $k\"; "
                                "askUntil .jumped$k; sleep 0.5; done\n"
                                "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        MeasuredFrames frames;
        std::vector<double> jumps;
        int clicked = 0;
        bool bothPlayed = false;
        LineClock::time_point clickedAt {};
        const bool started = runUnderXvfbCopying (folder, script, [&] (const std::string& text, LineClock::time_point now) {
            frames.take (text, now);
            if (text.rfind ("both-played", 0) == 0)
                bothPlayed = true;
            else if (text.rfind ("clicked ", 0) == 0)
            {
                clicked = std::atoi (text.c_str() + 8);
                clickedAt = now;
            }
            else if (const auto at = text.find ("deck1 paused at "); clicked > 0 && at != std::string::npos)
            {
                if (const int ms = std::atoi (text.c_str() + at + 16); std::abs (ms - 10000) <= 25)
                {
                    jumps.push_back (msBetween (clickedAt, now));
                    folder.getChildFile (".jumped" + juce::String (clicked)).create();
                    clicked = 0;
                }
            }
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (! bothPlayed || frames.intervals.size() < 10 || jumps.empty())
        {
            state.SkipWithError ("the decks did not both play, the window drew nothing, or pad A never took deck 1 to its cue");
            return;
        }
        frames.report (state, "Both hot-cue panels open, both decks playing");
        std::printf ("Click on pad A to deck 1 at its cue in status: %zu clicks, median %.1f ms, largest %.1f ms\n", jumps.size(),
                     percentile (jumps, 0.5), percentile (jumps, 1.0));
        state.counters["clicks"] = (double) jumps.size();
        state.counters["click_to_jump_median_ms"] = percentile (jumps, 0.5);
        state.counters["click_to_jump_max_ms"] = percentile (jumps, 1.0);
    }
    folder.deleteRecursively();
}

// The jog layout, nothing playing, deck 1's sampler panel open (through
// the chooser): ten clicks on pad 1 ("Clapsnare") 1.5 s apart, each right
// after a status reply that gives the frames rendered so far; the output
// recorded with --audio-out: the time from that count to the first sample
// of the recording above 0.01 of full scale: median and largest, ms. It
// holds the click itself (xdotool's start, the event's way to the pad),
// the sampler's start and the output's buffering.
void BM_AppSamplerClickToSound (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("app-sampler");
    folder.createDirectory();
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", "", "--audio-out play.wav ")
                              + kStatusFunctions + "lifted\nxdotool search --sync --class '^BrenmarDJ$' > /dev/null\nsleep 2\n"
                                "clickAt " + kPerformance1 + "\nclickAt " + kSamplerItem1 + "\nxdotool mousemove --sync " + kSamplerPad1 + "\n"
                                "for k in $(seq 1 10); do ask; f=$(said | sed -n 's/.*; \\([0-9]*\\) frames rendered.*/\\1/p'); "
                                "xdotool click 1; echo \"clicked at $f\"; sleep 1.5; done\n"
                                "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        std::vector<std::int64_t> clicks;
        const bool started = runUnderXvfbCopying (folder, script, [&] (const std::string& text, LineClock::time_point) {
            if (text.rfind ("clicked at ", 0) == 0 && text.size() > 12)
                clicks.push_back (std::atoll (text.c_str() + 11));
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (folder.getChildFile ("play.wav")), true));
        if (reader == nullptr || clicks.empty())
        {
            state.SkipWithError ("no recording, or no click was made");
            return;
        }
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        std::vector<double> times;
        for (const auto from : clicks)
            for (auto i = from; i < audio.getNumSamples() && i < from + (std::int64_t) reader->sampleRate; ++i)
                if (std::abs (audio.getSample (0, (int) i)) > 0.01f || std::abs (audio.getSample (audio.getNumChannels() - 1, (int) i)) > 0.01f)
                {
                    times.push_back ((double) (i - from) * 1000.0 / reader->sampleRate);
                    break;
                }
        if (times.empty())
        {
            state.SkipWithError ("no click sounded in the recording");
            return;
        }
        std::printf ("Click on sampler pad 1 to its sound in the recording: %zu of %zu clicks heard, median %.1f ms, largest %.1f ms\n",
                     times.size(), clicks.size(), percentile (times, 0.5), percentile (times, 1.0));
        state.counters["clicks_heard"] = (double) times.size();
        state.counters["click_to_sound_median_ms"] = percentile (times, 0.5);
        state.counters["click_to_sound_max_ms"] = percentile (times, 1.0);
    }
    folder.deleteRecursively();
}

// Deck 2's controller button in a 1334 x 750 window with a compact
// controller connected (window pixels).
const char* const kController2 = "1284 528";

// Connection and loss of a controller to the first frame of the new layout,
// and deck 2's SHIFT to the first frame of its flipped page (see the top).
void BM_AppControllerToFrame (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("app-controller");
    folder.createDirectory();
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (startApp (folder, "XDG_CONFIG_HOME XDG_DATA_HOME", "", "--midi loopback ")
                              + kStatusFunctions + "lifted\nxdotool search --sync --class '^BrenmarDJ$' > /dev/null\nsleep 2\n"
                                "count() { grep -c \"$1\" out.txt; }\n"
                                // Waits (at most 60 s) for more lines with $1 than $2.
                                "more() { for i in $(seq 1 1200); do [ \"$(count \"$1\")\" -gt \"$2\" ] && return 0; sleep 0.05; done; return 1; }\n"
                                // First the SHIFT, before a lost controller's caution covers the screen.
                                "n=$(count 'compact layout is set'); echo 'vctl KZT-Tiko4' >&3; more 'compact layout is set' $n; sleep 1\n"
                                "clickAt " + kController2 + "\n"
                                "for k in $(seq 1 20); do echo shift-sent; echo 'vctl send 91 3F 7F' >&3; sleep 1; "
                                "echo shift-sent; echo 'vctl send 91 3F 00' >&3; sleep 1; done\n"
                                "n=$(count 'standalone layout is set'); echo 'vctl unplug' >&3; more 'standalone layout is set' $n; sleep 1\n"
                                "for k in $(seq 1 20); do n=$(count 'compact layout is set'); echo connect-sent; echo 'vctl BRENMAR KZT-Tiko3' >&3; "
                                "more 'compact layout is set' $n; sleep 1; n=$(count 'standalone layout is set'); echo disconnect-sent; "
                                "echo 'vctl unplug' >&3; more 'standalone layout is set' $n; sleep 1; done\n"
                                "echo quit >&3\nexec 3>&-\nwait $pid\n",
                            false, false, "\n");

    for (auto _ : state)
    {
        // From the command, and from the controller layer's report of the
        // change (its own polling and the connection's dump wait left out).
        std::vector<double> connects, losses, shifts, connectReports, lossReports;
        std::vector<double>* taking = nullptr;
        std::vector<double>* takingReport = nullptr;
        std::vector<double>* pendingReports = nullptr;
        const char* awaited = nullptr; // the layout line before the frame; null: the next frame
        const char* report = nullptr;
        LineClock::time_point sent {}, reported {};
        const bool started = runUnderXvfbCopying (folder, script, [&] (const std::string& text, LineClock::time_point now) {
            const auto await = [&] (std::vector<double>& into, const char* line, std::vector<double>* reports, const char* reportLine) {
                taking = &into;
                awaited = line;
                sent = now;
                takingReport = nullptr;
                report = reportLine;
                pendingReports = reports;
            };
            if (text.rfind ("connect-sent", 0) == 0)
                await (connects, "compact layout is set", &connectReports, "Controller connected: ");
            else if (text.rfind ("disconnect-sent", 0) == 0)
                await (losses, "standalone layout is set", &lossReports, "Controller disconnected: ");
            else if (text.rfind ("shift-sent", 0) == 0)
                await (shifts, nullptr, nullptr, nullptr);
            else if (taking != nullptr && report != nullptr && text.find (report) != std::string::npos)
            {
                reported = now;
                takingReport = pendingReports;
                report = nullptr;
            }
            else if (taking != nullptr && awaited != nullptr && text.find (awaited) != std::string::npos)
                awaited = nullptr;
            else if (taking != nullptr && awaited == nullptr && text.find ("Window drawn: frame") != std::string::npos)
            {
                taking->push_back (msBetween (sent, now));
                if (takingReport != nullptr)
                    takingReport->push_back (msBetween (reported, now));
                taking = takingReport = nullptr;
            }
        });
        if (! started)
        {
            state.SkipWithError ("cannot start xvfb-run");
            return;
        }
        if (connects.empty() || losses.empty() || shifts.empty())
        {
            state.SkipWithError ("no layout or no flipped page was drawn");
            return;
        }
        std::printf ("Compact controller connected to its layout's first frame: %zu, median %.1f ms, largest %.1f ms\n", connects.size(),
                     percentile (connects, 0.5), percentile (connects, 1.0));
        std::printf ("Compact controller lost to the standalone layout's first frame: %zu, median %.1f ms, largest %.1f ms\n", losses.size(),
                     percentile (losses, 0.5), percentile (losses, 1.0));
        std::printf ("From the controller layer's report: connected %zu, median %.1f ms, largest %.1f ms; lost %zu, median %.1f ms, "
                     "largest %.1f ms\n",
                     connectReports.size(), percentile (connectReports, 0.5), percentile (connectReports, 1.0), lossReports.size(),
                     percentile (lossReports, 0.5), percentile (lossReports, 1.0));
        std::printf ("Deck 2's SHIFT message to the flipped page's first frame: %zu, median %.1f ms, largest %.1f ms\n", shifts.size(),
                     percentile (shifts, 0.5), percentile (shifts, 1.0));
        state.counters["connect_to_frame_median_ms"] = percentile (connects, 0.5);
        state.counters["connect_to_frame_max_ms"] = percentile (connects, 1.0);
        state.counters["loss_to_frame_median_ms"] = percentile (losses, 0.5);
        state.counters["loss_to_frame_max_ms"] = percentile (losses, 1.0);
        state.counters["connect_report_to_frame_median_ms"] = percentile (connectReports, 0.5);
        state.counters["loss_report_to_frame_median_ms"] = percentile (lossReports, 0.5);
        state.counters["shift_to_frame_median_ms"] = percentile (shifts, 0.5);
        state.counters["shift_to_frame_max_ms"] = percentile (shifts, 1.0);
    }
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_AppStartToDeckScreen)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppPaintIntervals)->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppPlayClickToStatus)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppTapClickToStatus)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppProcessCpu)
    ->Args ({ 0, 1, 0 })
    ->Args ({ 1, 1, 0 })
    ->Args ({ 2, 1, 0 })
    ->Args ({ 0, 0, 0 })
    ->Args ({ 1, 0, 0 })
    ->Args ({ 3, 0, 0 })
    ->Args ({ 1, 1, 1 })
    ->Args ({ 0, 2, 0 })
    ->Args ({ 1, 2, 0 })
    ->Args ({ 3, 2, 0 })
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
BENCHMARK (BM_AppPaintHotCueLetters)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppXyPadDrag)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppHotCuePanels)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppSamplerClickToSound)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_AppControllerToFrame)->Iterations (1)->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
