#pragma once

#include "Request.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace beatport
{

// What a transfer ended with.
struct Response
{
    // The HTTP status when the transfer completed, otherwise libcurl's
    // error code (6 host not resolved, 7 no connection, 23 cancelled or
    // refused by the writer, 28 time-out).
    int status = 0;
    std::string status_text;
    bool ok = false; // 100 <= status <= 399
    std::string body;
    std::vector<std::string> headers; // every received line, line ends kept
    std::string effective_url;
    std::int64_t start_transfer_us = 0;

    static std::string textOf (int status);
};

// The partner client's transport: each request is one blocking libcurl
// transfer on a worker thread of its own ("Beatport HTTP worker"), whose
// completion runs on that thread; a manager thread ("bp-sdk http manager")
// joins finished workers. Every transfer is set up by the system's shared
// URL set-up (verified TLS, plain http only to 127.0.0.1), then bounded by
// the client's time-out and low-speed limits. Shared headers (user agent,
// device id, the Authorization value) go first, in name order, then the
// request's own. POST parameters travel as a form body, JSON bodies whole.
//
// Threads: every method may be called from any thread; completions and
// chunk writers run on the worker threads, several at a time.
class HttpClient
{
public:
    using Completion = std::function<void (request*, Response&)>;
    // (data, size, bytes received after this chunk, total announced or 0);
    // returns the bytes accepted: anything but `size` aborts the transfer.
    using ChunkWriter = std::function<std::size_t (const char*, std::size_t, std::size_t, std::size_t)>;
    using DebugFunction = int (*) (void* handle, int type, char* data, std::size_t size, void* user);

    HttpClient (std::string baseUrl, long timeoutSeconds);
    ~HttpClient();

    HttpClient (const HttpClient&) = delete;
    HttpClient& operator= (const HttpClient&) = delete;

    void send (std::unique_ptr<request> request, Completion completion);
    // `request->path` is a whole URL; no base URL, no Authorization header.
    // The length is asked for first (HEAD); when none is announced, the
    // GET's own length is passed instead.
    void download (std::unique_ptr<request> request, ChunkWriter writer, Completion completion);

    // "Name: value"; the first value of a name wins.
    void add_default_header (const std::string& line);
    void set_authorization (const std::string& value);
    void clear_authorization();
    void set_debug_callback (DebugFunction function, void* user);
    void cancel_all();
    void resume();
    void set_low_speed_limit (long bytesPerSecond);
    void set_low_speed_time (long seconds);

    const std::string& base_url() const;

private:
    struct Manager;
    struct Worker;
    std::unique_ptr<Manager> manager;
};

} // namespace beatport
