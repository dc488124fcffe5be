#pragma once

#include "djplay_ChannelLevelDeviceUnit.h"
#include "djplay_CustomSlider.h"

#include "Source/controller/DeviceComponent.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace djplay
{

class UiMixer;

// A channel fader (element "ChannelFader" of deck channel + 1) and the
// channel's level feed to the controller's meter. Slider -1..1 at 1.0.
//
// Threads: message thread.
class ChannelFaderComp : public DeviceComponent, private juce::AsyncUpdater
{
public:
    ChannelFaderComp (UiMixer& mixer, int channel);
    ~ChannelFaderComp() override;

    const CustomSlider& getSlider() const noexcept { return slider; }
    double getLastSent() const noexcept { return lastSent; }

    // A screen position: sent unless it is the slider's position.
    void setFromScreen (double position);

    void eventInt (DeviceObject& sender, int value) override;

private:
    void handleAsyncUpdate() override;

    UiMixer& mixer;
    const int channel;
    CustomSlider slider { 1.0 };
    std::unique_ptr<DeviceComponent> faderElement;
    std::unique_ptr<ChannelLevelDeviceUnit> level;
    double lastSent = 0.0;
};

} // namespace djplay
