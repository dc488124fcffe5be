/*
 * Logs a Beatport user in, holds that user's session and sends the application's queries with its
 * access token. Log-in is a chain of transport callbacks: token reply, account reply, then
 * loadUser, which builds the databases, assets, playlists and analytics; when the token request
 * fails for a remembered user, the stored account is loaded instead. A query answered with 401 can
 * be parked while the token is refreshed, then sent again. Session data is guarded by the
 * recursive lock in sync, and callbacks give up once sync is stopped. Teardown leaves sync stopped
 * until the next log-in resumes it.
 */
#include "Client.h"

#include "AssetManager.h"
#include "DataStore.h"
#include "EventStore.h"
#include "FileHelpers.h"
#include "Json.h"
#include "PagingFields.h"
#include "PlaybackAnalytics.h"
#include "PlaylistManager.h"
#include "Services.h"
#include "ThreadSynchronizer.h"

#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <fmt/format.h>
#include <pthread.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace beatport
{

// A status without a case here gives null, so code that passes the text on to a callback may pass
// null.
const char* query::text (status value)
{
    switch (value)
    {
        case loginRequired: return "Login required.";
        case refreshingUser: return "Refreshing user, try again later.";
        case cannotConnect: return "Can't connect to Beatport.";
        case outOfMemory: return "Out of memory.";
        case diskError: return "Disk read/write error.";
        case abandoned: return "401 Not Authorized (not authenticated)";
        case forbidden: return "403 Forbidden (user does not have rights)";
        case notFound: return "404 Not Found";
        default: return nullptr;
    }
}

namespace
{
constexpr const char* kLoginSuccess = "Login success.";
constexpr const char* kTokenParseFailed = "Token response parse failed.";
constexpr const char* kTokenInvalid = "Token response invalid.";
constexpr const char* kCredentials = "Failed to login, check your credentials or user subscription plan!";
constexpr const char* kUnknownError = "Failed to login due to unknown error, please report this issue!";
constexpr const char* kProfileParseFailed = "Profile parse failed.";
constexpr const char* kProfileUpdateFailed = "Profile update failed.";
constexpr const char* kMigrationFailed = "Failed to migrate database.";

// Writing, reading and removing the refresh token all go through this name; a change to the format
// would orphan tokens already stored.
std::string refreshSecretName (long long userId) { return "beatport-refresh-" + std::to_string (userId); }

// A decimal user id, or 0 when the text is not one.
long long parseUserId (const std::string& text)
{
    // Eighteen digits stay below 10^18, which fits a long long, so the sum below can't overflow.
    // "42" goes 0, 4, 42; "-5" and "4a" give 0, and so does "0", which callers therefore treat as
    // no user.
    if (text.empty() || text.size() > 18)
        return 0;
    long long id = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        id = id * 10 + (c - '0');
    }
    return id;
}

// One query on its way. The reply handler and, during a token refresh, pendingQuery share
// ownership, so the record lives until the last of them lets go.
struct QueryRecord
{
    QueryCallback callback = nullptr;
    void* user = nullptr;
    std::unique_ptr<request> parked; // a copy to send again after a refresh
    // The pointer that client::query returns points at this byte. A value other than 0 makes
    // deliver drop a successful reply and report a failed one as abandoned.
    unsigned char abandon = 0;
};

// What belongs to one logged-in user. The asset and playlist managers hold references to the
// databases declared before them. Assigning a fresh UserSession replaces members in declaration
// order, which would free a database before its manager, so teardown resets the managers first.
struct UserSession
{
    long long userId = 0;
    std::string username;
    json_unique_ptr account;
    std::string userFolder, eventFolder, playlistFolder, trackFolder;
    int deckLimit = 0;
    AssetManager::Grants grants;
    std::unique_ptr<DataStore> userDatabase;
    std::unique_ptr<EventStore> eventStore;
    std::unique_ptr<AssetManager> assets;
    std::unique_ptr<DataStore> playlistDatabase;
    std::unique_ptr<PlaylistManager> playlists;
};

// Works on the calling thread, so the thread has to call it on itself. Setting SCHED_OTHER takes
// it off a real-time policy it may have inherited from the thread that started it.
void nameThisThread (const char* name)
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_min (SCHED_OTHER);
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameter);
    pthread_setname_np (pthread_self(), name);
}
} // namespace

