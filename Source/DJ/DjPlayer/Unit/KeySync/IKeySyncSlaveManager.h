#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class IControlClient;
class IDjPlayerState;
class IKeySyncSlave;
struct KeyHeadInfo;

// The key codes a slave may aim at, as the manager offers them: at most two
// entries are expected.
struct KeySyncTargetKeyList
{
    const std::uint16_t* codes = nullptr;
    int count = 0;
};

// What a deck's key sync slave asks of and tells the key sync manager.
//
// Threads: nominateSlave and the two notification forwarders on the message
// thread; the rest inside the slave's doKeySync, on the thread that runs the
// manager (the audio thread in the engine): real-time safe.
class IKeySyncSlaveManager : public virtual ExistenceConfirmable
{
public:
    virtual ~IKeySyncSlaveManager() = default;

    // The deck's track, key, key shift or master tempo changed.
    virtual void onSlaveStatChanged (IKeySyncSlave* slave, IControlClient* client, IDjPlayerState* state) = 0;
    // A hot cue launch shifted the deck's key.
    virtual void onSlaveFlagChanged (IKeySyncSlave* slave, IControlClient* client, IDjPlayerState* state, int hotCue) = 0;
    virtual void nominateSlave (IKeySyncSlave* slave, bool nominated) = 0;
    virtual void onSyncedKeyChanged (IKeySyncSlave* slave) = 0;

    // When true, the next two answers choose the slave's behaviour.
    virtual bool decidesForSlave (IKeySyncSlave* slave) = 0;
    virtual bool canSlaveFollow (IKeySyncSlave* slave) = 0;
    virtual bool isSlaveKeySyncOn (IKeySyncSlave* slave) = 0;
    // With key sync on but not possible: waiting (state 2) or not (0).
    virtual bool isSlaveWaiting (IKeySyncSlave* slave, const KeyHeadInfo* masterHead) = 0;
    virtual KeySyncTargetKeyList getTargetKeyList (IKeySyncSlave* slave) = 0;
};

} // namespace vqxfrm
