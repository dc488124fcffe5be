#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace streaming
{
class SoundCloudService;
}

namespace soundcloud
{

struct MediaInfo;

// What one delivery of a fetch carries to the download thread's chunk
// handler. The bytes belong to the job and are valid only during the call.
struct DownloadData
{
    juce::int64 trackId = 0;
    juce::int64 totalLength = 0; // -1 when the stream could not tell it
    juce::String streamLocation;
    const char* bytes = nullptr;
    int byteCount = 0;
};

// -2 a read yielded nothing before the end, -1 the fetch failed, 0 the job
// was told to stop, 1 the last chunk, 2 a chunk (more follow), 3 the tail
// chunk (the file's last chunk, sent once before the first).
enum DownloadResult : int
{
    readFailed = -2,
    fetchFailed = -1,
    stopped = 0,
    lastChunk = 1,
    chunk = 2,
    tailChunk = 3
};

// The network side of one track fetch: resolves the track's media with the
// partner API's "/play" request, registers the play information with the
// service's play reporter, keeps the cache's memory budget, then delivers the
// file's last chunk and the file from its start to the chunk handler.
// Answered 401, it logs the service out. A stream that cannot be opened or
// whose length is unknown or zero fails with -1 and didStreamError.
//
// Stopping: signalJobShouldExit (or the abort flag, which also ends the HTTP
// request under way at once) makes the job deliver 0 at its next check.
//
// Threads: runJob on a worker of the download connection's pool, and the
// chunk handler with it; abort() on any thread.
class SoundCloudDownloadConnectionJob : public juce::ThreadPoolJob
{
public:
    static constexpr int kDefaultChunkBytes = 0x18000;

    using ChunkHandler = std::function<bool (DownloadData&, DownloadResult)>;

    // The service is looked up when the job runs, in the streaming registry.
    SoundCloudDownloadConnectionJob (juce::int64 trackId, ChunkHandler handler, int chunkBytes = kDefaultChunkBytes);

    JobStatus runJob() override;

    void abort() noexcept;

    // The playback links of a "/play" answer; empty links when the answer is
    // no object or carries an "error_code".
    static MediaInfo readPlayReply (const juce::String& body, const juce::String& urn);

private:
    bool stopRequested() const noexcept;
    void deliver (DownloadResult result, const char* bytes = nullptr, int count = 0);
    void fetch (streaming::SoundCloudService& service);

    const juce::int64 trackId;
    const ChunkHandler handler;
    const int chunkBytes;
    // Set by abort() on any thread, read by the job and by the HTTP transfer
    // it runs; relaxed: it only asks the transfer to end.
    std::atomic<bool> aborted { false };
    juce::int64 totalLength = 0;
    juce::String streamLocation;
};

// The pool of four workers that run the connection jobs; deleted at
// shut-down, after which getInstance answers null.
class SoundCloudDownloadConnection : public juce::ThreadPool, public juce::DeletedAtShutdown
{
public:
    static SoundCloudDownloadConnection* getInstance();
    ~SoundCloudDownloadConnection() override;

private:
    SoundCloudDownloadConnection();
};

} // namespace soundcloud
