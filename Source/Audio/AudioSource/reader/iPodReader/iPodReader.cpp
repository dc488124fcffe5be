/*
 * Connects the engine's reader interface to iPodAssetReader and restores decoding after
 * audio-session events. Platform notifications reach a single handler, which passes them to every
 * registered reader, and a reader only raises an atomic flag. The next read acts on the flags,
 * reloading or seeking before it takes frames, so the posting thread never touches decoding state.
 * Readers register when constructed and must deregister before they are destroyed, because the
 * handler holds plain pointers.
 */
#include "iPodReader.h"

#include "LibraryAssetDecoder.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Platform/AudioSession/AudioSessionTypes.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <mutex>

// Registers the handler with the notification centre for the session's
// interruptions, media-services resets and losses and the device's
// "IODeviceAudioSessionStoped"; removes every registration when destroyed.
class iPodReaderNotifier
{
public:
    explicit iPodReaderNotifier (iPodReaderNotificationHandler& handler) : notificationHandler (handler)
    {
        namespace names = platform::AudioSessionNotification;
        auto& centre = platform::NotificationCenter::defaultCenter();
        centre.addObserver (this, names::interruption, nullptr,
                            [this] (const platform::Notification& n) { handleAudioSessionInterruption (n); });
        centre.addObserver (this, names::mediaServicesWereReset, nullptr,
                            [this] (const platform::Notification&) { notificationHandler.notifyMediaServicesReset(); });
        // A loss triggers nothing by itself; the reload is started by the reset notification.
        centre.addObserver (this, names::mediaServicesWereLost, nullptr, [] (const platform::Notification&) {});
        centre.addObserver (this, vqxfrm::MultiRouteAudioIODevice::audioSessionStoppedNotification, nullptr,
                            [this] (const platform::Notification&) { notificationHandler.notifyAudioSessionStopped(); });
    }

    // The callbacks capture this object, so they must not outlive it. All were registered under
    // the same observer, which lets one call remove them.
    ~iPodReaderNotifier() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

private:
    void handleAudioSessionInterruption (const platform::Notification& notification)
    {
        // Only the start of an interruption (type 1); its end changes nothing.
        const auto* type = notification.userInfo.getVarPointer (platform::AudioSessionNotification::interruptionTypeKey);
        if (type != nullptr && int (*type) == 1)
            notificationHandler.notifyAudioSessionStopped();
    }

    // The handler owns the notifier, so the reference stays valid for the notifier's whole life.
    iPodReaderNotificationHandler& notificationHandler;
};

namespace
{
std::mutex handlerCreationLock;
iPodReaderNotificationHandler* handlerInstance = nullptr; // guarded by handlerCreationLock
bool handlerBeingCreated = false;
} // namespace

iPodReaderNotificationHandler* iPodReaderNotificationHandler::getInstance()
{
    const std::lock_guard<std::mutex> lock (handlerCreationLock);
    if (handlerInstance == nullptr && ! handlerBeingCreated)
    {
        handlerBeingCreated = true;
        // The DeletedAtShutdown base takes care of deletion, so callers must not delete the
        // pointer they receive.
        handlerInstance = new iPodReaderNotificationHandler();
        handlerBeingCreated = false;
    }
    return handlerInstance;
}

iPodReaderNotificationHandler* iPodReaderNotificationHandler::getInstanceWithoutCreating()
{
    const std::lock_guard<std::mutex> lock (handlerCreationLock);
    return handlerInstance;
}

iPodReaderNotificationHandler::iPodReaderNotificationHandler()
    : notifier (std::make_unique<iPodReaderNotifier> (*this))
{
}

iPodReaderNotificationHandler::~iPodReaderNotificationHandler()
{
    // Members are destroyed in reverse order of declaration, so without this reset the listener
    // list and its lock would go before the registrations that use them.
    notifier.reset();
    const std::lock_guard<std::mutex> lock (handlerCreationLock);
    if (handlerInstance == this)
        handlerInstance = nullptr;
}

void iPodReaderNotificationHandler::addListener (iPodReaderNotificationListener* listener)
{
    const juce::ScopedLock lock (listLock);
    listeners.addIfNotAlreadyThere (listener);
}

