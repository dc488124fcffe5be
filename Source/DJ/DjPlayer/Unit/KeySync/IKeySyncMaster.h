#pragma once

#include "KeyHeadInfo.h"

#include "Source/Common/Tools/RefCountedObjEx.h"

#include <cstdint>

namespace vqxfrm
{

class IKeySyncMasterManager;

// A deck as a key sync master candidate: it publishes its key state (the
// key head) and answers the manager's election questions.
//
// Threads: on the thread that runs the key sync manager, except
// setKeySyncMasterManager (while the decks are wired).
class IKeySyncMaster : public virtual ExistenceConfirmable
{
public:
    // A yes/no state of another part of the deck that the key head copies.
    class FlagSource : public virtual ExistenceConfirmable, public RefCountedObjEx
    {
    public:
        ~FlagSource() override = default;
        virtual bool isFlagSet() const = 0;
    };

    virtual ~IKeySyncMaster() = default;

    // The head as last updated.
    virtual KeyHeadInfo* getKeyHead() = 0;
    // Refreshes the head from the deck and returns it.
    virtual KeyHeadInfo* updateKeyHead() = 0;
    virtual bool isOwnerToken (std::uintptr_t token) const = 0;
    virtual std::uintptr_t getOwnerToken() const = 0;
    virtual bool isCurrentKeySyncMaster() = 0;
    bool canBeKeySyncMaster() { return getPriorityAsKeySyncMaster() >= 0; }
    // -1 cannot lead (no track, no key, a reserved shift out of range);
    // 100 playing, 0 paused.
    virtual std::int32_t getPriorityAsKeySyncMaster() = 0;
    // 1000 when the head's first flag is set, else 0.
    virtual std::int32_t getSubPriorityAsKeySyncMaster() = 0;
    virtual bool getSecondFlag() = 0;
    // Asks again for the key shift the head carries.
    virtual void reapplyKeyShift() = 0;
    virtual void setKeySyncMasterManager (IKeySyncMasterManager* manager) = 0;
};

} // namespace vqxfrm
