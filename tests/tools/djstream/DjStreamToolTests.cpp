#include "PlayedTone.h"

#include "support/LoopbackServer.h"
#include "support/codec/CodecFixtures.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace
{
using testkit::LoopbackServer;

constexpr const char* fakeAccess = "FakeAccessTokenQ7";
constexpr const char* fakeCode = "FakeCodeK9";

struct StreamTool
{
    // The settings file is `settingsName` in the test's folder; a TLS server
    // is trusted through its own certificate authority.
    explicit StreamTool (LoopbackServer::Tls tls = LoopbackServer::Tls::none, const char* settingsName = "settings.json")
        : server (tls), settings (folder.file (settingsName))
    {
        settings.getParentDirectory().createDirectory();
        const juce::String curlOptions (tls == LoopbackServer::Tls::none ? std::string ("-s")
                                                                          : "-s --cacert \"" + server.caFile() + "\"");
        server.handle ("/connect",
                       [] (const LoopbackServer::Request& request)
                       {
                           LoopbackServer::Reply reply;
                           reply.status = 302;
                           reply.headers.emplace_back ("Location", request.param ("redirect_uri") + "?code=" + fakeCode
                                                                       + "&state=" + request.param ("state"));
                           return reply;
                       });
        server.replyJson ("/oauth2/token", std::string ("{\"access_token\":\"") + fakeAccess
                                               + "\",\"expires_in\":3600,\"refresh_token\":\"FakeRefreshQ\"}");
        server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\",\"country\":\"NL\"}");
        server.replyJson ("/partner/me/features",
                          "{\"urn\":\"soundcloud:users:3000000000\",\"features\":{\"content_high_tier\":true}}");
        server.replyJson ("/partner/search/tracks",
                          "{\"collection\":[{\"id\":7,\"title\":\"One\",\"duration\":1000,\"user\":{\"username\":\"a\"}},"
                          "{\"id\":8,\"title\":\"Two\",\"duration\":2000,\"user\":{\"username\":\"b\"}}]}");

        // The test browser: fetches the page and hands its redirect back.
        browser.replaceWithText ("#!/bin/sh\n"
                                 "location=$(curl " + curlOptions + " -D - -o /dev/null \"$1\" | sed -n 's/^[Ll]ocation: *//p' | tr -d '\\r')\n"
                                 "exec \"" DJSTREAM_PATH "\" --settings \"" + settings.getFullPathName() + "\" --open-url \"$location\"\n",
                                 false, false, "\n");
        ::chmod (browser.getFullPathName().toRawUTF8(), 0700);
    }

    // `redirect` ("2>/dev/null", ">/dev/null") keeps one of the tool's
    // streams out of the output.
    testkit::ToolRun run (juce::StringArray arguments, const char* redirect = nullptr)
    {
        juce::StringArray all { "--settings", settings.getFullPathName() };
        for (const auto& [key, value] : { std::pair<const char*, juce::String> { "soundcloud.client_id", "ClientIdForTests" },
                                          { "soundcloud.client_secret", "FakeClientSecretZ" },
                                          { "soundcloud.web_domain", "soundcloud.test" },
                                          { "soundcloud.web_url", juce::String (server.baseUrl()) },
                                          { "soundcloud.api_url", juce::String (server.baseUrl()) },
                                          { "soundcloud.partner_api_url", juce::String (server.baseUrl() + "/partner") },
                                          { "login.browser_command", browser.getFullPathName() },
                                          { "login.timeout_s", "60" } })
            all.addArray ({ "--set", juce::String (key) + "=" + value });
        if (server.baseUrl().rfind ("https:", 0) == 0)
            all.addArray ({ "--set", "url.ca_file=" + juce::String (server.caFile()) });
        all.addArray (arguments);
        if (redirect != nullptr)
        {
            all.insert (0, DJSTREAM_PATH);
            all.insert (0, "exec \"$0\" \"$@\" " + juce::String (redirect));
            all.insert (0, "-c");
            return testkit::runTool ("/bin/sh", all, 120000);
        }
        return testkit::runTool (DJSTREAM_PATH, all, 120000);
    }

    LoopbackServer server;
    testkit::TemporaryFolder folder;
    juce::File settings;
    juce::File browser = folder.file ("browser.sh");
};

