#pragma once

#include "djplay_VirtualSlider.h"

#include "Source/controller/DeviceComponent.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace djplay
{

class UiMixer;

// The crossfader (element "CrossFader", deck 0): slider -1 (side 1) .. 1
// (side 2) at 0, the normalised value last sent 0.5. No pick-up.
//
// Threads: message thread.
class CrossFaderComp : public DeviceComponent, private juce::AsyncUpdater
{
public:
    static constexpr int kSliderId = 2;

    explicit CrossFaderComp (UiMixer& mixer);
    ~CrossFaderComp() override;

    // A screen position x: unless it is the slider's position, the slider
    // takes it and its normalised value goes to the mixer. No report. While
    // an automatic crossfade runs only a forced value (the driver's) moves
    // it, and controller values are ignored.
    void setValue (double x, bool forced);
    const VirtualSlider& getSlider() const noexcept { return slider; }
    double getLastSent() const noexcept { return lastSent; }

    void eventInt (DeviceObject& sender, int value) override;

private:
    void handleAsyncUpdate() override;

    UiMixer& mixer;
    VirtualSlider slider;
    std::unique_ptr<DeviceComponent> element;
    double lastSent = 0.5;
};

} // namespace djplay
