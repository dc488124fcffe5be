// The song structure scored from outside: songs of four styles with known
// sections (testkit::songTrack: ten sections of 8 bars, 100 to 140 BPM, one
// track per style and tempo), written as WAV files and analysed as djanalyze
// --phrases analyses them (first pass, grid, bar correction, song
// structure). Per track: the phrase starts (times of their grid beats)
// against the section starts, matched one to one, as the F-measure within
// a quarter beat (on the section's first beat), one beat and one bar; phrase starts that match no section within
// a bar; phrases of one bar; the labels of the phrases that begin a section
// (within a bar) against its kind; the song end within a bar; whether the
// grid's downbeats (beat-in-bar 1) lie on the song's; and on how many
// phrase starts the grid has a downbeat. Then the same song with a 2-beat
// pickup before bar 1, with kicks in the pickup and without, against the
// song cut at bar 1.
//
// Then the memory of djanalyze --phrases, run as a process of its own, on a
// long song (the house song repeated to 2,429 beats at 128 BPM): its peak
// resident set, beside the song-structure tables stage B sizes for it.
// DJ_DJANALYZE names another djanalyze to run (a build without sanitizers
// gives the figure a user sees). DJ_BENCH_SECONDS (any value) runs the pickup pair alone and skips the
// long song.

#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "tools/djanalyze/DjAnalyzeTestSupport.h"
#include "tools/djanalyze/TrackBeatAnalysis.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRate = 44100;

struct Case
{
    testkit::SongStyle style;
    double bpm;
    int pickupBeats;
    bool pickupKicks;
    const char* name;
};

constexpr Case kSongs[] = {
    { testkit::SongStyle::house, 100.0, 0, false, "house" },  { testkit::SongStyle::techno, 108.0, 0, false, "techno" },
    { testkit::SongStyle::breaks, 116.0, 0, false, "breaks" }, { testkit::SongStyle::pop, 124.0, 0, false, "pop" },
    { testkit::SongStyle::house, 128.0, 0, false, "house" },  { testkit::SongStyle::techno, 132.0, 0, false, "techno" },
    { testkit::SongStyle::breaks, 136.0, 0, false, "breaks" }, { testkit::SongStyle::pop, 140.0, 0, false, "pop" },
};
constexpr Case kPickups[] = {
    { testkit::SongStyle::house, 128.0, 2, true, "house+2 kicks" },
    { testkit::SongStyle::house, 128.0, 2, false, "house+2 no kick" },
};

bool shortRun() { return std::getenv ("DJ_BENCH_SECONDS") != nullptr; }

// The label a section of kind `kind` should carry in `mood`.
std::string expectedLabel (const std::string& kind, std::uint16_t mood)
{
    if (kind == "intro")
        return "INTRO";
    if (kind == "outro")
        return "OUTRO";
    if (kind == "drop")
        return "CHORUS";
    if (mood == 1)
        return kind == "build" ? "UP" : "DOWN";
    return kind == "build" ? "VERSE" : "BRIDGE";
}

struct Score
{
    int sections = 0, starts = 0, hitsQuarter = 0, hitsBeat = 0, hitsBar = 0, unmatched = 0, oneBar = 0;
    int labelled = 0, labelsRight = 0, endsRight = 0, songs = 0, gridOnDownbeats = 0, startsOnGridDownbeats = 0;
    double seconds = 0.0;

    void add (const Score& s)
    {
        sections += s.sections;
        starts += s.starts;
        hitsQuarter += s.hitsQuarter;
        hitsBeat += s.hitsBeat;
        hitsBar += s.hitsBar;
        unmatched += s.unmatched;
        oneBar += s.oneBar;
        labelled += s.labelled;
        labelsRight += s.labelsRight;
        endsRight += s.endsRight;
        songs += s.songs;
        gridOnDownbeats += s.gridOnDownbeats;
        startsOnGridDownbeats += s.startsOnGridDownbeats;
        seconds += s.seconds;
    }
};

double fMeasure (int hits, int found, int expected)
{
    const double precision = found > 0 ? (double) hits / found : 0.0;
    const double recall = expected > 0 ? (double) hits / expected : 0.0;
    return precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
}

// Found times matched one to one with true times within `tolerance` ms,
// nearest pairs first.
int matches (const std::vector<double>& found, const std::vector<double>& truth, double tolerance)
{
    std::vector<bool> used (truth.size(), false);
    int hits = 0;
    for (const double f : found)
    {
        int best = -1;
        for (std::size_t t = 0; t < truth.size(); ++t)
            if (! used[t] && std::abs (truth[t] - f) <= tolerance
                && (best < 0 || std::abs (truth[t] - f) < std::abs (truth[(std::size_t) best] - f)))
                best = (int) t;
        if (best >= 0)
        {
            used[(std::size_t) best] = true;
            ++hits;
        }
    }
    return hits;
}

