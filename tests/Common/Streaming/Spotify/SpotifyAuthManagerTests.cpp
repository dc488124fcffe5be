// The Spotify log-in against loopback accounts and web API servers: silent
// log-in with a stored refresh token, the browser page with its own state,
// the code exchange, the product check, the profile retry and the trace log.
#include "support/LoopbackServer.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include "Source/streaming/Spotify/SpotifyAuthManager.h"
#include "Source/streaming/Spotify/SpotifyAuthView.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/App/OpenUrlRegistry.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/SecretStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using testkit::LoopbackServer;
using Manager = spotify::SpotifyAuthManager;

constexpr const char* basicCredential = "QmFzaWNDcmVkZW50aWFsRm9yVGVzdHM6c2VjcmV0c2VjcmV0";
constexpr const char* storedRefresh = "StoredRefreshTok";
constexpr const char* newAccess = "FreshAccessTok";
constexpr const char* exchangedAccess = "ExchangedAccessTok";
constexpr const char* exchangedRefresh = "ExchangedRefreshTok";

struct Heard : Manager::Listener
{
    void spotifyAuthRefreshFinished (const spotify::http::Error& error) override { refreshes.push_back (error); }
    void spotifyAuthLogInFinished (const spotify::http::Error& error) override { logIns.push_back (error); }
    void spotifyAuthLoggedOut() override { ++loggedOut; }

    std::vector<spotify::http::Error> refreshes, logIns;
    int loggedOut = 0;
};

std::string tokenReply (const char* access, const char* refresh)
{
    return std::string ("{\"access_token\":\"") + access + "\",\"refresh_token\":\"" + refresh
           + "\",\"token_type\":\"Bearer\",\"scope\":\"streaming\",\"expires_in\":3600}";
}

std::string profile (const char* product)
{
    return std::string ("{\"id\":\"u1\",\"email\":\"dj@example.org\",\"birthdate\":\"1990-01-01\",\"product\":\"") + product + "\"}";
}

struct SpotifyFixture
{
    SpotifyFixture (const std::string& accountsUrl = {})
    {
        Manager::Config config;
        config.clientId = "0123456789abcdef0123456789abcdef";
        config.basicCredential = basicCredential;
        config.accountsBaseUrl = accountsUrl.empty() ? server.baseUrl() : accountsUrl;
        config.apiBaseUrl = server.baseUrl() + "/v1";
        manager().setConfig (config);
        manager().setStorageFolder (storage);
        manager().addListener (&heard);
        manager().startThread();
        server.replyJson ("/", "{}");
        server.replyJson ("/api/token", tokenReply (exchangedAccess, exchangedRefresh));
        server.replyJson ("/v1/me/", profile ("PREMIUM"));
        platform::UrlOpener::setCommand ({ "sh", "-c", "printf %s \"$0\" > \"" + pageFile.getFullPathName() + "\"" });
        vqxfrm::LogSink::setHandler ([this] (std::string_view line) { trace.emplace_back (line); });
    }

    ~SpotifyFixture()
    {
        vqxfrm::LogSink::setHandler ({});
        Manager::deleteInstance();
        platform::UrlOpener::setCommand ({});
    }

    static Manager& manager() { return *Manager::getInstance(); }

    bool logInFinished (std::size_t count = 1)
    {
        return testkit::pumpMessagesUntil ([&] { return heard.logIns.size() >= count; });
    }

    void storeToken (const char* refresh)
    {
        ASSERT_TRUE (secrets.write (Manager::kTokenFileName,
                                    std::string ("{\"access_token\":\"old\",\"refresh_token\":\"") + refresh + "\"}"));
    }

    juce::String openedPage()
    {
        testkit::pumpMessagesUntil ([&] { return pageFile.loadFileAsString().isNotEmpty(); });
        return pageFile.loadFileAsString();
    }

    std::shared_ptr<spotify::SpotifyAuthView> openView()
    {
        const auto views = spotify::SpotifyAuthView::openViews();
        return views.empty() ? nullptr : views.front();
    }

    LoopbackServer server;
    testkit::TemporaryFolder folder;
    juce::File storage = folder.file ("spotify");
    platform::SecretStore secrets { storage };
    juce::File pageFile = folder.file ("page.txt");
    Heard heard;
    std::vector<std::string> trace;
};

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 0777) : 0;
}
} // namespace

