#pragma once

#include "KeyHeadInfo.h"

#include <cstdint>

namespace vqxfrm
{

class IKeySyncSlaveManager;

// A deck as a key sync follower.
//
// Key sync states: 1 synced, 3 off, 0 on but not possible, 2 on and waiting
// (the manager says which of the last two).
//
// Threads: doKeySync and setMasterKeyHead on the thread that runs the key
// sync manager; nominateAsKeySyncSlave and the queries from any thread;
// setKeySyncSlaveManager while the decks are wired.
class IKeySyncSlave : public virtual ExistenceConfirmable
{
public:
    static constexpr std::int32_t kStateUnsyncable = 0;
    static constexpr std::int32_t kStateSynced = 1;
    static constexpr std::int32_t kStateWaiting = 2;
    static constexpr std::int32_t kStateOff = 3;

    virtual ~IKeySyncSlave() = default;

    virtual std::int32_t getKeySyncState() = 0;
    virtual bool canRunAsKeySyncSlave() = 0;
    // The code the deck last aimed at ("no key" when none).
    virtual std::uint16_t getSyncedKeyCode() = 0;
    // Asks (on the message thread) to follow (true) or stop following.
    virtual void nominateAsKeySyncSlave (bool nominate) = 0;
    virtual bool isNominated() = 0;
    virtual void doKeySync() = 0;
    virtual void setMasterKeyHead (const KeyHeadInfo* head) = 0;
    virtual void setKeySyncSlaveManager (IKeySyncSlaveManager* manager) = 0;
};

} // namespace vqxfrm
