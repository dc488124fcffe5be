#pragma once

#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/analysis/Pipeline/AnalysisScreenDelegate.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace djlibrary
{

// The library's analysis words, shared by djlibrary and the command
// screen's `library` word: import the music folder, analyse, cancel and
// replay tracks, wait for an idle queue, and show a track's stored analysis.
// Lines are tab-separated; a track is written TYPE:ID.
//
// While it lives it is a screen of the analysis results: replay answers
// ("tempo", "overview", "grid", "structure") and the completions and
// failures it is told of are kept as lines until taken.
//
// Threads: the message thread (the results arrive there).
class LibraryAnalysis : public analyzer::AnalysisScreenDelegate
{
public:
    explicit LibraryAnalysis (db::DatabaseIF& facade);
    ~LibraryAnalysis() override;

    // "TYPE:ID" with two decimal numbers (kind 1).
    static std::optional<AudioID> parseTrack (const std::string& text);
    static std::string trackText (const AudioID& track);

    // Queues every item of the music library that is not analysed with its
    // song structure for a beat and song-structure analysis, in one request;
    // the items, in the library's order.
    std::vector<AudioID> importMusic();
    // Queues the library's tracks for a beat and song-structure analysis;
    // the error, or empty.
    std::string analyze (const std::vector<AudioID>& tracks);
    // Stops the track's analysis (it stays queued and runs again later), or
    // with none empties the queue and stops every analysis.
    void cancel (const std::optional<AudioID>& track);
    // Asks for a replay of the track's stored analysis, as a deck load does.
    std::string replay (const AudioID& track);
    bool isIdle();
    // How many steps (an overview, a grid, a tempo, a track done or failed)
    // the analysis has reported so far: a wait for the queue can tell a
    // long queue that moves from one that stands.
    std::size_t stepsReported() const { return steps.load(); }

    // TYPE:ID, title, bpm (x 100), key, gain, peak, analyzeStatus; empty
    // when the library has no single row for the track.
    std::string rowLine (const AudioID& track);
    // bpm, key, gain, genre category, beats, first beat (ms), then one line per hot cue (number,
    // in ms, out ms or -1); empty when no row.
    std::vector<std::string> infoLines (const AudioID& track);

    // The result lines received so far, oldest first; they are forgotten.
    std::vector<std::string> takeResultLines();

    bool respondsTo (Operation) const override { return true; }
    void updateWholewaveData (const AudioID*, const std::int32_t*, const std::int32_t*, const std::int32_t*,
                              const std::int32_t*, const std::int32_t*, const std::int32_t*, std::int32_t validCount,
                              std::int32_t) override;
    void updateSongStructData (const AudioID*, std::int32_t, std::int32_t phraseCount, bool, bool, std::int32_t,
                               const db::PhraseInfo*) override;
    void updateAnalyzeData (const AudioID*, const db::sBeatInfo* beats, std::uint64_t count) override;
    void updateAnalyzeData (const AudioID*, std::int32_t bpm, const juce::String& key, float gain, float peak) override;
    void completeAnalyze (const AudioID*) override;
    void failAnalyze (const AudioID*) override;

private:
    void addLine (const AudioID* track, const std::string& text);
    juce::String locationOf (const AudioID& track);

    db::DatabaseIF& facade;
    std::mutex linesLock;
    std::vector<std::string> lines;
    std::atomic<std::size_t> steps { 0 };
};

} // namespace djlibrary
