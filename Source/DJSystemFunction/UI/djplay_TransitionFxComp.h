#pragma once

#include "djplay_EffectHandshake.h"

#include "Source/DJ/DjEffector/IDjEffectStateListener.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"

#include <memory>
#include <mutex>

namespace vqxfrm
{
class AbstractFxUnit;
class TessaloomDjMobileSystem;
} // namespace vqxfrm

namespace djplay
{

// The transition effect of one mixer channel: a unit with a colour (0), a
// beat (1) and a release (2) layer in mixer effect slot 3, following its
// deck's tempo. A transition type names one effect per layer; the
// committed type's effects follow the crossfader. Each layer keeps its
// selection handshake and a switch-on wish honoured at commit.
//
// Threads: message thread; the lock guards the layer state between a
// request and its report.
class TransitionFxComp : public vqxfrm::IDjEffectStateListener, public vqxfrm::IDjPlayerStatListener
{
public:
    static constexpr int kNumLayers = 3;
    static constexpr int kMaxType = 10;

    TransitionFxComp (vqxfrm::TessaloomDjMobileSystem& system, int channel);
    ~TransitionFxComp() override;

    int getChannel() const noexcept { return channel; }
    vqxfrm::AbstractFxUnit& getUnit() const noexcept { return *unit; }
    int getCommittedType() const;
    int getRequestedType() const;
    bool isActive() const noexcept { return active; }
    bool isAnyLayerChanging() const;
    // The crossfader position seen from channel k: x for 0, -x for 1.
    static float travel (int k, float x) noexcept { return k == 0 ? x : -x; }

    void selectTransitionFx (int type);
    void setActive (bool on);
    void resetBeatLevel();
    void setCrossFaderPosition (float x);

    void onFxChanged (int layerIndex) override;
    void onFxStateChanged (int) override {}

private:
    struct Layer
    {
        EffectHandshake selection;
        bool wish = false;
    };
    void tryLayer (int layer, bool on);
    void wishLayer (int layer, bool on);

    vqxfrm::TessaloomDjMobileSystem& system;
    const int channel;
    std::unique_ptr<vqxfrm::AbstractFxUnit> unit;
    Layer layers[kNumLayers];
    bool active = false;
    int requestedType = -1, committedType = -1;
    float lastPosition = 0.0f;
    mutable std::recursive_mutex lock;
};

} // namespace djplay
