/*
 * Compares the deck's tempo with the master's each block and places the deck by direct moves of
 * its play head. The only tempo state it keeps is the shared mismatch flag, which nothing here
 * uses to change the tempo.
 */
#include "DvsBpmSyncBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

void DvsBpmSyncBehavior::onInstantDoublesReq (const PlayHeadInfo* master, bool, bool, bool b2)
{
    if (! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("onInstantDoublesReq");
        return;
    }
    if (! b2)
        movePlayingPos (nullptr, master->deckPosition - core.getOutputBlockSize(), true);
}

void DvsBpmSyncBehavior::onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool, bool)
{
    if (! ExistenceConfirmable::confirm (master) || ! (master->bpm > 0.0))
    {
        VQX_CHECK_FAILED ("onSequenceLoadPlayingPositionReq");
        return;
    }
    // Beats divided by beats per millisecond give milliseconds, then samples: beat 8 at 120 BPM is
    // 8 / 0.002 = 4000 ms. This is why a tempo of zero is turned away above.
    const double samples = UnitOfTime::getSamplesPerMs() * master->ppqPosition / (master->bpm / 60000.0);
    movePlayingPos (nullptr, static_cast<int> (std::floor (samples)) - core.getOutputBlockSize(), true);
}

void DvsBpmSyncBehavior::doSync (const PlayHeadInfo* master, int)
{
    const FormattedBeatGridPtr held = grid();
    auto* stretch = core.getStretchBehavior();
    if (master == nullptr || held.get() == nullptr || ! ExistenceConfirmable::confirm (stretch))
        return;

    const double target = shared.syncRate * master->bpm;
    const int beat = std::clamp (held->getBeatIndexAtSample (playerState.playingPos.load (std::memory_order_relaxed), 1.0),
                                 0, held->size() - 1);
    const double own = (*held)[beat].bpm * (1.0 + stretch->getBaseTempoRatioDiff());
    // At a target of 120 BPM the deck may differ by 0.6 BPM. Listeners are notified when the
    // verdict flips, not on each block.
    const bool mismatch = std::fabs (target - own) > kMismatchRatio * target;
    if (mismatch != shared.bpmMismatch)
    {
        shared.bpmMismatch = mismatch;
        notifySyncStateChanged();
    }
}

void DvsBpmSyncBehavior::onTransitioned (const PlayHeadInfo* master)
{
    // From here isSyncableStart refuses phase-aligned starts while the flag stands.
    shared.resyncRequired = true;
    DjSyncSlaveBehavior::onTransitioned (master);
}

} // namespace vqxfrm