struct client::details
{
    os::thread_synchronizer sync;
    client* owner;
    std::string deviceId;
    std::string refreshToken;
    Services services;
    std::shared_ptr<QueryRecord> pendingQuery;
    // dataFolder must stay declared before secrets: members are initialised in declaration order,
    // and the path of secrets is built from it.
    std::string clientId, redirectUri, dataFolder;
    PartnerCallback callback;
    void* user;
    UserSession session;
    platform::SecretStore secrets;
    std::unique_ptr<PlaybackAnalytics> analytics;
    // The analytics that position reports go to, without a lock: set after
    // they are built (release), cleared before they are destroyed.
    std::atomic<PlaybackAnalytics*> reportsTo { nullptr };
    // Position reports under way (the audio thread's): the teardown waits
    // for them after clearing reportsTo, so none reaches freed analytics.
    // Sequentially consistent with reportsTo: either a report sees it
    // cleared, or the teardown sees the report counted.
    std::atomic<int> reporting { 0 };
    std::thread background;
    // True from the start of the thread until teardown has joined it, even if the loop has already
    // returned. Assigning a new thread to a std::thread that is still joinable would end the
    // process.
    bool backgroundRunning = false;

    details (client* owner, const char* id, PartnerCallback cb, void* userPointer, const char* redirect, const char* folder, PartnerConfig config)
        : owner (owner), services (config), clientId (id != nullptr ? id : ""), redirectUri (redirect != nullptr ? redirect : ""),
          dataFolder (folder != nullptr ? folder : ""), callback (cb), user (userPointer),
          secrets (juce::File (juce::String (os::join (dataFolder, "secrets"))))
    {
        // The folder has to exist before the device id is written. The id is made once and read
        // back from d.txt on later runs, so the service sees the same device; if the write fails,
        // it lasts only as long as this client.
        os::make_folder (dataFolder);
        const auto deviceFile = os::join (dataFolder, "d.txt");
        if (! os::read_file (deviceFile, deviceId))
        {
            deviceId = os::uuid();
            os::write_file (deviceFile, deviceId);
        }
        services.http.set_low_speed_limit ((long) services.config.getUint64 (Config::http_low_speed_rate, 1000));
        services.http.set_low_speed_time ((long) services.config.getUint64 (Config::http_low_speed_timeout, 10));
        services.http.add_default_header (kUserAgent);
        services.http.add_default_header ("X-LINK-DEVICE-ID: " + deviceId);
    }

    const std::string& apiUrl() const { return services.config.str (Config::api_url); }
    const PartnerLog::Logger& log() const { return services.logger; }

    // The text may belong to a local string of the caller, as the log-in URL does, so the
    // application must copy it to keep it. Most callers hold the client's lock here; the lock is
    // recursive, so the callback may call back into the client on the same thread.
    void event (partnerEvent kind, const char* text)
    {
        if (callback != nullptr)
            callback (owner, user, kind, text);
    }

    // The state can be read without the lock, and relaxed order passes on nothing but the value
    // itself. Session data that goes with a state must still be read under sync.lock.
    void setState (userState state) { owner->user_state.store (state, std::memory_order_relaxed); }
    userState state() const { return (userState) owner->user_state.load (std::memory_order_relaxed); }

    std::string authorizeUrl()
    {
        const auto state = platform::WebLogin::shared().beginPage().toStdString();
        return fmt::format ("{}/auth/o/authorize/?client_id={}&response_type=code&redirect_uri={}&state={}", apiUrl(),
                            platform::UrlSession::encode (clientId), platform::UrlSession::encode (redirectUri), state);
    }

    // The state becomes loggedOut before the event, because login_with_code does nothing in
    // another state and the application may call it from inside the callback.
    void interactiveLogin()
    {
        setState (loggedOut);
        const auto url = authorizeUrl();
        event (loginRequired, url.c_str());
    }

    // Builds the body for both grants. With "authorization_code", "code" and "abc" it holds
    // client_id, code=abc, redirect_uri and grant_type; a refresh leaves redirect_uri out. OAuth
    // wants the redirect URI of a code exchange to equal the one in the authorize URL, and both
    // come from redirectUri.
    std::unique_ptr<request> tokenRequest (const char* grant, const char* key, const std::string& value)
    {
        auto token = std::make_unique<request> ("/auth/o/token/");
        token->method = request::post;
        token->add_param ("client_id", clientId);
        token->add_param (key, value);
        if (std::string (grant) == "authorization_code")
            token->add_param ("redirect_uri", redirectUri);
        token->add_param ("grant_type", grant);
        return token;
    }

