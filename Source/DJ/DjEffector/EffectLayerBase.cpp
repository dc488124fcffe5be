/*
 * Runs one exchangeable effect inside an audio block and swaps or switches it on request. The
 * control side stores request words; process lets isFinishedUpdate take them over, feeds the ring
 * and the effect, then calls prepareNextEffect, which completes a swap or an on/off change once
 * the effect has reached the needed state and tells the listeners. updateState keeps further
 * requests waiting meanwhile. For silent blocks, restsOnSilence decides whether processSilence can
 * stand in for process.
 */
#include "EffectLayerBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace vqxfrm
{

// A listener call carried from the audio thread to the message thread.
class LayerNotificationTask : public AudioThreadCallbackTask
{
public:
    LayerNotificationTask (std::shared_ptr<std::atomic<bool>> token, EffectLayerBase* l,
                           EffectLayerBase::Listener* who, bool fxChanged) noexcept
        : alive (std::move (token)), layer (l), listener (who), changed (fxChanged)
    {
    }

    void execute() override
    {
        // The layer (and with it its unit) may have gone, or the listener
        // may have been removed, since the task was queued.
        if (alive == nullptr || ! alive->load() || ! layer->hasListener (listener))
            return;
        if (changed)
            listener->onFxChanged (layer);
        else
            listener->onFxStateChanged (layer);
    }

private:
    // Shared ownership keeps the flag readable after the layer is destroyed; the raw layer pointer
    // may be used only after this flag has been checked.
    std::shared_ptr<std::atomic<bool>> alive;
    EffectLayerBase* layer;
    EffectLayerBase::Listener* listener;
    bool changed;
};

// The task has to fit the callbacker's fixed message size, so a member added above can stop the
// build here.
static_assert (sizeof (LayerNotificationTask) <= AudioThreadCallbacker::kMaxMessageBytes);

namespace
{
// Without a running effect the input ring is fed only at the master and at
// the last insert of a strip, where the effects that replay past audio sit.
constexpr int kLastStripInsertPosition = 7;
} // namespace

EffectLayerBase::EffectLayerBase (AudioThreadCallbacker* callbackerIn, BPMManager* manager, int ringMsIn,
                                  juce::String name)
    : layerName (std::move (name)), callbacker (callbackerIn), bpmManager (manager),
      quantizeManager (std::make_unique<FxQuantizeManager> (manager)), ringMs (ringMsIn),
      alive (std::make_shared<std::atomic<bool>> (true))
{
    quantizeManager->setSamplingRate (44100.0);
    if (ringMs > 0)
    {
        // For 1000 ms this gives floor (44100.002 + 512) = 44612 frames, and 89224 is passed on.
        // With ringMs at 0 or below there is no ring and writeRing returns at once.
        const int frames = (int) std::floor (ringMs * 44.100002 + 512.0);
        ringBuffer = std::make_unique<RingBuffer> (frames * 2, 512);
    }
    for (auto& position : slotPositions)
        position.store (0, std::memory_order_relaxed);
}

EffectLayerBase::~EffectLayerBase()
{
    // Cleared before anything is torn down, so a notification task that runs later returns without
    // touching the layer.
    alive->store (false);
    // Unregisters from the BPM manager first (waiting out a walk that might
    // be calling it), then the effects go.
    quantizeManager.reset();
    for (int slot = 0; slot < kNumSlots; ++slot)
        deleteEffect (slot);
}

EffectBase* EffectLayerBase::getEffect (int slot) const noexcept
{
    // kNoSlot (-1) ends here too, which is how getRunningEffect returns null before a first effect
    // runs.
    if (slot < 0 || slot >= kNumSlots)
        return nullptr;
    return effects[(size_t) slot].load (std::memory_order_acquire);
}

void EffectLayerBase::setEffect (int slot, EffectBase* effect) noexcept
{
    // The old pointer is overwritten, not deleted, so a slot that still owns an effect must go
    // through deleteEffect first. The release store pairs with the acquire in getEffect, so a
    // reader of the pointer sees the effect fully built.
    if (slot >= 0 && slot < kNumSlots)
        effects[(size_t) slot].store (effect, std::memory_order_release);
}

void EffectLayerBase::deleteEffect (int slot) noexcept
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    // The slot is emptied before the effect is destroyed, and deleting an empty slot does nothing.
    // A pointer fetched earlier is not protected: the caller must know that the audio thread has
    // let go of it.
    delete effects[(size_t) slot].exchange (nullptr, std::memory_order_acq_rel);
}

EffectBase* EffectLayerBase::getRunningEffect() const noexcept
{
    return getEffect (runningSlot.load (std::memory_order_acquire));
}

int EffectLayerBase::getSlotPosition (int slot) const noexcept
{
    return slot >= 0 && slot < kNumSlots ? slotPositions[(size_t) slot].load (std::memory_order_relaxed) : 0;
}

void EffectLayerBase::setSlotPosition (int slot, int position) noexcept
{
    if (slot >= 0 && slot < kNumSlots)
        slotPositions[(size_t) slot].store (position, std::memory_order_relaxed);
}

