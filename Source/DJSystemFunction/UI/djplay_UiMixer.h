#pragma once

#include <memory>
#include <vector>

namespace djengine
{
class DjEngineIF;
}

namespace vqxfrm
{
class DjMixerUnit;
}

namespace djplay
{

class ChannelFaderComp;
class CrossFaderComp;
class DeviceComponent;
class DJSystemFunctionCallBack;
class HeadPhoneControlComp;
class MixerControlComp;
class UiManager;

// The UI-side half of the two-channel mixer: one component per control a
// screen or a controller moves (per channel trim with headphone cue, EQ and
// channel fader; the crossfader; the headphone mix). Each component holds
// the control's position in a slider shared by screen and controller, so
// both move one value; accepted changes go to the engine facade or the
// mixer unit, and the resulting positions go back to the screens.
//
// Construction sets the mixer's start values: faders 1.0, EQ mode 3, the
// crossfader curve setting, channels 0/1 on crossfader sides 1/2, the
// crossfader at 0.5, trim extra gain +3 dB.
//
// Threads: message thread.
class UiMixer
{
public:
    static constexpr int kNumChannels = 2;

    explicit UiMixer (UiManager& owner);
    virtual ~UiMixer();

    UiManager& getOwner() const noexcept { return owner; }
    djengine::DjEngineIF& getEngine() const noexcept;
    // The engine's mixer unit, or null.
    vqxfrm::DjMixerUnit* getMixerUnit() const noexcept;

    void setCallBack (DJSystemFunctionCallBack* newCallback) noexcept { callback = newCallback; }
    DJSystemFunctionCallBack* getCallBack() const noexcept { return callback; }

    CrossFaderComp* getCrossFader() const noexcept { return crossFader.get(); }
    MixerControlComp* getChannel (int channel) const noexcept;
    ChannelFaderComp* getChannelFader (int channel) const noexcept;
    HeadPhoneControlComp* getHeadphone() const noexcept { return headphone.get(); }
    // The headphone cue level, 0..1, through the engine facade (its error
    // code returned); read from the mixer unit (0 without one).
    int setHeadphoneCueLevel (double level);
    double getHeadphoneCueLevel() const;

    // on: the crossfader curve of the "Cross Fader Curve" setting (curve
    // setting c != 0 gives (on, 18), 0 gives off); off: no curve. Without a
    // mixer unit only the flag changes.
    void setTransitionCurve (bool on);
    bool isTransitionCurveOn() const noexcept { return transitionCurve; }
    // The setting changed: applied while the transition curve is on.
    void crossFaderCurveChanged();

    // A controller value 0..16383 as a normalised position; with `centred`
    // 8192 is exactly 0.5.
    static double controllerPosition (int value, bool centred) noexcept;
    // Whether p may follow r: with the element's jump protection on, p must
    // lie within 0.25 of r (inside 0..1); without it every value passes.
    static bool passesJumpProtection (const DeviceComponent& element, double p, double r);
    // A trim or channel-fader value p from `element`: checked against the
    // controller's position while the slider's pick-up is pending (nothing
    // is sent), else against the value last sent (then sent and stored).
    // When it passes it becomes the remembered position; answers whether it
    // passed.
    template <typename Send>
    static bool takeLevelValue (const DeviceComponent& element, bool pickupPending, double p, double& remembered,
                                double& lastSent, Send&& send)
    {
        if (! passesJumpProtection (element, p, pickupPending ? remembered : lastSent))
            return false;
        if (! pickupPending)
        {
            send (p);
            lastSent = p;
        }
        remembered = p;
        return true;
    }

private:
    void applyCrossFaderCurve (bool on);

    UiManager& owner;
    DJSystemFunctionCallBack* callback = nullptr;
    std::unique_ptr<CrossFaderComp> crossFader;
    std::vector<std::unique_ptr<MixerControlComp>> channels;
    std::vector<std::unique_ptr<ChannelFaderComp>> faders;
    std::unique_ptr<HeadPhoneControlComp> headphone;
    bool transitionCurve = true;
};

} // namespace djplay
