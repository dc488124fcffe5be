#pragma once

#include "djplay_EffectHandshake.h"
#include "djplay_VirtualSlider.h"

#include "Source/DJ/DjEffector/IDjEffectStateListener.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vqxfrm
{
class AbstractFxUnit;
}

namespace djplay
{

// A channel's colour effect: selects the effect of the colour unit's layer
// without racing its preparation, and keeps the colour knob (-1..1, the
// effect follows it) and the controller's knob. Elements "CFXParameterCH%d"
// (the knob) and "CFXParameterCH%dCenter" (its centre button), with channel
// + 1, of deck 0. A controller's 8192 is the centre.
//
// Threads: message thread; the lock serialises a selection and the report
// that completes it.
class ColorFxComp : public DeviceComponent, public vqxfrm::IDjEffectStateListener, public DeviceManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colourKnobMoved (const int& channel, float knob) = 0;
    };

    static constexpr int kNoise = 3;

    ColorFxComp (int channel, vqxfrm::AbstractFxUnit& unit);
    ~ColorFxComp() override;

    int getChannel() const noexcept { return channel; }
    vqxfrm::AbstractFxUnit& getUnit() const noexcept { return unit; }
    const VirtualSlider& getKnob() const noexcept { return knob; }
    const VirtualSlider& getHardwareKnob() const noexcept { return hardwareKnob; }
    int getCurrentEffect() const;

    // Requests colour effect `index` (-1 none); an index already requested
    // sends nothing.
    void selectColorFx (int index);
    // The XY pad's vertical position; fromHardware hands the knob back to
    // the controller's position.
    void setTouchValue (bool fromHardware, double value);
    void addListener (Listener* listener);
    // The command screen's switch of the colour layer.
    void setLayerOn (bool on);

    void eventBool (DeviceObject& sender, bool state) override;
    void eventInt (DeviceObject& sender, int value) override;
    void onFxChanged (int layerIndex) override;
    void onFxStateChanged (int) override {}
    void deviceDisconnected (const juce::String& name) override;

private:
    void applyParameters();
    void setParameter0 (double p);
    void tellListeners();

    const int channel;
    vqxfrm::AbstractFxUnit& unit;
    VirtualSlider knob, hardwareKnob;
    double touchValue = 0.0;
    bool switchOn = true;
    std::unique_ptr<DeviceComponent> knobElement, centreElement;
    EffectHandshake selection;
    std::vector<Listener*> listeners;
    mutable std::recursive_mutex lock;
};

} // namespace djplay
