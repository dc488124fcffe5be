/*
 * Fetches the update list and downloads an archive, each in a blocking form that reports failure
 * in its result. The asynchronous forms wrap these in startWork(), which runs them on the worker
 * thread and posts the outcome to the message thread. Two flags tie this to the client's lifetime:
 * abort stops a transfer while the destructor waits, and alive, shared with the posted message,
 * tells whether the outcome may still be delivered.
 */
#include "FirmwareUpdateClient.h"

#include "FirmwareArchive.h"
#include "Source/Platform/Url/UrlSession.h"

#include <juce_events/juce_events.h>

namespace djplay
{

// The comparison is exact. An unknown model gives an empty identifier, for which findImage() finds
// nothing, so its download ends as notFoundUncompressFile.
juce::String FirmwareUpdateClient::identifierFor (const juce::String& modelName)
{
    if (modelName == "KZT-Tiko4")
        return "kzttiko4";
    if (modelName == "KZT-410")
        return "kzt410";
    return {};
}

bool FirmwareUpdateClient::isUsableAddress (const juce::String& url)
{
    return url.startsWithIgnoreCase ("https://") && platform::UrlSession::isAllowed (url.toStdString());
}

FirmwareUpdateClient::ListResult FirmwareUpdateClient::fetchList (const juce::String& server,
                                                                   const std::atomic<bool>* abort)
{
    ListResult result;
    if (! isUsableAddress (server))
        return result;
    platform::UrlRequest request;
    // kListPath begins with a slash, so slashes at the end of the server are trimmed to avoid a
    // double one.
    request.url = server.trimCharactersAtEnd ("/").toStdString() + kListPath;
    request.maxBodyBytes = kMaxListBytes;
    request.abort = abort;
    const auto response = platform::UrlSession::perform (request);
    // A truncated body is refused even with status 200, since a list cut short could lack a model
    // or end in half a line.
    if (! response.complete || response.truncated || response.status != 200)
        return result;
    result.failed = false;
    result.data.append (response.body.data(), response.body.size());
    return result;
}

FirmwareUpdateClient::Download FirmwareUpdateClient::downloadFirmware (const juce::String& url,
                                                                       const juce::String& modelName,
                                                                       const juce::File& folder,
                                                                       const std::atomic<bool>* abort)
{
    Download result;
    if (! isUsableAddress (url))
    {
        result.outcome = Outcome::noUsableAddress;
        return result;
    }
    // The temporary file is deleted when this object goes out of scope, on every return path and
    // only after the extraction has read it.
    juce::TemporaryFile archive (".zip");
    platform::UrlRequest request;
    request.url = url.toStdString();
    request.maxBodyBytes = kMaxArchiveBytes;
    request.abort = abort;
    const auto response = platform::UrlSession::download (request, archive.getFile().getFullPathName().toStdString());
    if (! response.complete || response.truncated || response.status != 200)
    {
        result.outcome = Outcome::failedDownload;
        return result;
    }
    if (! archive.getFile().existsAsFile())
    {
        result.outcome = Outcome::notFoundFile;
        return result;
    }
    // Earlier downloads' leftovers must not be taken for this one's image.
    FirmwareArchive::emptyFolder (folder);
    // The folder is emptied only after a complete download, so a failed transfer leaves its
    // contents alone. A file that is not a zip extracts as nothing and is reported further down as
    // notFoundUncompressFile, not as failedUncompress.
    if (! folder.createDirectory() || ! FirmwareArchive::extract (archive.getFile(), folder))
    {
        result.outcome = Outcome::failedUncompress;
        return result;
    }
    result.identifier = identifierFor (modelName);
    result.image = FirmwareArchive::findImage (folder, result.identifier);
    result.outcome = result.image.existsAsFile() ? Outcome::success : Outcome::notFoundUncompressFile;
    return result;
}

FirmwareUpdateClient::~FirmwareUpdateClient()
{
    alive->store (false, std::memory_order_release);
    // Relaxed: the flag only says "stop"; the join orders the rest.
    abort.store (true, std::memory_order_relaxed);
    if (worker.joinable())
        worker.join();
}

void FirmwareUpdateClient::startWork (std::function<std::function<void()> (const std::atomic<bool>*)> work)
{
    // Assigning to a joinable std::thread would terminate the program. A second request therefore
    // blocks its caller until the first has finished; the first is not aborted, and its outcome is
    // still delivered.
    if (worker.joinable())
        worker.join();
    // The thread may use this for abort because the destructor joins it. The posted message can
    // outlive the client, so it holds its own reference to the flag instead.
    worker = std::thread ([this, work = std::move (work), flag = alive] {
        auto deliver = work (&abort);
        juce::MessageManager::callAsync ([deliver = std::move (deliver), flag] {
            // Acquire pairs with the destructor's release: a client gone
            // before the delivery is never called.
            if (flag->load (std::memory_order_acquire))
                deliver();
        });
    });
}

void FirmwareUpdateClient::startListFetch (const juce::String& server, std::function<void (ListResult)> done)
{
    startWork ([server, done = std::move (done)] (const std::atomic<bool>* stop) {
        // std::function needs a copyable closure; the shared pointer lets its copies share one
        // result. Calling it moves the result out, so it must run only once.
        auto result = std::make_shared<ListResult> (fetchList (server, stop));
        return std::function<void()> ([done, result] { done (std::move (*result)); });
    });
}

void FirmwareUpdateClient::startDownload (const juce::String& url, const juce::String& modelName,
                                          const juce::File& folder, std::function<void (Download)> done)
{
    startWork ([url, modelName, folder, done = std::move (done)] (const std::atomic<bool>* stop) {
        // An unusable address takes the same route, so done is not called from inside
        // startDownload() but from a later message.
        auto result = std::make_shared<Download> (downloadFirmware (url, modelName, folder, stop));
        return std::function<void()> ([done, result] { done (std::move (*result)); });
    });
}

} // namespace djplay
