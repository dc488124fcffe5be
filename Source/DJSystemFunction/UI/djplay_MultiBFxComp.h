#pragma once

#include "djplay_EffectHandshake.h"
#include "djplay_VirtualSlider.h"

#include "Source/DJ/DjEffector/IDjEffectStateListener.h"
#include "Source/controller/DeviceComponent.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vqxfrm
{
class AbstractFxUnit;
}

namespace djplay
{

// A channel's beat effect: one slot per layer of the beat unit (at most
// three). A slot selects its effect by a select index 0..7 (FILTER,
// FLANGER, MULTI ECHO, REVERB, SPIRAL, PHASER, ROLL, TRANS), without racing
// the engine's preparation, and switches it only once it is committed.
// Elements of deck 0, with channel + 1 and the slot: "FX%d-%d" (the knob),
// "FX%d-%dSelect", "FX%d-%dOn".
//
// Threads: message thread; the lock serialises a selection and the report
// that completes it.
class MultiBFxComp : public DeviceComponent, public vqxfrm::IDjEffectStateListener
{
public:
    static constexpr int kMaxSlots = 3;
    static constexpr int kNumChoices = 8;

    MultiBFxComp (int channel, vqxfrm::AbstractFxUnit& unit);
    ~MultiBFxComp() override;

    vqxfrm::AbstractFxUnit& getUnit() const noexcept { return unit; }
    int getNumSlots() const noexcept { return (int) slots.size(); }
    // The slot's select index, 0 while none was chosen.
    int getCurrentFxId (int slot) const;
    int getSelectIndex (int slot) const;
    // The beat-layer index a select index chooses; -1 outside 0..7.
    static int beatEffectOf (int selectIndex) noexcept;
    // The select index of a beat-layer index; -1 for one not offered.
    static int choiceOf (int beatEffect) noexcept;
    // The beat-layer index the slot's layer holds, -1 before the first.
    int getCommittedEffect (int slot) const;
    // The slot's knob from a normalised value p: the layer's parameter 0.
    void setKnob (int slot, double p);

    void selectFxUnit (int slot, int index);
    void setOnOff (int slot, bool on);
    bool isFxOn (int slot) const;

    void eventBool (DeviceObject& sender, bool state) override;
    void eventInt (DeviceObject& sender, int value) override;
    void onFxChanged (int layerIndex) override;
    void onFxStateChanged (int) override {}

private:
    struct Slot
    {
        VirtualSlider knob;
        bool on = false;
        int target = -1;
        int selectIndex = -1;
        EffectHandshake selection;
        std::unique_ptr<DeviceComponent> knobElement, selectElement, onElement;
    };
    void request (int slot, int effect);
    bool isSlot (int slot) const noexcept { return slot >= 0 && slot < (int) slots.size(); }

    const int channel;
    vqxfrm::AbstractFxUnit& unit;
    std::vector<Slot> slots;
    mutable std::recursive_mutex lock;
};

} // namespace djplay
