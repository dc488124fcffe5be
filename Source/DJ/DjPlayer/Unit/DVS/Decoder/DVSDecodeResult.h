#pragma once

#include "TimecodeFormat.h"

#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// One block of decoded timecode: per sample the record's speed (1.0
// nominal), the position residual (ms) and the signed zero crossings (four
// per carrier cycle); the positions read in the block with the sample at
// which each was read; the format playing; and what changed (bit value 1:
// another side became current, 2: with a different angular flag).
//
// Threads: sized on the message thread (prepare); filled and read on the
// audio thread.
class DVSDecodeResult : public SamplingRateAndBufferSizeVariable<double, double>
{
public:
    struct Entry
    {
        std::int32_t position = -1;
        std::int32_t sampleOffset = -1;
    };

    static constexpr int kSpeed = 0, kResidual = 1, kCrossings = 2;

    DVSDecodeResult();

    bool onBufferSizeChanged() override;
    void reset() noexcept;

    double* getSpeed() noexcept { return getScratch (kSpeed); }
    double* getResidual() noexcept { return getScratch (kResidual); }
    double* getCrossings() noexcept { return getScratch (kCrossings); }
    Entry* getList() noexcept { return list.empty() ? nullptr : list.data(); }
    int getListCapacity() const noexcept { return static_cast<int> (list.size()); }

    std::int32_t positionCount = 0;
    TimecodeFormat* currentFormat = nullptr;
    std::int32_t decodeState = 0;

    // The last position read in the block (or an empty entry).
    Entry lastEntry() const noexcept
    {
        return positionCount > 0 ? list[static_cast<std::size_t> (positionCount - 1)] : Entry {};
    }

private:
    std::vector<Entry> list;
};

} // namespace vqxfrm
