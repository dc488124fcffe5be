#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

// How every transfer of the system is bounded and verified. Set once at
// start-up from the settings; requests read a copy.
struct UrlSettings
{
    // A PEM file of certificate authorities to trust instead of the system's
    // store; empty for the system's store.
    std::string caFile;
    // Time allowed to connect (and finish the TLS handshake), ms.
    long connectTimeoutMs = 10000;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds
    // seconds is abandoned, so a silent server never holds a caller forever.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    // Upper bound of a whole transfer, ms.
    long totalTimeoutMs = 300000;
};

struct UrlRequest
{
    std::string method = "GET"; // GET, POST, PUT, DELETE or HEAD
    std::string url;
    std::vector<std::string> headers; // "Name: value" lines without line breaks
    std::string body;                 // sent for POST and PUT
    // When not empty, the POST or PUT body is read from this file as it is
    // sent (never held in memory whole) instead of `body`.
    std::string bodyFile;
    // Called on the transfer's thread as the body goes out: bytes sent so
    // far and the body's size.
    std::function<void (std::int64_t sent, std::int64_t total)> onSent;
    // A connect time-out of the request's own, ms; 0 takes the settings'.
    long connectTimeoutMs = 0;
    // A bound of the request's own on the whole transfer, ms, when shorter
    // than the settings'; 0 takes the settings'.
    long totalTimeoutMs = 0;
    // At most this many body bytes are kept; a longer body ends the transfer
    // there (UrlResponse::truncated).
    std::size_t maxBodyBytes = 64u << 20;
    // Set by another thread to end the transfer at once.
    const std::atomic<bool>* abort = nullptr;
};

struct UrlResponse
{
    // The HTTP status, or -1 when no response arrived (refused, unreachable,
    // not allowed, TLS verification failed, timed out before the status).
    long status = -1;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // names as sent
    bool truncated = false; // the body stopped at maxBodyBytes
    bool complete = false;  // the transfer ended normally
    std::string error;      // why it did not, for diagnostics (no URL in it)

    // The value of the first header of that name (any case), or empty.
    std::string header (const std::string& name) const;
};

// Runs HTTP(S) requests with libcurl. Every transfer is set up by
// configure(), which the system's other web clients call as well:
// - only https, and plain http to 127.0.0.1 (a local test server); any
//   other URL is refused before anything is sent;
// - the peer's certificate and host name are verified (a CA file from the
//   settings replaces the system's store);
// - redirects are not followed (the caller sees 3xx);
// - connection, stall and total time are bounded.
//
// Threads: any thread except the audio thread; perform() blocks its caller
// for the transfer. The settings are guarded by a lock.
class UrlSession
{
public:
    static void setSettings (const UrlSettings& settings);
    static UrlSettings getSettings();

    // Whether a request to `url` may be sent at all (scheme and host rule).
    static bool isAllowed (const std::string& url);

    // The origin ("scheme://host[:port]", lower case) of a URL, or empty.
    static std::string originOf (const std::string& url);

    static UrlResponse perform (const UrlRequest& request);

    // perform() with the body written to the file at `path` (created or
    // replaced) instead of the response; maxBodyBytes caps the file, a
    // longer body ends the transfer (truncated). The caller removes the file.
    static UrlResponse download (const UrlRequest& request, const std::string& path);

    // Applies the verification, protocol and time bounds to a libcurl easy
    // handle (a CURL*); for clients that drive their own handles.
    static void configure (void* curlHandle, const UrlSettings& settings, long connectTimeoutMs = 0);

    // Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~.
    static std::string encode (const std::string& text);

    // "a=1&b=2" from name and value pairs, both encoded.
    static std::string formEncode (const std::vector<std::pair<std::string, std::string>>& fields);

private:
    static UrlResponse run (const UrlRequest& request, std::FILE* file);
};

} // namespace platform
