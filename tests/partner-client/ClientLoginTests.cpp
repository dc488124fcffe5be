#include "ClientFixture.h"

#include "Source/partner-client/FileHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using partnertest::ClientFixture;
using partnertest::waitFor;

int modeOf (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

class PartnerLogin : public ::testing::TestWithParam<bool>, public ClientFixture
{
protected:
    PartnerLogin() : ClientFixture (GetParam()) {}
};

class PartnerSession : public ::testing::Test, public ClientFixture
{
};

TEST_P (PartnerLogin, CodeLogsInThroughTokenAndAccountWithSecretsKeptPrivate)
{
    makeClient();
    ASSERT_TRUE (logIn ("C0deXyz"));
    EXPECT_EQ (eventList(), (std::vector<std::pair<int, std::string>> { { 0, "Login success." } }));
    const auto tokens = server.requestsTo ("/auth/o/token/");
    ASSERT_EQ (tokens.size(), 1u);
    EXPECT_EQ (tokens[0].method, "POST");
    EXPECT_EQ (tokens[0].param ("code"), "C0deXyz");
    EXPECT_EQ (tokens[0].param ("grant_type"), "authorization_code");
    EXPECT_EQ (tokens[0].param ("redirect_uri"), kRedirect);
    const auto account = server.requestsTo ("/my/account/");
    ASSERT_EQ (account.size(), 1u);
    EXPECT_EQ (account[0].header ("authorization"), "Bearer access-1");
    for (const auto& request : server.requests())
    {
        EXPECT_EQ (request.query.find ("C0deXyz"), std::string::npos);
        EXPECT_EQ (request.query.find ("refresh-"), std::string::npos);
        EXPECT_EQ (request.query.find ("access-"), std::string::npos);
    }
    EXPECT_EQ (client->deck_limit(), 2);
    // No refresh token in the user folder; it lives in the secret store.
    EXPECT_FALSE (beatport::os::is_file (userFolder() + "/r.txt"));
    EXPECT_EQ (modeOf (dataFolder()), 0700);
    EXPECT_EQ (modeOf (userFolder()), 0700);
    EXPECT_EQ (modeOf (userFolder() + "/u.txt"), 0600);
    EXPECT_EQ (modeOf (dataFolder() + "/d.txt"), 0600);
    EXPECT_EQ (modeOf (dataFolder() + "/secrets"), 0700);
    std::string device;
    ASSERT_TRUE (beatport::os::read_file (dataFolder() + "/d.txt", device));
    EXPECT_EQ (device.size(), 36u);
    EXPECT_EQ (device[14], '4');
}

TEST_F (PartnerSession, ARestartRefreshesSilentlyAndRefusalsEndAsTheTableSays)
{
    makeClient();
    ASSERT_TRUE (logIn());
    client.reset();
    events.clear();

    // A remembered user: a silent refresh, no log-in page.
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    EXPECT_FALSE (hasEvent (1));
    EXPECT_EQ (client->user_state.load(), beatport::loggedIn);
    const auto refresh = server.requestsTo ("/auth/o/token/").back();
    EXPECT_EQ (refresh.param ("grant_type"), "refresh_token");
    EXPECT_EQ (refresh.param ("refresh_token"), "refresh-1");
    client.reset();

    // The service answers 500 to the refresh: offline from the stored account.
    events.clear();
    tokenStatus = 500;
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (0); }));
    EXPECT_EQ (client->user_state.load(), beatport::offlineUser);
    client.reset();

    // "invalid_grant": the token is forgotten and the log-in page is asked for.
    events.clear();
    tokenStatus = 400;
    tokenErrorBody = "{\"error\":\"invalid_grant\"}";
    makeClient();
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return hasEvent (1); }));
    EXPECT_EQ (client->user_state.load(), beatport::loggedOut);
    events.clear();
    client->start_login(); // nothing to refresh with any more
    ASSERT_TRUE (hasEvent (1));
    const auto page = eventList().back().second;
    EXPECT_EQ (page.rfind (server.baseUrl() + "/auth/o/authorize/?client_id=" + kClientId + "&response_type=code&redirect_uri=ovyp-x6twa3mk%3A%2F%2Fbeatport.test&state=", 0), 0u);
}

TEST_F (PartnerSession, AnUnreadableStoredAccountEndsAnOfflineLogInWithEventThree)
{
    makeClient();
    ASSERT_TRUE (logIn());
    client.reset();
    events.clear();
    tokenStatus = 500;
    tokenDelayMs = 300;
    makeClient();
    client->start_login();
    beatport::os::write_file (userFolder() + "/u.txt", "damaged");
    ASSERT_TRUE (waitFor ([this] { return hasEvent (3); }));
    EXPECT_EQ (eventList().back().second, "Profile parse failed.");
    EXPECT_EQ (client->user_state.load(), beatport::loggedOut);
}

