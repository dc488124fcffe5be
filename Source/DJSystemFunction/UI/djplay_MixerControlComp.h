#pragma once

#include "djplay_CustomSlider.h"
#include "djplay_EqControlComp.h"

#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace djplay
{

class UiMixer;

// A mixer channel's strip controls: the trim knob (element "Gain"), the
// headphone-cue button ("HeadphoneCue", with its lamp) and the EQ
// component, all of deck channel + 1. The trim slider is -1..1 at 0; the
// normalised trim last sent starts at 0.5.
//
// Threads: message thread.
class MixerControlComp : public DeviceComponent, public DeviceManager::Listener, private juce::AsyncUpdater
{
public:
    static constexpr int kHeadphoneCueButton = 31;

    MixerControlComp (UiMixer& mixer, int channel);
    ~MixerControlComp() override;

    int getChannel() const noexcept { return channel; }
    EqControlComp& getEq() noexcept { return *eq; }
    const CustomSlider& getTrimSlider() const noexcept { return trim; }
    double getTrimLastSent() const noexcept { return trimLastSent; }

    // A screen trim position: sent unless it is the slider's position.
    void setTrimFromScreen (double position);

    // Inverts the headphone cue: mixer, lamp and screens follow.
    void toggleHeadphoneCue();
    bool isHeadphoneCueOn() const noexcept { return headphoneCue; }
    // Sends the lamp state to the "HeadphoneCue" element.
    void sendHeadphoneCueLamp();

    void eventBool (DeviceObject& sender, bool value) override;
    void eventInt (DeviceObject& sender, int value) override;
    void deviceConnected (const juce::String& name) override;

private:
    void handleAsyncUpdate() override;

    UiMixer& mixer;
    const int channel;
    CustomSlider trim;
    std::unique_ptr<EqControlComp> eq;
    bool headphoneCue = false;
    std::unique_ptr<DeviceComponent> gainElement, cueElement;
    double trimLastSent = 0.5;
};

} // namespace djplay