Score scoreSong (const Case& c, const juce::File& folder, std::string& detail)
{
    const auto song = testkit::songTrack (c.style, c.bpm, kRate, c.pickupBeats, c.pickupKicks);
    const auto file = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + "_"
                                           + juce::String ((int) c.bpm) + ".wav");
    Score score;
    if (! djanalyzetest::writeWav (file, song.signal, kRate))
    {
        detail = "cannot write the file";
        return score;
    }
    djanalyze::TrackBeatOptions options;
    options.songStructure = true;
    const auto start = std::chrono::steady_clock::now();
    const auto result = djanalyze::analyseTrackBeats (file.getFullPathName().toStdString(), options);
    score.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    file.deleteFile();
    const double beatMs = 60000.0 / c.bpm;
    score.songs = 1;
    score.sections = (int) song.sectionBeats.size();
    if (! result.ok || result.beats.empty())
    {
        detail = "analysis failed: " + result.error;
        return score;
    }
    auto timeOfBeat = [&result] (int beat) -> double {
        return beat >= 1 && beat <= (int) result.beats.size() ? result.beats[(std::size_t) beat - 1].timeMs : -1.0;
    };
    std::vector<double> truth, found;
    for (const int b : song.sectionBeats)
        truth.push_back (b * beatMs);
    for (const auto& [startBeat, kind] : result.phrases)
        found.push_back (timeOfBeat (startBeat));
    score.starts = (int) found.size();
    const double bar = 4.0 * beatMs + 1.0;
    score.hitsQuarter = matches (found, truth, beatMs * 0.25);
    score.hitsBeat = matches (found, truth, beatMs + 1.0);
    score.hitsBar = matches (found, truth, bar);

    for (std::size_t i = 0; i < found.size(); ++i)
    {
        const bool near = std::any_of (truth.begin(), truth.end(),
                                       [&] (double t) { return std::abs (t - found[i]) <= bar; });
        score.unmatched += near ? 0 : 1;
        const int next = i + 1 < result.phrases.size() ? result.phrases[i + 1].first : result.songEnd;
        score.oneBar += next - result.phrases[i].first == 4 ? 1 : 0;
        const auto b = result.phrases[i].first;
        score.startsOnGridDownbeats += b >= 1 && b <= (int) result.beats.size() && result.beats[(std::size_t) b - 1].beatInBar == 1
                                           ? 1
                                           : 0;
    }
    for (std::size_t s = 0; s < truth.size(); ++s)
    {
        int best = -1;
        for (std::size_t i = 0; i < found.size(); ++i)
            if (std::abs (found[i] - truth[s]) <= bar
                && (best < 0 || std::abs (found[i] - truth[s]) < std::abs (found[(std::size_t) best] - truth[s])))
                best = (int) i;
        if (best < 0)
            continue;
        ++score.labelled;
        score.labelsRight += djanalyze::phraseLabel (result.mood, result.phrases[(std::size_t) best].second)
                                     == expectedLabel (song.labels[s], result.mood)
                                 ? 1
                                 : 0;
    }
    score.endsRight = std::abs (timeOfBeat (result.songEnd) - song.endBeat * beatMs) <= bar ? 1 : 0;
    // The grid's downbeats on the song's bar starts (within a quarter beat).
    const auto one = std::find_if (result.beats.begin(), result.beats.end(),
                                   [] (const db::sBeatInfo& e) { return e.beatInBar == 1; });
    if (one != result.beats.end())
    {
        const double barMs = 4.0 * beatMs;
        double offset = std::fmod (one->timeMs - c.pickupBeats * beatMs, barMs);
        offset = std::min (std::abs (offset), barMs - std::abs (offset));
        score.gridOnDownbeats = offset <= beatMs * 0.25 ? 1 : 0;
    }

    char text[96];
    std::snprintf (text, sizeof text, "mood %u end %d/%d ", (unsigned) result.mood, (int) result.songEnd,
                   song.endBeat + 1);
    detail = text;
    for (const auto& [startBeat, kind] : result.phrases)
        detail += std::to_string (startBeat) + ":" + djanalyze::phraseLabel (result.mood, kind) + " ";
    return score;
}

void printRow (const char* name, double bpm, const Score& s, const std::string& detail)
{
    std::printf ("  %-16s %5.0f %7.2f %7.2f %7.2f %6d %9d %6d %8d/%-3d %5d %6s %8d/%-3d %7.1f  %s\n", name, bpm,
                 fMeasure (s.hitsQuarter, s.starts, s.sections), fMeasure (s.hitsBeat, s.starts, s.sections), fMeasure (s.hitsBar, s.starts, s.sections), s.starts,
                 s.unmatched, s.oneBar, s.labelsRight, s.labelled, s.endsRight, s.gridOnDownbeats == s.songs ? "yes" : "no",
                 s.startsOnGridDownbeats, s.starts, s.seconds, detail.c_str());
}