void EffectLayerBase::requestEffect (int slot, int type) noexcept
{
    requestWord.store (packRequest (slot, type));
    // The audio thread may be taking over the previous request right now:
    // wait the few instructions until it has published it as applied, so
    // that the caller's reachability checks see it.
    const unsigned seen = takeOverWindow.load();
    // Waits for a change from the seen value, not for an even count. If 5 was seen, both 6 and 7
    // end the wait, as a window opened after the store reads the new request anyway.
    if ((seen & 1u) != 0)
        while (takeOverWindow.load() == seen)
            std::this_thread::yield();
}

void EffectLayerBase::isFinishedUpdate() noexcept
{
    // While a swap or on/off change is under way the request words just wait, and later stores
    // replace earlier ones.
    if (updateState.load (std::memory_order_relaxed) != idle)
        return;

    takeOverWindow.fetch_add (1);
    const std::uint64_t request = requestWord.load();
    const int requested = slotOf (request);
    // Only the slot is compared, so a new type for the slot already applied goes unnoticed; the
    // requester has to alternate slots. Before the first request both sides are -1 and nothing
    // happens.
    const bool newRequest = requested != appliedSlot.load (std::memory_order_relaxed);
    if (newRequest)
    {
        appliedType = typeOf (request);
        appliedSlot.store (requested);
    }
    takeOverWindow.fetch_add (1);
    if (newRequest)
    {
        updateState.store (switching, std::memory_order_release);
        if (auto* running = getRunningEffect())
        {
            // Only starts the old effect's way out; prepareNextEffect holds the swap back until
            // its state is inactive.
            running->deactivate (1.0f);
            quantizeManager->dropPendingOnChange();
        }
        // On/off is not looked at in this block, and the swap clears onRequested, so a turn-on for
        // the new effect must be requested after the swap.
        return;
    }

    const bool wanted = onRequested.load (std::memory_order_relaxed);
    if (wanted != onApplied)
    {
        updateState.store (switchingOnOff, std::memory_order_release);
        onApplied = wanted;
        if (auto* running = getRunningEffect())
        {
            // Without the quantise manager the effect is switched right here; otherwise the
            // request goes to the manager.
            if (! usesQuantizeManager())
            {
                if (wanted)
                    running->turnOn (0.0f);
                else
                    running->turnOff();
            }
            else if (! wanted)
            {
                quantizeManager->requestOn (false);
            }
            else if (quantizeManager->getEffect() != nullptr)
            {
                quantizeManager->requestOn (true);
            }
        }
    }
}

void EffectLayerBase::writeRing (ChannelSet& channels) noexcept
{
    if (ringBuffer == nullptr || channels.numChannels < 2 || channels.numSamples < 1)
        return;
    // Written in pieces no longer than the ring holds.
    const int frames = ringBuffer->getFrames();
    // A ring of 1000 frames takes a block of 2500 as 1000, 1000 and 500. The check on frames
    // prevents an endless loop of empty pieces.
    for (int done = 0; done < channels.numSamples && frames > 0;)
    {
        const int piece = std::min (frames, channels.numSamples - done);
        ringBuffer->write (channels.channels[0] + done, channels.channels[1] + done, piece);
        done += piece;
    }
}

void EffectLayerBase::processRunningEffect (EffectBase& effect, float* left, float* right, int n) noexcept
{
    if (quantizeManager->getEffect() == nullptr || bpmManager == nullptr)
    {
        effect.process (left, right, n);
        return;
    }
    // If the manager cuts 512 frames at 200, the effect gets 200 frames from offset 0 and then 312
    // from offset 200.
    quantizeManager->runSegments (n, [&] (int offset, int frames) {
        effect.process (left + offset, right + offset, frames);
    });
}

int EffectLayerBase::process (int position, ChannelSet& channels)
{
    if (channels.channels == nullptr || channels.numChannels < 2 || channels.numSamples < 1)
        return 0;
    const int n = channels.numSamples;
    EffectBase* running = getRunningEffect();

    if (running == nullptr)
    {
        isFinishedUpdate();
        quantizeManager->update();
        if (position == kMasterInsertPosition || position == kLastStripInsertPosition)
            writeRing (channels);
    }
    else
    {
        const int slotPosition = getSlotPosition (runningSlot.load (std::memory_order_relaxed));
        // A call for another insert leaves before requests are taken or the quantise manager
        // moves, so these steps belong to the effect's own position or the master.
        if (slotPosition != position && position != kMasterInsertPosition)
            return 0;
        isFinishedUpdate();
        // The effect works in place on the same channels, so the ring must be written first to
        // hold its input and not its output.
        writeRing (channels);
        quantizeManager->update();
        processRunningEffect (*running, channels.channels[0], channels.channels[1], n);
    }

    // Comes after the audio, so an effect that became inactive in this block is replaced now and
    // its successor is first heard in the next block.
    prepareNextEffect();
    return 0;
}