void iPodReaderNotificationHandler::removeListener (iPodReaderNotificationListener* listener)
{
    // The lock makes removal wait for a notification running on another thread, so the listener
    // can be destroyed once this returns.
    const juce::ScopedLock lock (listLock);
    listeners.removeAllInstancesOf (listener);
}

template <typename Call>
void iPodReaderNotificationHandler::notifyAll (Call&& call)
{
    // The lock is held during the callbacks and is re-entrant, so a listener can remove itself
    // from inside one.
    const juce::ScopedLock lock (listLock);
    for (int i = listeners.size() - 1; i >= 0;)
    {
        call (*listeners.getUnchecked (i));
        // A callback may shrink the list, so the index is clamped to the current size: if the call
        // at index 3 of 5 removes three entries, min (3, 2) - 1 continues at 1.
        i = std::min (i, listeners.size()) - 1;
    }
}

void iPodReaderNotificationHandler::notifyAudioSessionStopped()
{
    notifyAll ([] (iPodReaderNotificationListener& l) { l.audioSessionStopped(); });
}

void iPodReaderNotificationHandler::notifyMediaServicesReset()
{
    notifyAll ([] (iPodReaderNotificationListener& l) { l.mediaServicesReset(); });
}

namespace vqxfrm
{

iPodReader::iPodReader() : assetReader (std::make_unique<iPodAssetReader> (44100.0f, 32, 2))
{
    // The decoder factory has to be in place before this reader loads its first item.
    LibraryAssetDecoder::install();
    if (auto* handler = iPodReaderNotificationHandler::getInstance())
        handler->addListener (this);
}

iPodReader::~iPodReader()
{
    // Asking without creating avoids building a new handler during shut-down just to remove a
    // listener from it.
    if (auto* handler = iPodReaderNotificationHandler::getInstanceWithoutCreating())
        handler->removeListener (this);
    assetReader.reset();
}

bool iPodReader::open (const juce::String& location)
{
    return assetReader != nullptr && assetReader->loadWithURL (location);
}

void iPodReader::close()
{
    if (assetReader != nullptr)
        assetReader->unload();
}

std::uint32_t iPodReader::getLength()
{
    if (assetReader == nullptr)
        return 0;
    // The length comes from the item's duration, not from counting decoded frames: 2.5 s gives
    // 110,250.
    return std::uint32_t (assetReader->totalTime() * assetReader->sampleRate());
}

void iPodReader::read (std::int64_t start, Float2* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return;
    if (assetReader == nullptr)
    {
        std::fill (destination, destination + count, Float2());
        return;
    }

    const bool reload = reloadAsset.load (std::memory_order_relaxed);
    if (reload)
    {
        // This drops the asset and loads it again at the asset reader's old position, which need
        // not be the frame wanted now.
        assetReader->reload();
        readPosition = 0;
    }

    // The reload test is needed although readPosition was just set to 0, because a read starting
    // at 0 would otherwise skip the seek. In normal play, 512 frames read at 0 leave readPosition
    // at 512, so a read at 512 continues without seeking.
    if (restartAtPosition.load (std::memory_order_relaxed) || reload || start != readPosition)
    {
        readPosition = std::int32_t (start);
        assetReader->seek (start);
    }

    const int delivered = assetReader->read (destination, count);
    // The asset reader pads with silence up to the full count, so the position advances by the
    // whole request even past the end of the item.
    readPosition += delivered;
    restartAtPosition.store (false, std::memory_order_relaxed);
    reloadAsset.store (false, std::memory_order_relaxed);
    if (delivered == -1)
        std::fill (destination, destination + count, Float2());
}

void iPodReader::audioSessionStopped()
{
    restartAtPosition.store (true, std::memory_order_relaxed);
}

void iPodReader::mediaServicesReset()
{
    // After a reset the asset must be created anew, which a seek alone would not do because it
    // keeps the asset.
    reloadAsset.store (true, std::memory_order_relaxed);
}

iPodReaderFactory::iPodReaderFactory()
{
    LibraryAssetDecoder::install();
}

AbstractReader* iPodReaderFactory::createReader (const juce::String& location)
{
    if (! location.startsWith (platform::MediaLibrary::assetUrlPrefix))
        return nullptr;
    // The reader is returned unopened; until open has created an asset reader, reads give silence.
    return new iPodReader();
}

} // namespace vqxfrm
