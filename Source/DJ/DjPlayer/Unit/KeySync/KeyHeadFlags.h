#pragma once

#include "IKeySyncMaster.h"
#include "IKeySyncSlave.h"

#include <atomic>

namespace vqxfrm
{

// The two flags a deck's key head copies.
//
// The first: a preference set from outside the deck (whoever picks the deck
// to lead the key); it raises the deck's sub-priority as key sync master.
class PreferredKeyMasterFlag : public IKeySyncMaster::FlagSource
{
public:
    void set (bool on) noexcept { flag.store (on); }
    bool isFlagSet() const override { return flag.load(); }

private:
    std::atomic<bool> flag { false };
};

// The second: the deck's own key sync slave is nominated, so the deck
// follows another one's key (a manager keeps it out of the election).
class NominatedKeySlaveFlag : public IKeySyncMaster::FlagSource
{
public:
    explicit NominatedKeySlaveFlag (IKeySyncSlave* s) noexcept : slave (s) {}
    bool isFlagSet() const override { return ExistenceConfirmable::confirm (slave) && slave->isNominated(); }

private:
    IKeySyncSlave* slave;
};

} // namespace vqxfrm
