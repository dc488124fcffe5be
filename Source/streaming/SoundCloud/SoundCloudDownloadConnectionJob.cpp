/*
 * Resolves one track to a stream URL with the play request, opens that stream and passes its bytes
 * to the chunk handler in pieces, the end of the file ahead of a full pass from position 0. The
 * job looks up the service when it runs and gives up early without an access token, a usable link,
 * a positive length or room in the cache. Outcomes reach the handler as DownloadResult values, on
 * the worker thread that runs the job. The pool of workers is made on first use and guarded by
 * connectionLock.
 */
#include "SoundCloudDownloadConnectionJob.h"

#include "SoundCloudCompressDataManager.h"
#include "SoundCloudReaders.h"
#include "SoundCloudService.h"
#include "SoundCloudStream.h"

#include "Source/streaming/StreamingManager.h"

#include <mutex>
#include <vector>

namespace soundcloud
{

namespace
{
std::mutex connectionLock;
SoundCloudDownloadConnection* connection = nullptr; // guarded by connectionLock
// Stays true once the pool is destroyed, so a late getInstance returns null instead of building a
// second pool.
bool connectionGone = false;                        // guarded by connectionLock
} // namespace

SoundCloudDownloadConnection::SoundCloudDownloadConnection() : juce::ThreadPool (4) {}

SoundCloudDownloadConnection::~SoundCloudDownloadConnection()
{
    {
        const std::lock_guard<std::mutex> guard (connectionLock);
        connection = nullptr;
        connectionGone = true;
    }
    // Interrupts the running jobs and waits up to ten seconds for them. connectionLock is already
    // released, so getInstance does not block meanwhile.
    removeAllJobs (true, 10000);
}

SoundCloudDownloadConnection* SoundCloudDownloadConnection::getInstance()
{
    const std::lock_guard<std::mutex> guard (connectionLock);
    if (connection == nullptr && ! connectionGone)
        connection = new SoundCloudDownloadConnection();
    return connection;
}

SoundCloudDownloadConnectionJob::SoundCloudDownloadConnectionJob (juce::int64 id, ChunkHandler h, int bytes)
    : juce::ThreadPoolJob (juce::String (id)), trackId (id), handler (std::move (h)), chunkBytes (bytes)
{
}

// Sets both signals: the flag is the one fetch hands to the stream, the exit signal is the pool's
// own.
void SoundCloudDownloadConnectionJob::abort() noexcept
{
    aborted.store (true, std::memory_order_relaxed);
    signalJobShouldExit();
}

bool SoundCloudDownloadConnectionJob::stopRequested() const noexcept
{
    return aborted.load (std::memory_order_relaxed) || shouldExit();
}

// Copies totalLength and streamLocation as they stand, so fetch must set them before it delivers
// the first bytes.
void SoundCloudDownloadConnectionJob::deliver (DownloadResult result, const char* bytes, int count)
{
    DownloadData data;
    data.trackId = trackId;
    data.totalLength = totalLength;
    data.streamLocation = streamLocation;
    data.bytes = bytes;
    data.byteCount = count;
    if (handler)
        handler (data, result);
}

juce::ThreadPoolJob::JobStatus SoundCloudDownloadConnectionJob::runJob()
{
    if (! streaming::StreamingManager::exists())
        return jobHasFinished;
    auto* service = dynamic_cast<streaming::SoundCloudService*> (
        streaming::StreamingManager::getInstance().getService (streaming::StreamingManager::soundCloudService));
    if (service == nullptr || service->getAuth() == nullptr || service->getAuth()->getAccessToken().isEmpty())
    {
        deliver (fetchFailed);
        return jobHasFinished;
    }
    fetch (*service);
    return jobHasFinished;
}

MediaInfo SoundCloudDownloadConnectionJob::readPlayReply (const juce::String& body, const juce::String& urn)
{
    // Text that is not JSON parses to a void value, which is no object, and so takes the empty
    // path too.
    const auto root = juce::JSON::parse (body);
    if (root.isObject() && root.getProperty ("error_code", {}).toString().isEmpty())
        return readMediaInfo (root, urn);
    MediaInfo none;
    none.trackKey = urn;
    return none;
}

void SoundCloudDownloadConnectionJob::fetch (streaming::SoundCloudService& service)
{
    auto& auth = *service.getAuth();
    const auto urn = trackLocation (trackId);
    const auto url = auth.partnerApiUrl()
                         .getChildURL ("tracks/" + urn + "/play")
                         .withParameter ("client_id", auth.getClientId())
                         .withParameter ("anonymous_id", juce::Uuid().toString());
    int status = -1;
    const auto info = readPlayReply (auth.get (url, &status, nullptr), urn);

    std::unique_ptr<SoundCloudStream> stream;
    // An HTTP error, or a status still at -1, is not noted as a reply without a stream.
    if (status >= 200 && status < 400 && info.httpUrl.isEmpty())
        auth.noteFailure ("the play reply names no stream");
    if (status < 400 && info.httpUrl.isNotEmpty())
    {
        stream = std::make_unique<SoundCloudStream> (info);
        stream->setAbortFlag (&aborted);
        try
        {
            stream->open();
        }
        catch (const platform::StreamError&)
        {
            auth.noteFailure (stream->getFailure());
            stream.reset();
        }
        if (stream == nullptr || stream->getTotalLength() <= 0)
        {
            service.call ([&] (streaming::StreamingListener& l) { l.didStreamError (urn); });
            totalLength = -1;
            deliver (fetchFailed);
            return;
        }
        if (auto* reporter = service.getPlayReporter())
            reporter->setMediaInfo (urn, info);
    }
    // Must come before the null check: a 401 leaves stream null, and the return below would skip
    // the log-out.
    service.endLogInAfter401 (status);
    if (stream == nullptr)
    {
        deliver (fetchFailed);
        return;
    }

    totalLength = stream->getTotalLength();
    streamLocation = info.httpUrl;
    // Each cached track counts with its whole length, even while it downloads. With 100000000
    // bytes cached, a track of 4857600 just fits and one of 5000000 is refused.
    const auto cached = SoundCloudCompressDataManager::getInstance().getCachedBytes();
    if (cached + totalLength > SoundCloudCompressDataManager::kBudgetBytes)
    {
        deliver (fetchFailed);
        service.call ([] (streaming::StreamingListener& l) { l.didDownloadStorageError(); });
        return;
    }

    std::vector<char> buffer ((size_t) chunkBytes);
    try
    {
        if (stopRequested())
        {
            deliver (stopped);
            return;
        }
        // With 1000000 bytes and the default chunk of 98304 this seeks to 901696. A refused seek
        // or an empty read only skips the tail; the full pass still follows.
        if (stream->setPosition (totalLength - chunkBytes))
            if (const int n = stream->read (buffer.data(), chunkBytes); n > 0)
                deliver (tailChunk, buffer.data(), n);

        stream->setPosition (0);
        juce::int64 received = 0;
        while (received < totalLength)
        {
            if (stopRequested())
            {
                deliver (stopped);
                return;
            }
            const int n = stream->read (buffer.data(), chunkBytes);
            if (n <= 0)
            {
                auth.noteFailure ("the reply ended early");
                // An aborted transfer can also end a read without bytes, so the stop request
                // decides which result is reported.
                deliver (stopRequested() ? stopped : readFailed);
                return;
            }
            received += n;
            if (stream->isExhausted())
            {
                deliver (lastChunk, buffer.data(), n);
                return;
            }
            deliver (chunk, buffer.data(), n);
        }
    }
    catch (const platform::StreamError&)
    {
        auth.noteFailure (stream->getFailure());
        deliver (stopRequested() ? stopped : readFailed);
    }
}

} // namespace soundcloud
