/*
 * Runs HTTP requests asynchronously on libcurl, one thread per request. send() and download() go
 * through Manager::start(), which creates a Worker; its run() performs the transfer, fills the
 * Response and calls the completion on the worker's own thread. The worker then queues its id, and
 * the manager thread joins and frees it. Cancelling is a flag that the workers poll, and it also
 * suppresses completions. Destruction waits for the remaining workers, so a completion must not
 * destroy the client.
 */
#include "HttpClient.h"

#include "Source/Platform/Url/UrlSession.h"

#include <curl/curl.h>
#include <pthread.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace beatport
{

namespace
{
// Acts on the calling thread, so a new thread calls it from its own body. The results are ignored:
// a refusal leaves the thread as it was.
void lowerPriority (const char* name)
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_min (SCHED_OTHER);
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameter);
    pthread_setname_np (pthread_self(), name);
}

std::string queryOf (const std::vector<request::Entry>& params)
{
    std::vector<std::pair<std::string, std::string>> fields (params.begin(), params.end());
    return platform::UrlSession::formEncode (fields);
}
} // namespace

std::string Response::textOf (int status)
{
    // The codes below 100 are libcurl's, because Worker::run() stores the CURLcode as the status
    // when a transfer fails. 23 is curl's write error, which onChunk() provokes to cancel. A code
    // not listed comes out as its number, so 418 gives "418".
    static const std::map<int, const char*> texts {
        { 2, "Failed HTTP init" }, { 3, "Malformed URL" }, { 5, "Can't resolve proxy" }, { 6, "Can't resolve host" },
        { 7, "Can't connect" }, { 23, "Cancelled" }, { 28, "Timeout" }, { 100, "Continue" }, { 101, "Switching Protocols" },
        { 200, "OK" }, { 201, "Created" }, { 202, "Accepted" }, { 203, "Non-Authoritative Information" },
        { 204, "No Content" }, { 205, "Reset Content" }, { 206, "Partial Content" }, { 300, "Multiple Choices" },
        { 301, "Moved Permanently" }, { 302, "Moved Temporarily" }, { 303, "See Other" }, { 304, "Not Modified" },
        { 305, "Use Proxy" }, { 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" },
        { 403, "Forbidden" }, { 404, "Not Found" }, { 405, "Method Not Allowed" }, { 406, "Not Acceptable" },
        { 407, "Proxy Authentication Required" }, { 408, "Request Timeout" }, { 409, "Conflict" }, { 410, "Gone" },
        { 411, "Length Required" }, { 412, "Precondition Failed" }, { 413, "Request Entity Too Large" },
        { 414, "URI Too Long" }, { 415, "Unsupported Media Type" }, { 429, "Too Many Requests" },
        { 500, "Internal Server Error" }, { 501, "Not Implemented" }, { 502, "Bad Gateway" },
        { 503, "Service Unavailable" }, { 504, "Gateway Timeout" }, { 505, "HTTP Version Not Supported" },
    };
    const auto found = texts.find (status);
    return found != texts.end() ? found->second : std::to_string (status);
}

struct HttpClient::Manager
{
    // Guards the worker list, the finished queue, nextId and the low-speed and debug settings.
    // baseUrl and timeoutSeconds are read without it, as they are set before the threads start and
    // stay unchanged.
    std::mutex lock;
    std::condition_variable finishedSignal;
    std::string baseUrl;
    long timeoutSeconds = 600;
    long lowSpeedLimit = 0, lowSpeedTime = 0;
    DebugFunction debugFunction = nullptr;
    void* debugData = nullptr;

    std::recursive_mutex headerLock;
    std::map<std::string, std::string> sharedHeaders; // name -> value as appended after the colon

    // Relaxed is not enough for the cancel flag: a worker that sees it clear
    // runs a completion, which must follow the resume that cleared it.
    std::atomic<bool> cancelled { false };
    std::atomic<bool> stopping { false };
    // Starts at 1 because 0 in `finished` is the destructor's stop mark.
    int nextId = 1;
    std::list<std::unique_ptr<Worker>> workers;
    std::deque<int> finished;
    std::thread thread;

    void run();
    void start (std::unique_ptr<request> request, ChunkWriter writer, Completion completion, bool isDownload);
    void workerDone (int id)
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Once stopping, Manager::run() joins the remaining workers without waiting for their ids.
        if (stopping.load())
            return;
        finished.push_back (id);
        finishedSignal.notify_one();
    }
};

// One request with its thread and curl handle. The thread must be joined before the Worker is
// destroyed, since destroying a joinable std::thread ends the program.
struct HttpClient::Worker
{
    int id = 0;
    Manager* manager = nullptr;
    std::unique_ptr<request> req;
    ChunkWriter writer;
    Completion completion;
    bool isDownload = false;
    Response response;
    // `received` counts the bytes offered to the writer; a `total` of 0 means the length is
    // unknown.
    std::size_t received = 0, total = 0;
    CURL* handle = nullptr;
    std::thread thread;

