#pragma once

#include "djplay_CustomSlider.h"

#include "Source/controller/DeviceComponent.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace djplay
{

class UiMixer;

// A channel's three-band EQ (isolator): elements "EQHigh", "EQMid" and
// "EQLow" of deck channel + 1, sliders -1..1 at 0, the normalised values
// last sent (0.5 at start). A controller's 8192 is exactly 0.5.
//
// Threads: message thread.
class EqControlComp : public DeviceComponent, private juce::AsyncUpdater
{
public:
    static constexpr int kNumBands = 3;

    EqControlComp (UiMixer& mixer, int channel);
    ~EqControlComp() override;

    // A screen value (slider position) for band 0 high, 1 mid, 2 low: always
    // sent.
    void setFromScreen (int band, double position);
    const CustomSlider& getSlider (int band) const noexcept { return sliders[band]; }
    double getLastSent (int band) const noexcept { return lastSent[band]; }

    void eventInt (DeviceObject& sender, int value) override;

private:
    void handleAsyncUpdate() override;

    UiMixer& mixer;
    const int channel;
    std::unique_ptr<DeviceComponent> elements[kNumBands];
    CustomSlider sliders[kNumBands];
    double lastSent[kNumBands] { 0.5, 0.5, 0.5 };
};

} // namespace djplay
