/*
 * Carries out HTTP requests with libcurl, blocking the calling thread until the transfer ends.
 * perform and download both go through run, which checks the URL, takes a copy of the shared
 * settings, sets up a fresh handle and points libcurl's callbacks at one Transfer. The callbacks
 * fill the response or the file while the transfer runs, and they can end it early through their
 * return values. Failures that run meets are described in the response's error text. The encoding
 * functions stand apart and touch no shared state.
 */
#include "UrlSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace platform
{

namespace
{
// Guards currentSettings. Readers get a copy, so a transfer under way keeps the settings it
// started with.
std::mutex settingsLock;
UrlSettings currentSettings;

// libcurl's global set-up must come before its other calls; call_once also makes threads that
// arrive together wait until it is done.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

struct UrlParts
{
    std::string scheme, host, port;
};

bool splitUrl (const std::string& url, UrlParts& parts)
{
    initialiseCurlOnce();
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return false;
    bool ok = curl_url_set (handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto take = [&] (CURLUPart part, std::string& out, bool required)
    {
        // curl_url_get hands over an allocated string, which has to be released with curl_free
        // once copied.
        char* value = nullptr;
        if (curl_url_get (handle, part, &value, 0) == CURLUE_OK && value != nullptr)
        {
            out = lowerCase (value);
            curl_free (value);
        }
        else if (required)
            ok = false;
    };
    if (ok)
    {
        take (CURLUPART_SCHEME, parts.scheme, true);
        take (CURLUPART_HOST, parts.host, true);
        take (CURLUPART_PORT, parts.port, false);
    }
    curl_url_cleanup (handle);
    return ok;
}

// What the callbacks share during one run. It lives on run's stack and only points at the request
// and response, so it must outlast curl_easy_perform.
struct Transfer
{
    const UrlRequest* request = nullptr;
    UrlResponse* response = nullptr;
    // When set, the body goes to this file instead of the response.
    std::FILE* file = nullptr;
    // Counts the bytes put into the file, since the response's body stays empty then and cannot
    // serve as the measure.
    std::size_t written = 0;
    // The request body's file, when it comes from one.
    std::FILE* bodyFile = nullptr;
    // Starts below any real count, so the first report passes even when it is 0.
    curl_off_t lastSent = -1;
};

size_t onReadBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const size_t got = std::fread (data, 1, size * count, transfer.bodyFile);
    // fread gives 0 both at the end and on an error. Returning 0 tells libcurl the body is
    // finished, so an error has to abort instead.
    return got == 0 && std::ferror (transfer.bodyFile) ? CURL_READFUNC_ABORT : got;
}

// Returning anything but the number of bytes offered makes libcurl stop with a write error. With a
// limit of 10, 8 bytes held and a chunk of 5, the body in memory is filled up to 10, while a file
// stays at 8 because the chunk is dropped whole.
size_t onBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const size_t bytes = size * count;
    if (transfer.file != nullptr)
    {
        // The min keeps this unsigned subtraction from wrapping round to a huge room.
        const size_t room = transfer.request->maxBodyBytes - std::min (transfer.written, transfer.request->maxBodyBytes);
        if (bytes > room)
        {
            transfer.response->truncated = true;
            return 0;
        }
        if (std::fwrite (data, 1, bytes, transfer.file) != bytes)
            return 0;
        transfer.written += bytes;
        return bytes;
    }
    auto& body = transfer.response->body;
    const size_t room = transfer.request->maxBodyBytes - std::min (body.size(), transfer.request->maxBodyBytes);
    if (bytes > room)
    {
        body.append (data, room);
        transfer.response->truncated = true;
        return 0; // ends the transfer
    }
    body.append (data, bytes);
    return bytes;
}

// libcurl passes one header line per call, with its line ending and no terminating zero, hence the
// copy by length. "Content-Type: text/html" is stored as the name and "text/html"; a value of
// blanks only becomes empty.
size_t onHeader (char* data, size_t size, size_t count, void* user)
{
    auto& response = *static_cast<Transfer*> (user)->response;
    const size_t bytes = size * count;
    std::string line (data, bytes);
    while (! line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.rfind ("HTTP/", 0) == 0)
        response.headers.clear(); // a new response (after 100 Continue)
    else if (const auto colon = line.find (':'); colon != std::string::npos)
    {
        auto value = line.substr (colon + 1);
        value.erase (0, value.find_first_not_of (" \t"));
        response.headers.emplace_back (line.substr (0, colon), value);
    }
    return bytes;
}

// libcurl calls this even while no data moves, so the abort flag can end a stalled transfer too. A
// non-zero return makes curl_easy_perform fail.
int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow)
{
    auto& transfer = *static_cast<Transfer*> (user);
    if (transfer.request->onSent && upTotal > 0 && upNow != transfer.lastSent)
    {
        transfer.lastSent = upNow;
        transfer.request->onSent ((std::int64_t) upNow, (std::int64_t) upTotal);
    }
    const auto* abort = transfer.request->abort;
    // Relaxed is enough: the flag carries no data, only "stop".
    return abort != nullptr && abort->load (std::memory_order_relaxed) ? 1 : 0;
}
} // namespace

// Names match without regard to case and the first match wins. An absent header and an empty one
// both give an empty string.
std::string UrlResponse::header (const std::string& name) const
{
    const auto wanted = lowerCase (name);
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == wanted)
            return value;
    return {};
}

void UrlSession::setSettings (const UrlSettings& settings)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    currentSettings = settings;
}

UrlSettings UrlSession::getSettings()
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    return currentSettings;
}

