// The Spotify client's answers: the error classification of a response, the
// typed results and the JSON models with their files.
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"

#include "Source/streaming/Spotify/SpotifyHttp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Registers the reply before building the Response, because constructing the Response from the
// Request is what fetches the URL and the server must already know what to send.
spotify::http::Response answer (testkit::LoopbackServer& server, int status, const std::string& body)
{
    server.replyJson ("/answer", body, status);
    return spotify::http::Response (spotify::http::Request (0, juce::URL (server.baseUrl() + "/answer")));
}
} // namespace

TEST (SpotifyHttp, ResponsesAreClassifiedByStatusAndErrorBody)
{
    testkit::LoopbackServer server;
    // The status inside this body disagrees with the 403 it is sent with. In that case the inner
    // message "no" is not used and the whole body becomes the error message.
    const std::string mismatched = R"({"error":{"status":401,"message":"no"}})";
    const struct
    {
        // This is the status the server sends, while statusCode below is what the Error must
        // report. The two differ for success: 204 and 201 both come out as 200.
        int status;
        std::string body;
        int statusCode;
        juce::String message;
        // True when no message could be taken from the body and the raw body stands in for it.
        // That includes the empty body of the 500 row, whose message is therefore empty too.
        bool messageIsBody, ok;
    } cases[] = {
        { 204, "", 200, "", false, true },
        { 201, "{}", 200, "", false, true },
        { 401, R"({"error":{"status":401,"message":"The access token expired"}})", 401, "The access token expired", false, false },
        { 400, R"({"error":"invalid_grant","error_description":"Invalid authorization code"})", 400,
          "Invalid authorization code", false, false },
        { 403, mismatched, 403, mismatched, true, false },
        { 500, "", 500, "", true, false },
    };
    for (const auto& c : cases)
    {
        const spotify::http::Error error (answer (server, c.status, c.body));
        EXPECT_EQ (error.statusCode, c.statusCode) << c.status;
        EXPECT_EQ (error.message, c.message) << c.status;
        EXPECT_EQ (error.messageIsBody, c.messageIsBody) << c.status;
        EXPECT_EQ (error.isOk(), c.ok) << c.status;
        EXPECT_FALSE (error.noConnection);
    }

    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself
    // fails and no status ever arrives.
    const spotify::http::Response refused (spotify::http::Request (1, juce::URL ("http://127.0.0.1:1/api/token")));
    const spotify::http::Error none (refused);
    EXPECT_FALSE (refused.connected);
    EXPECT_TRUE (none.noConnection);
    // The status code stays 200 without a connection, so it cannot tell this case from a success;
    // noConnection has to be checked as well.
    EXPECT_EQ (none.statusCode, 200);
}

TEST (SpotifyHttp, AResultParsesTheBodyOnlyWhenTheAnswerIsOk)
{
    testkit::LoopbackServer server;
    // An array is valid JSON but holds no token fields. The result still counts as ok and the
    // token stays empty, so callers cannot infer a usable token from isOk() alone.
    const spotify::http::Result<spotify::model::Token> empty (answer (server, 200, "[]"));
    EXPECT_TRUE (empty.error.isOk());
    EXPECT_TRUE (empty.value.access_token.isEmpty());

    const spotify::http::Result<spotify::model::Token> token (
        answer (server, 200, R"({"access_token":"A","refresh_token":"R","token_type":"Bearer","scope":"s","expires_in":3600})"));
    EXPECT_EQ (token.value.access_token, "A");
    EXPECT_EQ (token.value.refresh_token, "R");
    EXPECT_EQ (token.value.expires_in, 3600);

    // The body carries a readable token, yet the 400 keeps it from being parsed into the value.
    const spotify::http::Result<spotify::model::Token> refused (answer (server, 400, R"({"access_token":"A"})"));
    EXPECT_FALSE (refused.error.isOk());
    EXPECT_TRUE (refused.value.access_token.isEmpty());
}

TEST (SpotifyModels, KeysMatchExactlyAndListsReplaceEachOther)
{
    // The keys are repeated or differ only in case on purpose. "Product" must not overwrite
    // product, and the second "images" list must replace the first instead of extending it, giving
    // 3 entries and not 4.
    const spotify::model::UserPrivate user (juce::JSON::parse (R"({
        "display_name": "DJ", "Product": "ignored", "product": "premium", "email": "a@b",
        "images": [{"url": "x"}], "followers": {"href": null, "total": 12},
        "external_urls": {"spotify": "u1", "SPOTIFY": "u2", "web": "w"},
        "images": [{"url": "1", "width": 64}, {"url": "2"}, {"url": "3"}]})"));
    EXPECT_EQ (user.display_name, "DJ");
    EXPECT_EQ (user.product, "premium");
    EXPECT_EQ (user.email, "a@b");
    EXPECT_EQ (user.followers.total, 12);
    // A JSON null reads as an empty string, not as the text "null".
    EXPECT_TRUE (user.followers.href.isEmpty());
    ASSERT_EQ (user.images.size(), 3);
    EXPECT_EQ (user.images[0].url, "1");
    EXPECT_EQ (user.images[0].width, 64);
    EXPECT_EQ (user.images[2].url, "3");
    // Unlike the model's own fields, these keys ignore case: "spotify" and "SPOTIFY" share one
    // entry that keeps the later value u2, and "web" is the second.
    EXPECT_EQ (user.external_urls.size(), 2);
    EXPECT_EQ (user.external_urls["spotify"], "u2");

    // Here "error" holds a string where the model needs an object, so parse() reports invalid
    // JSON.
    spotify::model::Error notAnObject (juce::JSON::parse (R"({"error":"invalid_client"})"));
    EXPECT_EQ (notAnObject.parse(), spotify::model::Model::kInvalidJson);
}

TEST (SpotifyModels, FilesAreWrittenPrivatelyAndReadBackWhole)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("new/folder/user.json");

    spotify::model::UserPrivate voidUser;
    // A model without JSON still creates the file, with zero bytes.
    voidUser.saveToFile (file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);

    spotify::model::UserPrivate user (juce::JSON::parse (R"({"email":"a@b","product":"premium","extra":[1,2]})"));
    user.saveToFile (file);
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for group or
    // others. The file already existed from the first save, so this holds for an overwrite too.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    spotify::model::UserPrivate back;
    back.loadFromFile (file);
    EXPECT_EQ (back.email, "a@b");
    // Compares the whole JSON, so the "extra" key has to survive the round trip as well.
    EXPECT_EQ (juce::JSON::toString (back.json), juce::JSON::toString (user.json));

    // A missing or empty file leaves the loaded values as they were, whereas the "[]" below does
    // parse and clears them.
    back.loadFromFile (folder.file ("missing.json"));
    folder.file ("empty.json").create();
    back.loadFromFile (folder.file ("empty.json"));
    EXPECT_EQ (back.email, "a@b");

    folder.file ("array.json").replaceWithText ("[]");
    back.loadFromFile (folder.file ("array.json"));
    EXPECT_TRUE (back.email.isEmpty());
}