TEST (SpotifyAuthManager, AStoredRefreshTokenLogsInWithoutPageOrProfile)
{
    SpotifyFixture f;
    f.storeToken (storedRefresh);
    f.server.replyJson ("/api/token", tokenReply (newAccess, "AnotherRefreshTok"));

    f.manager().logIn();
    ASSERT_TRUE (f.logInFinished());
    EXPECT_TRUE (f.heard.logIns[0].isOk());
    EXPECT_FALSE (f.manager().isLogInPending());
    EXPECT_TRUE (f.server.requestsTo ("/v1/me/").empty());
    EXPECT_FALSE (f.pageFile.existsAsFile());
    EXPECT_TRUE (f.openView() == nullptr);

    const auto refreshes = f.server.requestsTo ("/api/token");
    ASSERT_EQ (refreshes.size(), 1u);
    EXPECT_EQ (refreshes[0].param ("grant_type"), "refresh_token");
    EXPECT_EQ (refreshes[0].param ("refresh_token"), storedRefresh);
    EXPECT_EQ (refreshes[0].header ("authorization"), std::string ("Basic ") + basicCredential);

    // The new access token is kept with the old refresh token, privately.
    const spotify::model::Token stored (juce::JSON::parse (juce::String (f.secrets.read (Manager::kTokenFileName))));
    EXPECT_EQ (stored.access_token, newAccess);
    EXPECT_EQ (stored.refresh_token, storedRefresh);
    EXPECT_EQ (modeOf (f.storage.getChildFile (Manager::kTokenFileName)), 0600u);
}

