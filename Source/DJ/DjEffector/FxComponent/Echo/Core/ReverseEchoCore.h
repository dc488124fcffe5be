#pragma once

#include "TwoLineEchoCore.h"

#include "Source/DJ/DjEffector/Common/Delay/ReverseDelayModule.h"

namespace vqxfrm
{

// A reverse delay per channel: each segment of the input (the delay time
// long) is played backwards from the newest sample, under a short fade at
// every restart. There is no feedback path: the feedback parameters are
// kept but do not reach the output.
//
// With segment sync on for a channel the core restarts that channel's
// segments itself every delay time; with it off the owner restarts them
// (requestRestart). A segment end on one channel clears the other channel's
// pending restart request: both requests are written together.
class ReverseEchoCore : public TwoLineEchoCore<ReverseDelayModule>
{
public:
    static constexpr float kMinimumDelayMs = 10.0f;

    ReverseEchoCore (int sampleRate, int blockSize);

    void reset() override;
    void processEffect (float* left, float* right, int count) override;
    void requestRestart (bool left, bool right) override;
    void setSegmentSync (bool left, bool right) override;

    bool onSampleRateChanged (int oldRate) override;

private:
    void processChannel (int channel, float* io, int count) noexcept;
    void run (int channel, float* io, int count) noexcept;

    bool restartRequest[2] { false, false };
    bool segmentSync[2] { false, false };
    int segmentPosition[2] { 0, 0 };
};

} // namespace vqxfrm
