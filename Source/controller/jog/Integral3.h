#pragma once

namespace DjController
{

// A one-input, one-output smoothing stage.
class CoProcessor
{
public:
    virtual ~CoProcessor() = default;
    virtual double process (double x) = 0;
    // Returns what the stage still holds and clears its state.
    virtual double flush() = 0;
    virtual int getOrder() const = 0;
};

// A second-order smoother that loses nothing: its outputs add up to its
// inputs minus what it still holds. A single 1 followed by zeros comes out
// as about 0.111, 0.247, 0.252, 0.199, 0.131 ... and small negative values
// that return the overshoot.
//
// Threads: one thread at a time (the deck's audio thread).
class Integral3 final : public CoProcessor
{
public:
    double process (double x) override;
    double flush() override;
    int getOrder() const override { return 2; }

private:
    double state = 0.0;
    double held = 0.0; // the part of the inputs not yet given out
};

} // namespace DjController
