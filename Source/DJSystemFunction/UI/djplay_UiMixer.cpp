/*
 * Sets the engine's mixer to its start values, then builds the components for screens and
 * controllers on top of it and takes them down in reverse. The engine and its mixer unit are
 * looked up at each use instead of being kept, so without a mixer unit the curve calls do nothing
 * and the cue level reads 0. The static helpers turn controller values into positions and decide
 * which jumps are accepted.
 */
#include "djplay_UiMixer.h"

#include "djplay_ChannelFaderComp.h"
#include "djplay_CrossFaderComp.h"
#include "djplay_HeadPhoneControlComp.h"
#include "djplay_MixerControlComp.h"
#include "djplay_UiManager.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/mixer/DjMixerUnit.h"
#include "Source/settings/PreferenceManager.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr int kEqualizerModeQRB2 = 3;
constexpr int kCurveSteepness = 18;
constexpr float kTrimExtraGainDb = 3.0f;
} // namespace

UiMixer::UiMixer (UiManager& ownerIn) : owner (ownerIn)
{
    auto& engine = getEngine();
    for (int channel = 0; channel < kNumChannels; ++channel)
        engine.setChannelFader (channel, 1.0);
    if (auto* mixer = getMixerUnit())
        mixer->setEqualizerMode (kEqualizerModeQRB2);
    setTransitionCurve (true);
    engine.setCrossFaderAssign (0, 1);
    engine.setCrossFaderAssign (1, 2);
    engine.setCrossFader (0.5);
    if (auto* mixer = getMixerUnit())
        mixer->setDigitalTrimGain (kTrimExtraGainDb);

    // Each component is built while the ones after it are still null or absent, so a component's
    // constructor cannot reach, say, the headphone component through this mixer.
    crossFader = std::make_unique<CrossFaderComp> (*this);
    for (int channel = 0; channel < kNumChannels; ++channel)
        channels.push_back (std::make_unique<MixerControlComp> (*this, channel));
    for (int channel = 0; channel < kNumChannels; ++channel)
        faders.push_back (std::make_unique<ChannelFaderComp> (*this, channel));
    headphone = std::make_unique<HeadPhoneControlComp> (*this);
}

UiMixer::~UiMixer()
{
    // The reverse of the construction order, spelled out because a vector does not promise to
    // destroy its last element first.
    headphone.reset();
    while (! faders.empty())
        faders.pop_back();
    while (! channels.empty())
        channels.pop_back();
    crossFader.reset();
}

djengine::DjEngineIF& UiMixer::getEngine() const noexcept
{
    return owner.getEngine();
}

vqxfrm::DjMixerUnit* UiMixer::getMixerUnit() const noexcept
{
    auto* system = getEngine().getSystem();
    return system != nullptr ? system->getMixer() : nullptr;
}

int UiMixer::setHeadphoneCueLevel (double level)
{
    return getEngine().setHeadphoneCueLevel (level);
}

double UiMixer::getHeadphoneCueLevel() const
{
    auto* unit = getMixerUnit();
    return unit != nullptr ? (double) unit->getHeadphoneCueLevel() : 0.0;
}

MixerControlComp* UiMixer::getChannel (int channel) const noexcept
{
    // Tested against the present size, not kNumChannels, so a call during construction or teardown
    // gets null.
    return channel >= 0 && channel < (int) channels.size() ? channels[(size_t) channel].get() : nullptr;
}

ChannelFaderComp* UiMixer::getChannelFader (int channel) const noexcept
{
    return channel >= 0 && channel < (int) faders.size() ? faders[(size_t) channel].get() : nullptr;
}

void UiMixer::setTransitionCurve (bool on)
{
    transitionCurve = on;
    applyCrossFaderCurve (on);
}

void UiMixer::crossFaderCurveChanged()
{
    // With the curve off nothing needs sending: setTransitionCurve reads the setting afresh when
    // it turns the curve on.
    if (transitionCurve)
        applyCrossFaderCurve (true);
}

void UiMixer::applyCrossFaderCurve (bool on)
{
    auto* mixer = getMixerUnit();
    if (mixer == nullptr)
        return;
    const bool curve = on && PreferenceManager::sharedManager().crossfaderCurve() != 0;
    mixer->setCrossFaderCurve (curve ? 1 : 0, curve ? kCurveSteepness : 0);
}

double UiMixer::controllerPosition (int value, bool centred) noexcept
{
    // 8192 / 16383 is about 0.50003, so a centred control would otherwise never rest at exactly
    // 0.5.
    if (centred && value == 8192)
        return 0.5;
    return value / 16383.0;
}

bool UiMixer::passesJumpProtection (const DeviceComponent& element, double p, double r)
{
    if (! element.hasJumpProtection())
        return true;
    // Both ends count as inside. With r = 0.9 the window is 0.65 to 1.0; with r = 0.1 it is 0.0 to
    // 0.35.
    return p >= std::max (r - 0.25, 0.0) && p <= std::min (r + 0.25, 1.0);
}

} // namespace djplay
