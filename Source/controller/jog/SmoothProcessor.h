#pragma once

#include "ControllerPerformanceProcessor.h"
#include "Integral3.h"

#include <memory>

namespace DjController
{

// Spreads each block's counts over the following blocks without losing any:
// the count per millisecond goes through the smoother, and what comes out
// is handed on for the same block's duration. The hold marker passes
// untouched.
//
// Threads: the deck's audio thread (after the time-stamp processor).
class SmoothProcessor final : public ControllerPerformanceProcessor
{
public:
    explicit SmoothProcessor (std::unique_ptr<CoProcessor> smoother);

    void process (double count, double ms) override;
    // Hands on what the smoother still holds, over `ms`; not passed on.
    void flush (double ms) override;
    void setCountPerRotate (int counts) override;
    void setRpm (int rpm) override;

private:
    const std::unique_ptr<CoProcessor> smoother;
    int countsPerRotation = 0;
    int rpm = 0;
};

} // namespace DjController
