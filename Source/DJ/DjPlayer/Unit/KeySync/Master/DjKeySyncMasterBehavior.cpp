/*
 * Takes a snapshot of the deck's key state into the head and answers the election questions from
 * that snapshot. The priorities and the second flag are therefore only as fresh as the last
 * updateKeyHead, which has to run before they are asked for. Whether this deck leads is asked of
 * the manager directly, and key shifts go out through KeyShiftRequest.
 */
#include "DjKeySyncMasterBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncMasterManager.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyShiftRequest.h"

namespace vqxfrm
{

DjKeySyncMasterBehavior::DjKeySyncMasterBehavior (DjPlayerCore& coreIn, DjPlayerUnitSourceLoader* loaderIn)
    : Behavior (coreIn), loader (loaderIn)
{
}

DjKeySyncMasterBehavior::~DjKeySyncMasterBehavior()
{
    firstFlag.reset();
    secondFlag.reset();
}

void DjKeySyncMasterBehavior::setFlagSources (FlagSource* first, FlagSource* second)
{
    firstFlag = first;
    secondFlag = second;
}

KeyHeadInfo* DjKeySyncMasterBehavior::updateKeyHead()
{
    auto* first = firstFlag.get();
    auto* second = secondFlag.get();
    // All four parts are confirmed before the head is touched, so a failure returns the previous
    // head whole, never half updated or null.
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (loader)
        || ! ExistenceConfirmable::confirm (first) || ! ExistenceConfirmable::confirm (second))
    {
        VQX_CHECK_FAILED ("updateKeyHead");
        return &head;
    }

    const int length = playerState.getTotalLengthInSample();
    head.hasSource = playerState.source.get() != nullptr;
    head.sourceLoaded = length > 0;
    head.playing = playerState.playing.load (std::memory_order_relaxed);
    head.firstFlag = first->isFlagSet();
    head.secondFlag = second->isFlagSet();
    head.keyCode = KeyWheel::toWord (playerState.orientedKeyCode.load (std::memory_order_relaxed));
    // Without a loaded length the shift comes from the loader's reservation, so the head already
    // shows what the coming track will carry.
    head.keyShift = head.sourceLoaded ? playerState.keyShift.load (std::memory_order_relaxed)
                                      : loader->getReservedKeyShift();
    // With no live manager this becomes false, although a head that was never updated starts out
    // as true.
    head.master = isCurrentKeySyncMaster();
    head.ownerToken = ownerToken;
    return &head;
}

bool DjKeySyncMasterBehavior::isCurrentKeySyncMaster()
{
    auto* m = manager.load();
    if (! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("isCurrentKeySyncMaster");
        return false;
    }
    return m->isCurrentKeySyncMaster (this);
}

std::int32_t DjKeySyncMasterBehavior::getPriorityAsKeySyncMaster()
{
    if (! head.hasSource)
        return kCannotLead;
    // Only a reserved shift is tested against the limits; both limits themselves are allowed.
    if (! head.sourceLoaded && (head.keyShift < config.keyShiftMinimum || head.keyShift > config.keyShiftMaximum))
        return kCannotLead;
    // The name is empty just for key number 0, so "no key" cannot lead.
    if (KeyWheel::name (head.keyCode)[0] == '\0')
        return kCannotLead;
    return head.playing ? kPriorityPlaying : kPriorityPaused;
}

std::int32_t DjKeySyncMasterBehavior::getSubPriorityAsKeySyncMaster()
{
    return head.firstFlag ? kSubPriorityFirstFlag : 0;
}

bool DjKeySyncMasterBehavior::getSecondFlag()
{
    return head.secondFlag;
}

void DjKeySyncMasterBehavior::reapplyKeyShift()
{
    // Uses the shift from the last update, not the deck's present one.
    reqShiftPlayKeySemitone (head.keyShift);
}

void DjKeySyncMasterBehavior::setKeySyncMasterManager (IKeySyncMasterManager* m)
{
    // Null gets past the test on purpose, to unwire; a manager that fails it leaves the earlier
    // one in place.
    if (m != nullptr && ! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("setKeySyncMasterManager");
        return;
    }
    manager.store (m);
}

void DjKeySyncMasterBehavior::reqShiftPlayKeySemitone (int semitones)
{
    if (! KeyShiftRequest::post (core, semitones))
        VQX_CHECK_FAILED ("reqShiftPlayKeySemitone");
}

} // namespace vqxfrm
