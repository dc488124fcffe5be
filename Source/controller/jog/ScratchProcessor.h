#pragma once

#include "BendCount.h"
#include "ControllerPerformanceProcessor.h"
#include "JogDeckClient.h"

#include <cstdint>

namespace DjController
{

// The last member of a scratch chain: once per audio block it turns the
// block's smoothed count into a platter speed and drives the deck like a
// turntable. Touched, the deck follows the platter; let go while spinning,
// it follows the free platter until that is back at the deck's own speed,
// stops or reverses; turned untouched (or with vinyl off) the jog bends the
// tempo.
//
// States: 0 idle, 1 held, 2 released and following, 3 stopped after
// release, 4 bending.
//
// Threads: the deck's audio thread only: the time-stamp processor hands the
// settings, touches and jog pause over at block boundaries.
class ScratchProcessor final : public ControllerPerformanceProcessor, public JogDeckClient
{
public:
    enum State
    {
        idle = 0,
        held = 1,
        following = 2,
        stopped = 3,
        bending = 4
    };

    static constexpr float kHoldStill = 3.4028235e38f;
    static constexpr std::uint32_t kTouchDeadZoneMs = 240;
    static constexpr std::uint32_t kBendWindowMs = 60;
    static constexpr std::uint32_t kStopSettleMs = 60;

    ScratchProcessor (int deck, int bendHoldMs);
    // Lets go of the deck: a chain that goes (its controller unplugged)
    // leaves no scratch or bend behind. Runs once the time-stamp processor
    // has left the deck's hook, so no block reads this object any more.
    ~ScratchProcessor() override;

    // counts <= 0 keeps the previous value.
    void setCountPerRotate (int counts) override;
    void setBendRatio (double ratio) override;
    void setVinyl (bool on) override;
    void setRpm (int rpm) override;
    void setLoopAdjust (bool on) override;
    void setJogSampler (bool on) override;
    void setTouch (bool touched, double timeMs) override;
    void setJogPause (bool on, double timeMs) override;
    void process (double count, double ms) override;
    void setRenderedInput (double input, double samples) override;
    void beginBlock (int, int) override {}
    void onPostRender() override;
    void stop() override;

    int getState() const noexcept { return state; }
    int getBendCountThreshold() const noexcept { return bendCountThreshold; }
    double getMsPerCount() const noexcept { return msPerCount; }

private:
    void updateMsPerCount() noexcept;
    void touchBegins();
    void touchEnds();
    void endForBending();
    void bend (double v);
    void endBend();
    void returnToIdle();
    // The deck plays and the platter turns its way; its speed in `deckSpeed`.
    bool turnsWithPlayingDeck (JogDeck& deck, double& deckSpeed) const;
    bool exitCue() const noexcept { return ! jogSampler; }

    double bendThreshold = 0.5;
    double maxBend = 42.0;
    double bendFactor = 3.0;
    int bendCountThreshold = 0;
    int countsPerRotation = 2048;
    bool touched = false;
    bool jogPause = false;
    int state = idle;
    std::uint32_t stopTimeMs = 0;
    double speed = 0.0;
    double baseSpeed = 0.0;
    double commandSpeed = 0.0;
    double msPerCount = 0.0;
    bool vinyl = true;
    double rpm = 33.3;
    double renderedInput = 0.0;
    double blockSamples = 0.0;
    BendCount recentCounts;
    std::uint32_t bendTimeMs = 0;
    double lastCount = 0.0;
    bool directionChanged = false;
    bool forward = true;
    std::uint32_t touchTimeMs = 0;
    bool loopAdjust = false;
    bool inputRunning = false;
    bool jogSampler = false;
    const int bendHoldMs;
};

} // namespace DjController
