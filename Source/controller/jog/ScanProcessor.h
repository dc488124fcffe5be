#pragma once

#include "ControllerPerformanceProcessor.h"
#include "JogDeckClient.h"

#include <cstdint>

namespace DjController
{

// The last member of a search chain: the search jog's speed picks a jump
// through the track (666 ms to 24 s, backwards when turned back), at most
// one jump every 200 ms; the deck is held at normal speed while searching
// and handed back to normal play when the input stops.
//
// Threads: the deck's audio thread (settings arrive through the time-stamp
// processor's requests).
class ScanProcessor final : public ControllerPerformanceProcessor, public JogDeckClient
{
public:
    static constexpr int kMinJumpIntervalMs = 200;

    explicit ScanProcessor (int deck);
    // A search under way hands the deck back to normal play (see
    // ScratchProcessor's destructor).
    ~ScanProcessor() override;

    void process (double count, double ms) override;
    void stop() override;
    // counts <= 0 keeps the previous value.
    void setCountPerRotate (int counts) override;
    void setRpm (int rpm) override;
    void setLoopAdjust (bool on) override;
    void setTouch (bool, double) override {}
    void setJogPause (bool, double) override {}
    void setJogSampler (bool) override {}

    double getMsPerCount() const noexcept { return msPerCount; }
    // The jump in milliseconds for a search speed.
    static int jumpForSpeed (double speed) noexcept;

private:
    void updateMsPerCount() noexcept;

    int countsPerRotation = 2048;
    double rpm = 33.3;
    double msPerCount = 0.0;
    double lastSpeed = 0.0;
    bool started = false;
    std::int64_t lastJumpMs = 0;
    bool loopAdjust = false;
};

} // namespace DjController