    // Teardown comes first, so the application hears of the failure when the session is gone and
    // the state is loggedOut, and may start another log-in from the callback.
    void failLogin (const char* message)
    {
        teardown();
        event (loginFailed, message);
    }

    // --- log-in ---------------------------------------------------------

    // Data stored by an older minor version is forgotten before a token
    // request is sent; a refresh for a user forgotten so becomes a new
    // interactive log-in.
    void startOnlineLoginFlow (std::unique_ptr<request> token)
    {
        const auto versionFile = os::join (dataFolder, "v.txt");
        std::string stored;
        os::read_file (versionFile, stored);
        const std::string version = kVersion;
        // Cuts the version before its second dot: "3.2.1" gives "3.2". A stored "3.2.0" then
        // counts as the same minor version, and nothing is removed or rewritten; a stored "3.1.4",
        // or no v.txt at all, leads to the clean-up below.
        const auto minor = version.substr (0, version.find ('.', version.find ('.') + 1));
        bool forgotten = false;
        if (stored != version && stored.find (minor) == std::string::npos)
        {
            std::string remembered;
            if (os::read_file (os::join (dataFolder, "u.txt"), remembered) && ! remembered.empty())
            {
                // Removes the stored account and the refresh token, the two things start_login
                // needs for a silent log-in. The user's databases and track files stay.
                os::remove_file (os::join (os::join (dataFolder, remembered), "u.txt"));
                if (const auto id = parseUserId (remembered))
                    secrets.remove (refreshSecretName (id));
                forgotten = true;
            }
            if (os::write_file (versionFile, version) == 0)
                log()->warn ("Failed to save latest version {} to v.txt", version);
        }
        // Has to be read before the request is moved into send, since the pointer refers to a
        // parameter inside it.
        const std::string* grant = token->param ("grant_type");
        if (forgotten && grant != nullptr && *grant == "refresh_token")
        {
            os::remove_file (os::join (dataFolder, "u.txt"));
            session.userId = 0;
            refreshToken.clear();
            return interactiveLogin();
        }
        services.http.send (std::move (token), [this] (request* sent, Response& reply) { tokenReplied (sent, reply); });
    }

    // Sorts the token reply into four ways on: success asks for the account, a rejected refresh
    // token leads to a new interactive log-in, another 400 fails, and the remaining errors go
    // offline if a user is known. A 503 with user id 42 loads the stored account; after
    // login_with_code the id is 0, so the same 503 fails the log-in.
    void tokenReplied (request* sent, Response& reply)
    {
        auto guard = sync.acquire_if_running();
        if (! guard)
            return;
        if (reply.ok)
        {
            json_unique_ptr root (json_parse (reply.body.c_str()));
            if (root == nullptr)
                return failLogin (kTokenParseFailed);
            const json* access = json_get (root.get(), "access_token");
            const json* refresh = json_get (root.get(), "refresh_token");
            if (access == nullptr || refresh == nullptr || access->type != json::string || refresh->type != json::string)
                return failLogin (kTokenInvalid);
            if (access->stringValue != nullptr && access->stringValue[0] != 0)
                services.http.set_authorization (std::string ("Bearer ") + access->stringValue);
            // Kept only in memory for now. It is written to the secret store in storeAccount, once
            // the account reply has given the user id that its name is built from.
            refreshToken = refresh->stringValue != nullptr ? refresh->stringValue : "";
            services.http.send (std::make_unique<request> ("/my/account/"),
                                [this] (request*, Response& account) { accountReplied (account); });
            return;
        }
        if (reply.status == 400)
        {
            const std::string* grant = sent->param ("grant_type");
            json_unique_ptr root (json_parse (reply.body.c_str()));
            const json* error = json_get_string (root.get(), "error");
            if (grant != nullptr && *grant == "refresh_token" && error != nullptr && std::string (error->stringValue) == "invalid_grant")
            {
                // The service has refused this token for good, so it is deleted; otherwise the
                // next start_login would send it again.
                if (session.userId != 0)
                    secrets.remove (refreshSecretName (session.userId));
                return interactiveLogin();
            }
            return failLogin (kCredentials);
        }
        if (session.userId != 0)
            return offlineLogin();
        log()->warn ("Error while trying to fetch tokens, code: {}, message: {}", reply.status, reply.body);
        failLogin (kUnknownError);
    }

