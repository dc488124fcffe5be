#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using testkit::LoopbackServer;

// djstream beatport against a loopback service, with a test browser that
// follows the authorize page's redirect and hands it back by --open-url.
struct BeatportTool
{
    BeatportTool()
    {
        server.handle ("/auth/o/authorize/", [] (const LoopbackServer::Request& request) {
            LoopbackServer::Reply reply;
            reply.status = 302;
            reply.headers.emplace_back ("Location", request.param ("redirect_uri") + "?code=BpCodeX1&state=" + request.param ("state"));
            return reply;
        });
        server.replyJson ("/auth/o/token/", "{\"access_token\":\"BpAccess\",\"refresh_token\":\"BpRefresh\"}");
        server.replyJson ("/my/account/", "{\"id\":77,\"username\":\"dj\",\"deck_limit\":2,\"full_track\":true,\"quality_index\":2}");
        server.replyJson ("/catalog/genres/", "{\"results\":[{\"id\":1}]}");
        server.handle ("/catalog/tracks/9/download/", [this] (const LoopbackServer::Request&) {
            LoopbackServer::Reply reply;
            reply.body = "{\"location\":\"" + server.baseUrl() + "/files/9.mp4\",\"length_ms\":1000,\"stream_quality\":\".256k.aac\"}";
            return reply;
        });
        server.serveBytes ("/files/9.mp4", { std::string (2500, 'n') });
        browser.replaceWithText ("#!/bin/sh\n"
                                 "location=$(curl -s -D - -o /dev/null \"$1\" | sed -n 's/^[Ll]ocation: *//p' | tr -d '\\r')\n"
                                 "exec \"" DJSTREAM_PATH "\" --settings \"" + settings.getFullPathName() + "\" --open-url \"$location\"\n",
                                 false, false, "\n");
        ::chmod (browser.getFullPathName().toRawUTF8(), 0700);
    }

    testkit::ToolRun run (juce::StringArray arguments)
    {
        juce::StringArray all { "--settings", settings.getFullPathName() };
        for (const auto& [key, value] : { std::pair<const char*, juce::String> { "beatport.client_id", "BpClientForTests" },
                                          { "beatport.api_url", juce::String (server.baseUrl()) },
                                          { "login.browser_command", browser.getFullPathName() } })
            all.addArray ({ "--set", juce::String (key) + "=" + value });
        all.add ("beatport");
        all.addArray (arguments);
        return testkit::runTool (DJSTREAM_PATH, all, 120000);
    }

    LoopbackServer server;
    testkit::TemporaryFolder folder;
    juce::File settings = folder.file ("settings.json");
    juce::File browser = folder.file ("browser.sh");
};

TEST (DjStreamBeatport, LogsInQueriesFetchesAndLogsOut)
{
    BeatportTool tool;
    const auto login = tool.run ({ "login" });
    ASSERT_EQ (login.exitCode, 0) << login.output;
    const auto token = tool.server.requestsTo ("/auth/o/token/");
    ASSERT_EQ (token.size(), 1u);
    EXPECT_EQ (token[0].param ("code"), "BpCodeX1");
    EXPECT_TRUE (token[0].query.empty());

    const auto account = tool.run ({ "account" });
    ASSERT_EQ (account.exitCode, 0) << account.output;
    EXPECT_TRUE (juce::String (account.output).contains ("\"username\":\"dj\"")) << account.output;

    const auto query = tool.run ({ "query", "/catalog/genres/" });
    ASSERT_EQ (query.exitCode, 0) << query.output;
    EXPECT_TRUE (juce::String (query.output).contains ("\"results\":[{\"id\":1}]")) << query.output;

    const auto out = tool.folder.file ("track.mp4");
    const auto fetch = tool.run ({ "fetch", "9", out.getFullPathName() });
    ASSERT_EQ (fetch.exitCode, 0) << fetch.output;
    EXPECT_EQ (out.getSize(), 2500);

    const auto logout = tool.run ({ "logout" });
    ASSERT_EQ (logout.exitCode, 0) << logout.output;
    EXPECT_TRUE (juce::String (logout.output).contains (juce::String (tool.server.baseUrl()) + "/auth/logout/")) << logout.output;
    EXPECT_EQ (tool.run ({ "account" }).exitCode, 1);
}
} // namespace
