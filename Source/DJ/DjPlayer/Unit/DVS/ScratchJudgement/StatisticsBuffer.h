#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace vqxfrm
{

// A sliding window of the last N values with running sums, so that the
// mean and the spread of a window cost nothing per block beyond the values
// written. A write longer than the window keeps only its last N - 1 values.
//
// Threads: the DVS behaviour's audio thread; resized in its prepare step.
class StatisticsBuffer
{
public:
    explicit StatisticsBuffer (int length = 1, bool squares = false);

    // Reallocates and clears (a positive length only).
    void resize (int length);
    void clear() noexcept;
    void write (const double* values, int n) noexcept;

    // Fills mean, meanSquare, variance and standardDeviation.
    void computeStatistics() noexcept;

    int getLength() const noexcept { return length; }
    int getCount() const noexcept { return count; }
    double getSum() const noexcept { return sum; }

    double mean = 0.0, meanSquare = 0.0, variance = 0.0, standardDeviation = 0.0;

private:
    int length = 1;
    std::vector<double> values;
    std::atomic<int> oldest { 0 }, next { 0 }; // read by display threads
    int count = 0;
    double sum = 0.0, sumOfSquares = 0.0;
    bool squaresEnabled = false;
};

} // namespace vqxfrm