TEST (SpotifyAuthManager, WithoutATokenThePageOpensAndItsCodeIsExchangedOnce)
{
    SpotifyFixture f;
    f.manager().logIn();
    const auto page = f.openedPage();
    const auto view = f.openView();
    ASSERT_TRUE (view != nullptr);
    const auto state = view->getState();
    EXPECT_TRUE (state.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (state.length(), 32);
    EXPECT_EQ (state[12], '4');
    EXPECT_TRUE (page.startsWith (juce::String (f.server.baseUrl()) + "/authorize?client_id=0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE (page.contains ("&redirect_uri=sorrelamp-callback://&state=" + state + "&scope=playlist-read-private%20"));
    EXPECT_TRUE (f.heard.logIns.empty());

    // The state differs only in case: accepted.
    const juce::String redirect = "sorrelamp-callback://?code=Code+/=1&state=" + state.toUpperCase();
    EXPECT_TRUE (platform::OpenUrlRegistry::shared().dispatch (redirect));
    ASSERT_TRUE (f.logInFinished());
    EXPECT_TRUE (f.heard.logIns[0].isOk());
    EXPECT_FALSE (platform::OpenUrlRegistry::shared().dispatch (redirect));
    testkit::pumpMessages (50);

    const auto exchanges = f.server.requestsTo ("/api/token");
    ASSERT_EQ (exchanges.size(), 1u);
    EXPECT_EQ (exchanges[0].param ("grant_type"), "authorization_code");
    EXPECT_EQ (exchanges[0].param ("code"), "Code+/=1");
    EXPECT_EQ (exchanges[0].param ("redirect_uri"), "sorrelamp-callback://");
    EXPECT_TRUE (juce::String (exchanges[0].body).contains ("code=Code%2B%2F%3D1"));
    EXPECT_EQ (f.server.requestsTo ("/v1/me/")[0].header ("authorization"), std::string ("Bearer ") + exchangedAccess);
    EXPECT_EQ (f.manager().getUser().email, "dj@example.org");
    EXPECT_EQ (modeOf (f.storage.getChildFile (Manager::kUserFileName)), 0600u);
    EXPECT_EQ (modeOf (f.storage), 0700u);
}

TEST (SpotifyAuthManager, RedirectsWithoutTheStateOrACodeFailUnauthorised)
{
    const juce::String queries[] = { "code=C&state=0000", "state=%s", "code=C&state=%s&extra=1", "error=access_denied&state=%s" };
    for (const auto& query : queries)
    {
        SpotifyFixture f;
        f.manager().logIn();
        f.openedPage();
        const auto view = f.openView();
        ASSERT_TRUE (view != nullptr);
        EXPECT_TRUE (platform::OpenUrlRegistry::shared().dispatch ("SORRELAMP-CALLBACK://?" + query.replace ("%s", view->getState())));
        ASSERT_TRUE (f.logInFinished()) << query;
        EXPECT_TRUE (f.heard.logIns[0].unauthorised) << query;
        EXPECT_TRUE (f.server.requestsTo ("/api/token").empty()) << query;
        EXPECT_TRUE (f.openView() == nullptr);
    }
}

TEST (SpotifyAuthManager, OnlyAPremiumAccountStaysLoggedIn)
{
    const struct
    {
        const char* product;
        int code;
    } cases[] = { { "PREMIUM", 0 }, { "premium", 0 }, { "free", 1 }, { "open", 1 } };
    for (const auto& c : cases)
    {
        SpotifyFixture f;
        f.server.replyJson ("/v1/me/", profile (c.product));
        f.manager().queueRequest (Manager::SpotifyAuthRequest::ExchangeCode, "C1");
        ASSERT_TRUE (f.logInFinished()) << c.product;
        EXPECT_EQ (f.heard.logIns[0].code, c.code) << c.product;
        const bool kept = c.code == 0;
        EXPECT_EQ (f.storage.getChildFile (Manager::kTokenFileName).existsAsFile(), kept) << c.product;
        EXPECT_EQ (f.storage.getChildFile (Manager::kUserFileName).existsAsFile(), kept) << c.product;
    }
}

TEST (SpotifyAuthManager, AnExpiredProfileRequestIsRepeatedOnceAfterARefresh)
{
    for (const int unauthorisedAnswers : { 1, 2 })
    {
        SpotifyFixture f;
        int asked = 0;
        f.server.handle ("/v1/me/", [&] (const LoopbackServer::Request&)
        {
            LoopbackServer::Reply reply;
            if (++asked <= unauthorisedAnswers)
            {
                reply.status = 401;
                reply.body = R"({"error":{"status":401,"message":"The access token expired"}})";
            }
            else
            {
                reply.body = profile ("premium");
            }
            return reply;
        });
        f.manager().queueRequest (Manager::SpotifyAuthRequest::ExchangeCode, "C1");
        ASSERT_TRUE (f.logInFinished());
        EXPECT_EQ (f.server.requestsTo ("/v1/me/").size(), 2u);
        EXPECT_EQ (f.server.requestsTo ("/api/token").size(), 2u); // the exchange and one refresh
        if (unauthorisedAnswers == 1)
        {
            EXPECT_TRUE (f.heard.logIns[0].isOk());
        }
        else
        {
            EXPECT_EQ (f.heard.logIns[0].statusCode, 401);
            EXPECT_EQ (f.heard.logIns[0].message, "The access token expired");
        }
    }
}

TEST (SpotifyAuthManager, UnreachableAccountsAndRefusedRefreshes)
{
    {
        SpotifyFixture f ("http://127.0.0.1:1");
        f.manager().logIn();
        ASSERT_TRUE (f.logInFinished());
        EXPECT_TRUE (f.heard.logIns[0].noConnection);
        EXPECT_TRUE (f.openView() == nullptr);
    }
    {
        SpotifyFixture f;
        f.manager().queueRequest (Manager::SpotifyAuthRequest::Refresh);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! f.heard.refreshes.empty(); }));
        EXPECT_TRUE (f.heard.refreshes[0].unauthorised);

        f.storeToken (storedRefresh);
        f.server.replyJson ("/api/token", R"({"error":"invalid_grant","error_description":"Refresh token revoked"})", 400);
        f.manager().logIn();
        f.openedPage();
        EXPECT_TRUE (f.openView() != nullptr);
        EXPECT_TRUE (f.heard.logIns.empty());

        f.manager().queueRequest (Manager::SpotifyAuthRequest::LogOut);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return f.heard.loggedOut == 1; }));
        EXPECT_FALSE (f.storage.getChildFile (Manager::kTokenFileName).existsAsFile());
    }
}

TEST (SpotifyAuthManager, TraceLogsCarryNoTokenNorBasicCredential)
{
    SpotifyFixture f;
    f.storeToken (storedRefresh);
    f.server.replyJson ("/api/token", tokenReply (newAccess, exchangedRefresh));
    f.manager().logIn();
    ASSERT_TRUE (f.logInFinished());
    f.manager().queueRequest (Manager::SpotifyAuthRequest::ExchangeCode, "SecretCode42");
    ASSERT_TRUE (f.logInFinished (2));

    EXPECT_FALSE (f.trace.empty());
    for (const auto& line : f.trace)
        for (const char* secret : { basicCredential, storedRefresh, newAccess, exchangedRefresh, "SecretCode42", "dj@example.org" })
            EXPECT_EQ (line.find (secret), std::string::npos) << line;
}
