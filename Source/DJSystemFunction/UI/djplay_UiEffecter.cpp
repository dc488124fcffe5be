/*
 * Owns the colour and beat effect units of the mixer channels, with the components that control
 * them and the pad effects of the decks. The constructor registers each unit with the engine's
 * system, and the destructor withdraws and frees them in reverse. Calls from the screens go down
 * to these components, while knob, pad and button events come back up and are passed to the
 * callback when there is one. The XY pad uses both unit kinds of a channel: x sets the beat effect
 * and y the colour effect.
 */
#include "djplay_UiEffecter.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_MultiBFxComp.h"
#include "djplay_UiManager.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/EffectTypeNames.h"

#include <algorithm>
#include <cmath>

namespace djplay
{

namespace
{
constexpr int kColourSlot = 0, kBeatSlot = 2;
constexpr int kFilter = 0;
constexpr int kReverbId = 3;

// The XY pad's five columns: beat lengths per effect id, the reverb's room
// size.
vqxfrm::BeatFraction xyBeat (int effectId, int column)
{
    using F = vqxfrm::BeatFraction;
    // Effects listed together below share a table, and each table runs from the shortest beat to
    // the longest.
    static const F halfToEight[5] { { 1, 2 }, { 1, 1 }, { 2, 1 }, { 4, 1 }, { 8, 1 } };
    static const F eighthToOne[5] { { 1, 8 }, { 1, 4 }, { 1, 2 }, { 3, 4 }, { 1, 1 } };
    static const F eighthToTwo[5] { { 1, 8 }, { 1, 4 }, { 1, 2 }, { 1, 1 }, { 2, 1 } };
    static const F sixteenthToOne[5] { { 1, 16 }, { 1, 8 }, { 1, 4 }, { 1, 2 }, { 1, 1 } };
    switch (effectId)
    {
        case 0: case 1: case 5: return halfToEight[column];
        case 2: return eighthToOne[column];
        case 4: case 6: return eighthToTwo[column];
        case 7: return sixteenthToOne[column];
        // A zero numerator tells setXyParameter that the effect has no beat columns, the reverb
        // among them.
        default: return { 0, 1 };
    }
}
} // namespace

UiEffecter::UiEffecter (UiManager& ownerIn) : DeviceComponent (0, {}, false), owner (ownerIn)
{
    // The system must exist before this constructor runs, as the units take their callers and
    // mixer from it.
    auto* system = owner.getEngine().getSystem();
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        colourUnits.push_back (std::make_unique<vqxfrm::DjMobileColorFxUnit> (
            system->getCallbacker(), system->getPreRenderCaller(), channel, system->getMixer()));
        system->setEffectUnit (colourUnits.back().get(), channel, kColourSlot);
        colourComps.push_back (std::make_unique<ColorFxComp> (channel, *colourUnits.back()));
        // The filter is chosen before this object starts listening, so the initial choice is not
        // reported to it.
        colourComps.back()->selectColorFx (kFilter);
        colourComps.back()->addListener (this);
    }
    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        // Both beat units carry unit id 0.
        beatUnits.push_back (std::make_unique<vqxfrm::DjMobileMultiFxUnit> (system->getCallbacker(),
                                                                          system->getPreRenderCaller(), 0));
        system->setEffectUnit (beatUnits.back().get(), channel, kBeatSlot);
        // The component keeps working on the unit passed here, so the unit vector has to outlive
        // the component vector.
        beatComps.push_back (std::make_unique<MultiBFxComp> (channel, *beatUnits.back()));
    }
    for (int deck = 0; deck < kNumChannels; ++deck)
    {
        padComps.push_back (std::make_unique<PadFxComp> (*system, deck));
        padComps.back()->addListener (this);
    }
    phraseSync = makeChild ("PhraseSync", 0);
}

UiEffecter::~UiEffecter()
{
    phraseSync.reset();
    auto* system = owner.getEngine().getSystem();
    // The system was given plain pointers, so each unit is taken out of it before being freed.
    // Without a system the units are just freed.
    const auto release = [system] (auto& units) {
        while (! units.empty())
        {
            if (system != nullptr)
                system->removeEffectUnit (units.back().get());
            units.pop_back();
        }
    };
    while (! padComps.empty())
        padComps.pop_back();
    // Components go before the units they control, first for the beat effects and then for the
    // colour effects.
    while (! beatComps.empty())
        beatComps.pop_back();
    release (beatUnits);
    while (! colourComps.empty())
        colourComps.pop_back();
    release (colourUnits);
}

int UiEffecter::effectNamed (bool beat, const std::string& name)
{
    // The flag picks the multi family when true and the colour family when false, as in the three
    // lookups that follow.
    return vqxfrm::fxtypes::typeNamed (beat ? vqxfrm::fxtypes::Family::multi : vqxfrm::fxtypes::Family::colour, name);
}

const char* UiEffecter::effectName (bool beat, int type)
{
    return vqxfrm::fxtypes::nameOfType (beat ? vqxfrm::fxtypes::Family::multi : vqxfrm::fxtypes::Family::colour, type);
}

int UiEffecter::numEffects (bool beat)
{
    return vqxfrm::fxtypes::numTypesOf (beat ? vqxfrm::fxtypes::Family::multi : vqxfrm::fxtypes::Family::colour);
}

