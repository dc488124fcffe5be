#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class Analyzer;

// Musical key of a track from a low-rate mono key signal collected during
// the analysis worker's first pass. Key codes: 0 to 11 the major keys whose
// roots rise by semitones from A, 12 to 23 the minor keys on the same roots,
// -1 none.
//
// Threads: one analysis worker thread owns a detector; nothing is shared.
class KeyDetector
{
public:
    static constexpr std::int32_t kNoKey = -1;
    // The signal is decimated by this factor as it is collected.
    static constexpr std::int32_t kDecimation = 8;

    // Sizes the key signal for a track of `totalFrames` frames at
    // `analysisRate` (44100 or 48000) and empties it. False when memory runs
    // out (the detector then collects nothing and detects no key).
    bool prepare (std::int64_t totalFrames, std::int32_t analysisRate, std::int32_t channels);

    // Adds one chunk: `left` and `right` hold n frames on the 16-bit scale.
    // With two channels `left` may be replaced in place by the key's mix.
    // `analyzer` only gates the decimation (nothing is written without it).
    void collect (float* left, const float* right, std::int32_t n, const Analyzer* analyzer);

    bool isFull() const noexcept { return writeIndex >= capacity; }

    // Runs the four stages over the whole key signal and returns the key
    // code, or kNoKey. `progress` receives 97 after the tonal filtering, 98
    // after the tuning search and 99 after the decision (not called when the
    // detection gives up before the first stage). Run on a thread asked to
    // exit, it leaves at its next check by throwing AnalysisStopped.
    std::int32_t detect (const Analyzer* analyzer, const std::function<void (int)>& progress);

    // The key's name ("A" .. "Ab", "Am" .. "Abm"), empty outside 0 .. 23.
    static const char* keyName (std::int32_t keyCode) noexcept;

    std::int64_t getCapacity() const noexcept { return capacity; }

    // Gives the key signal's memory back once the key is known; the next
    // prepare sizes it again.
    void release() noexcept
    {
        std::vector<float>().swap (keySignal);
        std::vector<float>().swap (decimationWork);
        std::vector<float>().swap (laneInput);
        capacity = writeIndex = 0;
        laneBlocks = laneFrames = 0;
    }
    float getDecimatedRate() const noexcept { return (float) analysisRate / (float) kDecimation; }

private:
    static constexpr std::int32_t kLanes = 8; // decimateLowpass8Lanes' blocks

    // Chunks wait here, side by side, until a register's worth of them goes
    // through the low-pass at once: each chunk starts the filter from rest,
    // so the chunks do not depend on one another. queueForLanes counts in the
    // chunk of n frames written into the next row.
    void queueForLanes (std::int32_t n, std::int32_t outputCount);
    void runQueuedLanes() noexcept;

    std::vector<float> keySignal;
    std::vector<float> decimationWork;
    // Queued chunk c from c * laneRowFrames() on; a row holds a whole chunk
    // (two seconds), a multiple of eight samples.
    std::vector<float> laneInput;
    std::int32_t laneRowFrames() const noexcept { return (std::int32_t) (laneInput.size() / kLanes); }
    std::int32_t laneFrames = 0;   // the longest chunk laneInput holds
    std::int32_t laneBlocks = 0;   // chunks queued
    std::int32_t laneLengths[kLanes] = {};
    std::int32_t laneCounts[kLanes] = {};
    std::int64_t laneOffsets[kLanes] = {};
    std::int64_t capacity = 0;
    std::int64_t writeIndex = 0;
    std::int32_t analysisRate = 44100;
    std::int32_t channelCount = 2;
    float mixLeft = 1.0f, mixRight = 0.0f;
};
