/*
 * Lets a caller play the audio thread: pull() goes straight to renderBlock on the calling thread,
 * while starting only counts and stopping counts and waits out a pull under way. The back-end
 * gives each unit to its caller and keeps a raw pointer to it, which the unit's destructor has
 * removed.
 */
#include "OfflineAudioUnit.h"

#include <algorithm>
#include <thread>

namespace platform
{
OfflineAudioUnit::OfflineAudioUnit (std::weak_ptr<OfflineAudioUnitBackend> madeBy) : owner (std::move (madeBy)) {}

OfflineAudioUnit::~OfflineAudioUnit()
{
    // stop() has to run here, while stopRendering still resolves to this class; the base
    // destructor does not call it.
    stop();
    if (auto backend = owner.lock())
        backend->unitDestroyed (this);
}

AudioStatus OfflineAudioUnit::pull (std::uint32_t frames, std::int16_t* destination) noexcept
{
    pulling.store (true);
    if (! isStarted())
    {
        // Cleared on this path too, or stopRendering would spin forever.
        pulling.store (false);
        return kAudioUnitErr_Uninitialized;
    }

    const auto status = renderBlock (destination, frames);
    pulling.store (false);
    return status;
}

std::vector<std::int16_t> OfflineAudioUnit::pull (std::uint32_t frames)
{
    std::vector<std::int16_t> block ((size_t) frames * (size_t) std::max (1, getStreamChannels()));
    // An error from the render callback empties the vector as well, not just a unit that is not
    // started.
    if (pull (frames, block.data()) != kAudioNoError)
        block.clear();
    return block;
}

AudioStatus OfflineAudioUnit::startRendering()
{
    ++starts;
    return kAudioNoError;
}

void OfflineAudioUnit::stopRendering()
{
    ++stops;
    while (pulling.load())
        std::this_thread::yield();
}

std::uint32_t OfflineAudioUnit::settleMaximumFramesPerSlice (std::uint32_t requested)
{
    return settledFrames != 0 ? settledFrames : requested;
}

std::unique_ptr<OutputAudioUnit> OfflineAudioUnitBackend::createOutputUnit()
{
    const std::lock_guard<std::mutex> l (lock);
    if (unavailable)
        return nullptr;

    // The back-end must be owned by a shared_ptr: otherwise weak_from_this() is empty, the unit
    // cannot report its destruction, and liveUnits keeps its pointer.
    auto unit = std::make_unique<OfflineAudioUnit> (weak_from_this());
    unit->setSettledMaximumFramesPerSlice (settledFrames);
    liveUnits.push_back (unit.get());
    ++created;
    return unit;
}

OfflineAudioUnit* OfflineAudioUnitBackend::getCurrentUnit() const
{
    const std::lock_guard<std::mutex> l (lock);
    return liveUnits.empty() ? nullptr : liveUnits.back();
}

int OfflineAudioUnitBackend::getCreatedCount() const
{
    const std::lock_guard<std::mutex> l (lock);
    return created;
}

void OfflineAudioUnitBackend::setUnavailable (bool isUnavailable)
{
    const std::lock_guard<std::mutex> l (lock);
    // Affects later creations only; units already handed out carry on.
    unavailable = isUnavailable;
}

void OfflineAudioUnitBackend::setSettledMaximumFramesPerSlice (std::uint32_t frames)
{
    const std::lock_guard<std::mutex> l (lock);
    settledFrames = frames;
}

void OfflineAudioUnitBackend::unitDestroyed (OfflineAudioUnit* unit)
{
    const std::lock_guard<std::mutex> l (lock);
    liveUnits.erase (std::remove (liveUnits.begin(), liveUnits.end(), unit), liveUnits.end());
}

} // namespace platform