std::string UiEffecter::effectList (bool beat)
{
    return vqxfrm::fxtypes::typeList (beat ? vqxfrm::fxtypes::Family::multi : vqxfrm::fxtypes::Family::colour);
}

ColorFxComp* UiEffecter::getColourComp (int channel) const noexcept
{
    // An index out of range gives null, which the callers here treat as nothing to do.
    return channel >= 0 && channel < (int) colourComps.size() ? colourComps[(size_t) channel].get() : nullptr;
}

MultiBFxComp* UiEffecter::getBeatComp (int channel) const noexcept
{
    return channel >= 0 && channel < (int) beatComps.size() ? beatComps[(size_t) channel].get() : nullptr;
}

PadFxComp* UiEffecter::getPadComp (int deck) const noexcept
{
    return deck >= 0 && deck < (int) padComps.size() ? padComps[(size_t) deck].get() : nullptr;
}

void UiEffecter::setFxButton (int deck, int pad, int choice, int value)
{
    if (auto* pads = getPadComp (deck))
        pads->selectPadFx (pad, choice, value);
}

void UiEffecter::padEffectsUpdated (const int& deck)
{
    if (callback != nullptr)
        callback->notifyUpdatePadFx (deck);
}

void UiEffecter::padPressed (const int& deck, int, bool pressed)
{
    // Releases are not passed on, and the callback learns the deck but not which pad was pressed.
    if (pressed && callback != nullptr)
        callback->updatePadButtonPressed (deck, 4);
}

void UiEffecter::setXyParameter (int slot, float x, float y)
{
    auto* comp = getBeatComp (slot);
    if (comp == nullptr)
        return;
    // Splits x from -1 to 1 into five columns: -1 gives 0, 0 gives 2 and 0.5 gives 3. At 1 the sum
    // is 5, which the minimum brings back to 4.
    const int column = std::min ((int) (x * 2.5f + 2.5f), 4);
    const int effectId = comp->getCurrentFxId (0);
    // For the reverb the columns become room sizes 20 to 100, so the middle one gives 60.
    if (effectId == kReverbId)
        setRoomSize (*comp, 20 * (column + 1));
    else if (const auto beat = xyBeat (effectId, std::max (column, 0)); beat.numerator != 0)
        comp->getUnit().setBeat (0, beat);
    // Switched on after the beat or room size is set, so the effect does not start with the
    // previous value.
    if (! comp->isFxOn (0))
        comp->setOnOff (0, true);
    if (auto* colour = getColourComp (slot))
        colour->setTouchValue (false, y);
}

void UiEffecter::setRoomSize (MultiBFxComp& comp, int roomSize)
{
    auto& unit = comp.getUnit();
    if (roomSize < 1 || roomSize > 100 || comp.getCurrentFxId (0) != kReverbId)
        return;
    // Moving within one column asks for the same size again, and this avoids setting the time each
    // time.
    if ((int) std::lround (unit.getParameter (0, 1)) == roomSize)
        return;
    // Converts the size to beats exponentially: 1 gives about 0.31 beats, 60 about 1.47 and 100
    // about 4.23, so sizes accepted above stay inside the clamp.
    const double beats = std::clamp (std::exp (roomSize * 0.02639125436942459 - 1.1964739080922333), 0.0625, 32.0);
    auto* layer = unit.getLayer (0);
    const double bpm = layer != nullptr && layer->getBpmManager() != nullptr ? layer->getBpmManager()->getClockBpm() : 0.0;
    // A missing layer or tempo source counts as 0 and ends here, before the division.
    if (bpm <= 0.0)
        return;
    // Size 60 at 120 BPM comes to about 736 ms.
    unit.setBeatTimeMs (0, (int) std::lround (beats * 60000.0 / bpm));
}

void UiEffecter::releaseXy (int slot)
{
    auto* comp = getBeatComp (slot);
    if (comp == nullptr)
        return;
    if (comp->isFxOn (0))
        comp->setOnOff (0, false);
    if (auto* colour = getColourComp (slot))
    {
        // The touch value returns to 0 either way; only the flag depends on whether the hardware
        // knob is away from 0.
        if (colour->getHardwareKnob().getValue() != 0.0)
            colour->setTouchValue (true, 0.0);
        else
            colour->setTouchValue (false, 0.0);
    }
}

void UiEffecter::colourKnobMoved (const int& channel, float knob)
{
    // Channels map to consecutive slider ids, so channel 1 reports as the first colour slider id
    // plus 1.
    if (callback != nullptr)
        callback->updateSliderPos (channel + kFirstColourSliderId, knob);
}

void UiEffecter::lightPhraseSync()
{
    // The flag is kept apart from the output, so it changes even when the child component is
    // absent.
    phraseSyncLit = true;
    if (phraseSync != nullptr)
        phraseSync->outputValueIfChanged (100);
}

void UiEffecter::dimPhraseSync()
{
    phraseSyncLit = false;
    if (phraseSync != nullptr)
        phraseSync->outputValueIfChanged (0);
}

void UiEffecter::eventBool (DeviceObject& sender, bool state)
{
    // The sender is matched by address, so events from other objects are ignored.
    if (&sender == phraseSync.get() && callback != nullptr)
        callback->notifyMidiNote (7, state != 0, -1);
}

} // namespace djplay
