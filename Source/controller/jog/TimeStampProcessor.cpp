/*
 * Carries jog input from the controller's thread to the deck's audio thread and cuts it into audio
 * blocks. process() queues each message's count with the time it covers, and processPreCommand()
 * takes a block's share from the queue and drives the next processor with it. Settings and touches
 * cross over as atomic requests, applied around the block. The active flag ties both sides
 * together: a message sets it, and endInput() clears it after a quiet time, so that the next
 * message starts a new movement.
 */
#include "TimeStampProcessor.h"

#include "JogClock.h"
#include "JogDeck.h"

#include <cmath>
#include <limits>

namespace DjController
{

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kUsbLongestEntryMs = 56.0; // also the USB quiet time
constexpr double kBleFirstEntryMs = 100.0;  // also the Bluetooth quiet time
} // namespace

TimeStampProcessor::TimeStampProcessor (Variant v, int deckNumber, double messageIntervalMs)
    : variant (v), deck (deckNumber), intervalMs (messageIntervalMs),
      maxGap (v == Variant::usbSearch || v == Variant::bleSearch ? 30.0 : 5.0)
{
    // The cast drops any fraction, which intervalMs keeps.
    messageInterval = (int) messageIntervalMs;
}

bool TimeStampProcessor::attachToDeck()
{
    auto* target = JogDeckList::findDeck (deck);
    // Attaches only once. When the deck or its hook is missing, hook stays null and a later call
    // can try again.
    if (hook != nullptr || target == nullptr || (hook = target->getControllerPerformance()) == nullptr)
        return false;
    hook->addProcessBlock (this);
    return true;
}

TimeStampProcessor::~TimeStampProcessor()
{
    // The hook comes from the deck, so it is used here only if confirm() still accepts it.
    if (vqxfrm::ExistenceConfirmable::confirm (hook))
        hook->removeProcessBlock (this);
}

const char* TimeStampProcessor::getName() const noexcept
{
    switch (variant)
    {
        case Variant::usbScratch: return "AudioCallbackTimeStampProcessor2";
        case Variant::usbSearch: return "AudioCallbackTimeStampProcessor3";
        case Variant::bleScratch: return "AudioCallbackBLETimeStampProcessor";
        case Variant::bleSearch: return "AudioCallbackBLETimeStampProcessor2";
        case Variant::plain: break;
    }
    return "AudioCallbackTimeStampProcessor";
}

//==============================================================================
void TimeStampProcessor::process (double count, double timeMs)
{
    // Read before the entry is queued, to tell the first message of a movement from those that
    // follow.
    const bool wasActive = active.load (std::memory_order_acquire);
    JogCountTimeRingBuffer::Entry entry;
    entry.count = count;
    const double interval = intervalMs.load (std::memory_order_relaxed);
    switch (variant)
    {
        case Variant::usbScratch:
        case Variant::usbSearch:
        {
            // Messages 4 ms apart give entries of 4 ms. The first has no predecessor to measure
            // from, so it is spread over 56 ms and marked as a gap, which lets takeBlock() cut it
            // short when the next message comes.
            const double gap = wasActive ? timeMs - lastMessageTime : kUsbLongestEntryMs;
            entry.duration = std::min (gap, kUsbLongestEntryMs);
            entry.gap = ! wasActive || gap > kUsbLongestEntryMs;
            break;
        }
        case Variant::bleScratch:
        case Variant::bleSearch:
            if (! wasActive && std::abs (count) <= kEpsilon)
                return; // a resting jog does not start the input
            // Arrival times are not used for Bluetooth: each later message covers the set
            // interval, however unevenly it comes in.
            entry.duration = wasActive ? interval : kBleFirstEntryMs;
            entry.gap = ! wasActive || interval > kBleFirstEntryMs;
            break;
        case Variant::plain:
        {
            const double gap = timeMs - lastMessageTime;
            // With a limit of 5 ms, a gap of 3 ms is used as it is, while one of 9 ms is replaced
            // by the interval.
            entry.duration = ! wasActive || gap > maxGap.load (std::memory_order_relaxed) ? interval : gap;
            break;
        }
    }
    lastMessageTime = timeMs;
    if (handlesReversal())
    {
        // A new movement has nothing to reverse from, so a flag left by the last one is dropped.
        if (! wasActive)
            directionChanged.store (0, std::memory_order_release);
        else if ((count < 0) != (lastCount < 0))
            directionChanged.store (1, std::memory_order_release);
        lastCount = count;
    }
    runningTotal += count;
    ring.push (entry);
    // Stored after the push, so an audio thread that sees the flag also finds the entry.
    active.store (true, std::memory_order_release);
}