    ~Worker()
    {
        if (handle != nullptr)
            curl_easy_cleanup (handle);
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* user)
    {
        auto& worker = *static_cast<Worker*> (user);
        // curl's data is not null-terminated, hence the explicit length. Returning fewer bytes
        // than were given would abort the transfer.
        worker.response.headers.emplace_back (data, size * count);
        return size * count;
    }

    static size_t onBody (char* data, size_t size, size_t count, void* user)
    {
        static_cast<Worker*> (user)->response.body.append (data, size * count);
        return size * count;
    }

    static size_t onChunk (char* data, size_t size, size_t count, void* user)
    {
        auto& worker = *static_cast<Worker*> (user);
        const size_t bytes = size * count;
        long status = 0;
        curl_easy_getinfo (worker.handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400)
        {
            // An error page is the reply's text, never track bytes.
            worker.response.body.append (data, bytes);
            return bytes;
        }
        // Returning 0 for a chunk that has bytes makes curl stop with CURLE_WRITE_ERROR, 23, which
        // textOf() words as "Cancelled".
        if (worker.manager->cancelled.load())
            return 0;
        if (worker.total == 0)
        {
            curl_off_t length = -1;
            if (curl_easy_getinfo (worker.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
                worker.total = (std::size_t) length;
        }
        worker.received += bytes;
        // The writer sees the running sum with this chunk included: with 50000 bytes expected, two
        // chunks of 16384 are reported as 16384 and 32768 of 50000. Its result goes to curl, so it
        // must return the chunk's byte count to continue.
        return worker.writer (data, bytes, worker.received, worker.total);
    }

    void run();
    CURLcode perform (curl_slist* headers);
};

CURLcode HttpClient::Worker::perform (curl_slist* headers)
{
    // curl keeps only the pointer, so the list must outlive the transfer.
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers);
    return curl_easy_perform (handle);
}

void HttpClient::Worker::run()
{
    lowerPriority ("Beatport HTTP worker");
    handle = curl_easy_init();
    curl_slist* headers = nullptr;
    const std::string relativePath = req->path;
    // A download's path is taken as the full URL; other paths are appended to the base URL when
    // there is one.
    std::string url = (! isDownload && ! manager->baseUrl.empty()) ? manager->baseUrl + req->path : req->path;
    std::string postBody;
    // Stays in place when curl gives no handle or the method is unknown, so the status becomes 2,
    // "Failed HTTP init".
    CURLcode code = CURLE_FAILED_INIT;

    if (handle != nullptr && platform::UrlSession::isAllowed (url))
    {
        platform::UrlSession::configure (handle, platform::UrlSession::getSettings());
        // Set after configure() so that this value wins. It limits each transfer as a whole, 600
        // seconds being 600000 ms; a download's HEAD and GET each get the full time.
        curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, manager->timeoutSeconds * 1000L);
        {
            // Held only while the settings are read, so that other requests can start during the
            // transfer.
            const std::lock_guard<std::mutex> guard (manager->lock);
            if (manager->lowSpeedLimit != 0)
                curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, manager->lowSpeedLimit);
            if (manager->lowSpeedTime != 0)
                curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, manager->lowSpeedTime);
            if (manager->debugFunction != nullptr)
            {
                // curl calls the debug function only in verbose mode.
                curl_easy_setopt (handle, CURLOPT_VERBOSE, 1L);
                curl_easy_setopt (handle, CURLOPT_DEBUGFUNCTION, manager->debugFunction);
                curl_easy_setopt (handle, CURLOPT_DEBUGDATA, manager->debugData);
            }
        }
        {
            const std::lock_guard<std::recursive_mutex> guard (manager->headerLock);
            // Download URLs may lead to another host, so the shared Authorization stays out of
            // them. One set on the request itself is still sent.
            for (const auto& [name, value] : manager->sharedHeaders)
                if (! (isDownload && name == "Authorization"))
                    headers = curl_slist_append (headers, (name + ":" + value).c_str());
        }
        for (const auto& [name, value] : req->headers)
            headers = curl_slist_append (headers, (name + ":" + value).c_str());
        // An empty value removes the header; otherwise curl may announce a larger body with
        // "Expect: 100-continue" and wait for the answer.
        headers = curl_slist_append (headers, "Expect:");
        curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt (handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt (handle, CURLOPT_WRITEDATA, this);

        bool transfer = true;
        if (isDownload)
        {
            curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
            // A HEAD request comes first, to learn the size before the first chunk. If its
            // transfer fails there is no GET and its code is the result; an HTTP error status
            // still goes on to the GET.
            curl_easy_setopt (handle, CURLOPT_NOBODY, 1L);
            code = perform (headers);
            if (code == CURLE_OK)
            {
                curl_off_t length = -1;
                long status = 0;
                curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
                if (status < 400 && curl_easy_getinfo (handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
                    total = (std::size_t) length;
                // Drops the HEAD's headers, so the response holds only those of the GET.
                response.headers.clear();
                curl_easy_setopt (handle, CURLOPT_HEADER, 0L);
                curl_easy_setopt (handle, CURLOPT_NOBODY, 0L);
                curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
                curl_easy_setopt (handle, CURLOPT_ACCEPT_ENCODING, "");
                curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onChunk);
                code = perform (headers);
            }
        }
        else
        {
            const auto query = queryOf (req->params);
            switch (req->method)
            {
                case request::get:
                    // The "?" is added here, so the path must not carry a query of its own:
                    // "/tracks" with page=2 becomes "/tracks?page=2".
                    if (! query.empty())
                        url += "?" + query;
                    curl_easy_setopt (handle, CURLOPT_ACCEPT_ENCODING, "");
                    break;
                case request::post:
                case request::patch:
                case request::del:
                    if (req->method == request::post)
                    {
                        curl_easy_setopt (handle, CURLOPT_POST, 1L);
                        curl_easy_setopt (handle, CURLOPT_ACCEPT_ENCODING, "");
                    }
                    else
                        curl_easy_setopt (handle, CURLOPT_CUSTOMREQUEST, req->method == request::patch ? "PATCH" : "DELETE");
                    // Just one branch applies: parameters of a DELETE or POST take precedence, and
                    // req->body is then not sent.
                    if (req->method == request::del && ! query.empty())
                        url += "?" + query;
                    else if (req->method == request::post && ! query.empty())
                    {
                        // Parameters of a POST (codes, tokens) go in the body, never in the URL.
                        postBody = query;
                        headers = curl_slist_append (headers, "Content-Type: application/x-www-form-urlencoded");
                    }
                    else if (req->hasBody)
                    {
                        postBody = req->body;
                        headers = curl_slist_append (headers, "Content-Type: application/json");
                    }
                    // A POST sets its fields even when they are empty, otherwise curl would ask
                    // its read callback for a body, by default from stdin. curl does not copy the
                    // text, so postBody has to live until the transfer ends.
                    if (req->method == request::post || ! postBody.empty())
                    {
                        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) postBody.size());
                        curl_easy_setopt (handle, CURLOPT_POSTFIELDS, postBody.c_str());
                    }
                    break;
                default: transfer = false; break;
            }
            if (transfer)
            {
                curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
                code = perform (headers);
            }
        }
    }
    else if (handle != nullptr)
        code = CURLE_UNSUPPORTED_PROTOCOL;

    long status = 0;
    if (handle != nullptr)
        curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    // A curl failure replaces the HTTP status even if headers had arrived: a timeout in the middle
    // of a 200 reply gives 28, and `ok` is false.
    response.status = code == CURLE_OK ? (int) status : (int) code;
    response.status_text = Response::textOf (response.status);
    response.ok = response.status >= 100 && response.status <= 399;
    if (handle != nullptr)
    {
        char* effective = nullptr;
        if (curl_easy_getinfo (handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
            response.effective_url = effective;
        // Time to the first byte, in seconds from curl: 0.25 becomes 250000 microseconds.
        double start = 0.0;
        curl_easy_getinfo (handle, CURLINFO_STARTTRANSFER_TIME, &start);
        response.start_transfer_us = (std::int64_t) (start * 1000000.0);
    }
    curl_slist_free_all (headers);

    // No lock is held here, so a completion may start further requests. After a cancel it is
    // skipped, and the request ends silently.
    if (! manager->cancelled.load())
    {
        req->path = relativePath;
        completion (req.get(), response);
    }
    // Releases what the callbacks captured before the manager learns of the end. workerDone() must
    // stay last, because the manager then joins this thread and frees the worker.
    completion = nullptr;
    writer = nullptr;
    manager->workerDone (id);
}

void HttpClient::Manager::start (std::unique_ptr<request> req, ChunkWriter writer, Completion completion, bool isDownload)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A request given while cancelled or stopping is dropped, and its completion is not called.
    if (cancelled.load() || stopping.load())
        return;
    auto worker = std::make_unique<Worker>();
    worker->id = nextId;
    nextId = nextId == INT_MAX ? 1 : nextId + 1;
    worker->manager = this;
    worker->req = std::move (req);
    worker->writer = std::move (writer);
    worker->completion = std::move (completion);
    worker->isDownload = isDownload;
    auto* raw = worker.get();
    workers.push_back (std::move (worker));
    // The lock is held until `thread` is assigned: a worker that finishes at once waits in
    // workerDone(), so the manager cannot try to join too early.
    raw->thread = std::thread ([raw] { raw->run(); });
}