    void accountReplied (Response& reply)
    {
        auto guard = sync.acquire_if_running();
        if (! guard)
            return;
        if (! reply.ok)
            return failLogin (kProfileUpdateFailed);
        json_unique_ptr root (json_parse (reply.body.c_str()));
        if (root == nullptr || ! storeAccount (std::move (root), reply.body))
            return failLogin (kProfileParseFailed);
        loadUser (loggedIn);
    }

    // False when the reply has no numeric "id": nothing is stored then.
    bool storeAccount (json_unique_ptr root, const std::string& body)
    {
        const json* id = json_get_int (root.get(), "id");
        if (id == nullptr || id->intValue <= 0)
            return false;
        session.userId = id->intValue;
        if (const json* name = json_get_string (root.get(), "username"))
            session.username = name->stringValue;
        const auto grant = [&] (const char* key, int fallback) {
            const json* value = json_get_int (root.get(), key);
            return value != nullptr ? (int) value->intValue : fallback;
        };
        session.deckLimit = grant ("deck_limit", 1);
        session.grants.lockerCapacity = grant ("locker_capacity", 0);
        // Clamped to 0 to 3: an index of 7 becomes 3 and -1 becomes 0. A missing value counts as
        // 0.
        session.grants.qualityIndex = std::min (std::max (grant ("quality_index", 0), 0), 3);
        const json* full = json_get_bool (root.get(), "full_track");
        session.grants.fullTrack = full != nullptr && full->boolValue != 0;
        // At least one reader is allowed even when deck_limit is 0, while session.deckLimit keeps
        // the 0 that deck_limit() reports.
        session.grants.readerLimit = std::max (session.deckLimit, 1);
        session.grants.cacheCapacity = (int) services.config.getUint64 (Config::track_cache_size, 20);
        session.account = std::move (root);
        session.userFolder = os::join (dataFolder, std::to_string (session.userId));
        session.eventFolder = os::join (session.userFolder, "ev");
        session.playlistFolder = os::join (session.userFolder, "pl");
        session.trackFolder = os::join (session.userFolder, "tr");
        for (const auto* folder : { &session.userFolder, &session.eventFolder, &session.playlistFolder, &session.trackFolder })
            os::make_folder (*folder);
        // The body is stored as received, because offlineLogin parses this file with the same code
        // as a reply.
        os::write_file (os::join (session.userFolder, "u.txt"), body);
        secrets.write (refreshSecretName (session.userId), refreshToken);
        return true;
    }

    // Loads the user from the account file of the last log-in. tokenReplied already holds the lock
    // when it calls this; taking it again works because the mutex is recursive.
    void offlineLogin()
    {
        auto guard = sync.acquire_if_running();
        if (! guard)
            return;
        std::string body;
        json_unique_ptr root;
        if (os::read_file (os::join (os::join (dataFolder, std::to_string (session.userId)), "u.txt"), body))
            root.reset (json_parse (body.c_str()));
        if (root == nullptr || ! storeAccount (std::move (root), body))
            return failLogin (kProfileParseFailed);
        loadUser (offlineUser);
    }

    // --- the session ----------------------------------------------------

