/*
 * Handles a channel's three EQ bands, each with its own slider, pick-up state and last value.
 * Screen values go straight to the engine; controller values are matched to a band by their
 * sending element, checked for jumps, and shown later through the asynchronous update. Remembered
 * controller positions are file-wide and shared by channels of equal parity.
 */
#include "djplay_EqControlComp.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiMixer.h"

#include "Source/engine/DjEngineIF.h"

namespace djplay
{

namespace
{
// The controller's last EQ positions per channel parity and band (normalised).
double rememberedEq[2][EqControlComp::kNumBands] {};
constexpr const char* kBandNames[EqControlComp::kNumBands] { "EQHigh", "EQMid", "EQLow" };
// The step of 2 per band leaves room for two channels: mid on channel 1 is 7 + 2 * 1 + 1 = 10.
constexpr int kFirstEqSliderId = 7; // 7 + c high, 9 + c mid, 11 + c low
} // namespace

EqControlComp::EqControlComp (UiMixer& mixerIn, int channelIn)
    : DeviceComponent (channelIn + 1, "EqControlComp", false), mixer (mixerIn), channel (channelIn)
{
    for (int band = 0; band < kNumBands; ++band)
        elements[band] = makeChild (kBandNames[band], channel + 1);
}

EqControlComp::~EqControlComp()
{
    cancelPendingUpdate();
}

void EqControlComp::setFromScreen (int band, double position)
{
    if (band < 0 || band >= kNumBands)
        return;
    sliders[band].setValue (position);
    lastSent[band] = sliders[band].normalised();
    mixer.getEngine().setEqualizer (channel, band, lastSent[band]);
}

void EqControlComp::eventInt (DeviceObject& sender, int value)
{
    int band = 0;
    while (band < kNumBands && &sender != elements[band].get())
        ++band;
    // No band matched, so the event came from some other element.
    if (band == kNumBands)
        return;
    const double p = UiMixer::controllerPosition (value, true);
    double& remembered = rememberedEq[channel & 1][band];
    auto& slider = sliders[band];
    // During pick-up the jump is measured from the control's own last position, since the slider
    // stands elsewhere.
    if (! UiMixer::passesJumpProtection (*elements[band], p, slider.pickupPending ? remembered : lastSent[band]))
        return;
    if (! slider.pickupPending)
        mixer.getEngine().setEqualizer (channel, band, p);
    lastSent[band] = p;
    // Remembered even when nothing was sent, because follow needs the control's position to see
    // when pick-up ends.
    remembered = p;
    triggerAsyncUpdate();
}

void EqControlComp::handleAsyncUpdate()
{
    // One update can cover changes to several bands, so all of them are checked.
    for (int band = 0; band < kNumBands; ++band)
        if (sliders[band].follow (rememberedEq[channel & 1][band], lastSent[band]))
            if (auto* callback = mixer.getCallBack())
                callback->updateSliderPos (kFirstEqSliderId + 2 * band + channel, (float) sliders[band].getValue());
}

} // namespace djplay