TEST (DjStreamTool, LogsInThroughTheBrowserAndStaysLoggedIn)
{
    StreamTool tool;
    const auto login = tool.run ({ "login", "soundcloud" });
    ASSERT_EQ (login.exitCode, 0) << login.output;
    EXPECT_TRUE (juce::String (login.output).contains ("3000000000\tdj\t1\tNL\n")) << login.output;

    const auto page = tool.server.requestsTo ("/connect");
    ASSERT_EQ (page.size(), 1u);
    EXPECT_EQ (page[0].query.rfind ("response_type=code&client_id=ClientIdForTests&redirect_uri=wsyi-z5rgt9nj%3A%2F%2Fsoundcloud.test&state=", 0), 0u)
        << page[0].query;
    const auto exchange = tool.server.requestsTo ("/oauth2/token");
    ASSERT_EQ (exchange.size(), 1u);
    EXPECT_EQ (exchange[0].method, "POST");
    EXPECT_EQ (exchange[0].param ("code"), fakeCode);
    ASSERT_EQ (tool.server.requestsTo ("/me.json").size(), 1u);
    EXPECT_EQ (tool.server.requestsTo ("/me.json")[0].query.find (fakeAccess), std::string::npos);
    EXPECT_EQ (tool.server.requestsTo ("/partner/me/features").size(), 1u);

    // The token is in the private secret file only.
    const auto secrets = tool.folder.file ("settings.secrets");
    struct stat info {};
    ASSERT_EQ (::stat (secrets.getChildFile ("soundcloud-credentials").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_TRUE (secrets.getChildFile ("soundcloud-credentials").loadFileAsString().contains (fakeAccess));
    EXPECT_FALSE (tool.settings.loadFileAsString().contains (fakeAccess));
    EXPECT_FALSE (juce::String (login.output).contains (fakeAccess));
    // So is the client secret, moved out of the settings file.
    ASSERT_EQ (::stat (secrets.getChildFile ("soundcloud-client-secret").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    ASSERT_EQ (::stat (secrets.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (secrets.getChildFile ("soundcloud-client-secret").loadFileAsString(), "FakeClientSecretZ");
    EXPECT_FALSE (tool.settings.loadFileAsString().contains ("FakeClientSecretZ"));
    EXPECT_EQ (exchange[0].param ("client_secret"), "FakeClientSecretZ");

    // The next start validates without a page.
    const auto account = tool.run ({ "account" });
    EXPECT_EQ (account.exitCode, 0) << account.output;
    EXPECT_EQ (tool.server.requestsTo ("/connect").size(), 1u);

    const auto search = tool.run ({ "search", "deep house", "--limit", "10" });
    EXPECT_EQ (search.exitCode, 0) << search.output;
    EXPECT_TRUE (juce::String (search.output).contains ("soundcloud:tracks:7\tOne\ta\t1000\nsoundcloud:tracks:8\tTwo\tb\t2000\n"))
        << search.output;

    EXPECT_EQ (tool.run ({ "logout" }).exitCode, 0);
    const auto after = tool.run ({ "account" });
    EXPECT_EQ (after.exitCode, 1);
    EXPECT_TRUE (juce::String (after.output).contains ("djstream: not logged in (djstream login soundcloud)\n")) << after.output;
}

TEST (DjStreamTool, BrowsePagesThroughTheFacadeUntilTheListEnds)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    tool.server.handle ("/partner/search/tracks", [] (const LoopbackServer::Request& request)
    {
        LoopbackServer::Reply reply;
        reply.body = request.param ("offset") == "0"
                         ? "{\"collection\":[{\"id\":7,\"title\":\"One\",\"duration\":1000,\"user\":{\"username\":\"a\"}},"
                           "{\"id\":8,\"title\":\"Two\",\"duration\":2000,\"user\":{\"username\":\"b\"}}]}"
                         : "{\"collection\":[]}";
        return reply;
    });

    const auto browse = tool.run ({ "browse", "soundcloud", "search", "deep house", "--pages", "5" });
    ASSERT_EQ (browse.exitCode, 0) << browse.output;
    EXPECT_TRUE (juce::String (browse.output).contains ("soundcloud:tracks:7\tOne \ta\t1000\nsoundcloud:tracks:8\tTwo \tb\t2000\nend\n"))
        << browse.output;
    const auto asked = tool.server.requestsTo ("/partner/search/tracks");
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[0].param ("offset"), "0");
    EXPECT_EQ (asked[1].param ("offset"), "2");
    EXPECT_EQ (asked[1].param ("limit"), "100");

    tool.server.replyJson ("/partner/search/tracks", "{\"error_code\":\"500\"}", 500);
    const auto failed = tool.run ({ "browse", "soundcloud", "search", "other" });
    EXPECT_EQ (failed.exitCode, 1);
    EXPECT_TRUE (juce::String (failed.output).contains ("Cannot reach the streaming server")) << failed.output;
    EXPECT_EQ (tool.run ({ "browse", "beatport", "tracks" }).exitCode, 1);
}

TEST (DjStreamTool, FetchWritesTheTracksExactBytes)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    std::string bytes (300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char ((i * 131) >> 3);
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:77/play",
                           "{\"media\":{\"http\":\"" + tool.server.baseUrl() + "/media/77.bin\"}}");
    LoopbackServer::ByteResource resource;
    resource.bytes = bytes;
    tool.server.serveBytes ("/media/77.bin", resource);

    const auto out = tool.folder.file ("track.bin");
    const auto fetched = tool.run ({ "fetch", "soundcloud", "soundcloud:tracks:77", out.getFullPathName() });
    ASSERT_EQ (fetched.exitCode, 0) << fetched.output;
    juce::MemoryBlock written;
    ASSERT_TRUE (out.loadFileAsData (written));
    EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getSize()), bytes);

    const auto missing = tool.run ({ "fetch", "soundcloud", "78", tool.folder.file ("none.bin").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_FALSE (tool.folder.file ("none.bin").exists());
}

TEST (DjStreamTool, PlayRendersATrackThroughADeckWhileItDownloads)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    const auto mp3 = tool.folder.file ("tone.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 20 * 44100, 440.0), mp3,
                                            { "-c:a", "libmp3lame", "-b:a", "320k" }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (mp3.loadFileAsData (bytes));
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:79/play",
                           "{\"media\":{\"http\":\"" + tool.server.baseUrl() + "/media/79.mp3\"}}");
    // The bytes come slowly: the deck starts long before the last of them.
    LoopbackServer::ByteResource resource;
    resource.bytes.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    resource.beforeSending = [] (std::size_t) { std::this_thread::sleep_for (std::chrono::milliseconds (300)); };
    tool.server.serveBytes ("/media/79.mp3", resource);

    const auto out = tool.folder.file ("played.wav");
    const auto played = tool.run ({ "play", "soundcloud", "79", out.getFullPathName(), "--seconds", "12" });
    ASSERT_EQ (played.exitCode, 0) << played.output;

    djstreamtest::expectASteadyTone (out, 12);
}

// A stored log-in whose check fails for want of an answer says what
// failed; a missing or refused log-in is "not logged in".
TEST (DjStreamTool, AFailedLogInCheckSaysWhatFailed)
{
    StreamTool tool (LoopbackServer::Tls::matchingHost);
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    struct Case
    {
        juce::StringArray arguments;
        const char* said;
    };
    // Another server's certificate authority does not vouch for this one.
    const LoopbackServer other (LoopbackServer::Tls::matchingHost);
    const Case cases[] = {
        { { "--set", "url.ca_file=" + juce::String (other.caFile()), "account" },
          "the log-in could not be checked: SSL peer certificate or SSH remote key was not OK: server certificate verification failed" },
        { { "--set", "soundcloud.api_url=https://127.0.0.1:1", "account" }, "the log-in could not be checked: Couldn't connect" },
    };
    for (const auto& c : cases)
    {
        const auto result = tool.run (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (juce::String (result.output).contains (c.said)) << result.output;
        EXPECT_FALSE (juce::String (result.output).contains ("not logged in")) << result.output;
    }

    // No answer in time.
    tool.server.stall ("/me.json");
    const auto late = tool.run ({ "--set", "url.total_timeout_ms=1000", "account" });
    EXPECT_EQ (late.exitCode, 1);
    EXPECT_TRUE (juce::String (late.output).contains ("the log-in could not be checked: Timeout was reached")) << late.output;

    // A refused log-in is forgotten: not logged in.
    tool.server.replyJson ("/me.json", "{\"error\":\"invalid_token\"}", 401);
    const auto refused = tool.run ({ "account" });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (juce::String (refused.output).contains ("djstream: not logged in (djstream login soundcloud)\n")) << refused.output;
}

// A failed fetch says what failed: the HTTP status or the transport error.
TEST (DjStreamTool, AFailedFetchSaysWhatFailed)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:90/play",
                           "{\"media\":{\"http\":\"" + tool.server.baseUrl() + "/media/90.bin\"}}");
    tool.server.replyJson ("/media/90.bin", "{}", 503);
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:91/play", "{\"media\":{\"http\":\"http://127.0.0.1:1/91.bin\"}}");
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:92/play", "{\"error_code\":\"404\"}", 404);
    const std::pair<const char*, const char*> cases[] = { { "90", "failed: HTTP 503" },
                                                          { "91", "failed: Couldn't connect" },
                                                          { "92", "failed: HTTP 404" } };
    for (const auto& [id, said] : cases)
    {
        const auto out = tool.folder.file (juce::String (id) + ".bin");
        const auto result = tool.run ({ "fetch", "soundcloud", id, out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (juce::String (result.output).contains (said)) << id << ": " << result.output;
        EXPECT_FALSE (out.exists());
    }
}

// A list reply that is not JSON is an error of the tool, not an empty list.
TEST (DjStreamTool, AMalformedListReplyIsAFailure)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    tool.server.replyJson ("/partner/search/tracks", "<html>busy</html>");
    const auto search = tool.run ({ "search", "deep house" });
    EXPECT_EQ (search.exitCode, 1) << search.output;
    EXPECT_TRUE (juce::String (search.output).contains ("djstream: search failed: the reply was malformed (not JSON)\n"))
        << search.output;
}

// --verbose: the trace lines go to standard error, the records alone to
// standard output.
TEST (DjStreamTool, VerboseTraceLinesGoToStandardError)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    const auto records = tool.run ({ "--verbose", "account" }, "2>/dev/null");
    ASSERT_EQ (records.exitCode, 0) << records.output;
    EXPECT_EQ (records.output, "3000000000\tdj\t1\tNL\n");
    const auto trace = tool.run ({ "--verbose", "account" }, ">/dev/null");
    ASSERT_EQ (trace.exitCode, 0) << trace.output;
    EXPECT_TRUE (juce::String (trace.output).contains ("soundcloud: ")) << trace.output;
    EXPECT_TRUE (juce::String (trace.output).contains ("/me.json")) << trace.output;
    EXPECT_FALSE (juce::String (trace.output).contains ("3000000000\tdj")) << trace.output;
}

// The application started after `djstream login` with the same settings
// (its configuration folder) logs in again with the stored log-in, without
// a page, and loads a SoundCloud track on a deck.
TEST (DjStreamTool, TheApplicationUsesTheStoredLogIn)
{
    StreamTool tool (LoopbackServer::Tls::matchingHost, "config/BrenmarDJ/UserDefaults.json");
    const auto login = tool.run ({ "login", "soundcloud" });
    ASSERT_EQ (login.exitCode, 0) << login.output;
    ASSERT_EQ (tool.server.requestsTo ("/connect").size(), 1u);
    const auto mp3 = tool.folder.file ("tone.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 6 * 44100, 440.0), mp3,
                                            { "-c:a", "libmp3lame", "-b:a", "128k" }));
    LoopbackServer::ByteResource resource;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (mp3.loadFileAsData (bytes));
    resource.bytes.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    tool.server.serveBytes ("/media/81.mp3", resource);
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:81/play",
                           "{\"media\":{\"http\":\"" + tool.server.baseUrl() + "/media/81.mp3\"}}");

    const auto script = tool.folder.file ("script.txt");
    script.replaceWithText ("wait 4000\nload 1 soundcloud:tracks:81\nquit\n");
    const auto app = testkit::runTool ("/usr/bin/env",
                                       { "XDG_CONFIG_HOME=" + tool.folder.file ("config").getFullPathName(), BRENMARDJ_PATH,
                                         "--audio-device", "null", "--script", script.getFullPathName() },
                                       120000);
    EXPECT_EQ (app.exitCode, 0) << app.output;
    EXPECT_TRUE (juce::String (app.output).contains ("ok deck1 soundcloud:tracks:81")) << app.output;
    EXPECT_EQ (tool.server.requestsTo ("/connect").size(), 1u);
    EXPECT_GE (tool.server.requestsTo ("/me.json").size(), 2u);
    EXPECT_FALSE (tool.server.requestsTo ("/media/81.mp3").empty());
}

TEST (DjStreamTool, BadArgumentsAreUsageErrors)
{
    StreamTool tool;
    for (const auto& arguments : { juce::StringArray { "list", "playlist" }, juce::StringArray { "login", "elsewhere" },
                                   juce::StringArray { "--set", "novalue", "account" } })
    {
        const auto result = tool.run (arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        int lines = 0;
        for (const auto& line : juce::StringArray::fromLines (juce::String (result.output).trim()))
            lines += line.startsWith ("JUCE v") ? 0 : 1; // the library's banner of debug builds
        EXPECT_EQ (lines, 1) << result.output;
    }
    EXPECT_EQ (tool.run ({ "list", "playlist" }).exitCode, 2);
    EXPECT_TRUE (tool.server.requests().empty());
}
} // namespace