    void loadUser (userState target)
    {
        setState (target);
        if (os::write_file (os::join (dataFolder, "u.txt"), std::to_string (session.userId)) == 0)
            log()->warn ("Failed to save last user {}", session.userId);
        const auto databasePath = os::join (session.userFolder, "sqlite3.db");
        const auto sizeLimit = services.config.getUint64 (Config::database_size_limit, 52428800);
        try
        {
            if (session.userDatabase == nullptr)
            {
                session.userDatabase = std::make_unique<DataStore> (log(), databasePath, sizeLimit);
                // Tracks recorded before schema 2 have no size, so the sizes are added from the
                // track folder before the AssetManager is built on this database.
                if (session.userDatabase->reached_version (2))
                {
                    log()->debug ("Adding size attribute to existing tracks");
                    if (! add_track_sizes (*session.userDatabase, session.trackFolder))
                    {
                        log()->warn ("Failed to add size attribute to existing tracks during migration to schema 2");
                        return failLogin (kMigrationFailed);
                    }
                }
            }
            if (session.assets == nullptr)
                session.assets = std::make_unique<AssetManager> (services, *session.userDatabase, sync, owner, session.trackFolder, session.grants);
            // A second DataStore on the same database file, so the playlist manager doesn't share
            // the asset manager's connection object.
            if (session.playlistDatabase == nullptr)
                session.playlistDatabase = std::make_unique<DataStore> (log(), databasePath, sizeLimit);
            if (session.playlists == nullptr)
                session.playlists = std::make_unique<PlaylistManager> (services, *session.playlistDatabase, session.playlistFolder, owner,
                                                                       [this] {
                                                                           const std::lock_guard<std::recursive_mutex> hold (sync.lock);
                                                                           return state() == offlineUser;
                                                                       });
        }
        catch (const std::exception& failure)
        {
            log()->error ("{}", failure.what());
            return failLogin (kMigrationFailed);
        }
        sync.stop();
        if (session.eventStore == nullptr)
            session.eventStore = std::make_unique<EventStore> (services, session.eventFolder, [this] { return state() == loggedIn; });
        if (analytics == nullptr)
        {
            // Raw pointers for the analytics to use. The event store must therefore outlive the
            // analytics, which teardown ensures by destroying the analytics first.
            auto* store = session.eventStore.get();
            auto* assets = session.assets.get();
            analytics = std::make_unique<PlaybackAnalytics> (
                services, [store] (const std::string& path, const std::string& payload) { store->store (path, payload); }, session.eventFolder,
                PlaybackAnalytics::Identity { deviceId, clientId, services.config.str (Config::client_version), kVersion },
                [this, assets] (void* reader) {
                    // Takes the lock directly, not through acquire_if_running, so the lookup also
                    // works while sync is stopped. Comparing the pointers under the lock keeps a
                    // late call off a destroyed AssetManager and gives it empty data instead.
                    const std::lock_guard<std::recursive_mutex> hold (sync.lock);
                    return session.assets.get() == assets ? assets->play_event_data (reader) : PlayEventData {};
                });
        }
        sync.resume();
        if (! backgroundRunning)
        {
            backgroundRunning = true;
            background = std::thread ([this] { backgroundLoop(); });
        }
        if (! analytics->running())
            analytics->start();
        reportsTo.store (analytics.get(), std::memory_order_release);
        session.eventStore->wake();
        if (pendingQuery != nullptr)
        {
            // Moved out before the query is sent, so pendingQuery is null again and a later 401
            // can park a query anew. The application gets the answer to its query and no
            // loginSuccess event. If the refresh ended offline, client::query answers at once with
            // the offline status.
            auto parked = std::move (pendingQuery);
            owner->query (parked->callback, parked->user, parked->parked.release());
        }
        else
            event (loginSuccess, kLoginSuccess);
    }

    // Runs `work` with the client's lock released once (joins of threads
    // that may be waiting for the lock).
    template <typename Work>
    void unlocked (Work&& work)
    {
        sync.lock.unlock();
        work();
        sync.lock.lock();
    }

    // Takes the session apart in dependency order and ends with the state loggedOut. The stored
    // account and token stay on disk, so a later start_login can log in silently; logoutTeardown
    // removes what that needs. Must be called with the lock held.
    void teardown()
    {
        // Stopped before the lock is released, so a callback that was waiting for it finds sync
        // stopped and returns without touching the session.
        sync.stop();
        unlocked ([this] {
            services.http.cancel_all();
            os::sleep_ms (100);
        });
        if (backgroundRunning)
        {
            // The loop takes the lock on each turn, so joining with the lock held could wait for
            // ever. It notices the stop only after its sleep, so this can take about a second.
            unlocked ([this] { background.join(); });
            backgroundRunning = false;
        }
        reportsTo.store (nullptr);
        while (reporting.load() != 0)
            std::this_thread::yield();
        // Moved into a local first: while the lock is released, other threads see a null pointer,
        // not analytics being destroyed. The analytics may still look up play data, which needs
        // the lock, so they go while unlocked and before session.assets.
        auto oldAnalytics = std::move (analytics);
        unlocked ([&] { oldAnalytics.reset(); });
        setState (loggedOut);
        session.assets.reset();
        auto oldPlaylists = std::move (session.playlists);
        auto oldEvents = std::move (session.eventStore);
        // The playlist manager asks for the state through a callback that takes the lock, so it is
        // destroyed with the lock free. Its database is still alive here and goes with the session
        // below.
        unlocked ([&] {
            oldPlaylists.reset();
            oldEvents.reset();
        });
        session = UserSession();
        services.http.clear_authorization();
        // Lets the transport send again after cancel_all, for the next log-in with the same
        // client.
        services.http.resume();
    }

