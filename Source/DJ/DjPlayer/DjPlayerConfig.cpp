/*
 * Creates the replaceable parts of a deck from the values in one configuration record. Most
 * operations simply construct a part over the deck's core; the sync dispatcher and the audio
 * source are assembled from the results of other create operations, so overriding one of those
 * changes them too. getSourceGeometry holds the real arithmetic: it turns the cue and buffering
 * settings into page size, page count and task ring size for createAudioSource.
 */
#include "DjPlayerConfig.h"

#include "Others/DjPlayerStreamingEventSender.h"
#include "Unit/Censor/ActiveCensorBehavior.h"
#include "Unit/Core/DjPlayerQuantizePolicy.h"
#include "Unit/Core/OutputWaitState.h"
#include "Unit/Core/BeatSearchBehavior.h"
#include "Unit/Core/ScanBehavior.h"
#include "Unit/Cue/ActiveLoopBehavior.h"
#include "Unit/Cue/AutoCueBehavior.h"
#include "Unit/Cue/CueBehavior.h"
#include "Unit/Sync/Slave/DjSyncSlaveBehaveDispatcher.h"
#include "Unit/Cue/QuantizedCueBehavior.h"
#include "Unit/DVS/DVSBehavior.h"
#include "Unit/Slip/SlipBehavior.h"
#include "Unit/Stretch/StretchBehavior.h"

