/*
 * Makes reads of chosen tracks block until a test lets them go. A hold puts a new gate in one
 * shared pointer; a reader copies that pointer when it opens and waits on its own copy before each
 * read, so what counts is whether a hold stood at opening. Letting go empties the pointer and then
 * opens the gate.
 */
#include "HeldTrackReader.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"

#include <cstring>

namespace decktest
{

namespace
{
// The gate of the hold that stands (null: none), taken by each reader as it
// opens. Guarded: readers open on the loading thread, holds change on the
// test thread.
std::mutex currentGateLock;
std::shared_ptr<HeldTrackReader::Gate> currentGate;

std::shared_ptr<HeldTrackReader::Gate> gateOfStandingHold()
{
    const std::lock_guard<std::mutex> guard (currentGateLock);
    return currentGate;
}

class HeldTrackReaderFactory : public vqxfrm::IIndividualReaderFactory
{
public:
    vqxfrm::AbstractReader* createReader (const juce::String& location) override
    {
        return locationEndsWith (location, kHeldTrackSuffix) ? new HeldTrackReader() : nullptr;
    }
};
} // namespace

void HeldTrackReader::Gate::open()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        isOpen = true;
    }
    // Called after the lock is dropped, so a woken reader does not at once block on it.
    opened.notify_all();
}

void HeldTrackReader::Gate::waitUntilOpen()
{
    std::unique_lock<std::mutex> guard (lock);
    // The predicate covers spurious wakes and a gate opened before the wait began; isOpen never
    // turns false again.
    opened.wait (guard, [this] { return isOpen; });
}

bool HeldTrackReader::open (const juce::String& location)
{
    // Replaced at each open, so a reader opened again without a hold gets null.
    gate = gateOfStandingHold();
    return ForwardingTrackReader::open (location);
}

void HeldTrackReader::read (std::int64_t firstFrame, vqxfrm::Float2* destination, std::int32_t frameCount)
{
    if (gate != nullptr)
        gate->waitUntilOpen();
    ForwardingTrackReader::read (firstFrame, destination, frameCount);
}

std::string heldTrackLocation (const std::string& path)
{
    // The static's initialiser runs once, so later calls add no second factory.
    static const bool registered = [] {
        vqxfrm::AudioReaderFactory::getInstance().addFactory (new HeldTrackReaderFactory());
        return true;
    }();
    (void) registered;
    const auto location = path + kHeldTrackSuffix;
    const juce::File file (juce::String::fromUTF8 (path.c_str()));
    return file.copyFileTo (juce::File (juce::String::fromUTF8 (location.c_str()))) ? location : std::string();
}

TrackReaderHold::TrackReaderHold()
{
    const std::lock_guard<std::mutex> guard (currentGateLock);
    currentGate = std::make_shared<HeldTrackReader::Gate>();
}

TrackReaderHold::~TrackReaderHold()
{
    release();
}

void TrackReaderHold::release()
{
    std::shared_ptr<HeldTrackReader::Gate> gate;
    {
        const std::lock_guard<std::mutex> guard (currentGateLock);
        // The swap leaves null behind: a second release does nothing, and the gate opens outside
        // currentGateLock.
        gate.swap (currentGate);
    }
    if (gate != nullptr)
        gate->open();
}

} // namespace decktest