    void logoutTeardown()
    {
        // Done before teardown, while requests can still be sent and the event store exists, and
        // with the lock released because the analytics' own lookup takes it.
        if (analytics != nullptr)
            unlocked ([this] { analytics->stop_for_logout(); });
        // A user folder is set only once an account has been stored, so the user id is valid here.
        // Both removals come before teardown, which clears the folder and the id.
        if (! session.userFolder.empty())
        {
            os::remove_file (os::join (dataFolder, "u.txt"));
            secrets.remove (refreshSecretName (session.userId));
        }
        teardown();
    }

    // --- queries --------------------------------------------------------

    void* send (QueryCallback callback, void* userPointer, std::unique_ptr<request> sent)
    {
        auto record = std::make_shared<QueryRecord>();
        record->callback = callback;
        record->user = userPointer;
        auto* flag = &record->abandon;
        services.http.send (std::move (sent), [this, record] (request* r, Response& reply) { queryReplied (record, r, reply); });
        return flag;
    }

    void queryReplied (const std::shared_ptr<QueryRecord>& record, request* sent, Response& reply)
    {
        auto guard = sync.acquire_if_running();
        if (! guard)
            return;
        query::status status = query::ok;
        if (reply.status == 401)
        {
            const auto current = state();
            if (current == loggedOut)
                status = query::loginRequired;
            else if (current == refreshing || pendingQuery != nullptr)
                status = query::refreshingUser;
            else
            {
                // The sent request belongs to the transport and is gone after this callback, so a
                // copy is parked. Only the first 401 starts a refresh: a second one that arrives
                // meanwhile finds the state refreshing, and its callback gets refreshingUser.
                record->parked = sent->clone();
                pendingQuery = record;
                setState (refreshing);
                sync.resume();
                startOnlineLoginFlow (tokenRequest ("refresh_token", "refresh_token", refreshToken));
                return;
            }
        }
        deliver (*record, sent, reply, status);
    }

