/*
 * Runs real HTTP transfers against a server started inside the test and compares what the session
 * reports with what the server saw. Each test fills in a request, performs or downloads it in one
 * blocking call, and reads status, completeness and error from the response; a transfer that
 * yields no usable answer shows as status -1. Time limits and the certificate authority come from
 * settings shared by the whole process, so tests that change them start from the saved copy.
 */
#include "Source/Platform/Url/UrlSession.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using platform::UrlRequest;
using platform::UrlSession;
using testkit::LoopbackServer;

// Restores the process-wide settings after each test.
class UrlSessionTest : public ::testing::Test
{
protected:
    // The copy is taken when the fixture is constructed, before the test body runs, and GoogleTest
    // builds a new fixture for each test. TearDown also runs after a failed ASSERT, so changed
    // limits do not leak into the next test.
    void TearDown() override { UrlSession::setSettings (saved); }
    platform::UrlSettings saved = UrlSession::getSettings();
};

TEST_F (UrlSessionTest, PlainHttpGoesOnlyToLoopback)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    // Plain HTTP passes only with the literal loopback address. The name localhost is refused
    // although it usually means the same machine, and a host name that merely begins with the
    // loopback digits is refused too, which a prefix comparison would let through.
    const Case cases[] = {
        { "http://127.0.0.1:8080/x", true },     { "https://api.example.invalid/me", true },
        { "http://localhost:8080/x", false },    { "http://192.0.2.1/x", false },
        { "http://127.0.0.1.example/x", false }, { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false },         { "not a url", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UrlSession::isAllowed (c.url), c.allowed) << c.url;

    // The same rule has to hold inside perform, not just in the query function. Status -1 also
    // marks timeouts, so the error text must tell that this was a refusal.
    UrlRequest request;
    request.url = "http://192.0.2.1/never";
    const auto response = UrlSession::perform (request);
    EXPECT_EQ (response.status, -1);
    EXPECT_NE (response.error.find ("refused"), std::string::npos);
}

TEST_F (UrlSessionTest, RequestReachesTheServerWithHeadersAndBody)
{
    LoopbackServer server;
    // A status other than 200 shows that the server's own code is passed through.
    server.replyJson ("/echo", "{\"ok\":true}", 201);
    UrlRequest request;
    request.method = "POST";
    request.url = server.baseUrl() + "/echo?x=1";
    request.headers = { "X-Probe: yes" };
    request.body = "a=b";
    const auto response = UrlSession::perform (request);
    EXPECT_EQ (response.status, 201);
    EXPECT_EQ (response.body, "{\"ok\":true}");
    const auto seen = server.requestsTo ("/echo");
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].method, "POST");
    EXPECT_EQ (seen[0].query, "x=1");
    // The header was sent as X-Probe and is looked up in lower case.
    EXPECT_EQ (seen[0].header ("x-probe"), "yes");
    EXPECT_EQ (seen[0].body, "a=b");
}

TEST_F (UrlSessionTest, SilentServerEndsWithinItsBound)
{
    auto settings = saved;
    // Two limits can end this transfer: one second without enough progress, or four seconds in
    // total. The result must be the same whichever comes first.
    settings.lowSpeedSeconds = 1;
    settings.totalTimeoutMs = 4000;
    UrlSession::setSettings (settings);

    LoopbackServer server;
    server.stall ("/silent");
    UrlRequest request;
    request.url = server.baseUrl() + "/silent";
    const auto response = UrlSession::perform (request);
    EXPECT_EQ (response.status, -1);
    EXPECT_FALSE (response.complete);
}

TEST_F (UrlSessionTest, ARequestsOwnTotalBoundEndsASilentServerBeforeTheSettingsDo)
{
    auto settings = saved;
    // Both process-wide limits are set to ten minutes, so only the request's own limit of 1000 ms
    // can end the transfer soon.
    settings.lowSpeedSeconds = 600;
    settings.totalTimeoutMs = 600000;
    UrlSession::setSettings (settings);

    LoopbackServer server;
    server.stall ("/silent");
    UrlRequest request;
    request.method = "HEAD";
    request.url = server.baseUrl() + "/silent";
    request.totalTimeoutMs = 1000;
    const auto response = UrlSession::perform (request);
    EXPECT_EQ (response.status, -1);
    EXPECT_FALSE (response.complete);
}

TEST_F (UrlSessionTest, DownloadWritesTheBodyToAFileUpToItsCap)
{
    LoopbackServer server;
    testkit::TemporaryFolder folder;
    std::string bytes (1000, 'x');
    // The last byte differs from the rest, so the content comparison also notices a wrong final
    // byte.
    bytes[999] = 'y';
    server.serveBytes ("/a.bin", { bytes });
    const auto path = folder.file ("a.bin").getFullPathName().toStdString();
    struct Case
    {
        std::size_t cap;
        bool truncated;
    };
    // The cap is inclusive: 1000 bytes under a cap of 1000 are complete, and a cap of 999 cuts off
    // one byte. A cut transfer still reports the server's status 200, so callers must look at
    // truncated or complete.
    for (const auto& c : { Case { 1000, false }, Case { 999, true } })
    {
        UrlRequest request;
        request.url = server.baseUrl() + "/a.bin";
        request.maxBodyBytes = c.cap;
        const auto response = UrlSession::download (request, path);
        EXPECT_EQ (response.status, 200) << c.cap;
        EXPECT_EQ (response.truncated, c.truncated) << c.cap;
        EXPECT_EQ (response.complete, ! c.truncated) << c.cap;
        EXPECT_TRUE (response.body.empty());
        if (! c.truncated)
        {
            EXPECT_EQ (folder.file ("a.bin").loadFileAsString().toStdString(), bytes);
        }
        // The second case writes to the path that already holds the 1000 bytes of the first. A
        // size of at most 999 shows that nothing of the longer file is left behind it.
        EXPECT_LE (folder.file ("a.bin").getSize(), (juce::int64) c.cap);
    }
}