#include "Source/Audio/AudioSource/BufferingStrategy.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/Player/AutoGain/AutoGainAdjuster.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace vqxfrm
{

CueBehavior* DjPlayerConfig::createCueBehavior (DjPlayerCore& core) const
{
    return new CueBehavior (core);
}

// Returned through the base type, so the deck can hold either cue behaviour in the same place.
CueBehavior* DjPlayerConfig::createQuantizedCueBehavior (DjPlayerCore& core) const
{
    return new QuantizedCueBehavior (core);
}

DjPlayerQuantizePolicy* DjPlayerConfig::createQuantizePolicy() const
{
    return new DjPlayerQuantizePolicy();
}

OutputWaitState* DjPlayerConfig::createOutputWaitState() const
{
    return new OutputWaitState();
}

StretchBehavior* DjPlayerConfig::createStretchBehavior (DjPlayerCore& core) const
{
    return new StretchBehavior (core);
}

ScanBehavior* DjPlayerConfig::createScanBehavior (DjPlayerCore& core) const
{
    return new ScanBehavior (core);
}

BeatSearchBehavior* DjPlayerConfig::createBeatSearchBehavior (DjPlayerCore& core) const
{
    return new BeatSearchBehavior (core);
}

AutoCueBehavior* DjPlayerConfig::createAutoCueBehavior (DjPlayerCore& core) const
{
    return new AutoCueBehavior (core);
}

SlipBehavior* DjPlayerConfig::createSlipBehavior (DjPlayerCore& core) const
{
    return new SlipBehavior (core);
}

SlaveDjPlayerStateReqirements* DjPlayerConfig::createSlaveDjPlayerStateRequirements() const
{
    // Only the threshold comes from the record; the ratios are the class defaults, so changing
    // them per configuration needs an override.
    return new SlaveDjPlayerStateReqirements (syncThreshold, SlaveDjPlayerStateReqirements::kDefaultMaxSyncRatio,
                                              SlaveDjPlayerStateReqirements::kDefaultHalfRateRatio,
                                              SlaveDjPlayerStateReqirements::kDefaultDoubleRateRatio);
}

SlavePlayerFunctions* DjPlayerConfig::createSlavePlayerFunctions() const
{
    return new SlavePlayerFunctions (true);
}

DjSyncSlaveBehaveDispatcher* DjPlayerConfig::createSyncSlaveDispatcher (DjPlayerCore& core) const
{
    // C++ does not fix the order in which these two create calls run, so overrides must not depend
    // on each other's side effects.
    return new DjSyncSlaveBehaveDispatcher (core, createSlaveDjPlayerStateRequirements(), createSlavePlayerFunctions(),
                                            dvsSwitch);
}

ActiveLoopBehavior* DjPlayerConfig::createActiveLoopBehavior (DjPlayerCore& core) const
{
    return new ActiveLoopBehavior (core);
}

ActiveCensorBehavior* DjPlayerConfig::createActiveCensorBehavior (DjPlayerCore& core) const
{
    return new ActiveCensorBehavior (core);
}

DVSBehavior* DjPlayerConfig::createDVSBehavior (IDjPlayerControl& deck, DjPlayerCore& core) const
{
    // Callers must expect null here. The same switch goes to the sync dispatcher, which keeps the
    // two consistent.
    return dvsSwitch ? new DVSBehavior (deck, core) : nullptr;
}

IDjPlayerControl* DjPlayerConfig::createDecorator (IDjPlayerControl& deck) const
{
    return new DjPlayerStreamingEventSender (deck);
}

BufferingStrategy* DjPlayerConfig::createBufferingStrategy() const
{
    // Negative settings count as 0; getSourceGeometry limits its two values the same way, so the
    // pages are sized for the window the strategy is given.
    const auto value = [this] (int i) { return std::max (bufferingValues[i], 0.0f); };
    return new BufferingStrategy (value (0), value (1), value (2), value (3), value (4));
}

DjPlayerConfig::SourceGeometry DjPlayerConfig::getSourceGeometry (int rate, int length) const
{
    // The strategy's first two values: seconds of the read window.
    const float lookAhead = std::max (bufferingValues[0], 0.0f);
    const float lookBehind = std::max (bufferingValues[1], 0.0f);

    // The audio round one cue point, both sides, in whole 32-frame steps.
    const int span = (static_cast<int> (cueBufferSeconds * static_cast<float> (rate)) * 2) & ~31;
    // Halves the span until a page holds at most one second. At 44100 Hz with a 1 s half-width,
    // the span is 88200 rounded down to 88192 and the page becomes 44096 frames.
    int page = span;
    while (page > rate)
        page /= 2;
    // A zero cue width gives a span of 0; without this limit the divisions below would divide by
    // zero.
    page = std::max (page, 1);

    // Whole pages plus one, because a run can start inside a page, and one more when over 2 frames
    // remain. Here 88192 / 44096 leaves nothing, so 2 + 1 = 3.
    const int cuePages = span / page + (span % page > 2 ? 2 : 1);
    const int window = static_cast<int> (lookAhead * static_cast<float> (rate))
                     + static_cast<int> (lookBehind * static_cast<float> (rate));
    // With the default 18 s and 17 s the window is 1543500 frames: 35 pages with 140 frames over,
    // so 37.
    const int windowPages = std::max (window / page + (window % page > 2 ? 2 : 1), 2);

    // With 8 hot cues: 3 + 3 * (2 * 8 + 3) + 37 + 4 = 101 pages. A negative hot cue count is taken
    // as 0.
    int count = cuePages + std::max (cuePages, 2) * (2 * std::max (hotCueCount, 0) + 3) + windowPages + 4;
    // A length below 1 means unknown and leaves the count uncapped. A 30 s track of 1323000 frames
    // needs only 30 + 2 = 32 pages instead of 101.
    if (length >= 1)
        count = std::min (count, length / page + 2);

    // The task ring grows with the window pages alone, so the cap for short tracks does not shrink
    // it.
    return { page, count, windowPages * 1024 };
}

PagingAudioSource* DjPlayerConfig::createAudioSource (int rate, int length) const
{
    // Must come before the geometry, which would size everything from the bad rate; the source is
    // then built at 44100 as well.
    if (rate < 1)
    {
        VQX_CHECK_FAILED ("createAudioSource");
        rate = 44100;
    }

    auto* strategy = createBufferingStrategy();
    // Checked before the source exists, so the strategy is the only thing to free on this path.
    if (! ExistenceConfirmable::confirm (strategy))
    {
        VQX_CHECK_FAILED ("createAudioSource");
        delete strategy;
        return nullptr;
    }

    const auto geometry = getSourceGeometry (rate, length);
    return new PagingAudioSource (rate, geometry.pageFrames, geometry.pageCount, strategy, geometry.taskRingBytes,
                                  kSourceThreadPriority);
}

AutoGainAdjuster* DjPlayerConfig::createAutoGainAdjuster() const
{
    auto* adjuster = new AutoGainAdjuster();
    // Enabled here, so the caller receives an adjuster that is already switched on.
    adjuster->enable();
    return adjuster;
}

} // namespace vqxfrm
