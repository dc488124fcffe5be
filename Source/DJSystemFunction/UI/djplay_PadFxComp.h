#pragma once

#include "djplay_EffectHandshake.h"

#include "Source/DJ/DjEffector/IDjEffectStateListener.h"
#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/controller/DeviceComponent.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vqxfrm
{
class AbstractFxUnit;
class TessaloomDjMobileSystem;
} // namespace vqxfrm

namespace djplay
{

// A deck's eight effect pads: its pad unit (eight pad layers and a release
// layer, in mixer effect slot 1, following the deck's tempo), each pad's
// configuration from the pad presets, the pressed pads in press order and
// the pad lamps "PAD%d_PadFx1" (9 while active). Pads of one effect share a
// layer: a second press of the same beat effect hands the running effect
// over (new beat and level) instead of restarting it; a release pad stops
// the others and holds until released; the slip-loop pad (id 28) loops the
// deck instead. A loaded track stops every pad.
//
// Threads: message thread; the lock guards the layers' selection state.
class PadFxComp : public DeviceComponent,
                  public vqxfrm::IDjEffectStateListener,
                  public vqxfrm::IControlClient,
                  public vqxfrm::IDjPlayerStatListener
{
public:
    static constexpr int kNumPads = 8;
    static constexpr int kReleaseLayer = 8;
    static constexpr int kNumChoices = 18;
    static constexpr int kSlipLoopId = 28;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void padEffectsUpdated (const int& deck) = 0;
        virtual void padPressed (const int& deck, int pad, bool pressed) = 0;
    };

    PadFxComp (vqxfrm::TessaloomDjMobileSystem& system, int deck);
    ~PadFxComp() override;

    const char* getClientName() const override { return deck == 0 ? "PadFxComp0" : "PadFxComp1"; }
    vqxfrm::AbstractFxUnit& getUnit() const noexcept { return *unit; }
    void addListener (Listener* listener);

    // Configures a pad with choice 0..17 (a pad-effect id) and its value
    // (beat table index, value 1 or value 3 by the pad's first parameter).
    void selectPadFx (int pad, int choice, int value);
    void setPadFxOnOff (unsigned pad, bool on);
    bool isPadFxOn (unsigned pad) const;
    int getPadEffectId (int pad) const;
    // Stops every pad, release pads included, and forgets the presses.
    void stopPressedPads();

    void eventBool (DeviceObject& sender, bool state) override;
    void onFxChanged (int layerIndex) override;
    void onFxStateChanged (int) override {}
    void onAudioSourceChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { sourceChanged(); }
    void onAudioSourceEjected (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { sourceChanged(); }
    void onInstantDoubleLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { sourceChanged(); }
    void onSequenceLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { sourceChanged(); }

private:
    struct Pad
    {
        int kind = -1, id = -1, extra = 0;
        std::vector<int> parameterKinds;
        int beatNumerator = -1, beatDenominator = -1;
        int value1 = -1, value2 = -1, value3 = -1, level = -1;
        bool active = false;
    };
    struct Layer
    {
        EffectHandshake selection;
        bool requestedOnce = false;
    };

    int layerOf (int pad) const;
    void request (int id, int layer);
    void apply (int pad);
    void stop (int pad);
    void carryOver (int from, int to);
    bool canCarry (int pad) const;
    void setBeat (int pad, int layer);
    void refreshLamp (int pad);
    void sourceChanged();
    void tellUpdated();
    bool isPressed (int pad) const;
    int lastPressedWithId (int id) const;
    void unpress (int pad);

    vqxfrm::TessaloomDjMobileSystem& system;
    const int deck;
    std::unique_ptr<vqxfrm::AbstractFxUnit> unit;
    Pad pads[kNumPads];
    Layer layers[kNumPads + 1];
    std::vector<int> pressed;
    bool releaseHeld = false;
    std::unique_ptr<DeviceComponent> elements[kNumPads];
    std::vector<Listener*> listeners;
    mutable std::recursive_mutex lock;
};

} // namespace djplay
