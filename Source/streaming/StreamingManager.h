#pragma once

#include "StreamedBytes.h"
#include "StreamingService.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace streaming
{

// The process-wide registry of streaming services that the reader factories
// consult: service 0 is SoundCloud, service 1 Beatport. The services
// themselves are installed by the streaming subsystem; a slot without a
// service recognises no location.
//
// Threads: every method may be called from any thread. getInstance creates
// the manager once under a process-wide lock; exists answers without
// creating it. A service, once installed, lives until the manager is
// destroyed at program exit.
class StreamingManager
{
public:
    enum ServiceId
    {
        soundCloudService = 0,
        beatportService = 1,
        numServices
    };

    // The manager, created on the first call.
    static StreamingManager& getInstance();

    // Whether the manager has been created; never creates it.
    static bool exists() noexcept;

    // The service in `id`'s slot, or null while none is installed.
    StreamingService* getService (ServiceId id) const noexcept;

    // Installs the service of a slot that has none yet; true when installed.
    bool installService (ServiceId id, std::unique_ptr<StreamingService> service);

    // Whether the service in `id`'s slot recognises `location`.
    bool isServiceTrack (ServiceId id, const juce::String& location) const;

    // The byte store of a service's streamed tracks, which the readers read;
    // null until the store is made. The stores register themselves when they
    // are made, also where no manager exists, and live until the process
    // ends. Both on any thread, without creating the manager.
    static void setByteSource (ServiceId id, StreamedBytes& bytes) noexcept;
    static StreamedBytes* getByteSource (ServiceId id) noexcept;

    ~StreamingManager();

private:
    StreamingManager() = default;

    // Published with release once installed, read with acquire.
    std::atomic<StreamingService*> services[numServices] {};
    std::mutex installLock;
};

} // namespace streaming
