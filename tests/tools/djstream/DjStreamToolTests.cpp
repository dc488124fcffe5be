#include "PlayedTone.h"

#include "support/ByteGate.h"
#include "support/LoopbackServer.h"
#include "support/codec/CodecFixtures.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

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

// A client secret given with --set goes straight to its private file: the
// settings file is not written at all (same file, same time stamp).
TEST (DjStreamTool, AClientSecretSetOnTheCommandLineNeverReachesTheSettingsFile)
{
    StreamTool tool;
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    struct stat before {};
    ASSERT_EQ (::stat (tool.settings.getFullPathName().toRawUTF8(), &before), 0);
    const auto result = testkit::runTool (DJSTREAM_PATH,
                                          { "--settings", tool.settings.getFullPathName(), "--set",
                                            "soundcloud.client_secret=OtherSecretY", "account" },
                                          120000);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    struct stat after {};
    ASSERT_EQ (::stat (tool.settings.getFullPathName().toRawUTF8(), &after), 0);
    EXPECT_EQ (after.st_ino, before.st_ino);
    EXPECT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE (tool.settings.loadFileAsString().contains ("OtherSecretY"));
    const auto secret = tool.folder.file ("settings.secrets").getChildFile ("soundcloud-client-secret");
    EXPECT_EQ (secret.loadFileAsString(), "OtherSecretY");
    ASSERT_EQ (::stat (secret.getFullPathName().toRawUTF8(), &after), 0);
    EXPECT_EQ (after.st_mode & 0777, 0600u);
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

    // A refused log-in is forgotten: not logged in.
    tool.server.replyJson ("/me.json", "{\"error\":\"invalid_token\"}", 401);
    const auto refused = tool.run ({ "account" });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (juce::String (refused.output).contains ("djstream: not logged in (djstream login soundcloud)\n")) << refused.output;

    // No answer in time. The short total time is stored (`--set` keeps
    // it), so this case comes after the others: a loaded machine can take
    // a second over a whole exchange. The refused log-in was forgotten:
    // log in again first.
    tool.server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\",\"country\":\"NL\"}");
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    tool.server.stall ("/me.json");
    const auto late = tool.run ({ "--set", "url.total_timeout_ms=1000", "account" });
    EXPECT_EQ (late.exitCode, 1);
    EXPECT_TRUE (juce::String (late.output).contains ("the log-in could not be checked: Timeout was reached")) << late.output;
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

