#pragma once

#include "Source/Audio/AudioSource/reader/PcmReader/AbstractPcmReader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace analyzer
{

// Frames are read from the worker's reader 512 at a time.
constexpr std::int32_t kReadSubBlock = 512;

// A sample on the 16-bit scale as the analysis passes keep it: times 32768,
// limited and truncated towards zero.
inline float sixteenBit (float sample) noexcept
{
    const float scaled = std::clamp (sample * 32768.0f, -32768.0f, 32767.0f);
    return (float) (std::int16_t) scaled;
}

// Waits until `count` frames from `frame` on are decoded: up to 1000 checks
// 10 ms apart, then throws the timeout `number`. Returns early (false) when
// `exitAsked()` says so.
template <typename ExitAsked>
bool waitForDecodedFrames (vqxfrm::AbstractPcmReader& reader, std::int32_t frame, std::int32_t count, int number,
                           ExitAsked&& exitAsked)
{
    constexpr int kChecks = 1000;
    constexpr auto kSleep = std::chrono::milliseconds (10);
    for (int check = 0; check < kChecks; ++check)
    {
        if (exitAsked())
            return false;
        if (reader.isBuffered (frame, count))
            return true;
        std::this_thread::sleep_for (kSleep);
    }
    throw std::runtime_error ("Timeout at BeatAnalyzeThread (" + std::to_string (number) + ")");
}

} // namespace analyzer
