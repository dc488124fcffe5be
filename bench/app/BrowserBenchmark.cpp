// The music browser in the application's window under Xvfb, its music
// folder 5,000 generated tracks, the application on two cores:
//
// - the time from a click on deck 1's cover (xdotool, done) to the first
//   frame the window draws after it (the application's own --verbose frame
//   lines, timed as they arrive), over ten openings and the one before the
//   scroll below: median and largest, ms;
// - the time from a click on a row of the open browser to the
//   "loadedTrackChanged 1" event, over the same ten openings: median and
//   largest, ms. Events go out with a command's reply, so the time includes
//   the round trip of the "events on" asked every 10 ms that fetches it;
// - the main thread's CPU time per window paint (mean and 99th percentile,
//   ms, from the --verbose frame lines) while the open browser is scrolled
//   with the mouse wheel for 60 s (a step every 50 ms, 400 down, 400 up
//   and so on), and how many of those frames waited for an artwork read
//   the main thread made (the frame lines say so); every track carries an
//   embedded 600 x 600 picture;
// - the time from a letter typed into the search field (xdotool, done) to
//   the next frame, which draws the list it narrowed: median and largest
//   over twenty letters, ms.
//
// Needs xvfb-run and xdotool (scripts/setup installs them); cores 6 and 7
// by default (DJ_BENCH_APP_CORES overrides, a taskset list). A short run:
// DJ_BENCH_APP_SECONDS shortens the scrolled time and makes the openings
// and the letters three, DJ_BENCH_ROWS makes the library that many tracks.

#include "AppBenchSupport.h"
#include "support/EmbeddedPictures.h"
#include "support/ui/TutorialEnded.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;

// One second of a 440 Hz tone, stereo, 16 bits, with an embedded picture.
bool writeTrack (const juce::File& file)
{
    juce::AudioBuffer<float> audio (2, kRate);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto v = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / kRate));
        audio.setSample (0, i, v);
        audio.setSample (1, i, v);
    }
    return benchfigures::writeWav (file, audio, kRate)
        && testkit::addPictures (file, { testkit::solidPng (600, 600, juce::Colour (40, 90, 160)) });
}

