#pragma once

#include "djplay_VirtualSlider.h"

#include "Source/controller/DeviceComponent.h"

#include <memory>

namespace djplay
{

class UiMixer;

// The headphone mix between cue (-1) and master (1), element
// "HeadphonesMix" of deck 0; 8192 from a controller is the centre.
//
// Threads: message thread.
class HeadPhoneControlComp : public DeviceComponent
{
public:
    static constexpr int kSliderId = 15;

    explicit HeadPhoneControlComp (UiMixer& mixer);
    ~HeadPhoneControlComp() override;

    // Unless x is the slider's position: the slider takes x and the mixer
    // unit its normalised value.
    void setHeadphoneMix (double x);
    const VirtualSlider& getSlider() const noexcept { return slider; }

    void eventInt (DeviceObject& sender, int value) override;

private:
    UiMixer& mixer;
    VirtualSlider slider;
    std::unique_ptr<DeviceComponent> element;
};

} // namespace djplay
