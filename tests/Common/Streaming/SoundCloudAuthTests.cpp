/*
 * Exercises SoundCloud's token handling against a loopback server, with a clock and a secret store
 * supplied by the fixture. Tokens come in through readTokenResponse() or a refresh, go out in
 * request headers, and reach the disk through save(). Each test builds its own fixture, so neither
 * tokens nor recorded requests pass from one test to another. Time moves when a test changes
 * nowMs, which makes the expiry checks exact to the millisecond.
 */
#include "SoundCloudFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using streamingtest::SoundCloudFixture;

// Keeps just the permission bits of the file mode. If stat fails, info stays zeroed and the result
// is 0, which matches none of the expected modes.
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 0777;
}

TEST (SoundCloudAuth, RefreshesOnlyWithinFiveMinutesOfExpiry)
{
    struct Case
    {
        juce::int64 msAhead;
        std::size_t refreshes;
    };
    // The token lives 300 seconds and the clock then moves by 300000 - msAhead. The first case
    // moves 1 ms, leaves 299999 ms and refreshes; the second moves nothing, leaves exactly 300000
    // ms and does not.
    for (const auto& c : { Case { 299999, 1 }, Case { 300000, 0 } })
    {
        SoundCloudFixture f;
        f.server.replyJson ("/oauth2/token", SoundCloudFixture::tokenReply ("new", "r2", 3600));
        f.auth->setAuthorizationCode ("code1");
        ASSERT_TRUE (f.auth->readTokenResponse (SoundCloudFixture::tokenReply ("old", "r1", 300)));
        f.nowMs += 300000 - c.msAhead;
        f.auth->refreshIfExpiring();
        EXPECT_EQ (f.server.requestsTo ("/oauth2/token").size(), c.refreshes) << c.msAhead;
        EXPECT_EQ (f.auth->getAccessToken(), c.refreshes == 1 ? "new" : "old");
    }
}

TEST (SoundCloudAuth, TokenTravelsIntactInTheHeaderOnly)
{
    SoundCloudFixture f;
    f.server.replyJson ("/oauth2/token", SoundCloudFixture::tokenReply ("a+b/c=", "r+/=", 3600));
    f.server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\"}");
    f.auth->setAuthorizationCode ("code1");
    // The refresh token contains +, / and =, which have a meaning of their own in form data: an
    // unescaped + would arrive as a space.
    ASSERT_TRUE (f.auth->readTokenResponse (SoundCloudFixture::tokenReply ("x", "a+b/c=", 0)));
    ASSERT_TRUE (f.auth->refresh());

    const auto grant = f.server.requestsTo ("/oauth2/token");
    ASSERT_EQ (grant.size(), 1u);
    EXPECT_EQ (grant[0].param ("refresh_token"), "a+b/c=");
    EXPECT_EQ (grant[0].param ("grant_type"), "refresh_token");
    EXPECT_EQ (grant[0].header ("authorization"), "");
    // The refresh has replaced the access token "x" with the one from the server's reply.
    EXPECT_EQ (f.auth->getAccessToken(), "a+b/c=");

    int status = 0;
    EXPECT_EQ (f.auth->fetchMe (&status), "");
    EXPECT_EQ (status, 200);
    EXPECT_EQ (f.auth->getAccount().id, 3000000000u);
    const auto me = f.server.requestsTo ("/me.json");
    ASSERT_EQ (me.size(), 1u);
    EXPECT_EQ (me[0].header ("authorization"), "OAuth a+b/c=");
    // Query strings tend to end up in logs, so the token may not appear there.
    EXPECT_EQ (me[0].query.find ("token"), std::string::npos);

    // A host that is not the service's API never sees the token.
    testkit::LoopbackServer other;
    other.replyJson ("/beacon", "{}");
    f.auth->get (juce::URL (juce::String (other.baseUrl() + "/beacon")), nullptr, nullptr);
    ASSERT_EQ (other.requestsTo ("/beacon").size(), 1u);
    EXPECT_EQ (other.requestsTo ("/beacon")[0].header ("authorization"), "");
}

TEST (SoundCloudAuth, RejectedRefreshKeepsTheStoredTokens)
{
    SoundCloudFixture f;
    f.server.replyJson ("/oauth2/token", "{\"error\":\"invalid_grant\"}", 400);
    f.auth->setAuthorizationCode ("code1");
    // A life of 10 seconds is well inside the five-minute window, so refreshIfExpiring() does
    // contact the server and meets the 400 reply.
    ASSERT_TRUE (f.auth->readTokenResponse (SoundCloudFixture::tokenReply ("keep", "keepRefresh", 10)));
    ASSERT_TRUE (f.auth->save());

    f.auth->refreshIfExpiring();
    EXPECT_EQ (f.server.requestsTo ("/oauth2/token").size(), 1u);
    EXPECT_EQ (f.auth->getAccessToken(), "keep");
    EXPECT_EQ (f.auth->getRefreshToken(), "keepRefresh");

    // A second object on the same store sees what was saved, so this checks the stored copy and
    // not the first object's memory.
    soundcloud::SoundCloudAuth again (f.config(), &f.secrets);
    ASSERT_TRUE (again.load());
    EXPECT_EQ (again.getAccessToken(), "keep");
    EXPECT_EQ (again.getRefreshToken(), "keepRefresh");
}

TEST (SoundCloudAuth, CredentialsLiveInAPrivateSecretFile)
{
    SoundCloudFixture f;
    f.auth->setAuthorizationCode ("code1");
    ASSERT_TRUE (f.auth->readTokenResponse (SoundCloudFixture::tokenReply ("tok", "ref", 3600)));
    ASSERT_TRUE (f.auth->save());
    const auto file = f.secrets.getFolder().getChildFile (soundcloud::SoundCloudAuth::kSecretName);
    // Owner access only: 0700 for the folder and 0600 for the file.
    EXPECT_EQ (modeOf (f.secrets.getFolder()), 0700u);
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_TRUE (file.loadFileAsString().contains ("tok"));

    f.auth->clear();
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (f.auth->getAccessToken(), "");
}

TEST (SoundCloudAuth, ExpiryComesFromTheInjectedClock)
{
    SoundCloudFixture f;
    ASSERT_TRUE (f.auth->readTokenResponse ("{\"access_token\":\"t\"}"));
    // A reply without a lifetime is accepted, but its token counts as expiring at the current
    // time.
    EXPECT_EQ (f.auth->getExpiry(), f.nowMs.load());
    EXPECT_FALSE (f.auth->readTokenResponse ("{\"error\":\"x\"}"));
    EXPECT_FALSE (f.auth->readTokenResponse ("not json"));
}
} // namespace
