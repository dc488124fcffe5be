#pragma once

#include "Source/Audio/Messaging/StatBroadcaster.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Core/IDjPlayerCoreListener.h"
#include "Source/DJ/DjPlayer/Unit/Slip/ISlipStatListener.h"

namespace vqxfrm
{

class DjPlayerUnitSourceLoader;

// Turns the events of a deck's core and behaviours into the deck's
// notifications, delivered at once to every registered listener in
// registration order with the deck's published state. A listener that has
// died is dropped on the way and the ones behind it are still told.
//
// Threads: the deck's stat listener: events raised on the audio thread
// arrive on the message thread as callback tasks; events raised elsewhere
// arrive on their own thread. Listeners are added and removed on the message
// thread.
class DjPlayerUnitStatBroadcaster : public IDjPlayerCoreListener,
                                    public ISlipStatListener,
                                    public StatBroadcaster<IDjPlayerStatListener, IDjPlayerState, IDjPlayerState>
{
public:
    explicit DjPlayerUnitStatBroadcaster (IDjPlayerState* state)
        : StatBroadcaster<IDjPlayerStatListener, IDjPlayerState, IDjPlayerState> (state)
    {
    }

    // The loader whose load goes on when the core reports a source change
    // (set while the deck is built).
    void setSourceLoader (DjPlayerUnitSourceLoader* loader) noexcept { sourceLoader = loader; }

    void onAudioSourceChanged (IControlClient* client, bool sourceIsNull) override;
    void onBeatGridChanged (IControlClient* client) override;
    void onPlayStateChanged (IControlClient* client) override;
    void onPlayDirectionChanged (IControlClient* client) override;
    void onPlayPositionJumped (IControlClient* client) override;
    void onPlayPositionEdgeReached (IControlClient* client) override;
    void onPlayKeyChanged (IControlClient* client) override;
    void onOrientedKeyCodeChanged (IControlClient* client) override;
    void onMasterTempoEnabled (IControlClient* client) override;
    void onPlayModeChanged (IControlClient* client) override;
    void onDiffSemitoneOnTempoRatioChanged (IControlClient* client) override;
    void onKeySyncStateChanged (IControlClient* client) override;
    void onLoopStateChanged (IControlClient* client) override;
    void onCurrentCueChanged (IControlClient* client) override;
    void onHotCueChanged (IControlClient* client, int hotCue) override;
    void onHotCueLaunched (IControlClient* client, int hotCue, int keyChanged) override;
    void onCueBufferEnsured (int hotCue) override;
    void onQuantizeSettingChanged (IControlClient* client) override;
    void onVinylModeChanged (IControlClient* client) override;
    void onScanModeChanged (IControlClient* client) override;
    void onAutoCueEnabled (IControlClient* client) override;
    void onActiveLoopChanged (IControlClient* client) override;
    void onSyncStateChanged (IControlClient* client) override;
    void onBeatSyncPolicyChanged (IControlClient* client) override;
    void onSlipModeChanged (IControlClient* client) override;
    void onSlipBgStatChanged (IControlClient* client) override;

private:
    DjPlayerUnitSourceLoader* sourceLoader = nullptr;
};

} // namespace vqxfrm