// A music folder of `count` tracks "Track 0001.wav" ...: one file written,
// the others hard links to it (a copy where the file system has none), so
// that 5,000 rows cost one file's space.
bool writeLibrary (const juce::File& music, int count)
{
    music.createDirectory();
    const auto first = music.getChildFile ("Track 0001.wav");
    if (! writeTrack (first))
        return false;
    for (int t = 2; t <= count; ++t)
    {
        const auto file = music.getChildFile ("Track " + juce::String (t).paddedLeft ('0', 4) + ".wav");
        if (::link (first.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0 && ! first.copyFileTo (file))
            return false;
    }
    return true;
}

using benchfigures::mean;
using benchfigures::paintCpuMs;
using benchfigures::paintTimesOfLines;
using benchfigures::percentile;

// How many frame lines `first` to `last` (exclusive) of a run's output say
// that the frame waited for an artwork read on the main thread.
int framesAfterArtworkReads (const juce::File& output, std::int64_t first, std::int64_t last)
{
    juce::StringArray lines;
    lines.addLines (output.loadFileAsString());
    int frames = 0;
    for (int i = (int) first; i < std::min ((int) last, lines.size()); ++i)
        if (lines[i].contains ("Window drawn: frame") && lines[i].contains ("artwork reads on the main thread"))
            ++frames;
    return frames;
}

// A point of the window's 667 x 375 points in its pixels (scale 2: 1334 x
// 750 pixels), as xdotool takes it.
juce::String windowPoint (double x, double y)
{
    return juce::String ((int) std::lround (2.0 * x)) + " " + juce::String ((int) std::lround (2.0 * y));
}

// The script of the run: the application starts in `folder` as its home on
// the bench's cores with its music folder "Music", reading commands from
// the fifo "in" (fd 3) and writing to out.txt; `openings` times the cover
// of deck 1 is clicked and a row of the browser then (the browser closes
// with the load); then the browser is opened once more and the wheel turns
// for `seconds`. It prints "cover-to-frame MS", "row-to-load MS" and
// "scrolled FIRST LAST" (the lines of out.txt the scroll spans).
juce::String runScript (const juce::File& folder, int openings, int seconds)
{
    testkit::storeTutorialEnded (folder);
    const char* cores = std::getenv ("DJ_BENCH_APP_CORES");
    // Deck 1's cover (its tap-to-load button on the title row), and the
    // centre of row `r`: under the 44-point bar, the page's 1-point top, the
    // 36-point search and sort bar and the 20-point section header, 52.5
    // points each.
    const auto cover = windowPoint (157.5, 45.0);
    const auto row = [] (int r) { return windowPoint (300.0, 44.0 + 1.0 + 36.0 + 20.0 + 52.5 * r + 26.0); };
    juce::String s;
    s << "set -u\ncd '" << folder.getFullPathName() << "'\nexport HOME='" << folder.getFullPathName() << "'\n"
      << "unset XDG_CONFIG_HOME XDG_DATA_HOME\n"
         "frames() { grep -c 'Window drawn: frame' out.txt; }\n"
         "waitForFrames() { for i in $(seq 1 1800); do [ \"$(frames)\" -ge \"$1\" ] && return 0; sleep 0.1; done; return 1; }\n"
         "loads() { grep -c 'event loadedTrackChanged 1 ' out.txt; }\n"
         "ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }\n"
         "mkfifo in\n"
         "taskset -c " << (cores != nullptr ? cores : "6-7") << " '" BRENMARDJ_PATH "' --audio-device null --window --screen 667x375 --scale 2.00"
         " --stdin --verbose --music Music < in > out.txt 2>&1 &\npid=$!\nexec 3> in\necho 'events on' >&3\n"
         "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
         "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
         "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
         // Opens the browser: the time to the next frame, then the present
         // animation's end.
         "open() { xdotool mousemove --sync " << cover << "; drawn=$(frames); start=$(date +%s%N); xdotool click 1\n"
         "  for i in $(seq 1 4000); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.002; done\n"
         "  [ \"$(frames)\" -gt \"$drawn\" ] && echo \"cover-to-frame $(ms $start)\"\n"
         "  sleep 1; drawn=$(frames); waitForFrames $((drawn + 2)); }\n";
    for (int k = 0; k < openings; ++k)
        s << "open\nn=$(loads)\nxdotool mousemove --sync " << row (k % 4) << "\nstart=$(date +%s%N)\nxdotool click 1\n"
             "for i in $(seq 1 1500); do echo 'events on' >&3; sleep 0.01; [ \"$(loads)\" -gt \"$n\" ] && break; done\n"
             "[ \"$(loads)\" -gt \"$n\" ] && echo \"row-to-load $(ms $start)\"\n"
             "sleep 1; drawn=$(frames); waitForFrames $((drawn + 2))\n";
    // A letter typed into the search field ("7": the titles with a 7 are
    // left) to the next frame, which draws the narrowed list; the letter is
    // taken back before the next one.
    const auto search = windowPoint (280.0, 63.0);
    s << "open\nxdotool mousemove --sync " << search << " click 1\nsleep 0.5\n"
      << "for k in $(seq 1 " << (openings < 10 ? 3 : 20) << "); do drawn=$(frames); start=$(date +%s%N); xdotool key 7\n"
         "  for i in $(seq 1 4000); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.002; done\n"
         "  [ \"$(frames)\" -gt \"$drawn\" ] && echo \"letter-to-frame $(ms $start)\"\n"
         "  sleep 0.3; drawn=$(frames); xdotool key BackSpace; waitForFrames $((drawn + 1)); sleep 0.3; done\n";
    // The scroll: a wheel step every 50 ms, 400 down, then 400 up, and so on.
    s << "xdotool mousemove --sync " << row (2) << "\n"
      << "l0=$(wc -l < out.txt); end=$(( $(date +%s) + " << seconds << " )); button=5; steps=0\n"
         "while [ \"$(date +%s)\" -lt \"$end\" ]; do xdotool click --repeat 20 --delay 50 $button; steps=$((steps + 20))\n"
         "  if [ $steps -ge 400 ]; then steps=0; button=$((9 - button)); fi; done\n"
         "echo \"scrolled $l0 $(wc -l < out.txt)\"\n"
         "echo quit >&3\nexec 3>&-\nwait $pid\n";
    return s;
}

void BM_BrowserOpenLoadAndScroll (benchmark::State& state)
{
    const char* secondsText = std::getenv ("DJ_BENCH_APP_SECONDS");
    const char* rowsText = std::getenv ("DJ_BENCH_ROWS");
    const int seconds = secondsText != nullptr ? std::max (5, std::atoi (secondsText)) : 60;
    const int openings = secondsText != nullptr && seconds < 60 ? 3 : 10;
    const int rows = rowsText != nullptr ? std::max (10, std::atoi (rowsText)) : 5000;
    const auto folder = juce::File::createTempFile ("browser-bench");
    folder.createDirectory();
    if (! writeLibrary (folder.getChildFile ("Music"), rows))
    {
        state.SkipWithError ("cannot write the library");
        folder.deleteRecursively();
        return;
    }
    const auto script = folder.getChildFile ("run.sh");
    script.replaceWithText (runScript (folder, openings, seconds), false, false, "\n");

    for (auto _ : state)
    {
        std::vector<double> coverToFrame, rowToLoad, letterToFrame;
        long firstLine = -1, lastLine = -1;
        const auto command = "xvfb-run -a -s '-screen 0 1400x800x24' bash '" + script.getFullPathName().toStdString() + "'";
        FILE* out = popen (command.c_str(), "r");
        if (out == nullptr)
        {
            state.SkipWithError ("cannot start xvfb-run");
            break;
        }
        char line[4096];
        while (std::fgets (line, sizeof (line), out) != nullptr)
        {
            const std::string text (line);
            if (text.rfind ("cover-to-frame ", 0) == 0)
                coverToFrame.push_back (std::atof (line + 15));
            else if (text.rfind ("row-to-load ", 0) == 0)
                rowToLoad.push_back (std::atof (line + 12));
            else if (text.rfind ("letter-to-frame ", 0) == 0)
                letterToFrame.push_back (std::atof (line + 16));
            else if (text.rfind ("scrolled ", 0) == 0)
                std::sscanf (line + 9, "%ld %ld", &firstLine, &lastLine);
        }
        pclose (out);
        if (coverToFrame.empty() || rowToLoad.empty() || letterToFrame.empty() || firstLine < 0)
        {
            state.SkipWithError ("the browser did not open, load, narrow or scroll");
            break;
        }
        const auto paintMs = paintTimesOfLines (folder.getChildFile ("out.txt"), firstLine, lastLine);
        const int waited = framesAfterArtworkReads (folder.getChildFile ("out.txt"), firstLine, lastLine);
        std::printf ("Browser, %d rows: cover click to first frame %.0f ms median, %.0f ms largest (%zu openings)\n", rows,
                     percentile (coverToFrame, 0.5), percentile (coverToFrame, 1.0), coverToFrame.size());
        std::printf ("Browser, %d rows: row click to loadedTrackChanged %.0f ms median, %.0f ms largest (%zu loads)\n", rows,
                     percentile (rowToLoad, 0.5), percentile (rowToLoad, 1.0), rowToLoad.size());
        std::printf ("Browser, %d rows: typed letter to the narrowed list drawn %.0f ms median, %.0f ms largest (%zu letters)\n", rows,
                     percentile (letterToFrame, 0.5), percentile (letterToFrame, 1.0), letterToFrame.size());
        std::printf ("Browser, %d rows, wheel-scrolled %d s: paint CPU %.2f ms mean, %.2f ms p99 (%zu paints)\n", rows, seconds,
                     mean (paintMs), percentile (paintMs, 0.99), paintMs.size());
        std::printf ("Browser, %d rows, wheel-scrolled %d s: %d frames waited for an artwork read on the main thread\n", rows,
                     seconds, waited);
        state.counters["rows"] = rows;
        state.counters["cover_to_frame_median_ms"] = percentile (coverToFrame, 0.5);
        state.counters["cover_to_frame_max_ms"] = percentile (coverToFrame, 1.0);
        state.counters["row_to_load_median_ms"] = percentile (rowToLoad, 0.5);
        state.counters["row_to_load_max_ms"] = percentile (rowToLoad, 1.0);
        state.counters["letter_to_frame_median_ms"] = percentile (letterToFrame, 0.5);
        state.counters["letter_to_frame_max_ms"] = percentile (letterToFrame, 1.0);
        state.counters["paints"] = (double) paintMs.size();
        state.counters["paint_cpu_mean_ms"] = mean (paintMs);
        state.counters["paint_cpu_p99_ms"] = percentile (paintMs, 0.99);
        state.counters["frames_after_artwork_reads"] = waited;
    }
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_BrowserOpenLoadAndScroll)->Iterations (1)->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
