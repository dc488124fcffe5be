#pragma once

#include "Config.h"

#include <atomic>
#include <cstdint>

namespace beatport
{

class request;
struct json;

enum userState : std::int32_t
{
    loggedOut = 0,
    refreshing = 1,
    loggedIn = 2,
    offlineUser = 3
};

enum partnerEvent : int
{
    loginSuccess = 0,
    loginRequired = 1,
    loginFailed = 3,
    stopPlayback = 4,
    loggedOutPage = 5
};

namespace query
{
enum status : int
{
    ok = 0,
    loginRequired = 1,
    refreshingUser = 2,
    cannotConnect = 3,
    outOfMemory = 4,
    diskError = 5,
    badRequest = 6,
    abandoned = 7,
    forbidden = 8,
    notFound = 9,
    otherError = 10,
    offline = 11
};
// The status's own text, or null.
const char* text (status value);
} // namespace query

namespace load
{
enum status : int
{
    complete = 0,
    progress = 1,
    refused = 2,
    refreshing = 3,
    openFailed = 5,
    tooManyReaders = 6,
    diskFailure = 9,
    notFound = 10,
    failed = 11,
    aborted = 14
};
} // namespace load

class client;

using PartnerCallback = void (*) (client*, void* user, partnerEvent event, const char* text);
using QueryCallback = void (*) (client*, void* user, request*, query::status, const char* text, json*, const char* next,
                                const char* previous, int count, int per_page, int page, int pages);
using ReaderCallback = void (*) (client*, void* user, long long trackId, load::status, int value, int value2, void* reader);

// The one object through which the application uses the Beatport partner
// API: log-in (OAuth 2 authorisation code, silent refresh of a remembered
// user, offline fall-back to the stored account), queries with paging,
// readers over track files still being fetched, play reports, and pages of
// the user's playlists.
//
// The refresh token lives in the secret store (a 0700 folder "secrets" in
// the data folder); every other file of the client is 0600 in 0700 folders.
//
// Threads: construct and destroy on an application thread, never inside a
// callback of this client. Every call except start_login, login_with_code,
// read and report_position takes the client's recursive lock. Replies,
// log-in results and "Stop playback." come on HTTP worker threads with the
// lock held; event 1 from start_login and event 5 from logout come on the
// caller's thread. read() may run on any thread (one thread per reader);
// report_position() never blocks or allocates.
class client
{
public:
    static constexpr const char* kVersion = "v2.6.2";
    static constexpr const char* kUserAgent = "User-Agent: zovovevoziz/v2.6.2";

    client (int environment, const char* clientId, PartnerCallback callback, void* user, const char* redirectUri,
            const char* dataFolder);
    // The same with settings of the application's own ("api_url",
    // "http_timeout", "debug_networking", ...); its environment is ignored.
    client (int environment, const char* clientId, PartnerCallback callback, void* user, const char* redirectUri,
            const char* dataFolder, PartnerConfig settings);
    ~client();

    client (const client&) = delete;
    client& operator= (const client&) = delete;

    void start_login();
    void login_with_code (const char* code);
    void logout();
    void* query (QueryCallback callback, void* user, request* request);

    void* open_reader (ReaderCallback callback, void* user, long long trackId);
    int read (void* reader, void* destination, int offset, int length, unsigned char* finished);
    void close_reader (void* reader);
    void move_to_cache (long long trackId);
    int deck_limit();
    void report_position (void* reader, int positionMs);

    // Queues a request for a page (from 1) of a playlist's tracks, or of the
    // user's playlists for id 0; answered through `callback` from the
    // playlist manager's threads. False when no user is loaded.
    bool playlist_page (long long playlistId, unsigned page, QueryCallback callback, void* user);

    // Read without a lock by the application (see userState).
    // Relaxed loads are enough: the value carries no data with it.
    std::atomic<std::int32_t> user_state { loggedOut };

    struct details;

private:
    details* d = nullptr;
};

} // namespace beatport
