#pragma once

#include "SamplingRateVariable.h"
#include "SmoothFloat.h"

namespace vqxfrm
{

// A gate gain between closed (0) and open (1) with a 10/3 ms smoother; the
// owner multiplies its signal by the gate gain. Starts closed, at rest.
//
// Threads: the owner's audio thread.
class SignalGate : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    enum class State : int
    {
        closed = 0,
        open = 1,
        closing = 2,
        opening = 3,
        invalid = 4
    };

    SignalGate();

    void open() noexcept { gain.setTarget (openValue); }
    void close() noexcept { gain.setTarget (closedValue); }

    State getState() const noexcept;

    SmoothFloat<float>& getGain() noexcept { return gain; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override { return true; }

private:
    SmoothFloat<float> gain;
    float closedValue = 0.0f;
    float openValue = 1.0f;
};

} // namespace vqxfrm