void HttpClient::Manager::run()
{
    lowerPriority ("bp-sdk http manager");
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        finishedSignal.wait (guard, [this] { return ! finished.empty(); });
        const int id = finished.front();
        finished.pop_front();
        if (id == 0)
            break;
        for (auto it = workers.begin(); it != workers.end(); ++it)
            if ((*it)->id == id)
            {
                auto worker = std::move (*it);
                workers.erase (it);
                // Joining and curl's cleanup run unlocked so that start() and the setters are not
                // held up. The iterator is gone after erase(), so the loop has to end with the
                // break.
                guard.unlock();
                worker->thread.join();
                worker.reset();
                guard.lock();
                break;
            }
    }
    auto remaining = std::move (workers);
    // The remaining workers still take the lock in workerDone(), so joining them with it held
    // would deadlock. start() adds no more once `stopping` is set.
    guard.unlock();
    for (auto& worker : remaining)
        worker->thread.join();
}

HttpClient::HttpClient (std::string baseUrl, long timeoutSeconds) : manager (std::make_unique<Manager>())
{
    static std::once_flag curlOnce;
    // curl's global setup belongs to the process, so it runs once, before the first handle,
    // however many clients are made.
    std::call_once (curlOnce, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    manager->baseUrl = std::move (baseUrl);
    manager->timeoutSeconds = timeoutSeconds;
    manager->thread = std::thread ([this] { manager->run(); });
}

HttpClient::~HttpClient()
{
    {
        // A running download stops at its next chunk, but other requests run to their end or
        // timeout, and the join below waits for them.
        const std::lock_guard<std::mutex> guard (manager->lock);
        manager->stopping.store (true);
        manager->cancelled.store (true);
        manager->finished.push_back (0);
        manager->finishedSignal.notify_one();
    }
    manager->thread.join();
}

void HttpClient::send (std::unique_ptr<request> req, Completion completion)
{
    manager->start (std::move (req), nullptr, std::move (completion), false);
}

void HttpClient::download (std::unique_ptr<request> req, ChunkWriter writer, Completion completion)
{
    manager->start (std::move (req), std::move (writer), std::move (completion), true);
}

void HttpClient::add_default_header (const std::string& line)
{
    const auto colon = line.find (':');
    if (colon == std::string::npos)
        return;
    const std::lock_guard<std::recursive_mutex> guard (manager->headerLock);
    // emplace() keeps the first value given for a name. "Accept: text/html" is stored as "Accept"
    // and " text/html", so the worker's plain colon restores the line.
    manager->sharedHeaders.emplace (line.substr (0, colon), line.substr (colon + 1));
}

void HttpClient::set_authorization (const std::string& value)
{
    const std::lock_guard<std::recursive_mutex> guard (manager->headerLock);
    // Erased first because emplace() does not overwrite. One lock spans both steps, so no worker
    // builds its headers in between.
    manager->sharedHeaders.erase ("Authorization");
    manager->sharedHeaders.emplace ("Authorization", value);
}

void HttpClient::clear_authorization()
{
    const std::lock_guard<std::recursive_mutex> guard (manager->headerLock);
    manager->sharedHeaders.erase ("Authorization");
}

void HttpClient::set_debug_callback (DebugFunction function, void* user)
{
    const std::lock_guard<std::mutex> guard (manager->lock);
    // Reaches workers that have not yet read their settings. The function is called on worker
    // threads, possibly several at once, and `user` must stay valid for their transfers.
    manager->debugFunction = function;
    manager->debugData = user;
}

void HttpClient::cancel_all()
{
    const std::lock_guard<std::mutex> guard (manager->lock);
    // Returns without waiting. Downloads notice the flag at their next chunk, other requests only
    // when their transfer is over.
    manager->cancelled.store (true);
}

void HttpClient::resume()
{
    const std::lock_guard<std::mutex> guard (manager->lock);
    // A request from before the cancel that is still running delivers its completion if it ends
    // after this, as the flag is read again at the end.
    manager->cancelled.store (false);
}

void HttpClient::set_low_speed_limit (long bytesPerSecond)
{
    const std::lock_guard<std::mutex> guard (manager->lock);
    manager->lowSpeedLimit = bytesPerSecond;
}

void HttpClient::set_low_speed_time (long seconds)
{
    const std::lock_guard<std::mutex> guard (manager->lock);
    manager->lowSpeedTime = seconds;
}

// The reference stays valid for as long as the client exists.
const std::string& HttpClient::base_url() const { return manager->baseUrl; }

} // namespace beatport