bool UrlSession::isAllowed (const std::string& url)
{
    UrlParts parts;
    if (! splitUrl (url, parts))
        return false;
    if (parts.scheme == "https")
        return true;
    return parts.scheme == "http" && parts.host == "127.0.0.1";
}

// The port appears only when the URL spells one out. An unreadable URL gives an empty string.
std::string UrlSession::originOf (const std::string& url)
{
    UrlParts parts;
    if (! splitUrl (url, parts))
        return {};
    auto origin = parts.scheme + "://" + parts.host;
    if (! parts.port.empty())
        origin += ":" + parts.port;
    return origin;
}

void UrlSession::configure (void* curlHandle, const UrlSettings& settings, long connectTimeoutMs)
{
    auto* curl = static_cast<CURL*> (curlHandle);
    curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as an ordinary response. Following it here would reach a
    // URL that isAllowed has not seen.
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (! settings.caFile.empty())
        curl_easy_setopt (curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs > 0 ? connectTimeoutMs : settings.connectTimeoutMs);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
    curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    // Keeps libcurl from using signals for its time-outs, which would not work well with several
    // threads.
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    // No proxy from the environment: a request goes where its URL says,
    // which is what the host rule above checked.
    curl_easy_setopt (curl, CURLOPT_PROXY, "");
}

UrlResponse UrlSession::perform (const UrlRequest& request)
{
    return run (request, nullptr);
}

// The file is opened, and so emptied, before the request is checked or sent: a refused or failed
// download still leaves a file behind.
UrlResponse UrlSession::download (const UrlRequest& request, const std::string& path)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
    {
        UrlResponse response;
        response.error = "the file cannot be written";
        return response;
    }
    auto response = run (request, file);
    // Buffered bytes may be written only at the close, so a full disk can first show here. An
    // earlier error text is kept.
    if (std::fclose (file) != 0 && response.error.empty())
    {
        response.complete = false;
        response.error = "the file cannot be written";
    }
    return response;
}

UrlResponse UrlSession::run (const UrlRequest& request, std::FILE* file)
{
    UrlResponse response;
    if (! isAllowed (request.url))
    {
        response.error = "refused: only https, or http to 127.0.0.1";
        return response;
    }

    initialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        response.error = "no transfer handle";
        return response;
    }

    Transfer transfer { &request, &response, file };
    const auto settings = getSettings();
    configure (curl, settings, request.connectTimeoutMs);
    // With settings of 30000 ms, a request for 60000 gets 30000 and one for 5000 gets 5000.
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, std::min (request.totalTimeoutMs, settings.totalTimeoutMs));
    curl_easy_setopt (curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt (curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this neither onSent nor the abort flag would
    // work.
    curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);

    // A body file takes precedence over request.body, and goes out as a POST unless the method is
    // PUT.
    if (! request.bodyFile.empty())
    {
        transfer.bodyFile = std::fopen (request.bodyFile.c_str(), "rb");
        if (transfer.bodyFile == nullptr || std::fseek (transfer.bodyFile, 0, SEEK_END) != 0)
        {
            if (transfer.bodyFile != nullptr)
                std::fclose (transfer.bodyFile);
            curl_easy_cleanup (curl);
            response.error = "the body file cannot be read";
            return response;
        }
        const long size = std::ftell (transfer.bodyFile);
        std::rewind (transfer.bodyFile);
        curl_easy_setopt (curl, CURLOPT_POST, 1L);
        curl_easy_setopt (curl, CURLOPT_READFUNCTION, onReadBody);
        curl_easy_setopt (curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) std::max (0L, size));
        // The POST set-up still supplies the body; only the method word changes.
        if (request.method == "PUT")
            curl_easy_setopt (curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    else if (request.method == "POST" || request.method == "PUT")
    {
        curl_easy_setopt (curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt (curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.size());
        if (request.method == "PUT")
            curl_easy_setopt (curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    else if (request.method == "HEAD")
        curl_easy_setopt (curl, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET")
        curl_easy_setopt (curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    curl_slist* headers = nullptr;
    for (const auto& line : request.headers)
        headers = curl_slist_append (headers, line.c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    headers = curl_slist_append (headers, "Expect:");
    // The list is not copied either, so it is freed only after the transfer.
    curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);

    // libcurl's own account of a failure (the certificate problem, the
    // refused connection, the time-out) beside the code's text.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt (curl, CURLOPT_ERRORBUFFER, detail);
    const CURLcode code = curl_easy_perform (curl);
    long status = 0;
    curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = status > 0 ? status : -1;
    response.complete = code == CURLE_OK;
    // Reaching the size limit is not reported as an error: complete is false, truncated is true
    // and the error stays empty.
    if (code != CURLE_OK && ! (code == CURLE_WRITE_ERROR && response.truncated))
    {
        response.error = curl_easy_strerror (code);
        if (detail[0] != '\0')
            response.error += std::string (": ") + detail;
    }

    curl_slist_free_all (headers);
    curl_easy_cleanup (curl);
    if (transfer.bodyFile != nullptr)
        std::fclose (transfer.bodyFile);
    return response;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. "/" is 0x2F:
// the high half picks '2' and the low half 'F', giving "%2F". The reserve covers the case where
// every byte is escaped.
std::string UrlSession::encode (const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve (text.size() * 3);
    for (unsigned char c : text)
    {
        if (std::isalnum (c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += (char) c;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Fields keep their order, and repeated names are kept. ("a", "1 2") and ("b", "") give
// "a=1%202&b=", with a space as %20 rather than "+".
std::string UrlSession::formEncode (const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields)
    {
        if (! out.empty())
            out += '&';
        out += encode (name) + "=" + encode (value);
    }
    return out;
}

} // namespace platform