TEST_F (UrlSessionTest, ABodyFileIsSentWholeWithItsProgress)
{
    LoopbackServer server;
    server.replyJson ("/up", "{}");
    testkit::TemporaryFolder folder;
    std::string bytes (300000, '\0');
    // The pattern shifts by one every 256 bytes: byte 0 is 0 and byte 256 is 1. Swapped or
    // repeated chunks therefore show up in the comparison, and the zero bytes would expose code
    // that treats the body as a C string.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char) (i * 7 + i / 256);
    folder.file ("body").replaceWithData (bytes.data(), bytes.size());

    UrlRequest request;
    request.method = "POST";
    request.url = server.baseUrl() + "/up";
    request.headers = { "Content-Type: application/octet-stream" };
    request.bodyFile = folder.file ("body").getFullPathName().toStdString();
    std::int64_t lastSent = 0, lastTotal = 0;
    request.onSent = [&] (std::int64_t sent, std::int64_t total)
    {
        // Progress may repeat a value but must not go backwards; after the transfer both numbers
        // must equal the file size.
        EXPECT_GE (sent, lastSent);
        lastSent = sent;
        lastTotal = total;
    };
    EXPECT_EQ (UrlSession::perform (request).status, 200);
    ASSERT_EQ (server.requestsTo ("/up").size(), 1u);
    EXPECT_EQ (server.requestsTo ("/up")[0].body, bytes);
    EXPECT_EQ (lastSent, (std::int64_t) bytes.size());
    EXPECT_EQ (lastTotal, (std::int64_t) bytes.size());

    // The same request is reused with a file that does not exist. It must fail with an error
    // before anything reaches the server, so the request count stays at one.
    request.bodyFile = folder.file ("missing").getFullPathName().toStdString();
    const auto missing = UrlSession::perform (request);
    EXPECT_EQ (missing.status, -1);
    EXPECT_FALSE (missing.error.empty());
    EXPECT_EQ (server.requestsTo ("/up").size(), 1u);
}

TEST_F (UrlSessionTest, AbortFlagEndsATransfer)
{
    LoopbackServer server;
    server.stall ("/silent");
    // The flag is already set when the transfer starts. The request holds only its address, so it
    // has to outlive the call.
    std::atomic<bool> abort { true };
    UrlRequest request;
    request.url = server.baseUrl() + "/silent";
    request.abort = &abort;
    const auto response = UrlSession::perform (request);
    EXPECT_FALSE (response.complete);
}

TEST_F (UrlSessionTest, TlsIsVerifiedAgainstTheConfiguredAuthority)
{
    struct Case
    {
        LoopbackServer::Tls tls;
        bool withCa;
        long status;
    };
    // The third case supplies the right authority, so only the check of the host name can refuse
    // it. Together the rows show that both the issuer and the name have to match.
    const Case cases[] = {
        { LoopbackServer::Tls::matchingHost, false, -1 }, // unknown authority
        { LoopbackServer::Tls::matchingHost, true, 200 },
        { LoopbackServer::Tls::wrongHost, true, -1 },     // certificate of another host
    };
    for (const auto& c : cases)
    {
        LoopbackServer server (c.tls);
        server.replyJson ("/me", "{}");
        // Starting from the saved settings in each round keeps one case's authority file from
        // carrying over to the next.
        auto settings = saved;
        settings.caFile = c.withCa ? server.caFile() : std::string();
        // A refused certificate ends the handshake at once; the bound only
        // keeps a busy machine's slow handshake from passing for a refusal.
        settings.connectTimeoutMs = 120000;
        UrlSession::setSettings (settings);
        UrlRequest request;
        request.url = server.baseUrl() + "/me";
        const auto response = UrlSession::perform (request);
        EXPECT_EQ (response.status, c.status) << (int) c.tls << " " << c.withCa << ": " << response.error;
    }
}

TEST_F (UrlSessionTest, EncodingKeepsTokenCharactersIntact)
{
    EXPECT_EQ (UrlSession::encode ("a+b/c="), "a%2Bb%2Fc%3D");
    // A space becomes %20 rather than a plus sign, and the ampersand inside a value is escaped so
    // that it cannot be read as the separator between pairs. The four marks in the second value
    // pass unchanged.
    EXPECT_EQ (UrlSession::formEncode ({ { "q", "x y&z" }, { "n", "-._~" } }), "q=x%20y%26z&n=-._~");
}
} // namespace
