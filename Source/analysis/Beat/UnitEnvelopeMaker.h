#pragma once

#include "IirFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

// The low-band envelope of a track: one 16-bit value per block of 128
// frames, from the first sample of each block after two 150 Hz low-passes,
// rectified, smoothed by a 640 Hz section stepped once per block and freed
// of drift by a 0.5 Hz high-pass at the block rate. The peak map beside it
// is filled by the grid finishing.
//
// Threads: the analysis worker that owns the Analyzer.
class UnitEnvelopeMaker
{
public:
    static constexpr std::int32_t kBlockLength = 128;

    virtual ~UnitEnvelopeMaker() { clear(); }

    void setup (std::int32_t rate, std::int32_t total);
    void clear();

    // Interleaved stereo 16-bit frames, continuing from the last call.
    void process (const std::int16_t* frames, std::int32_t count);

    std::int32_t getRate() const noexcept { return rate; }
    std::int32_t getTotal() const noexcept { return total; }
    std::vector<std::int16_t>& getEnvelope() noexcept { return envelope; }
    std::vector<std::int16_t>& getPeakMap() noexcept { return peakMap; }

private:
    std::int32_t total = 0, processed = 0, fill = 0, rate = 0;
    std::vector<double> input, output;
    std::unique_ptr<balib::LowPathFilter2D> lowPassA, lowPassB, envelopeLowPass;
    std::unique_ptr<balib::HighPathFilter1D> driftHighPass;
    std::vector<std::int16_t> envelope, peakMap;
};

// The same envelope with a single 250 Hz low-pass and no drift high-pass.
// Built and zeroed by the Analyzer's set-up; no configuration feeds it.
class SimpleEnvelopeMaker
{
public:
    static constexpr std::int32_t kBlockLength = 128;

    virtual ~SimpleEnvelopeMaker() = default;

    void setup (std::int32_t rate, std::int32_t total);
    void process (const std::int16_t* frames, std::int32_t count);
    const std::vector<std::int16_t>& getEnvelope() const noexcept { return envelope; }

private:
    std::int32_t total = 0, processed = 0, fill = 0, rate = 0;
    std::vector<double> input, output;
    balib::LowPathFilter2D lowPass, envelopeLowPass;
    std::vector<std::int16_t> envelope;
};

namespace balib
{
// Converts toward zero to a 32-bit integer and keeps the low 16 bits. Values
// outside the 32-bit range saturate before the wrap.
std::int16_t wrapToInt16 (double value) noexcept;
} // namespace balib