bool EffectLayerBase::restsOnSilence (int position) const noexcept
{
    EffectBase* running = getRunningEffect();
    if (running != nullptr && getSlotPosition (runningSlot.load (std::memory_order_relaxed)) != position
        && position != kMasterInsertPosition)
        return true;   // process returns before anything
    // Each of these terms, when false, stands for work that process would do: a change under way,
    // an untaken selection or on/off request, an unfinished swap or an unreported state.
    const bool idleLayer = updateState.load (std::memory_order_relaxed) == idle
                        && slotOf (requestWord.load()) == appliedSlot.load (std::memory_order_relaxed)
                        && onRequested.load (std::memory_order_relaxed) == onApplied
                        && runningSlot.load (std::memory_order_relaxed) == appliedSlot.load (std::memory_order_relaxed)
                        && onReported.load (std::memory_order_relaxed) == onApplied;
    if (! idleLayer)
        return false;
    return running == nullptr || running->restsOnSilence();
}

void EffectLayerBase::processSilence (int position, ChannelSet& zeros) noexcept
{
    if (zeros.channels == nullptr || zeros.numChannels < 2 || zeros.numSamples < 1)
        return;
    EffectBase* running = getRunningEffect();
    if (running == nullptr)
    {
        quantizeManager->update();
        if (position == kMasterInsertPosition || position == kLastStripInsertPosition)
            writeRing (zeros);
    }
    else
    {
        const int slotPosition = getSlotPosition (runningSlot.load (std::memory_order_relaxed));
        if (slotPosition != position && position != kMasterInsertPosition)
            return;
        // Silence is written as well, so that the ring's timeline keeps step with the blocks.
        writeRing (zeros);
        quantizeManager->update();
        if (quantizeManager->getEffect() == nullptr || bpmManager == nullptr)
            running->takeSilence (zeros.numSamples);
        else
            // The grid moves through the block as it would in process, and
            // hands the effect its cycle at the same frames.
            quantizeManager->runSegments (zeros.numSamples, [running] (int, int frames) { running->takeSilence (frames); });
    }
    prepareNextEffect();
}

bool EffectLayerBase::prepareNextEffect() noexcept
{
    const int applied = appliedSlot.load (std::memory_order_relaxed);
    const int running = runningSlot.load (std::memory_order_relaxed);
    if (running != applied)
    {
        // Retried at the end of later blocks until the old effect is inactive; an empty old slot
        // needs no wait.
        if (auto* old = getEffect (running); old != nullptr && old->getState() != EffectBase::inactive)
            return false;

        auto* next = getEffect (applied);
        // All three on/off flags are reset together, so the new effect starts switched off and no
        // state report is due.
        onRequested.store (false, std::memory_order_relaxed);
        onApplied = false;
        onReported.store (false, std::memory_order_relaxed);
        if (next == nullptr)
        {
            quantizeManager->install (nullptr, false);
        }
        else
        {
            // Asked for the applied slot, because runningSlot still names the old effect at this
            // point.
            const bool quantised = usesQuantizeManagerForSlot (applied);
            // The second argument depends on the exact text of the effect's name; renaming that
            // effect would silently turn it false.
            quantizeManager->install (quantised ? next : nullptr,
                                      quantised && std::strcmp (next->getName(), "SLIP ROLL") == 0);
            next->activate (false, 1.0f);
        }
        // Stored before runningSlot's release, so a thread that acquires the new slot number also
        // sees the type that goes with it.
        runningType.store (appliedType, std::memory_order_relaxed);
        // Published last: from here the old effect is never touched again.
        runningSlot.store (applied, std::memory_order_release);
        updateState.store (idle, std::memory_order_release);
        notifyFxChanged();
        return true;
    }

    if (onReported.load (std::memory_order_relaxed) != onApplied)
    {
        if (auto* effect = getEffect (running))
        {
            const int state = effect->getState();
            // On is reported once the effect's state is on, off once it is standby; until then
            // updateState blocks new requests. With no effect in the slot the report goes out at
            // once.
            if (onApplied ? state != EffectBase::on : state != EffectBase::standby)
                return false;
        }
        onReported.store (onApplied, std::memory_order_release);
        updateState.store (idle, std::memory_order_release);
        notifyFxStateChanged();
    }
    return true;
}

void EffectLayerBase::notifyFxChanged() noexcept
{
    // Each listener gets a task of its own, so removing one listener cancels its queued calls and
    // leaves the others.
    listeners.forEach ([this] (Listener* listener) {
        AudioThreadCallbacker::notifyOrPost<LayerNotificationTask> (
            callbacker, [&] { listener->onFxChanged (this); }, alive, this, listener, true);
    });
}

void EffectLayerBase::notifyFxStateChanged() noexcept
{
    // The false flag makes the queued task call onFxStateChanged, matching the direct call beside
    // it.
    listeners.forEach ([this] (Listener* listener) {
        AudioThreadCallbacker::notifyOrPost<LayerNotificationTask> (
            callbacker, [&] { listener->onFxStateChanged (this); }, alive, this, listener, false);
    });
}

} // namespace vqxfrm