    // Turns a reply into one callback call. The parsed JSON and the paging links are locals here,
    // so the pointers handed over are valid only during the callback and must be copied to be
    // kept. The status in given counts only for a 401; other failures are mapped from the reply,
    // such as 404 to notFound and 500 to otherError.
    void deliver (QueryRecord& record, request* sent, Response& reply, query::status given)
    {
        // A query sent without a callback wants no answer (as one refused
        // before it is sent gets none).
        if (record.callback == nullptr)
            return;
        json_unique_ptr root (json_parse (reply.body.c_str()));
        // HTTP status codes start at 100, so a smaller value means that no answer came from the
        // server. This is checked before the abandon flag, so an abandoned query hears of it too.
        if (reply.status < 100)
        {
            record.callback (owner, record.user, sent, query::cannotConnect, query::text (query::cannotConnect), nullptr, nullptr, nullptr, 0, 0, 0, 0);
            return;
        }
        if (reply.ok)
        {
            if (record.abandon != 0)
                return;
            // A successful reply that isn't JSON still counts as ok: the callback gets the raw
            // body and a null JSON pointer.
            if (root == nullptr)
            {
                record.callback (owner, record.user, sent, query::ok, reply.body.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
                return;
            }
            // For a paged reply the callback gets the "results" value and the page data; a reply
            // without "results" is passed on whole.
            const auto fields = PagingFields::parse (root.get(), apiUrl());
            json* results = json_get (root.get(), "results");
            record.callback (owner, record.user, sent, query::ok, reply.body.c_str(), results != nullptr ? results : root.get(),
                             fields.hasNext ? fields.next.c_str() : nullptr, fields.hasPrevious ? fields.previous.c_str() : nullptr,
                             fields.count, fields.per_page, fields.page, fields.pages);
            return;
        }
        query::status status = given;
        if (reply.status == 400)
            status = query::badRequest;
        else if (reply.status == 403)
            status = query::forbidden;
        else if (reply.status == 404)
            status = query::notFound;
        else if (reply.status != 401)
            status = query::otherError;
        if (record.abandon != 0)
            record.callback (owner, record.user, sent, query::abandoned, query::text (query::abandoned), nullptr, nullptr, nullptr, 0, 0, 0, 0);
        else
            record.callback (owner, record.user, sent, status, reply.body.c_str(), root.get(), nullptr, nullptr, 0, 0, 0, 0);
    }

    // --- heartbeat ------------------------------------------------------

    void backgroundLoop()
    {
        nameThisThread ("bp-sdk backgrounder");
        for (;;)
        {
            bool playing = false;
            {
                auto guard = sync.acquire_if_running();
                if (! guard || state() != loggedIn)
                    return;
                playing = analytics != nullptr && analytics->is_playing();
            }
            if (playing)
                sendHeartbeat();
            os::sleep_ms (1000);
        }
    }

    void sendHeartbeat()
    {
        static const std::string path = "/my/link/heartbeat/", header = "X-LINK-DEVICE-ID";
        auto beat = std::make_unique<request> (path);
        beat->headers.emplace_back (header, deviceId);
        services.http.send (std::move (beat), [this] (request*, Response& reply) {
            // A 409 is passed to the application as a request to stop playback; other replies,
            // failed ones included, are ignored, and the next turn simply tries again.
            auto guard = sync.acquire_if_running();
            if (guard && reply.status == 409)
                event (stopPlayback, "Stop playback.");
        });
    }
};

// Passes environment on unchanged, and the other constructor sets the flipped value again from it,
// so the flip takes effect once, not twice.
client::client (int environment, const char* clientId, PartnerCallback callback, void* user, const char* redirectUri, const char* dataFolder)
    : client (environment, clientId, callback, user, redirectUri, dataFolder, PartnerConfig { environment ^ 1, {} })
{
}

client::client (int environment, const char* clientId, PartnerCallback callback, void* user, const char* redirectUri, const char* dataFolder,
                PartnerConfig settings)
{
    // Flips the lowest bit, so 0 becomes 1 and 1 becomes 0. An environment already in settings is
    // overwritten; the constructor argument decides.
    settings.environment = environment ^ 1;
    d = new details (this, clientId, callback, user, redirectUri, dataFolder, std::move (settings));
}

// Sync is stopped before the lock is taken, so waiting callbacks give up. The inner scope releases
// the lock before d is deleted, because the mutex is part of d. A query still parked is dropped
// without an answer.
client::~client()
{
    d->sync.stop();
    {
        const std::lock_guard<std::recursive_mutex> hold (d->sync.lock);
        d->teardown();
    }
    d->pendingQuery.reset();
    delete d;
}

// Logs in silently if it can: this takes a valid id in the top-level u.txt, a stored account that
// parses, and a stored refresh token. If one is missing, token stays empty and the application is
// asked to show the log-in page.
void client::start_login()
{
    if (user_state.load (std::memory_order_relaxed) != loggedOut)
        return;
    std::string remembered, account, token;
    const auto id = os::read_file (os::join (d->dataFolder, "u.txt"), remembered) ? parseUserId (remembered) : 0;
    if (id != 0 && os::read_file (os::join (os::join (d->dataFolder, remembered), "u.txt"), account)
        && json_unique_ptr (json_parse (account.c_str())) != nullptr)
        token = d->secrets.read (refreshSecretName (id));
    if (token.empty())
        return d->interactiveLogin();
    user_state.store (refreshing, std::memory_order_relaxed);
    d->sync.resume();
    const std::lock_guard<std::recursive_mutex> hold (d->sync.lock);
    // With the id set, tokenReplied can fall back to the stored account, or delete this user's
    // token if the service rejects it.
    d->session.userId = id;
    d->refreshToken = token;
    d->startOnlineLoginFlow (d->tokenRequest ("refresh_token", "refresh_token", token));
}

void client::login_with_code (const char* code)
{
    if (user_state.load (std::memory_order_relaxed) != loggedOut)
        return;
    user_state.store (refreshing, std::memory_order_relaxed);
    d->sync.resume();
    const std::lock_guard<std::recursive_mutex> hold (d->sync.lock);
    // No user is known until the account reply, so a failure of this token request can't turn into
    // an offline log-in.
    d->session.userId = 0;
    d->startOnlineLoginFlow (d->tokenRequest ("authorization_code", "code", code != nullptr ? code : ""));
}

void client::logout()
{
    {
        auto guard = d->sync.acquire_if_running();
        if (guard)
            d->logoutTeardown();
    }
    // Sent after the guard's scope has ended, so this call no longer holds the lock during the
    // callback. The event comes even if sync was stopped and there was nothing to tear down.
    const auto url = fmt::format ("{}/auth/logout/", d->apiUrl());
    d->event (loggedOutPage, url.c_str());
}

// Takes ownership of raw at once, so a refused request is freed on return. Only a loggedIn user's
// query is sent; otherwise the callback runs inside this call and the result is null.
void* client::query (QueryCallback callback, void* user, request* raw)
{
    std::unique_ptr<request> sent (raw);
    auto guard = d->sync.acquire_if_running();
    const auto state = (userState) user_state.load (std::memory_order_relaxed);
    if (state != loggedIn)
    {
        const auto status = state == loggedOut ? query::loginRequired : state == refreshing ? query::refreshingUser : query::offline;
        if (callback != nullptr)
            callback (this, user, sent.get(), status, query::text (status), nullptr, nullptr, nullptr, 0, 0, 0, 0);
        return nullptr;
    }
    return d->send (callback, user, std::move (sent));
}

// Offline users may open readers too. Null without a callback means sync is stopped; when no user
// is ready, the callback is told refreshing or refused before null is returned.
void* client::open_reader (ReaderCallback callback, void* user, long long trackId)
{
    auto guard = d->sync.acquire_if_running();
    if (! guard)
        return nullptr;
    const auto state = user_state.load (std::memory_order_relaxed);
    if (state == loggedOut || state == refreshing || d->session.assets == nullptr)
    {
        if (callback != nullptr)
            callback (this, user, trackId, state == refreshing ? load::refreshing : load::refused, -1, -1, nullptr);
        return nullptr;
    }
    void* reader = d->session.assets->open_reader (trackId, callback, user);
    if (reader != nullptr && d->analytics != nullptr)
        d->analytics->reader_opened (reader, state == offlineUser);
    return reader;
}

// Takes no client lock, so a read never waits for log-in or teardown work. The handle is cast
// without a lookup, so it must come from open_reader and still be open.
int client::read (void* reader, void* destination, int offset, int length, unsigned char* finished)
{
    if (reader == nullptr)
        return -1;
    return static_cast<AssetReader*> (reader)->read (destination, offset, length, finished);
}

void client::close_reader (void* reader)
{
    auto guard = d->sync.acquire_if_running();
    if (! guard || d->session.assets == nullptr)
        return;
    if (! d->session.assets->close_reader (reader))
        d->log()->warn ("Failed to close reader {}", reader);
    if (d->analytics != nullptr)
        d->analytics->reader_closed (reader);
}

void client::move_to_cache (long long trackId)
{
    auto guard = d->sync.acquire_if_running();
    if (guard && d->session.assets != nullptr)
        d->session.assets->move_to_cache (trackId);
}

// Gives 0 when sync is stopped or no user is loaded, and 1 for an account that has no deck_limit.
int client::deck_limit()
{
    auto guard = d->sync.acquire_if_running();
    return guard ? d->session.deckLimit : 0;
}

void client::report_position (void* reader, int positionMs)
{
    // The analytics live from a user load to the teardown, which waits for
    // the reports under way before it destroys them.
    d->reporting.fetch_add (1);
    if (auto* analytics = d->reportsTo.load())
        analytics->report_position (reader, positionMs);
    // Release order makes the report's work visible to teardown once it reads the count as 0, so
    // the analytics are destroyed strictly after it.
    d->reporting.fetch_sub (1, std::memory_order_release);
}

// False means nothing was queued and the callback won't be called for this request; true means
// only that the page was queued.
bool client::playlist_page (long long playlistId, unsigned page, QueryCallback callback, void* user)
{
    auto guard = d->sync.acquire_if_running();
    if (! guard || d->session.playlists == nullptr)
        return false;
    d->session.playlists->queue_page (playlistId, page, callback, user);
    return true;
}

} // namespace beatport
