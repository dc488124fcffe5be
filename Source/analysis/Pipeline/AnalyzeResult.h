#pragma once

#include <cstdint>

namespace analyzer
{

// The result record of one track's analysis, reported with the final
// onAnalyzeResult.
struct AnalyzeResult
{
    std::uint32_t openFailed = 0;
    std::uint32_t bpmTimes100 = 0;   // 0 when no tempo
    std::uint32_t sampleRate = 0;    // the file's own rate, Hz
    std::int32_t bitRateKbps = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t durationSeconds = 0;
    std::uint16_t reserved0 = 0;
    std::uint16_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    float gain = 0.0f;               // linear
    float peak = 0.0f;               // linear sample peak
    std::uint16_t reserved3 = 0;
    std::uint8_t songStructureRequested = 0;
    std::uint8_t reserved4 = 0;
};

} // namespace analyzer