void TimeStampProcessor::setTouch (bool touched, double)
{
    // One slot holds the latest request: 1, a touch, is taken before a block and 2, a release,
    // after rendering. A newer request replaces one not yet taken.
    touchRequest.store (touched ? 1 : 2, std::memory_order_release);
}

//==============================================================================
void TimeStampProcessor::request (Setting setting, double value) noexcept
{
    // The value goes in before its bit, so the audio thread that takes the bit reads this value or
    // a newer one. Of two changes between blocks, only the last is applied.
    requestValues[(std::size_t) setting].store (value, std::memory_order_relaxed);
    pendingRequests.fetch_or (1u << setting, std::memory_order_release);
}

void TimeStampProcessor::setMessageInterval (int ms)
{
    const double old = intervalMs.exchange (ms, std::memory_order_relaxed);
    // The limit moves with the interval: 5 ms at an interval of 4 becomes 7 ms at 6.
    maxGap.store (maxGap.load (std::memory_order_relaxed) + ms - old, std::memory_order_relaxed);
    request (messageIntervalSetting, ms);
}

void TimeStampProcessor::setCountPerRotate (int counts) { request (countPerRotateSetting, counts); }
void TimeStampProcessor::setBendRatio (double ratio) { request (bendRatioSetting, ratio); }
void TimeStampProcessor::setVinyl (bool on) { request (vinylSetting, on ? 1.0 : 0.0); }
void TimeStampProcessor::setRpm (int rpm) { request (rpmSetting, rpm); }
void TimeStampProcessor::setLoopAdjust (bool on) { request (loopAdjustSetting, on ? 1.0 : 0.0); }
void TimeStampProcessor::setJogSampler (bool on) { request (jogSamplerSetting, on ? 1.0 : 0.0); }
void TimeStampProcessor::setJogPause (bool on, double) { request (jogPauseSetting, on ? 1.0 : 0.0); }

void TimeStampProcessor::applyRequests()
{
    // Takes all bits in one step; a request made after this stays for the next block.
    const auto pending = pendingRequests.exchange (0, std::memory_order_acquire);
    if (pending == 0)
        return;
    const auto value = [this] (Setting s) { return requestValues[(std::size_t) s].load (std::memory_order_relaxed); };
    const auto has = [pending] (Setting s) { return (pending & (1u << s)) != 0; };
    // Calls the base class, because this class's own override would only queue the request again.
    if (has (messageIntervalSetting))
        ControllerPerformanceProcessor::setMessageInterval ((int) value (messageIntervalSetting));
    if (has (countPerRotateSetting))
        next->setCountPerRotate ((int) value (countPerRotateSetting));
    if (has (bendRatioSetting))
        next->setBendRatio (value (bendRatioSetting));
    if (has (rpmSetting))
        next->setRpm ((int) value (rpmSetting));
    if (has (loopAdjustSetting))
        next->setLoopAdjust (value (loopAdjustSetting) != 0.0);
    if (has (jogSamplerSetting))
        next->setJogSampler (value (jogSamplerSetting) != 0.0);
    // Vinyl and jog pause can command the deck at once, so they come after loop adjust and the jog
    // sampler, whose values those commands depend on.
    if (has (vinylSetting))
        next->setVinyl (value (vinylSetting) != 0.0);
    if (has (jogPauseSetting))
        next->setJogPause (value (jogPauseSetting) != 0.0, JogClock::nowMs());
}

//==============================================================================
bool TimeStampProcessor::takeBlock (double blockMs, double& sum) noexcept
{
    // Fills the block's time from the last entry's leftover and then from the queue, splitting an
    // entry that reaches past the end. In a 10 ms block, 6 counts over 4 ms go in whole; of 12
    // counts over 8 ms, 12 * 6 / 8 = 9 go in, and 3 counts over 2 ms stay for the next block.
    const bool gapVariant = variant != Variant::plain;
    double remaining = blockMs;
    bool foundData = false;
    for (bool firstTake = true;; firstTake = false)
    {
        JogCountTimeRingBuffer::Entry entry;
        if (partialDuration > kEpsilon)
        {
            entry = { partialCount, partialDuration, gapPending };
            if (gapVariant && gapPending && ! ring.isEmpty())
            {
                const auto newer = ring.front();
                ring.pop();
                // A resting Bluetooth message is dropped, and the first entry runs on. Otherwise a
                // leftover of 2 counts over 46 ms and a message of 5 over 4 ms become 7 counts
                // over 4 ms.
                if (! (isBluetooth() && std::abs (newer.count) <= kEpsilon))
                {
                    // A movement's first entry is cut short by the next message.
                    entry = { newer.count + partialCount, newer.duration, newer.gap };
                    gapPending = newer.gap;
                }
            }
            if (firstTake)
                foundData = true;
        }
        else if (ring.isEmpty())
        {
            // An empty queue fills the rest of the block with a zero count, which also ends the
            // loop.
            entry = { 0.0, remaining, false };
            gapPending = false;
        }
        else
        {
            entry = ring.front();
            ring.pop();
            gapPending = entry.gap;
            if (firstTake)
                foundData = true;
        }
        partialDuration = partialCount = 0.0;

        // An entry of duration 0 is taken whole here, so the division below cannot meet a zero.
        if (remaining >= entry.duration)
        {
            remaining -= entry.duration;
            sum += entry.count;
            if (! (remaining > kEpsilon))
                break;
            continue;
        }
        const double share = entry.count * remaining / entry.duration;
        sum += share;
        partialDuration = entry.duration - remaining;
        partialCount = entry.count - share;
        break;
    }
    return foundData;
}

