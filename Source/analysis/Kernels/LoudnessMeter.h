#pragma once

#include <cstdint>

#include <ebur128.h>

// Integrated loudness (EBU R 128, libebur128) and sample peak of a track,
// measured on every k-th two-second chunk of the analysis worker's first
// pass, turned into the linear gain that brings the track to -10 LUFS and
// the linear peak.
//
// Threads: owned and used by one analysis worker thread.
class LoudnessMeter
{
public:
    // The gain reported when nothing was measured, or the track is digitally
    // silent (no block passes the loudness gates): the lowest 32-bit float,
    // which the auto gain and track loading read as "no gain".
    static constexpr float kNoGain = -3.4028235e+38f;

    LoudnessMeter (std::int32_t analysisRate);
    ~LoudnessMeter();
    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    bool isEnabled() const noexcept { return enabled; }

    // Which chunks are measured: 1 in k, k = min(seconds / 30, 15) + 1.
    static std::uint32_t chunkStride (std::uint32_t durationSeconds) noexcept;

    // Feeds chunk number `chunkIndex` (counted from 0 on every start of the
    // pass) when it is its turn: n frames on the 16-bit scale.
    void feed (std::uint32_t chunkIndex, std::uint32_t durationSeconds, const float* left, const float* right,
               std::int32_t n);

    struct Levels
    {
        float gain = kNoGain;
        float peak = 0.0f;
    };
    Levels results();

    std::uint32_t getChunksFed() const noexcept { return chunksFed; }

private:
    ebur128_state* state = nullptr;
    bool enabled = false;
    std::uint32_t chunksFed = 0;
    double loudness = -1.0;
    double peakValue = -1.0;
    float interleaved[2 * 4096] {};
};