// The application as a separate process on the test's configuration folder
// (where `djstream login` stored its log-in), taking commands on its
// standard input; `arguments` come after --stdin.
std::unique_ptr<testkit::ToolSession> startApplication (const StreamTool& tool, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all { "--stdin" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    return std::make_unique<testkit::ToolSession> (
        BRENMARDJ_PATH, all,
        testkit::ToolSession::Environment { { "XDG_CONFIG_HOME", tool.folder.file ("config").getFullPathName().toStdString() } });
}

// The reply to a `load` of a streamed track given once the start-up check
// of the stored log-in is done: while the application says the check is
// still running, the load is given again a moment later, as it asks.
std::string loadOnceChecked (testkit::ToolSession& app, const std::string& load)
{
    std::optional<std::string> reply;
    for (int i = 0; i < 600; ++i)
    {
        if (! app.send (load + "\n"))
            return "(the application's input is closed)";
        do
            reply = app.readLine (60000);
        while (reply.has_value() && reply->rfind ("ok ", 0) != 0 && reply->rfind ("error: ", 0) != 0);
        if (! reply.has_value())
            return "(no reply)";
        if (reply->find ("still being checked") == std::string::npos)
            return *reply;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return *reply;
}

// The application started after `djstream login` with the same settings
// (its configuration folder) logs in again with the stored log-in, without
// a page, and loads a SoundCloud track on a deck; while that check has no
// answer yet, a load says the log-in is being checked (not that there is
// none).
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
    const auto meReply = "{\"id\":3000000000,\"username\":\"dj\",\"country\":\"NL\"}";
    const auto account = [&] (const std::string& totalTimeoutMs) {
        return tool.run ({ "--set", juce::String ("url.total_timeout_ms=") + totalTimeoutMs, "account" }).exitCode;
    };

    {
        // The check's request stays unanswered (for 8 s, the stored limit).
        ASSERT_EQ (account ("8000"), 0);
        tool.server.stall ("/me.json");
        auto app = startApplication (tool, { "--audio-device", "null" });
        ASSERT_TRUE (app->started());
        for (int i = 0; i < 1200 && tool.server.requestsTo ("/me.json").size() < 3; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        ASSERT_EQ (tool.server.requestsTo ("/me.json").size(), 3u) << app->transcript();
        ASSERT_TRUE (app->send ("load 1 soundcloud:tracks:81\n"));
        const auto reply = app->readLineStartingWith ("error: ", 60000);
        ASSERT_TRUE (reply.has_value()) << app->transcript();
        EXPECT_EQ (*reply, "error: SoundCloud's stored log-in is still being checked; load it again in a moment: soundcloud:tracks:81");
        ASSERT_TRUE (app->send ("quit\n"));
        EXPECT_EQ (app->finish (60000), 0) << app->transcript();
    }

    // Answered: once the check is done (a load stops being told to wait),
    // the load goes through.
    tool.server.replyJson ("/me.json", meReply);
    ASSERT_EQ (account ("300000"), 0);
    auto app = startApplication (tool, { "--audio-device", "null" });
    ASSERT_TRUE (app->started());
    const auto reply = loadOnceChecked (*app, "load 1 soundcloud:tracks:81");
    EXPECT_EQ (reply.rfind ("ok deck1 soundcloud:tracks:81", 0), 0u) << app->transcript();
    ASSERT_TRUE (app->send ("quit\n"));
    EXPECT_EQ (app->finish (60000), 0) << app->transcript();
    EXPECT_EQ (tool.server.requestsTo ("/connect").size(), 1u);
    EXPECT_FALSE (tool.server.requestsTo ("/media/81.mp3").empty());
}

// A stored log-in that the application cannot check (the server's
// certificate is not the one its authority vouches for) is told at start
// with what failed, and a SoundCloud load says the same, not that the user
// is not logged in.
TEST (DjStreamTool, TheApplicationSaysWhyItsStoredLogInCouldNotBeChecked)
{
    StreamTool tool (LoopbackServer::Tls::matchingHost, "config/BrenmarDJ/UserDefaults.json");
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    const LoopbackServer other (LoopbackServer::Tls::matchingHost);
    const auto stored = tool.run ({ "--set", "url.ca_file=" + juce::String (other.caFile()), "account" });
    ASSERT_EQ (stored.exitCode, 1) << stored.output;

    auto app = startApplication (tool, { "--audio-device", "null" });
    ASSERT_TRUE (app->started());
    const auto notice = app->readLineStartingWith ("SoundCloud: the stored log-in could not be checked: ", 60000);
    ASSERT_TRUE (notice.has_value()) << app->transcript();
    EXPECT_NE (notice->find ("SSL peer certificate or SSH remote key was not OK"), std::string::npos) << *notice;
    ASSERT_TRUE (app->send ("load 1 soundcloud:tracks:81\n"));
    const auto reply = app->readLineStartingWith ("error: ", 60000);
    ASSERT_TRUE (reply.has_value()) << app->transcript();
    EXPECT_EQ (reply->rfind ("error: SoundCloud's stored log-in could not be checked (SSL peer certificate", 0), 0u) << *reply;
    EXPECT_EQ (reply->find ("not logged in"), std::string::npos) << *reply;
    ASSERT_TRUE (app->send ("quit\n"));
    EXPECT_EQ (app->finish (60000), 0) << app->transcript();
    EXPECT_TRUE (tool.server.requestsTo ("/me.json").size() == 1u);
}

namespace
{
// A chirp whose frequency tells the track's position: 300 Hz at its start,
// rising 100 Hz a second; the same on both channels, at half scale.
constexpr double kChirpStartHz = 300.0, kChirpHzPerSecond = 100.0;
// The stalled track's length: room for sound after its bytes come, however
// far a slow machine's deck has played on in the meantime.
constexpr double kStalledTrackSeconds = 30.0;

testkit::Pcm makeChirpPcm (double seconds)
{
    testkit::Pcm pcm;
    const auto frames = (std::size_t) (seconds * pcm.sampleRate);
    pcm.samples.resize (frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = (double) i / pcm.sampleRate;
        const double phase = 2.0 * M_PI * (kChirpStartHz * t + 0.5 * kChirpHzPerSecond * t * t);
        pcm.samples[2 * i] = pcm.samples[2 * i + 1] = (std::int32_t) std::lround (16383.0 * std::sin (phase));
    }
    return pcm;
}

// The track position (s) a stretch of the chirp was taken from, by the time
// its zero crossings span (each placed between its samples).
double chirpPosition (const float* x, int n, double rate)
{
    int crossings = 0;
    double firstAt = 0.0, lastAt = 0.0;
    for (int i = 1; i < n; ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
        {
            const double at = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
            firstAt = crossings++ == 0 ? at : firstAt;
            lastAt = at;
        }
    if (crossings < 3)
        return -1000.0;
    const double hz = (crossings - 1) / 2.0 / ((lastAt - firstAt) / rate);
    return (hz - kChirpStartHz) / kChirpHzPerSecond;
}

// The number after `label` in `text`, or -1.
double numberAfter (const std::string& text, const std::string& label)
{
    const auto at = text.find (label);
    return at == std::string::npos ? -1.0 : std::atof (text.c_str() + at + label.size());
}
} // namespace

// The application plays a SoundCloud track on while its server stalls: the
// first seconds arrive, then nothing for 10 s. The recorded output keeps
// time: the track, then silence where its bytes are missing, then the track
// again where the deck's clock has come to once they arrive, every stretch
// of it at its place on one time line (the deck's clock never stood);
// `status` is answered throughout. The reply times and the audio clock's
// longest stall are figures, printed, not assertions.
TEST (DjStreamTool, TheApplicationPlaysOnInTimeWhileTheServerStalls)
{
    StreamTool tool (LoopbackServer::Tls::matchingHost, "config/BrenmarDJ/UserDefaults.json");
    ASSERT_EQ (tool.run ({ "login", "soundcloud" }).exitCode, 0);
    const auto mp3 = tool.folder.file ("chirp.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (makeChirpPcm (kStalledTrackSeconds), mp3, { "-c:a", "libmp3lame", "-b:a", "320k" }));
    const auto bytes = testkit::readBytes (mp3);
    // The download's pieces are 98,304 bytes: the tail and three pieces, a
    // little over 7 s at 320 kb/s, then the stall.
    testkit::ByteGate gate;
    gate.allow (4 * 98304);
    LoopbackServer::ByteResource resource;
    resource.bytes.assign (bytes.begin(), bytes.end());
    resource.beforeSending = gate.passer();
    tool.server.serveBytes ("/media/82.mp3", resource);
    tool.server.replyJson ("/partner/tracks/soundcloud:tracks:82/play",
                           "{\"media\":{\"http\":\"" + tool.server.baseUrl() + "/media/82.mp3\"}}");

    const auto out = tool.folder.file ("o.wav");
    auto app = startApplication (tool, { "--audio-device", "null", "--audio-out", out.getFullPathName().toStdString() });
    ASSERT_TRUE (app->started());
    ASSERT_TRUE (app->send ("xfassign 1 thru\nfader 1 1\n"));
    ASSERT_TRUE (app->readLineStartingWith ("ok", 60000).has_value()) << app->transcript();
    ASSERT_TRUE (app->readLineStartingWith ("ok", 60000).has_value()) << app->transcript();
    const auto loaded = loadOnceChecked (*app, "load 1 soundcloud:tracks:82");
    ASSERT_EQ (loaded.rfind ("ok deck1 soundcloud", 0), 0u) << app->transcript();
    ASSERT_TRUE (app->send ("deck1 play\n"));
    const auto started = app->readLineStartingWith ("ok", 60000);
    ASSERT_TRUE (started.has_value()) << app->transcript();
    const auto playing = std::chrono::steady_clock::now();

    // The stall: 10 s, and at least until the deck stands 12 s into the
    // track, well past the audio that is in.
    std::vector<double> replyMs;
    double deckMs = 0.0;
    while (std::chrono::steady_clock::now() - playing < std::chrono::seconds (10) || deckMs < 12000.0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE (app->send ("status\n"));
        const auto status = app->readLineStartingWith ("ok deck1 ", 60000);
        ASSERT_TRUE (status.has_value()) << app->transcript();
        replyMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - asked).count());
        ASSERT_EQ (status->rfind ("ok deck1 playing at ", 0), 0u) << *status;
        deckMs = numberAfter (*status, "playing at ");
        ASSERT_LT (replyMs.size(), 3000u);
    }
    const auto stalledMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - playing).count();
    // The rest, then 6 s more of output once the server has sent it all.
    gate.allow (bytes.size());
    for (int i = 0; i < 1200 && gate.bytesSent() < bytes.size(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    ASSERT_GE (gate.bytesSent(), bytes.size());
    // Then play on to the track's end, and a second past it.
    ASSERT_TRUE (app->send ("status\n"));
    const auto arrived = app->readLineStartingWith ("ok deck1 ", 60000);
    ASSERT_TRUE (arrived.has_value()) << app->transcript();
    const auto toEnd = std::clamp (kStalledTrackSeconds * 1000.0 - numberAfter (*arrived, "playing at ") + 1000.0, 1000.0,
                                   kStalledTrackSeconds * 1000.0);
    ASSERT_TRUE (app->send ("wait " + std::to_string ((int) toEnd) + "\nstatus\n"));
    const auto last = app->readLineStartingWith ("ok deck1 ", 60000);
    ASSERT_TRUE (last.has_value()) << app->transcript();
    ASSERT_TRUE (app->send ("quit\n"));
    EXPECT_EQ (app->finish (60000), 0) << app->transcript();

    // The recording, in tenths of a second: each sounding tenth gives the
    // track position it plays, silent ones none.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    const double rate = reader->sampleRate;
    juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
    const int window = (int) (rate / 10.0);
    enum Kind { silent, sounding, between };
    std::vector<Kind> kinds;
    std::vector<double> offsets; // output time less track position, s, of each sounding tenth
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
    {
        // Sounding when every hundredth of it sounds (a tenth that the
        // track starts or stops within tells no position).
        const float* x = audio.getReadPointer (0) + start;
        double loudest = 0.0, quietest = 1.0;
        for (int part = 0; part + window / 10 <= window; part += window / 10)
        {
            double sum = 0.0;
            for (int i = part; i < part + window / 10; ++i)
                sum += (double) x[i] * x[i];
            loudest = std::max (loudest, std::sqrt (sum / (window / 10)));
            quietest = std::min (quietest, std::sqrt (sum / (window / 10)));
        }
        kinds.push_back (loudest < 1.0e-4 ? silent : quietest > 0.02 ? sounding : between);
        offsets.push_back (kinds.back() == sounding ? (start + window / 2) / rate - chirpPosition (x, window, rate) : 0.0);
    }
    const auto first = (std::size_t) (std::find (kinds.begin(), kinds.end(), sounding) - kinds.begin());
    ASSERT_LT (first + 20, kinds.size()) << "the track never sounded";
    std::vector<double> opening (offsets.begin() + (std::ptrdiff_t) first + 2, offsets.begin() + (std::ptrdiff_t) first + 12);
    std::nth_element (opening.begin(), opening.begin() + 5, opening.end());
    const double line = opening[5]; // the time line: output time = track position + line

    // Runs of sounding and silent tenths from the first sound on, tenths in
    // between (a fade) joining the run before them.
    struct Run
    {
        Kind kind;
        std::size_t from, to;
    };
    std::vector<Run> runs;
    for (auto i = first; i < kinds.size(); ++i)
    {
        const auto kind = kinds[i] == between ? runs.back().kind : kinds[i];
        if (runs.empty() || runs.back().kind != kind)
            runs.push_back ({ kind, i, i + 1 });
        else
            runs.back().to = i + 1;
    }
    // The last tenths may hold the end of the output, and the output runs
    // on past the track's end: silence there is the track having ended, not
    // bytes missing.
    if (runs.back().kind == silent
        && (runs.back().to - runs.back().from < 10 || runs.back().from / 10.0 - line >= kStalledTrackSeconds - 0.2))
        runs.pop_back();
    std::string told;
    for (const auto& r : runs)
        told += std::string (r.kind == silent ? " silence " : " sound ") + std::to_string ((double) r.from / 10.0 - line) + ".."
              + std::to_string ((double) r.to / 10.0 - line);
    SCOPED_TRACE ("the runs (track seconds):" + told);
    ASSERT_GE (runs.size(), 3u);
    const auto seconds = [&] (const Run& r) { return (double) (r.to - r.from) / 10.0; };
    // The first seconds that were in, without a gap; silence from about
    // where they end; the track again once the rest arrives, sounding to the
    // end once it is all in. While the rest arrives, a loaded machine may
    // fetch it slower than the deck plays: silence again where its bytes
    // are still missing, counted, not refused.
    EXPECT_GE (seconds (runs[0]), 4.5);
    EXPECT_EQ (runs[1].kind, silent);
    EXPECT_GE (seconds (runs[1]), 2.0);
    EXPECT_GE (runs[1].from / 10.0 - line, 4.5) << "silence before the missing bytes";
    double soundAfter = 0.0, longestGapAfter = 0.0;
    for (auto r = runs.begin() + 2; r != runs.end(); ++r)
    {
        if (r->kind == sounding)
            soundAfter += seconds (*r);
        else
            longestGapAfter = std::max (longestGapAfter, seconds (*r));
    }
    EXPECT_EQ (runs.back().kind, sounding);
    EXPECT_GE (seconds (runs.back()), 3.0);
    // Every sounding tenth away from an edge plays the track position of the
    // one time line (within 50 ms), before the stall and after it.
    int checked = 0;
    double farthest = 0.0;
    for (const auto& run : runs)
        for (auto i = run.from + 2; run.kind == sounding && i + 2 < run.to; ++i)
            if (kinds[i] == sounding)
            {
                EXPECT_NEAR (offsets[i], line, 0.05) << "at " << i / 10.0 << " s of the output";
                farthest = std::max (farthest, std::abs (offsets[i] - line));
                ++checked;
            }
    EXPECT_GT (checked, 80);

    std::sort (replyMs.begin(), replyMs.end());
    std::cout << "[ figures  ] status during the stall (" << stalledMs / 1000.0 << " s, " << replyMs.size()
              << " asked): median " << replyMs[replyMs.size() / 2] << " ms, longest " << replyMs.back()
              << " ms; silence in the output " << seconds (runs[1]) << " s from " << runs[1].from / 10.0 - line
              << " s into the track; after the bytes came " << soundAfter << " s of sound, " << (runs.size() - 3) / 2
              << " gaps, longest " << longestGapAfter << " s; farthest from the time line " << farthest * 1000.0
              << " ms; audio clock: " << last->substr (last->rfind ("; ") + 2) << std::endl;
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