void printHeader()
{
    std::printf ("  %-16s %5s %7s %7s %7s %6s %9s %6s %12s %5s %6s %12s %7s  %s\n", "song", "BPM", "F 1/4", "F beat", "F bar", "starts",
                 "unmatched", "1-bar", "labels", "end", "grid", "on grid 1", "s", "phrases (beat:label)");
}

void phraseScores (const juce::File& folder)
{
    Score all;
    if (! shortRun())
    {
        std::printf ("\nPhrase starts against the sections of songs of four styles (10 sections of 8 bars, %d Hz)\n", kRate);
        printHeader();
        for (const auto& c : kSongs)
        {
            std::string detail;
            const auto s = scoreSong (c, folder, detail);
            printRow (c.name, c.bpm, s, detail);
            all.add (s);
        }
        printRow ("all", 0.0, all, "");
    }
    std::printf ("\nA 2-beat pickup before bar 1 (the house song at 128 BPM; cut at bar 1 above)\n");
    printHeader();
    for (const auto& c : kPickups)
    {
        std::string detail;
        const auto s = scoreSong (c, folder, detail);
        printRow (c.name, c.bpm, s, detail);
    }
}

// The peak resident set of djanalyze --phrases on `file` (a process of its
// own, as a user runs it), in kB, and the phrase lines it wrote; -1 when it
// could not run or failed.
long djanalyzePeakKb (const juce::File& file, int& phraseLines)
{
    const char* program = std::getenv ("DJ_DJANALYZE");
    const std::string path = program != nullptr ? program : DJANALYZE_PATH;
    const auto out = file.getSiblingFile ("long.csv");
    const std::string input = file.getFullPathName().toStdString(), output = out.getFullPathName().toStdString();
    std::vector<char*> arguments { const_cast<char*> (path.c_str()), const_cast<char*> (input.c_str()),
                                   const_cast<char*> ("--phrases"), const_cast<char*> (output.c_str()), nullptr };
    pid_t child = 0;
    if (posix_spawn (&child, path.c_str(), nullptr, nullptr, arguments.data(), environ) != 0)
        return -1;
    // The child's own high-water mark, read while it runs: its rusage would
    // also count the memory it shared with this process before the exec.
    const auto statusFile = "/proc/" + std::to_string (child) + "/status";
    long peakKb = -1;
    int status = 0;
    for (;;)
    {
        std::ifstream in (statusFile);
        for (std::string line; std::getline (in, line);)
            if (line.rfind ("VmHWM:", 0) == 0)
                peakKb = std::max (peakKb, std::atol (line.c_str() + 6));
        const auto done = waitpid (child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;
    juce::StringArray lines;
    out.readLines (lines);
    lines.removeEmptyStrings();
    phraseLines = lines.size() - 1;
    return peakKb;
}

void longSongMemory (const juce::File& folder)
{
    constexpr double kBpm = 128.0;
    constexpr int kBeats = 2429;
    const auto once = testkit::songTrack (testkit::SongStyle::house, kBpm, kRate).signal;
    std::vector<float> signal ((std::size_t) std::llround ((kBeats + 0.5) * 60.0 / kBpm * kRate));
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = once[i % once.size()];
    const auto file = folder.getChildFile ("long.wav");
    if (! djanalyzetest::writeWav (file, signal, kRate))
        return;
    const double frames = (double) signal.size();
    signal = {};
    int phrases = 0;
    const long peakKb = djanalyzePeakKb (file, phrases);
    file.deleteFile();
    // Stage B's tables for the song: spectra by beat, by 1/128 bar and by
    // half bar, and the semitone spectrum (72 rows, a column per 256
    // samples of the mid band, an eighth of the rate).
    const double bars = std::floor (kBeats / 4.0);
    const double tablesMb =
        (bars * (4 * 1024 + 128 * 128 + 2 * 2048) * 8.0 + 72.0 * std::floor (frames / 8.0 / 256.0) * 8.0) / 1048576.0;
    std::printf ("\ndjanalyze --phrases on a %d-beat song (%.1f min): peak resident set %.0f MB (%d phrases); stage B's "
                 "spectrum tables %.0f MB of it\n",
                 kBeats, kBeats * 60.0 / kBpm / 60.0, peakKb / 1024.0, phrases, tablesMb);
}

void BM_PhraseScores (benchmark::State& state)
{
    for (auto _ : state)
    {
        testkit::TemporaryFolder temp;
        temp.file ("Documents").createDirectory();
        platform::DocumentsFolder::set (temp.file ("Documents").getFullPathName());
        phraseScores (temp.file ("Documents"));
        if (! shortRun())
            longSongMemory (temp.file ("Documents"));
        analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
        platform::DocumentsFolder::set ({});
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    vqxfrm::LogSink::setEnabled (false);
    benchmark::RegisterBenchmark ("SongStructure/PhraseScores", BM_PhraseScores)->Iterations (1)->Unit (benchmark::kSecond);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
