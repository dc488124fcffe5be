#pragma once

#include <cstdint>

namespace djplay
{

// Where a deck's zoomed waveform reads its source columns: one column per
// millisecond of the track, six values each (maximum, minimum, one-colour
// band, low, mid, high). The loaded track's column worker is the source in
// the application; a generated source stands in for it in tests and
// benchmarks.
//
// Threads: called under the deck's WaveZoom lock only.
class ZoomColumnSource
{
public:
    virtual ~ZoomColumnSource() = default;

    // Columns first .. first + count - 1 into outputs[channel]: the number of
    // track columns delivered (past the end padded with 0), or -1 when they
    // are not available yet.
    virtual int readColumns (int first, float* const* outputs, int count, bool forward) = 0;
    virtual int getTotalColumns() const = 0;
    virtual int getSampleRate() const = 0;
    virtual std::int64_t getLengthInFrames() const = 0;
};

} // namespace djplay
