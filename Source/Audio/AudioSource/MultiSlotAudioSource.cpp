/*
 * Presents several slots, each able to hold one source, as a single source, and moves between them
 * at once or at a chosen frame. switchSlot records a timed move as a one-shot warpPoint whose ends
 * carry slot numbers, and keeps the old slot in outgoingSlot. read plays up to that point, and a
 * consuming onWarped then clears both, after which frames come from the incoming slot. Length,
 * readiness and buffering requests go to the source being read, while loops are set on the
 * selected slot's source, so a clip can get its loop while the switch to it is still pending.
 */
#include "MultiSlotAudioSource.h"

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

namespace vqxfrm
{

// With true, a miss in the inherited readWithNoWarp gives silence and requests no buffering;
// prepareSpecifiedPos has to be called for that.
MultiSlotAudioSource::MultiSlotAudioSource() : IStereoAudioSource (true) {}

MultiSlotAudioSource::~MultiSlotAudioSource()
{
    for (auto& slot : slots)
        slot.reset();
}

void MultiSlotAudioSource::addSlot()
{
    slots.emplace_back();
}

IStereoAudioSource* MultiSlotAudioSource::directSource (int slot) const noexcept
{
    if (slot < 0 || slot >= getNumSlots())
        return nullptr;
    return slots[static_cast<size_t> (slot)].get();
}

// An uncounted request on the audio thread leaves the reference count alone and holder empty, so
// there the slot itself must keep its source. In the other cases holder takes a reference of its
// own, and the pointer stays good while holder lives, even if the slot gets another source.
IStereoAudioSource* MultiSlotAudioSource::slotSource (int slot, StereoAudioSourcePtr<>& holder, bool counted) const
{
    if (slot < 0 || slot >= getNumSlots())
    {
        holder.reset();
        return nullptr;
    }

    if (! counted && SystemThreadIdentifier::isAudioThread())
    {
        holder.reset();
        return slots[static_cast<size_t> (slot)].get();
    }

    holder.takeFrom (slots[static_cast<size_t> (slot)]);
    return holder.get();
}

void MultiSlotAudioSource::setAudioSource (IStereoAudioSource* source, int slot)
{
    if (slot < 0 || slot >= getNumSlots())
    {
        VQX_CHECK_FAILED ("setAudioSource");
        return;
    }

    // The held reference keeps the source alive while it is installed; the
    // slot's assignment takes its own count and releases the previous source.
    StereoAudioSourcePtr<> incoming (source);
    auto& target = slots[static_cast<size_t> (slot)];
    if (target.get() != incoming.get())
        target = incoming;
}

// With slot 0 selected, switchSlot (1, 48000, 0) sets entrance { 48000, 0 } and exit { 0, 1 }. A
// consuming read of 256 frames from 47900 then takes 100 frames from slot 0, jumps, and takes 156
// from slot 1, starting at its frame 0.
void MultiSlotAudioSource::switchSlot (int incoming, int switchSample, int startSample)
{
    if (incoming < 0 || incoming >= getNumSlots() || incoming == selectedSlot)
        return;

    if (switchSample < 0)
    {
        // With a switch pending, consume is true and drops its warp point and outgoing slot, so
        // that it cannot fire later; otherwise the listeners are only told.
        onWarped (outgoingSlot != -1);
    }
    else
    {
        // The WarpPoint constructor would report a failed check for equal samples, yet here they
        // are valid: the slots differ, so entrance and exit compare unequal and the jump still
        // changes the source.
        warpPoint.entrance = { switchSample, selectedSlot.load() };
        warpPoint.exit = { startSample, incoming };
        warpPoint.userValue = 0;
        warpPoint.reverseEnabled = false;
        warpPoint.oneShot = true;
        warpPoint.owner = nullptr;
        // Stored before selectedSlot is overwritten below; otherwise the frames up to the entrance
        // would come from the incoming slot.
        outgoingSlot = selectedSlot.load();
    }

    selectedSlot = incoming;
}

//==============================================================================
int MultiSlotAudioSource::read (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume)
{
    if (count < 1)
    {
        VQX_CHECK_FAILED ("read");
        return position;
    }

    // Counted even on the audio thread, because used may point into this source, which must live
    // until the jump is taken. The callback then swaps held for the selected slot's source.
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, true);

