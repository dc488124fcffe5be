#pragma once

#include "djplay_ColorFxComp.h"
#include "djplay_PadFxComp.h"

#include "Source/controller/DeviceComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace vqxfrm
{
class AbstractFxUnit;
}

namespace djplay
{

class DJSystemFunctionCallBack;
class MultiBFxComp;
class UiManager;

// The UI-side effect controller: per channel a colour unit (mixer effect
// slot 0) and a beat unit (slot 2) with their components, which it owns,
// and per deck the pad-effect component; the XY pad of the screens; the
// "PhraseSync" element. The colour knobs go
// to the screens as sliders 16 and 17.
//
// Threads: message thread. The units leave the mixer before they are
// deleted.
class UiEffecter : public PadFxComp::Listener, public ColorFxComp::Listener, public DeviceComponent
{
public:
    static constexpr int kNumChannels = 2;
    static constexpr int kFirstColourSliderId = 16;

    explicit UiEffecter (UiManager& owner);
    ~UiEffecter() override;

    void setCallBack (DJSystemFunctionCallBack* newCallback) noexcept { callback = newCallback; }

    ColorFxComp* getColourComp (int channel) const noexcept;
    MultiBFxComp* getBeatComp (int channel) const noexcept;
    int getNumBeatComps() const noexcept { return (int) beatComps.size(); }
    PadFxComp* getPadComp (int deck) const noexcept;

    // The effects of the colour layer (beat false) or the beat layer by
    // name, as the effect panels name them: the type named `name` (case
    // ignored, '-' or '_' for a space; -1 for none), a type's name (null
    // outside the table), the number of types, and the table as
    // "0 NAME, 1 NAME, ...".
    static int effectNamed (bool beat, const std::string& name);
    static const char* effectName (bool beat, int type);
    static int numEffects (bool beat);
    static std::string effectList (bool beat);

    // A pad's effect (choice 0..17) and value chosen on a pad-effect panel.
    void setFxButton (int deck, int pad, int choice, int value);

    // The XY pad of a beat slot: x picks the beat length (or the reverb's
    // room size) from five columns and switches the effect on; y goes to the
    // colour knob of the same index.
    void setXyParameter (int slot, float x, float y);
    // The pad released: the beat effect off, the colour knob back to the
    // controller's position (or the centre).
    void releaseXy (int slot);

    // A point sync started from the controller's phrase-sync button: the
    // lit flag set and the controller's phrase-sync indicator sent 100
    // (unless it already shows 100).
    void lightPhraseSync();
    // The point sync is over (or its kind changed): the flag cleared and the
    // indicator sent 0 (unless it already shows 0).
    void dimPhraseSync();
    bool isPhraseSyncLit() const noexcept { return phraseSyncLit; }
    const DeviceComponent* getPhraseSyncElement() const noexcept { return phraseSync.get(); }

    void padEffectsUpdated (const int& deck) override;
    void padPressed (const int& deck, int pad, bool pressed) override;
    void colourKnobMoved (const int& channel, float knob) override;
    void eventBool (DeviceObject& sender, bool state) override;

private:
    void setRoomSize (MultiBFxComp& comp, int roomSize);

    UiManager& owner;
    DJSystemFunctionCallBack* callback = nullptr;
    std::vector<std::unique_ptr<vqxfrm::AbstractFxUnit>> colourUnits, beatUnits;
    std::vector<std::unique_ptr<ColorFxComp>> colourComps;
    std::vector<std::unique_ptr<MultiBFxComp>> beatComps;
    std::vector<std::unique_ptr<PadFxComp>> padComps;
    std::unique_ptr<DeviceComponent> phraseSync;
    bool phraseSyncLit = false;
};

} // namespace djplay
