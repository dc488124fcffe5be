#pragma once

#include "IirFilter.h"

#include <cstdint>
#include <vector>

namespace balib
{

// A cascade of second-order sections over blocks of 32-bit floats, computed
// in 64-bit through two ping-pong work buffers. The work buffers grow when a
// longer block arrives and are kept afterwards.
class IirPassFilter
{
public:
    virtual ~IirPassFilter() = default;

    // Replaces the cascade by `count` zeroed sections.
    void setSectionCount (std::int32_t count);
    std::int32_t getSectionCount() const noexcept { return (std::int32_t) sections.size(); }
    IirFilter& section (std::int32_t index) { return sections[(std::size_t) index]; }

    // Filters n samples through every section; with no sections it copies.
    void process (const float* input, float* output, std::int32_t n);

    // Four cascades over the same n samples, into outputs[0..3]: the result
    // of each one's process. Where the processor allows, their first two
    // sections run side by side in the lanes of a register (SectionLanes)
    // and the rest of each cascade after them; cascades of fewer than two
    // sections run through process.
    static void processFour (IirPassFilter* filters, const float* input, float* const (&outputs)[4], std::int32_t n);

private:
    std::vector<IirFilter> sections;
    std::vector<double> workA, workB;
};

} // namespace balib
