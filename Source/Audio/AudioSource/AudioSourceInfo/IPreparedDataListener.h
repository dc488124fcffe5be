#pragma once

#include "PreparedData.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class IControlClient;

// Who receives a prepared-data manager's replies and updates (a deck's track
// loader).
//
// Threads: the manager calls from any thread.
class IPreparedDataListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IPreparedDataListener() = default;

    // The reply to request `requestId`; the listener may move the lists out
    // of `data`.
    virtual void notifyPreparedData (std::int32_t requestId, PreparedData& data) = 0;

    // `updater` changed the prepared data of a followed track.
    virtual void notifyPreparedDataUpdated (const IPreparedDataListener* updater, PreparedData& data) = 0;

    // The number of hot-cue slots the listener keeps.
    virtual std::int32_t getNmHotCueSlot() = 0;
    virtual std::int32_t reservedQuery() = 0;

    // The client under which changes made through this listener are issued
    // (null: none of its own).
    virtual IControlClient* getControlClient() = 0;
};

} // namespace vqxfrm
