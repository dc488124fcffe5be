#include "SoundCloudFixture.h"
#include "Source/streaming/AuthRedirectHandler.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/WebLogin/WebLogin.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using streamingtest::SoundCloudFixture;
using testkit::LoopbackServer;

constexpr const char* fakeAccess = "FakeAccessTok+/=";
constexpr const char* fakeRefresh = "FakeRefreshTokQ";
constexpr const char* fakeCode = "FakeCode+/=Z";

struct Heard : streaming::StreamingListener
{
    void didLogin() override { events.push_back ("login"); }
    void didLoginError (streaming::SignInErrorType type) override { events.push_back ("error " + std::to_string (type)); }
    void didLogout() override { events.push_back ("logout"); }
    std::vector<std::string> events;
};

// The service over a loopback server, with a browser that writes the page it
// is asked to open into a file.
struct ServiceFixture : SoundCloudFixture
{
    ServiceFixture()
    {
        server.replyJson ("/oauth2/token", tokenReply (fakeAccess, fakeRefresh, 3600));
        server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\",\"country\":\"NL\"}");
        server.replyJson ("/partner/me/features",
                          "{\"urn\":\"soundcloud:users:3000000000\",\"features\":{\"content_high_tier\":true}}");
        platform::UrlOpener::setCommand ({ "sh", "-c", "printf %s \"$0\" > \"" + pageFile.getFullPathName() + "\"" });
        service = makeService();
    }

    ~ServiceFixture() { platform::UrlOpener::setCommand ({}); }

    std::unique_ptr<streaming::SoundCloudService> makeService()
    {
        streaming::SoundCloudService::Setup setup;
        setup.config = config();
        setup.secrets = &secrets;
        setup.login = &login;
        setup.clock = [this] { return nowMs.load(); };
        auto made = std::make_unique<streaming::SoundCloudService> (setup);
        made->initialise();
        made->addListener (&heard);
        return made;
    }

    // The page the browser was asked to open, once it has written it.
    juce::String openedPage()
    {
        for (int i = 0; i < 1000 && ! pageFile.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        for (int i = 0; i < 100 && pageFile.loadFileAsString().isEmpty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        const auto page = pageFile.loadFileAsString();
        pageFile.deleteFile();
        return page;
    }

    juce::String redirect (const juce::String& query) const { return config().redirectUri + "?" + query; }

    juce::File pageFile = folder.file ("page.txt");
    platform::WebLogin login { [] { return (juce::int64) 0; } };
    Heard heard;
    std::unique_ptr<streaming::SoundCloudService> service;
};

TEST (SoundCloudService, LogInCountsACodeOnceWithItsPagesState)
{
    ServiceFixture f;
    std::vector<std::string> trace;
    vqxfrm::LogSink::setHandler ([&] (std::string_view line) { trace.emplace_back (line); });
    streaming::AuthRedirectHandler handler (f.login);
    handler.addService (f.config().redirectUri, f.service.get());

    f.service->requestLogIn (true);
    EXPECT_TRUE (f.service->isLoginWaiting());
    const auto page = f.openedPage();
    const auto state = streaming::AuthRedirectHandler::queryItems (page)["state"];
    EXPECT_TRUE (page.startsWith (juce::String (f.url ("/connect?response_type=code&client_id=ClientId0123456789abcdefABCDEF01"
                                                       "&redirect_uri=wsyi-z5rgt9nj%3A%2F%2Fsoundcloud.test&state="))))
        << page;
    EXPECT_EQ (state.length(), 32);

    struct Case
    {
        juce::String query;
        bool handled;
    };
    const Case refused[] = {
        { "code=x&state=0123456789abcdef0123456789abcdef", false },
        { "code=x", false },
        { "error_code=403&state=" + state, true },
    };
    for (const auto& c : refused)
        EXPECT_EQ (handler.openURL (f.redirect (c.query)), c.handled) << c.query;
    EXPECT_TRUE (f.server.requestsTo ("/oauth2/token").empty());
    EXPECT_TRUE (f.heard.events.empty());

    // The error closed that page; a new one gets a new state.
    f.service->requestLogIn (true);
    const auto secondState = streaming::AuthRedirectHandler::queryItems (f.openedPage())["state"];
    EXPECT_NE (secondState, state);
    const auto success = f.redirect ("code=" + juce::URL::addEscapeChars (fakeCode, true) + "&state=" + secondState);
    EXPECT_TRUE (handler.openURL (success));
    EXPECT_FALSE (handler.openURL (success));

    EXPECT_EQ (f.heard.events, (std::vector<std::string> { "login" }));
    EXPECT_TRUE (f.service->isLoggedIn());
    const auto exchange = f.server.requestsTo ("/oauth2/token");
    ASSERT_EQ (exchange.size(), 1u);
    EXPECT_EQ (exchange[0].param ("code"), fakeCode);
    EXPECT_EQ (exchange[0].param ("grant_type"), "authorization_code");
    EXPECT_EQ (exchange[0].param ("redirect_uri"), "wsyi-z5rgt9nj://soundcloud.test");
    EXPECT_EQ (exchange[0].query, "");
    ASSERT_EQ (f.server.requestsTo ("/me.json").size(), 1u);
    EXPECT_EQ (f.server.requestsTo ("/me.json")[0].query, "");
    EXPECT_EQ (f.server.requestsTo ("/partner/me/features").size(), 1u);

    const auto account = f.service->getAccountInfo (false);
    EXPECT_EQ (account.resultCode, 200);
    EXPECT_EQ (account.userId, 3000000000u);
    EXPECT_EQ (account.canStream, 1);

    // The tokens are in the secret file alone, and in no trace line.
    const auto secret = f.secrets.getFolder().getChildFile (soundcloud::SoundCloudAuth::kSecretName);
    EXPECT_TRUE (secret.loadFileAsString().contains (fakeAccess));
    vqxfrm::LogSink::setHandler ({});
    EXPECT_FALSE (trace.empty());
    for (const auto& line : trace)
        for (const juce::String& secretText : { juce::String (fakeAccess), juce::String (fakeRefresh), juce::String (fakeCode),
                                               f.config().clientSecret, state, secondState })
            EXPECT_FALSE (juce::String (line).contains (secretText)) << line;

    // The next start validates the stored log-in without a page.
    f.service.reset();
    f.heard.events.clear();
    auto next = f.makeService();
    next->requestLogIn (true);
    EXPECT_EQ (f.heard.events, (std::vector<std::string> { "login" }));
    EXPECT_FALSE (f.login.isWaiting());
    EXPECT_EQ (f.server.requestsTo ("/oauth2/token").size(), 1u);
    EXPECT_EQ (f.server.requestsTo ("/me.json").size(), 2u);
}

TEST (SoundCloudService, EmptyCodeIsALoginError)
{
    ServiceFixture f;
    f.service->logIn ("");
    EXPECT_EQ (f.heard.events, (std::vector<std::string> { "error 3" }));
    EXPECT_TRUE (f.server.requests().empty());
    EXPECT_FALSE (f.service->isLoggedIn());
}

TEST (SoundCloudService, GenresOfBothChartsAreSliced)
{
    ServiceFixture f;
    std::string audio, music;
    for (int i = 0; i < 11; ++i)
        audio += (i ? "," : "") + std::string ("\"a") + std::to_string (i) + "\"";
    for (int i = 0; i < 30; ++i)
        music += (i ? "," : "") + std::string ("\"m") + std::to_string (i) + "\"";
    f.server.replyJson ("/partner/trending", "{\"categories\":{\"audio\":[" + audio + "],\"music\":[" + music + "]}}");
    f.service->logIn (fakeCode);

    const auto all = f.service->getGenres (0, 100);
    EXPECT_EQ (all.resultCode, 200);
    ASSERT_EQ (all.genres.size(), 41);
    EXPECT_EQ (all.genres[10].id, 10);
    EXPECT_EQ (all.genres[10].category, 1);
    EXPECT_EQ (all.genres[11].id, 0);
    EXPECT_EQ (all.genres[11].category, 0);
    EXPECT_EQ (f.service->getGenres (40, 100).genres.size(), 1);
    EXPECT_EQ (streaming::SoundCloudService::genreDisplayName ("danceedm"), "Dance & EDM");
    EXPECT_EQ (streaming::SoundCloudService::genreDisplayName ("unknown"), "unknown");
}

TEST (SoundCloudService, UnauthorisedListEndsTheLogIn)
{
    ServiceFixture f;
    f.server.replyJson ("/partner/search/tracks", "{\"error_code\":\"401\"}", 401);

    // Waiting: the credentials go, nobody is told.
    ASSERT_TRUE (f.auth->readTokenResponse (SoundCloudFixture::tokenReply ("w", "r", 3600)));
    f.auth->setAuthorizationCode ("c");
    ASSERT_TRUE (f.auth->save());
    f.service->requestLogIn (false);
    f.heard.events.clear();
    f.server.replyJson ("/me.json", "{}", 500);
    f.service->requestLogIn (false); // stored token rejected by a 500: logged out, kept
    f.heard.events.clear();
    EXPECT_TRUE (f.service->isProbablyLoggedIn());

    f.server.replyJson ("/me.json", "{\"id\":1}");
    f.service->logIn (fakeCode);
    ASSERT_TRUE (f.service->isLoggedIn());
    f.heard.events.clear();

    const auto result = f.service->searchTracks ("x", 0, 100);
    EXPECT_EQ (result.resultCode, 401);
    EXPECT_EQ (f.heard.events, (std::vector<std::string> { "logout" }));
    EXPECT_FALSE (f.service->isProbablyLoggedIn());

    f.service->requestLogIn (false); // Waiting, nothing stored
    EXPECT_TRUE (f.service->isLoginWaiting());
    f.heard.events.clear();
    EXPECT_EQ (f.service->searchTracks ("x", 0, 100).resultCode, 0); // no token: no request
    f.service->logout();
    EXPECT_TRUE (f.heard.events.empty());
}

TEST (LogSinkRedaction, CredentialValuesAreMasked)
{
    struct Case
    {
        const char* line;
        const char* redacted;
    };
    const Case cases[] = {
        { "POST /oauth2/token code=abc&grant_type=x", "POST /oauth2/token code=***&grant_type=x" },
        { "GET /x?state=1234&error_code=403", "GET /x?state=***&error_code=403" },
        { "{\"access_token\":\"a+b\",\"expires_in\":5}", "{\"access_token\":\"***\",\"expires_in\":5}" },
        { "Authorization: OAuth tok", "Authorization: ***" },
        { "encode=1 client_secret=zz", "encode=1 client_secret=***" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vqxfrm::LogSink::redact (c.line), c.redacted);
}
} // namespace
