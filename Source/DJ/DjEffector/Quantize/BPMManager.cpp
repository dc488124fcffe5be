/*
 * Runs a beat clock once per block and reconciles its tempo with the one asked for. Setters only
 * store atomics; processBlock picks them up, first the master, then the wanted tempo, then
 * advances the clock and reads back the tempo it ended with. appliedBpm remembers the last tempo
 * both sides agreed on, so each change is handled once. Quantise listeners are called directly
 * inside the block, while the other listeners go through the callbacker with a token that outlives
 * the manager.
 */
#include "BPMManager.h"

#include "Source/Audio/Sync/ISyncMaster.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// A notification carried to the message thread: runs only while the manager
// lives and the listener is still registered with it.
template <bool TapApplied>
class BpmNotificationTask : public AudioThreadCallbackTask
{
public:
    BpmNotificationTask (std::shared_ptr<std::atomic<bool>> token, BPMManager* m, BPMManager::Listener* l) noexcept
        : alive (std::move (token)), manager (m), listener (l)
    {
    }

    void execute() override
    {
        // The order matters: the token is tested before the manager is touched, since the manager
        // may be gone, and the listener's address is looked up before it is called.
        if (alive == nullptr || ! alive->load() || ! manager->hasListener (listener))
            return;
        if constexpr (TapApplied)
            listener->onTapBpmApplied (manager);
        else
            listener->onBPMChanged (manager);
    }

private:
    std::shared_ptr<std::atomic<bool>> alive;
    BPMManager* manager;
    BPMManager::Listener* listener;
};

using onTapBpmAppliedTask = BpmNotificationTask<true>;
using onBPMChangedTask = BpmNotificationTask<false>;
// Both instantiations hold the same three members, so checking one size covers the other.
static_assert (sizeof (onTapBpmAppliedTask) <= AudioThreadCallbacker::kMaxMessageBytes);
} // namespace

BPMManager::BPMManager (AudioThreadCallbacker* callbackerIn)
    : IAudioProcessUnit (BusesProperties()), alive (std::make_shared<std::atomic<bool>> (true))
{
    clock.start();
    clock.enableSync (true);
    clock.refresh();
    clock.addListener (this);
    tapDetector.addListener (this);
    if (autoDetector != nullptr)
        autoDetector->addListener (this);

    // Only a callbacker made here is owned; one passed in is kept as a plain pointer and must
    // outlive the manager.
    if (callbackerIn == nullptr)
    {
        ownCallbacker = std::make_unique<AudioThreadCallbacker> (kOwnCallbackerBytes, kOwnCallbackerMessageBytes);
        callbacker = ownCallbacker.get();
    }
    else
    {
        callbacker = callbackerIn;
    }
}

BPMManager::~BPMManager()
{
    // Cleared before anything is torn down, so a task run from now on stops at its first test.
    alive->store (false);
    clock.removeListener (this);
    tapDetector.removeListener (this);
}

void BPMManager::prepareToPlay (double sampleRate, int blockSize)
{
    if (autoDetector != nullptr)
        autoDetector->prepareToPlay (sampleRate, blockSize);
}

double BPMManager::limitBPM (double value) noexcept
{
    // NaN needs its own test: it is not less than the minimum, and std::min would hand it back.
    // Stored as the tempo it would differ from appliedBpm in every block. 0 gives 20 and 5000
    // gives 1000.
    if (std::isnan (value) || value < kMinimumBpm)
        return kMinimumBpm;
    return std::min (value, kMaximumBpm);
}

BPMManager::TimeSignature BPMManager::limitTimeSigniture (TimeSignature signature) noexcept
{
    // A zero in either half discards the whole signature: 3/0 becomes the default 4/4, not 3/4.
    if (signature.numerator == 0 || signature.denominator == 0)
        return {};
    return signature;
}

void BPMManager::setBpm (double value) noexcept
{
    bpm.store (limitBPM (value), std::memory_order_relaxed);
}

void BPMManager::setSource (int value) noexcept
{
    // Values outside the enum go to the nearest end: -1 becomes clockSource, 7 becomes
    // detectorSource.
    source.store (std::clamp (value, (int) clockSource, (int) detectorSource), std::memory_order_relaxed);
}

void BPMManager::setMaster (ISyncMaster* newMaster) noexcept
{
    pendingMaster.store (newMaster, std::memory_order_relaxed);
    masterPending.store (true, std::memory_order_release);
}

void BPMManager::updateBpmFromTap()
{
    // A tapped tempo of 0 (or any out of range) is limited, never divided by.
    if (getSource() == tapSource)
        setBpm (tapDetector.getBpm());
}

