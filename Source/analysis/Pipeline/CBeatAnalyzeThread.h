#pragma once

#include "AnalyzeRequestRecord.h"
#include "AnalyzeResult.h"
#include "CBeatAnalyzeCallback.h"
#include "SixteenBitFrames.h"

#include "Source/Common/Locks/PriorityInheritanceMutex.h"
#include "Source/analysis/Files/AnalysisRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Analyzer;
class LoudnessMeter;

namespace analyzer
{
class WholeWaveAnalyzer;

// The thread that analyses one track: it reads the track once at the
// analysis rate (44100 or 48000 Hz) in two-second chunks, feeding the beat
// analyser, the key signal, the colour overview and the loudness meter, then
// reports the beat grid and BPM, gain and peak, the key and the last colour
// overview, and ends with a final result. Everything goes out through the
// callback, on this thread.
//
// A worker stopped in the middle of its first pass keeps its analysers and
// read position and continues from there when started again; one stopped
// after the pass only repeats what follows it.
//
// Threads: the creator (the library's database thread) and the analysis
// interface touch the request fields, the links and the pass flags only, and
// always under `lock`; run() reads the flags without it.
class CBeatAnalyzeThread : public juce::Thread
{
public:
    // Lowest 32-bit float: the gain of a track whose loudness could not be
    // measured (read as "no gain" by the auto gain and track loading).
    static constexpr float kNoGain = -3.4028235e+38f;

    CBeatAnalyzeThread();
    ~CBeatAnalyzeThread() override;

    // Guards the pass flags, finalReported, the request fields and the links.
    vqxfrm::PriorityInheritanceMutex lock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };

    std::atomic<bool> firstPassDone { false };
    std::atomic<bool> firstPassActive { false };

    // Request, set by the creator under the lock before the thread starts.
    AudioID track;
    juce::String location;
    bool requestQuick = false;
    bool requestBeatGrid = false;
    bool requestLevels = false;
    bool requestKey = false;
    bool requestSongStructure = false;
    bool requestRefresh = false;
    bool refreshSkipsTempo = false;
    bool refreshSkipsLevels = false;
    std::int32_t tempoRangeIndex = 1;

    // Links: where the reports go and the record passed with each. The
    // record is handed over (and the link dropped) with the final result.
    CBeatAnalyzeCallback* callback = nullptr;
    std::unique_ptr<AnalyzeRequestRecord> request;
    std::int32_t lastProgress = -1;

    // Plan, computed on a fresh start and kept across restarts.
    bool wantBeatGrid = false;
    bool wantTempoOnly = false;
    bool wantKey = false;
    bool wantLevels = false;
    bool fixBarsFromPhrases = false;

    std::atomic<bool> finalReported { false };

    // Where the first pass continues (frames at the analysis rate).
    std::uint32_t getResumePosition() const noexcept { return resumePosition.load(); }
    bool holdsAnalysers() const noexcept;

private:
    void run() override;
    void analyse();
    void failAfterException();
    void freeAnalysers();

    // Reports, each only when a callback is present.
    CBeatAnalyzeCallback* currentCallback (AnalyzeRequestRecord*& record);
    void reportProgress (std::int32_t value);
    void reportPassProgress (std::int64_t length);
    void reportFinal (std::int32_t status, const char* keyText);
    void sendWholeWave();

    std::atomic<std::uint32_t> resumePosition { 0 };
    std::unique_ptr<Analyzer> beatAnalyzer;
    std::unique_ptr<LoudnessMeter> loudnessMeter;
    std::unique_ptr<WholeWaveAnalyzer> wholeWave;
    std::array<db::sWholeWaveInfo, db::kWholeWaveColumns> overviewBytes {};
    // The frames the song-structure step reads, kept as the first pass reads
    // them (from a fresh start only).
    SixteenBitFrames firstFrames;

    // The result as it stands in this run, and as saved after planning and
    // after the first pass for a later restart.
    AnalyzeResult result;
    AnalyzeResult savedResult;
    std::int32_t savedKey = -1;
    std::int64_t savedFirstBeatMs = -1;
    std::int32_t savedBarPosition = -1;
    std::int32_t keyCode = -1;
    std::int32_t reportedBeats = 0; // beats of the grid reported in this run
    std::vector<db::sBeatInfo> reportedGrid;
    std::int64_t firstBeatMs = -1;
    std::int32_t barPosition = -1;
};

// The key-wheel position (db::keyNameToIndex) of a stored key as a key code;
// -1 outside 0 .. 23.
std::int32_t keyCodeOfWheelPosition (std::int32_t position) noexcept;

} // namespace analyzer