    const WarpPoint* used = nullptr;
    if (warpPoint.appliesTo (reverse))
        used = &warpPoint;
    else if (source != nullptr)
        if (const auto* slotPoint = source->getWarpPoint(); slotPoint != nullptr && slotPoint->appliesTo (reverse))
            used = slotPoint;

    // After a jump the selected slot's own point (a loop inside the incoming
    // clip) is the one that applies. onWarped is the override, which
    // completes a pending slot switch, so the frames after the jump come from
    // the incoming slot.
    return readThroughWarps (dest, position, count, reverse, info, consume, used, [&]() -> const WarpPoint* {
        source = slotSource (selectedFirst(), held, true);
        return source != nullptr ? source->getWarpPoint() : nullptr;
    });
}

// Called by the inherited readWithNoWarp for each run between jumps. The slot is chosen afresh
// every time, so the runs of one read can come from different sources.
int MultiSlotAudioSource::readSimply (Float2* dest, int start, int count, bool backward)
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, false);
    if (source == nullptr)
        return start;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("readSimply");
        return start;
    }
    return source->readSimply (dest, start, count, backward);
}

SamplePosition MultiSlotAudioSource::getNextSamplePosition (int position, bool reverse)
{
    // A pending switch takes priority over the slot's own point. With the entrance at 48000,
    // position 47998 is followed by 47999, and 47999 by the exit, whose slot number names the
    // incoming source.
    if (warpPoint.hasEntrance() && warpPoint.hasExit() && (! reverse || warpPoint.reverseEnabled) && outgoingSlot != -1)
    {
        if (! reverse)
            return position + 1 >= warpPoint.entrance.sample ? warpPoint.exit : SamplePosition { position + 1, -1 };
        return position - 1 > warpPoint.exit.sample ? SamplePosition { position - 1, -1 }
                                                    : SamplePosition { warpPoint.entrance.sample - 1, warpPoint.entrance.slot };
    }

    StereoAudioSourcePtr<> held;
    auto* source = slotSource (selectedFirst(), held, false);
    if (source == nullptr)
        return { position, -1 };
    return source->getNextSamplePosition (position, reverse);
}

int MultiSlotAudioSource::getNmSamplesToDiscontinuousPoint (int position, bool reverse)
{
    return getDistanceToEntrance (position, reverse);
}

juce::Range<int> MultiSlotAudioSource::getBufferedRange()
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, true);
    return source != nullptr ? source->getBufferedRange() : juce::Range<int>();
}

void MultiSlotAudioSource::getBufferedRanges (juce::SparseSet<int>& ranges)
{
    StereoAudioSourcePtr<> held;
    if (auto* source = slotSource (outgoingFirst(), held, true))
        source->getBufferedRanges (ranges);
    else
        ranges.clear();
}

int MultiSlotAudioSource::getLength()
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, false);
    return source != nullptr ? source->getLength() : 0;
}

int MultiSlotAudioSource::getSamplingRate()
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, true);
    return source != nullptr ? source->getSamplingRate() : 0;
}

bool MultiSlotAudioSource::setSamplingRate (int rate)
{
    for (int slot = 0; slot < getNumSlots(); ++slot)
    {
        StereoAudioSourcePtr<> held;
        held.takeFrom (slots[static_cast<size_t> (slot)]);
        if (held.get() == nullptr)
        {
            // The slot holds a source but no reference could be taken. Slots before this one have
            // already been given the new rate, later ones have not.
            if (slots[static_cast<size_t> (slot)].get() != nullptr)
            {
                VQX_CHECK_FAILED ("setSamplingRate");
                return false;
            }
            continue;
        }
        held->setSamplingRate (rate);
    }
    return true;
}

bool MultiSlotAudioSource::isReady (int position, bool flag)
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, false);
    return source != nullptr && source->isReady (position, flag);
}

bool MultiSlotAudioSource::isReadyToRead (int position, bool flag)
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, false);
    return source != nullptr && source->isReadyToRead (position, flag);
}

bool MultiSlotAudioSource::awaitsRedecode (int position, bool flag)
{
    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, false);
    return source != nullptr && source->awaitsRedecode (position, flag);
}

// An empty slot is ignored without a report, while a source that fails the confirmation is
// reported and left alone; the forwarding methods down to getReader follow the same rule.
void MultiSlotAudioSource::prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow)
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("prepareSpecifiedPos");
        return;
    }
    source->prepareSpecifiedPos (position, reverse, dropStale, alternateWindow);
}