void BPMManager::updateBpmFromDetector()
{
    if (getSource() == detectorSource && autoDetector != nullptr)
        setBpm (autoDetector->getCurrentBpm());
}

bool BPMManager::addQuantizeListener (Listener* listener) noexcept
{
    if (! quantizeListeners.add (listener))
        return false;
    // The listener's slot is also its index into quantizeActive, so a flag left by an earlier
    // occupant is cleared here.
    const int index = quantizeListeners.indexOf (listener);
    if (index >= 0)
        quantizeActive[index].store (false, std::memory_order_relaxed);
    return true;
}

void BPMManager::removeQuantizeListener (Listener* listener) noexcept
{
    // The slot comes back negative if the listener was not registered, and then no flag is
    // touched.
    const int index = quantizeListeners.remove (listener);
    if (index >= 0)
        quantizeActive[index].store (false, std::memory_order_relaxed);
}

void BPMManager::setQuantizeListenerActive (Listener* listener, bool active) noexcept
{
    const int index = quantizeListeners.indexOf (listener);
    if (index >= 0)
        quantizeActive[index].store (active, std::memory_order_relaxed);
}

bool BPMManager::isQuantizeListenerActive (const Listener* listener) const noexcept
{
    const int index = quantizeListeners.indexOf (listener);
    return index >= 0 && quantizeActive[index].load (std::memory_order_relaxed);
}

double BPMManager::getBeatPosition() noexcept
{
    // Before the clock has a record, the position reads as beat 0.
    const auto* record = clock.getPlayHeadRecord();
    return record != nullptr ? record->ppqPosition : 0.0;
}

void BPMManager::deliverTapApplied() noexcept
{
    // The direct call and the posted task carry the same news. The task may run later, so it takes
    // the token along with the two raw pointers.
    listeners.forEach ([this] (Listener* listener) {
        AudioThreadCallbacker::notifyOrPost<onTapBpmAppliedTask> (
            callbacker, [&] { listener->onTapBpmApplied (this); }, alive, this, listener);
    });
}

void BPMManager::deliverBpmChanged() noexcept
{
    listeners.forEach ([this] (Listener* listener) {
        AudioThreadCallbacker::notifyOrPost<onBPMChangedTask> (
            callbacker, [&] { listener->onBPMChanged (this); }, alive, this, listener);
    });
}

void BPMManager::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Taking and clearing the flag is one step. If setMaster runs between this and the load, it
    // raises the flag again and the next block reads the pointer once more.
    if (masterPending.exchange (false, std::memory_order_acquire))
        master = pendingMaster.load (std::memory_order_relaxed);

    const PlayHeadInfo* masterRecord = nullptr;
    // The pointer is kept from block to block, so it is confirmed every time before it is used.
    if (master != nullptr && ExistenceConfirmable::confirm (master))
    {
        masterRecord = master->getPlayHead();
        // Written as a negated comparison so that a NaN tempo is refused too. A master at 39.9 BPM
        // counts as none, one at exactly 40 is followed.
        if (masterRecord != nullptr && ! (masterRecord->bpm >= kMinimumMasterBpm))
            masterRecord = nullptr;
    }
    clock.setMasterPlayHead (masterRecord);

    const double wanted = bpm.load (std::memory_order_relaxed);
    if (wanted != appliedBpm)
    {
        appliedBpm = wanted;
        clock.setBpm (wanted);
        const int from = getSource();
        // A tapped tempo restarts the beat count. The position is reset and refreshed before the
        // quantise listeners are called, because they read the clock from inside the callback. All
        // registered ones are called, whatever their active flag says.
        if (from == tapSource)
        {
            clock.resetPosition();
            clock.refresh();
            quantizeListeners.forEach ([this] (Listener* listener) { listener->onTapBpmApplied (this); });
            deliverTapApplied();
        }
        else if (from == detectorSource)
        {
            deliverBpmChanged();
        }
    }

    clock.updatePlayHead (buffer.getNumSamples());

    const double clockBpm = clock.getBpm();
    // The clock may end on another tempo than the one requested, as when it follows a master. Both
    // words take it over: if 120 was applied and the clock runs at 128, bpm and appliedBpm become
    // 128, and the next block does not mistake 128 for a new request.
    if (clockBpm != appliedBpm)
    {
        appliedBpm = clockBpm;
        bpm.store (clockBpm, std::memory_order_relaxed);
        deliverBpmChanged();
    }
}

} // namespace vqxfrm
