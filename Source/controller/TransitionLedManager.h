#pragma once

#include "BlinkManager.h"

#include <cstdint>

namespace djplay
{

class DeviceComponent;

// Drives the transition effect's LED through a falling ramp of levels while a
// transition runs: at each on tick it sends `level` and lowers it by `step`,
// wrapping back to `topLevel` below `bottomLevel` or onto `offLevel`; off
// ticks send `offLevel` (255: level − step ÷ 2). A value is sent only when
// the component's last one differs. The transition component fills the
// levels, then starts it with BlinkManager::setBlink (target, periodMs, this,
// ...), and stops it with removeBlink or removeCallback.
//
// Threads: the message thread (configuration and the blink ticks).
class TransitionLedManager : public BlinkCallback, public juce::DeletedAtShutdown
{
public:
    // The process-wide manager, made on first use, deleted at shut-down.
    static TransitionLedManager& getInstance();

    TransitionLedManager() = default;
    ~TransitionLedManager() override;

    // A new target ends the previous target's blink.
    void setTarget (DeviceComponent* component);
    DeviceComponent* getTarget() const noexcept { return target; }

    std::uint8_t topLevel = 0, level = 0, bottomLevel = 0, offLevel = 0, step = 0;
    int periodMs = 0;
    bool phase = true;

    void onBlink (const void* key, int state) override;

private:
    DeviceComponent* target = nullptr;
};

} // namespace djplay