TEST_F (PartnerSession, CodeFailuresSendEventThreeWithTheirTexts)
{
    struct Case
    {
        int tokenStatus;
        std::string tokenBody, account;
        std::string text;
    };
    const Case cases[] = {
        { 500, "oops", "", "Failed to login due to unknown error, please report this issue!" },
        { 400, "{\"error\":\"invalid_grant\"}", "", "Failed to login, check your credentials or user subscription plan!" },
        { 200, "", "{\"username\":\"no id\"}", "Profile parse failed." },
        { 200, "", "not json", "Profile parse failed." },
    };
    for (const auto& c : cases)
    {
        events.clear();
        tokenStatus = c.tokenStatus;
        tokenErrorBody = c.tokenBody;
        if (! c.account.empty())
            setAccount (c.account);
        makeClient();
        client->login_with_code ("C0de");
        ASSERT_TRUE (waitFor ([this] { return hasEvent (3); })) << c.text;
        EXPECT_EQ (eventList().back().second, c.text);
        EXPECT_EQ (client->user_state.load(), beatport::loggedOut);
        client.reset();
    }
    // No files of a user without an id anywhere.
    EXPECT_FALSE (beatport::os::is_folder (dataFolder() + "/ev"));
    EXPECT_FALSE (beatport::os::is_file (dataFolder() + "/sqlite3.db"));
}

TEST_F (PartnerSession, LogoutSendsTheLogoutPageAndForgetsTheUser)
{
    makeClient();
    client->logout();
    ASSERT_EQ (eventList().size(), 1u);
    EXPECT_EQ (eventList()[0], std::make_pair (5, server.baseUrl() + "/auth/logout/"));
    ASSERT_TRUE (logIn());
    client->logout();
    EXPECT_EQ (eventList().back(), std::make_pair (5, server.baseUrl() + "/auth/logout/"));
    EXPECT_EQ (client->user_state.load(), beatport::loggedOut);
    EXPECT_FALSE (beatport::os::is_file (dataFolder() + "/u.txt"));
    events.clear();
    client->start_login();
    EXPECT_TRUE (hasEvent (1));
}

TEST_F (PartnerSession, AStoredVersionOfThisMinorKeepsTheUserAnOlderOneForgetsIt)
{
    const std::pair<const char*, bool> cases[] = { { "v2.6.0", true }, { "v2.5.9", false } };
    for (const auto& [version, kept] : cases)
    {
        events.clear();
        makeClient();
        ASSERT_TRUE (logIn());
        client.reset();
        beatport::os::write_file (dataFolder() + "/v.txt", version);
        events.clear();
        makeClient();
        client->start_login();
        ASSERT_TRUE (waitFor ([this] { return hasEvent (0) || hasEvent (1); }));
        EXPECT_EQ (hasEvent (1), ! kept) << version;
        std::string stored;
        beatport::os::read_file (dataFolder() + "/v.txt", stored);
        EXPECT_EQ (stored, kept ? version : "v2.6.2");
        EXPECT_EQ (beatport::os::is_file (userFolder() + "/u.txt"), kept) << version;
        client->logout();
        client.reset();
    }
}

TEST_F (PartnerSession, ATraceLogWithNetworkingShowsNoTokenCodeOrState)
{
    partnertest::LogCapture log;
    makeClient (true);
    client->start_login();
    const auto page = eventList().back().second;
    const auto state = page.substr (page.find ("state=") + 6);
    ASSERT_TRUE (logIn ("SecretC0de"));
    client.reset();
    makeClient (true);
    client->start_login();
    ASSERT_TRUE (waitFor ([this] { return client->user_state.load() == beatport::loggedIn; }));
    client.reset();
    bool sawTransfer = false;
    for (const auto& line : log.all())
    {
        sawTransfer = sawTransfer || line.find ("CURL - ") != std::string::npos;
        for (const std::string& secret : { std::string ("SecretC0de"), std::string ("access-1"), std::string ("refresh-1"), std::string ("access-2"), state })
            EXPECT_EQ (line.find (secret), std::string::npos) << line;
    }
    EXPECT_TRUE (sawTransfer);
}

INSTANTIATE_TEST_SUITE_P (PlainAndTls, PartnerLogin, ::testing::Values (false, true));
} // namespace
