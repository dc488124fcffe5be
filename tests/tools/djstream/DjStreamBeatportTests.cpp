/*
 * Drives the djstream executable, and in the last test the application, against a loopback server
 * that plays the Beatport service. BeatportTool holds the server, a temporary folder and a shell
 * script that stands in for the browser; its run method starts a new djstream process each time.
 * The log-in lives on between these processes only through the settings and documents paths they
 * share, so a test has to run login before anything that needs an account. The tests then compare
 * what the tool printed or wrote with the requests the server recorded.
 */
#include "PlayedTone.h"

#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace
{
using testkit::LoopbackServer;

// Every varying field follows from the id, so the expected rows can be written by hand: id 7 gives
// the name T7 and a length of 7000 ms. The artists are the same two for all tracks.
std::string trackJson (int id)
{
    const auto n = std::to_string (id);
    return "{\"id\":" + n + ",\"name\":\"T" + n + "\",\"length_ms\":" + std::to_string (id * 1000)
           + ",\"artists\":[{\"name\":\"A\"},{\"name\":\"B\"}],\"url\":\"https://api.example/v4/catalog/tracks/" + n + "/\"}";
}

// djstream beatport against a loopback service, with a test browser that
// notes every page it is handed and follows the authorize page's redirect
// back by --open-url.
struct BeatportTool
{
    // The settings file is `settingsName` in the test's folder.
    explicit BeatportTool (const char* settingsName = "settings.json") : settings (folder.file (settingsName))
    {
        // settingsName may contain folders, and these must exist before a process writes the file.
        settings.getParentDirectory().createDirectory();
        // Grants the log-in at once, with no form: the redirect carries a fixed code and hands
        // back the state the tool sent, so the tool can match the answer to its own request.
        server.handle ("/auth/o/authorize/", [] (const LoopbackServer::Request& request) {
            LoopbackServer::Reply reply;
            reply.status = 302;
            reply.headers.emplace_back ("Location", request.param ("redirect_uri") + "?code=BpCodeX1&state=" + request.param ("state"));
            return reply;
        });
        server.replyJson ("/auth/o/token/", "{\"access_token\":\"BpAccess\",\"refresh_token\":\"BpRefresh\"}");
        server.replyJson ("/my/account/", "{\"id\":77,\"username\":\"dj\",\"deck_limit\":2,\"full_track\":true,\"quality_index\":2}");
        server.replyJson ("/catalog/genres/", "{\"results\":[{\"id\":1}]}");
        // The script notes the page first, so even a page without a redirect is recorded. curl
        // prints only the headers, sed picks the Location value, and tr removes the carriage
        // return that ends an HTTP header line and would otherwise become part of the URL. The
        // explicit "\n" matters because JUCE would write "\r\n" by default, which breaks the #!
        // line.
        browser.replaceWithText ("#!/bin/sh\n"
                                 "echo \"$1\" >> \"" + opened.getFullPathName() + "\"\n"
                                 "location=$(curl -s -D - -o /dev/null \"$1\" | sed -n 's/^[Ll]ocation: *//p' | tr -d '\\r')\n"
                                 "exec \"" DJSTREAM_PATH "\" --settings \"" + settings.getFullPathName() + "\" --open-url \"$location\"\n",
                                 false, false, "\n");
        ::chmod (browser.getFullPathName().toRawUTF8(), 0700);
    }

    // Serves track `id`'s download reply and its bytes, each piece after
    // `pieceDelayMs`.
    void serveTrack (int id, const std::string& bytes, int pieceDelayMs = 0)
    {
        // The download reply only names this location; the audio itself is a second request, which
        // tests can look for separately.
        const auto file = "/files/" + std::to_string (id) + ".m4a";
        server.replyJson ("/catalog/tracks/" + std::to_string (id) + "/download/",
                          "{\"location\":\"" + server.baseUrl() + file + "\",\"length_ms\":1000,\"stream_quality\":\".128k.aac\"}");
        LoopbackServer::ByteResource resource;
        resource.bytes = bytes;
        if (pieceDelayMs > 0)
        {
            // Without a delay the resource keeps its defaults. With one, the file goes out in
            // pieces of 16384 bytes with a pause before each, so the total time grows with the
            // file's size.
            resource.pieceBytes = 16384;
            // The delay is captured by value because the function runs later, while a request is
            // being served.
            resource.beforeSending = [pieceDelayMs] (std::size_t) {
                std::this_thread::sleep_for (std::chrono::milliseconds (pieceDelayMs));
            };
        }
        server.serveBytes (file, resource);
    }

    // `djstream beatport ARGUMENTS`, or `djstream ARGUMENTS` when not `grouped`.
    testkit::ToolRun run (juce::StringArray arguments, bool grouped = true)
    {
        // The shared options come before the command: run ({ "login" }) becomes "djstream
        // --settings ... --set ... beatport login", and without grouping the word beatport is left
        // to the caller.
        juce::StringArray all { "--settings", settings.getFullPathName(), "--documents", documents.getFullPathName() };
        // These settings point the tool at the loopback server and the script, so neither the real
        // service nor a real browser takes part. They are passed again on every run.
        for (const auto& [key, value] : { std::pair<const char*, juce::String> { "beatport.client_id", "BpClientForTests" },
                                          { "beatport.api_url", juce::String (server.baseUrl()) },
                                          { "login.browser_command", browser.getFullPathName() },
                                          { "login.timeout_s", "60" } })
            all.addArray ({ "--set", juce::String (key) + "=" + value });
        if (grouped)
            all.add ("beatport");
        all.addArray (arguments);
        return testkit::runTool (DJSTREAM_PATH, all, 120000);
    }

    // Whether the test browser was handed a page that contains `text`,
    // waiting up to 30 s for it (the browser starts on its own).
    bool browserOpened (const juce::String& text) const
    {
        // 600 rounds of 50 ms make the 30 s. A file that does not exist yet reads as empty text,
        // so polling can begin before the script has started.
        for (int i = 0; i < 600; ++i)
        {
            if (opened.loadFileAsString().contains (text))
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }

    LoopbackServer server;
    // Must stay above the files below: members are initialised in the order of declaration, and
    // those paths are built from this folder.
    testkit::TemporaryFolder folder;
    juce::File settings;
    juce::File documents = folder.file ("Documents");
    juce::File browser = folder.file ("browser.sh");
    juce::File opened = folder.file ("opened.txt");
};

TEST (DjStreamBeatport, LogsInQueriesFetchesAndLogsOut)
{
    BeatportTool tool;
    const auto login = tool.run ({ "login" });
    ASSERT_EQ (login.exitCode, 0) << login.output;
    EXPECT_TRUE (juce::String (login.output).contains ("logged in")) << login.output;
    EXPECT_TRUE (tool.browserOpened (juce::String (tool.server.baseUrl()) + "/auth/o/authorize/"));
    const auto token = tool.server.requestsTo ("/auth/o/token/");
    // Exactly one exchange: the code is traded for tokens once, although two processes, the
    // waiting login and the --open-url call, take part.
    ASSERT_EQ (token.size(), 1u);
    EXPECT_EQ (token[0].param ("code"), "BpCodeX1");
    // The code was found by param while the URL's query is empty, so it travelled in the request
    // body.
    EXPECT_TRUE (token[0].query.empty());

    const auto account = tool.run ({ "account" });
    ASSERT_EQ (account.exitCode, 0) << account.output;
    EXPECT_TRUE (juce::String (account.output).contains ("\"username\":\"dj\"")) << account.output;

    const auto query = tool.run ({ "query", "/catalog/genres/" });
    ASSERT_EQ (query.exitCode, 0) << query.output;
    EXPECT_TRUE (juce::String (query.output).contains ("\"results\":[{\"id\":1}]")) << query.output;

    // A deck's fetch through the service's download manager and byte store.
    const auto bytes = testkit::makeAacM4a (2.0);
    ASSERT_FALSE (bytes.empty());
    tool.serveTrack (9, bytes);
    const auto out = tool.folder.file ("track.m4a");
    const auto fetch = tool.run ({ "fetch", "9", out.getFullPathName() });
    ASSERT_EQ (fetch.exitCode, 0) << fetch.output;
    // The tool prints the number of bytes it fetched at the end of a line.
    EXPECT_TRUE (juce::String (fetch.output).contains (juce::String (bytes.size()) + "\n")) << fetch.output;
    juce::MemoryBlock written;
    ASSERT_TRUE (out.loadFileAsData (written));
    EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getSize()), bytes);
    // Track 10 has no download reply, so the fetch fails and must leave no file behind. The
    // argument is a catalogue path here and a bare number above; fetch takes both.
    const auto missing = tool.run ({ "fetch", "/v4/catalog/tracks/10/", tool.folder.file ("none.m4a").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1) << missing.output;
    EXPECT_FALSE (tool.folder.file ("none.m4a").exists());

    const auto logout = tool.run ({ "logout" });
    ASSERT_EQ (logout.exitCode, 0) << logout.output;
    EXPECT_TRUE (tool.browserOpened (juce::String (tool.server.baseUrl()) + "/auth/logout/"));
    // The server would still answer /my/account/, so the failure comes from the log-in being gone
    // on the tool's side.
    EXPECT_EQ (tool.run ({ "account" }).exitCode, 1);
}

TEST (DjStreamBeatport, SearchAndListsAskTheServicesPaths)
{
    BeatportTool tool;
    ASSERT_EQ (tool.run ({ "login" }).exitCode, 0);
    // The replies set from here on include a new one for genres, which replaces the constructor's
    // nameless entry because the list prints names.
    tool.server.replyJson ("/catalog/search/", "{\"tracks\":[" + trackJson (7) + "," + trackJson (8) + "],\"releases\":[]}");
    tool.server.replyJson ("/catalog/tracks/", "{\"results\":[" + trackJson (4) + "],\"next\":null}");
    tool.server.replyJson ("/catalog/genres/", "{\"results\":[{\"id\":5,\"name\":\"House\"}],\"next\":null}");
    tool.server.replyJson ("/my/playlists/", "{\"results\":[{\"id\":3,\"name\":\"Mine\",\"track_count\":2}],\"next\":null}");
    tool.server.replyJson ("/my/playlists/3/tracks/", "{\"results\":[{\"id\":1,\"track\":" + trackJson (6) + "}],\"next\":null}");

    struct Case
    {
        juce::StringArray arguments;
        std::string path, query, output;
    };
    // One row per track: the path of its url without the host, the title, the artists joined by a
    // comma, and the length in milliseconds, separated by tabs.
    const std::string t7 = "/v4/catalog/tracks/7/\tT7\tA, B\t7000\n/v4/catalog/tracks/8/\tT8\tA, B\t8000\n";
    const std::string t4 = "/v4/catalog/tracks/4/\tT4\tA, B\t4000\n";
    // The query is compared as a whole, so order and defaults count: without options it asks for
    // page 1 and 100 entries. A genre's tracks come from the same path as all tracks, narrowed by
    // genre_id, which is why both rows expect t4.
    const Case cases[] = {
        { { "search", "acid", "--page", "2", "--count", "25" }, "/catalog/search/", "q=acid&type=tracks&page=2&per_page=25", t7 },
        { { "list", "tracks" }, "/catalog/tracks/", "page=1&per_page=100", t4 },
        { { "list", "genre", "5", "--count", "50" }, "/catalog/tracks/", "genre_id=5&page=1&per_page=50", t4 },
        { { "list", "genres" }, "/catalog/genres/", "page=1&per_page=100", "5\tHouse\n" },
        { { "list", "playlists" }, "/my/playlists/", "page=1&per_page=100", "3\tMine\t2\t0\n" },
        { { "list", "playlist", "3" }, "/my/playlists/3/tracks/", "page=1&per_page=100",
          "/v4/catalog/tracks/6/\tT6\tA, B\t6000\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // Forgets the requests of the earlier rows, since two rows share a path and each expects
        // exactly one request.
        tool.server.clearRequests();
        const auto result = tool.run (c.arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (juce::String (result.output).contains (c.output)) << result.output;
        const auto asked = tool.server.requestsTo (c.path);
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked.front().query, c.query);
    }

    // A service that answers 500 ends in exit code 1; a list without its id and an unknown service
    // name are usage errors and end in 2.
    tool.server.replyJson ("/catalog/genres/", "{\"detail\":\"no\"}", 500);
    EXPECT_EQ (tool.run ({ "list", "genres" }).exitCode, 1);
    EXPECT_EQ (tool.run ({ "list", "genre" }).exitCode, 2);
    EXPECT_EQ (tool.run ({ "play", "none", tool.folder.file ("x.wav").getFullPathName() }).exitCode, 2);
}

TEST (DjStreamBeatport, PlayRendersATrackThroughADeckWhileItDownloads)
{
    BeatportTool tool;
    // Uses the ungrouped form, where the service is an argument of the command, as does play
    // below.
    ASSERT_EQ (tool.run ({ "login", "beatport" }, false).exitCode, 0);
    // 20 s of audio for a 12 s rendering, so the end of the track is not reached.
    const auto bytes = testkit::makeAacM4a (20.0);
    ASSERT_FALSE (bytes.empty());
    // The bytes come slowly: the deck starts long before the last of them.
    tool.serveTrack (11, bytes, 300);

    const auto out = tool.folder.file ("played.wav");
    const auto played = tool.run ({ "play", "beatport", "11", out.getFullPathName(), "--seconds", "12" }, false);
    ASSERT_EQ (played.exitCode, 0) << played.output;

    djstreamtest::expectASteadyTone (out, 12);
}

// The application started after `djstream login beatport` with the same
// settings and documents folder signs in with the stored log-in, without a
// page, and loads a Beatport track on a deck.
TEST (DjStreamBeatport, TheApplicationUsesTheStoredLogIn)
{
    // The application is not given a settings path. It finds this file because XDG_CONFIG_HOME is
    // set to the config folder below, so the two paths have to agree.
    BeatportTool tool ("config/BrenmarDJ/UserDefaults.json");
    ASSERT_EQ (tool.run ({ "login" }).exitCode, 0);
    // The count after the tool's own log-in; the same count after the application has run shows
    // that it asked for no second one.
    ASSERT_EQ (tool.server.requestsTo ("/auth/o/authorize/").size(), 1u);
    const auto bytes = testkit::makeAacM4a (6.0);
    ASSERT_FALSE (bytes.empty());
    tool.serveTrack (12, bytes);

    const auto script = tool.folder.file ("script.txt");
    script.replaceWithText ("wait 4000\nload 1 /v4/catalog/tracks/12/\nquit\n");
    // env sets the variable for the application alone and leaves the test process's environment as
    // it was. No --set is passed either, so the loopback address has to come from what the log-in
    // run stored.
    const auto app = testkit::runTool ("/usr/bin/env",
                                       { "XDG_CONFIG_HOME=" + tool.folder.file ("config").getFullPathName(), BRENMARDJ_PATH,
                                         "--audio-device", "null", "--documents", tool.documents.getFullPathName(),
                                         "--script", script.getFullPathName() },
                                       120000);
    EXPECT_EQ (app.exitCode, 0) << app.output;
    EXPECT_TRUE (juce::String (app.output).contains ("ok deck1 beatport track 12")) << app.output;
    EXPECT_EQ (tool.server.requestsTo ("/auth/o/authorize/").size(), 1u);
    // The audio itself was requested from the server, so the printed line is not the only evidence
    // of the load.
    EXPECT_FALSE (tool.server.requestsTo ("/files/12.m4a").empty());
}
} // namespace