void TimeStampProcessor::takeAllQueued (double& sum) noexcept
{
    // After a reversal the leftover and the queue are summed into one block, so the deck need not
    // play out the old direction first.
    sum = partialCount;
    partialDuration = partialCount = 0.0;
    gapPending = false;
    while (! ring.isEmpty())
    {
        sum += ring.front().count;
        ring.pop();
    }
}

void TimeStampProcessor::endInput (double blockMs) noexcept
{
    // The flush comes before the stop, so that what is still held back moves the deck before the
    // chain comes to rest.
    next->flush (blockMs);
    next->stop();
    partialDuration = partialCount = 0.0;
    gapPending = false;
    // Resting messages are dropped, since they would keep a finished movement alive.
    if (isBluetooth())
        while (! ring.isEmpty() && std::abs (ring.front().count) <= kEpsilon)
            ring.pop();
    if (! ring.isEmpty())
        return; // counts queued meanwhile go on with the next block
    consumerActive = false;
    active.store (false, std::memory_order_release);
}

void TimeStampProcessor::processPreCommand (int numSamples, int sampleRate)
{
    if (next == nullptr)
        return;
    applyRequests();
    next->beginBlock (numSamples, sampleRate);
    // A touch is taken before the counts, so this block already runs with the platter held. If a
    // release has replaced it since the load, the exchange fails and the release stays for
    // processPostRendering().
    if (touchRequest.load (std::memory_order_relaxed) == 1)
    {
        int expected = 1;
        if (touchRequest.compare_exchange_strong (expected, 0, std::memory_order_acq_rel))
            next->setTouch (true, JogClock::nowMs());
    }
    if (! active.load (std::memory_order_acquire) && ring.isEmpty())
        return;
    if (numSamples <= 0 || sampleRate <= 0)
        return; // a block of no time moves nothing (and would divide by 0)

    const auto now = JogClock::wallMs();
    if (! consumerActive)
    {
        consumerActive = true;
        // Restarts the quiet time; the stamp of the last movement would end this one at its first
        // empty block.
        lastActiveMs = now;
    }
    // 480 samples at 48000 Hz make 10 ms.
    const double blockMs = numSamples * 1000.0 / sampleRate;
    double sum = 0.0;
    bool foundData = true;
    if (handlesReversal() && directionChanged.exchange (0, std::memory_order_acq_rel) == 1)
        takeAllQueued (sum);
    else
        foundData = takeBlock (blockMs, sum);

    next->setRenderedInput (lastScratchInputSamples, numSamples);
    // A Bluetooth block without data goes on as a hold marker, so a late message does not read as
    // a stopped platter. On USB it is a count of 0.
    next->process (isBluetooth() && ! foundData ? kHoldMarker : sum, blockMs);
    lastScratchInputSamples = 0.0;

    // Opposite counts that cancel out in a block also count as quiet.
    if (std::abs (sum) > kEpsilon)
        lastActiveMs = now;
    else if ((double) (now - lastActiveMs) > (isBluetooth() ? kBleFirstEntryMs : kUsbLongestEntryMs))
        endInput (blockMs);
}

void TimeStampProcessor::processPostRendering (int, int, int scratchInputSamples)
{
    if (next == nullptr)
        return;
    lastScratchInputSamples = scratchInputSamples;
    // A release is taken only after rendering, so the block just rendered still belongs to the
    // held platter.
    if (touchRequest.load (std::memory_order_relaxed) == 2)
    {
        int expected = 2;
        if (touchRequest.compare_exchange_strong (expected, 0, std::memory_order_acq_rel))
            next->setTouch (false, JogClock::nowMs());
    }
    next->onPostRender();
}

} // namespace DjController