void MultiSlotAudioSource::continueToPrepare (bool reverse)
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("continueToPrepare");
        return;
    }
    source->continueToPrepare (reverse);
}

void MultiSlotAudioSource::lockBufferedRange (juce::Range<int>& range, bool lock)
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("lockBufferedRange");
        return;
    }
    source->lockBufferedRange (range, lock);
}

void MultiSlotAudioSource::ensureBufferedRange (juce::Range<int>& range)
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("ensureBufferedRange");
        return;
    }
    source->ensureBufferedRange (range);
}

bool MultiSlotAudioSource::didFailedToRead()
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return false;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("didFailedToRead");
        return false;
    }
    return source->didFailedToRead();
}

AbstractReaderPtr MultiSlotAudioSource::getReader()
{
    auto* source = directSource (outgoingFirst());
    if (source == nullptr)
        return {};
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("getReader");
        return {};
    }
    return source->getReader();
}

bool MultiSlotAudioSource::load (const juce::String&, AudioReaderFactory*, IAudioSourceListener*)
{
    return false;
}

// Leaves a pending switch in warpPoint alone. During such a switch the loop is set on the incoming
// clip, and read picks it up after the jump.
void MultiSlotAudioSource::setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot,
                                         const void* owner)
{
    auto* source = directSource (selectedFirst());
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("setWarpPoint");
        return;
    }
    source->setWarpPoint (entrance, exit, userValue, reverseEnabled, oneShot, owner);
}

void MultiSlotAudioSource::setWarpPointAfterEnd (int exit, int userValue, const void* owner)
{
    auto* source = directSource (selectedFirst());
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("setWarpPointAfterEnd");
        return;
    }
    source->setWarpPointAfterEnd (exit, userValue, owner);
}

// A pending switch hides the slot's own point. Otherwise the pointer leads into the slot's source,
// and since held ends on return, it is valid only while the slot keeps that source.
const WarpPoint* MultiSlotAudioSource::getWarpPoint()
{
    if (warpPoint.hasEntrance() && warpPoint.hasExit())
        return &warpPoint;

    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, true);
    return source != nullptr ? source->getWarpPoint() : nullptr;
}

void MultiSlotAudioSource::clearWarpPoint()
{
    // Clears the slot's point only; a pending switch stays in place.
    if (auto* source = directSource (outgoingFirst()); ExistenceConfirmable::confirm (source))
        source->clearWarpPoint();
}

int MultiSlotAudioSource::getDistanceToEntrance (int position, bool reverse)
{
    // With a switch set at 48000, position 47900 gives 100, even if the slot's source has a nearer
    // jump of its own.
    const auto own = warpPoint.distanceToEntrance (position, reverse);
    if (own != kNoEntranceAhead)
        return own;

    StereoAudioSourcePtr<> held;
    auto* source = slotSource (selectedFirst(), held, false);
    return source != nullptr ? source->getNmSamplesToDiscontinuousPoint (position, reverse) : kNoEntranceAhead;
}

SamplePosition MultiSlotAudioSource::getExitPosition (bool reverse)
{
    if (warpPoint.appliesTo (reverse))
        return IStereoAudioSource::getExitPosition (reverse);

    StereoAudioSourcePtr<> held;
    auto* source = slotSource (outgoingFirst(), held, true);
    return source != nullptr ? source->getExitPosition (reverse) : SamplePosition { -1, -1 };
}

// The state is settled before the listeners are told, the opposite order to the base class: they
// find the switch completed, and a point they set is not cleared afterwards, so no snapshot is
// needed. Without consume, the points and outgoingSlot stay as they are.
void MultiSlotAudioSource::onWarped (bool consume)
{
    if (consume)
    {
        StereoAudioSourcePtr<> held;
        // Looked up before outgoingSlot is reset, so that the source being left loses its one-shot
        // point, not the incoming one.
        if (auto* source = slotSource (outgoingFirst(), held, true))
            if (const auto* slotPoint = source->getWarpPoint(); slotPoint != nullptr && slotPoint->oneShot)
                source->clearWarpPoint();

        if (warpPoint.oneShot)
            warpPoint.clear();
        outgoingSlot = -1;
    }

    onWarped (static_cast<IStereoAudioSource*> (this));
}

void MultiSlotAudioSource::onWarped (IStereoAudioSource* warpedSource)
{
    notifyWarpListeners (warpedSource, "onWarped");
}

} // namespace vqxfrm
