/*
 * Passes the deck's core and slip events on to the registered listeners, in most cases by handing
 * the event and its client straight to the matching listener method. A few events do more. A
 * source change, a hot cue change and a ready cue buffer first go to the track loader, so that its
 * own data has moved on before listeners react and read the deck's state. The loader is tested for
 * life at each use, and without a live one the listeners are still told.
 */
#include "DjPlayerUnitStatBroadcaster.h"

#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"

namespace vqxfrm
{

using Listener = IDjPlayerStatListener;

// One core event becomes one of four notifications. An empty deck counts before the load mode, so
// a null source is announced as an ejection even if the last load had mode 2; with a source
// present, mode 2 gives onSequenceLoaded, mode 1 onInstantDoubleLoaded, and other values the plain
// onAudioSourceChanged.
void DjPlayerUnitStatBroadcaster::onAudioSourceChanged (IControlClient* client, bool sourceIsNull)
{
    // A load waiting for the deck to empty goes on first; the kind of the
    // last load names the notification.
    int mode = 0;
    if (ExistenceConfirmable::confirm (sourceLoader))
    {
        // The mode is read after the loader has handled the change, so it reflects what that call
        // left behind. Swapping the two lines could name the notification after an earlier load.
        // Without a live loader the mode stays 0 and a new source is announced as a plain change.
        sourceLoader->onAudioSourceChanged();
        mode = sourceLoader->getLoadMode();
    }

    if (sourceIsNull)
        notifyToListeners (&Listener::onAudioSourceEjected, client);
    else if (mode == 2)
        notifyToListeners (&Listener::onSequenceLoaded, client);
    else if (mode == 1)
        notifyToListeners (&Listener::onInstantDoubleLoaded, client);
    else
        notifyToListeners (&Listener::onAudioSourceChanged, client);
}

void DjPlayerUnitStatBroadcaster::onBeatGridChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onBeatGridChanged, client);
}

void DjPlayerUnitStatBroadcaster::onPlayStateChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onPlayStateChanged, client);
}

void DjPlayerUnitStatBroadcaster::onPlayModeChanged (IControlClient* client)
{
    // Listeners hear of a play mode change through the play state notification, so they cannot
    // tell the two events apart and have to read the state again for either.
    notifyToListeners (&Listener::onPlayStateChanged, client);
}

void DjPlayerUnitStatBroadcaster::onPlayDirectionChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onPlayDirectionChanged, client);
}

void DjPlayerUnitStatBroadcaster::onPlayPositionJumped (IControlClient* client)
{
    notifyToListeners (&Listener::onPlayPositionJumped, client);
}

void DjPlayerUnitStatBroadcaster::onPlayPositionEdgeReached (IControlClient* client)
{
    notifyToListeners (&Listener::onPlayPositionEdgeReached, client);
}

void DjPlayerUnitStatBroadcaster::onPlayKeyChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onPlayKeyChanged, client);
}

void DjPlayerUnitStatBroadcaster::onOrientedKeyCodeChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onOrientedKeyCodeChanged, client);
}

void DjPlayerUnitStatBroadcaster::onMasterTempoEnabled (IControlClient* client)
{
    notifyToListeners (&Listener::onMasterTempoEnabled, client);
}

void DjPlayerUnitStatBroadcaster::onDiffSemitoneOnTempoRatioChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onDiffSemitoneOnTempoRatioChanged, client);
}

void DjPlayerUnitStatBroadcaster::onKeySyncStateChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onKeySyncStateChanged, client);
}

void DjPlayerUnitStatBroadcaster::onLoopStateChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onLoopStateChanged, client);
}

void DjPlayerUnitStatBroadcaster::onCurrentCueChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onCurrentCueChanged, client);
}

void DjPlayerUnitStatBroadcaster::onHotCueChanged (IControlClient* client, int hotCue)
{
    // The track record follows the deck's hot cues before anyone hears of
    // the change.
    if (ExistenceConfirmable::confirm (sourceLoader))
        sourceLoader->onHotCueUpdated();
    // This stands outside the loader test, so a deck without a live loader still announces the
    // change.
    notifyToListeners (&Listener::onHotCueChanged, client, hotCue);
}

void DjPlayerUnitStatBroadcaster::onHotCueLaunched (IControlClient* client, int hotCue, int keyChanged)
{
    notifyToListeners (&Listener::onHotCueLaunched, client, hotCue, keyChanged);
}

void DjPlayerUnitStatBroadcaster::onCueBufferEnsured (int hotCue)
{
    // A negative slot is ignored altogether: neither the loader nor the listeners hear of it. Slot
    // 0 is a valid one. The loader updates its buffer status first, so a listener that asks for
    // the hot cues on being told finds the new status.
    if (hotCue >= 0 && ExistenceConfirmable::confirm (sourceLoader))
        sourceLoader->onCueBufferStatusUpdated (hotCue);
    // The event has no client, so listeners receive a null one and must not rely on it here. The
    // slot number is not passed on either; a listener has to look through the cues to find what
    // changed.
    if (hotCue >= 0)
        notifyToListeners (&Listener::onCueBufferEnsured, static_cast<IControlClient*> (nullptr));
}

void DjPlayerUnitStatBroadcaster::onQuantizeSettingChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onQuantizeSettingChanged, client);
}

void DjPlayerUnitStatBroadcaster::onSlipModeChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onSlipModeChanged, client);
}

void DjPlayerUnitStatBroadcaster::onSlipBgStatChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onSlipBgStatChanged, client);
}

void DjPlayerUnitStatBroadcaster::onVinylModeChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onVinylModeChanged, client);
}

void DjPlayerUnitStatBroadcaster::onSyncStateChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onSyncStateChanged, client);
}

void DjPlayerUnitStatBroadcaster::onBeatSyncPolicyChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onBeatSyncPolicyChanged, client);
}

void DjPlayerUnitStatBroadcaster::onScanModeChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onScanModeChanged, client);
}

void DjPlayerUnitStatBroadcaster::onAutoCueEnabled (IControlClient* client)
{
    notifyToListeners (&Listener::onAutoCueEnabled, client);
}

void DjPlayerUnitStatBroadcaster::onActiveLoopChanged (IControlClient* client)
{
    notifyToListeners (&Listener::onActiveLoopChanged, client);
}

} // namespace vqxfrm
