// Sharing recordings: the multipart body, the cue sheet's track list, the
// Mixcloud sign-in exchange and token keeping, and whole uploads of a short
// generated recording to a loopback HTTPS server standing in for Mixcloud
// and SoundCloud, with the faults of a transfer.
#include "AacDecode.h"
#include "RecordingTestSupport.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/recording/CueSheetTrackList.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/recording/MultipartFormWriter.h"
#include "Source/recording/RecordingUpload.h"
#include "Source/recording/SoundcloudApi.h"

#include "support/AlignedCorrelation.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <mutex>

namespace
{
using testkit::LoopbackServer;
using vqxfrm::CueSheetTrackList;
using vqxfrm::MixcloudApi;
using vqxfrm::MultipartFormWriter;
using vqxfrm::RecordingUpload;
using vqxfrm::SoundcloudApi;
using Outcome = RecordingUpload::Outcome;

constexpr double kShareRate = 44100.0;
constexpr int kShareSeconds = 3;

// Two non-harmonic tones per channel, different on each side.
float leftSample (int i) { return (float) (0.3 * std::sin (2 * M_PI * 440.0 * i / kShareRate) + 0.2 * std::sin (2 * M_PI * 1234.5 * i / kShareRate)); }
// No frequency is shared with the left channel, so the two sides barely correlate. The upload test
// relies on this to notice swapped channels.
float rightSample (int i) { return (float) (0.3 * std::sin (2 * M_PI * 660.0 * i / kShareRate) + 0.2 * std::sin (2 * M_PI * 1017.0 * i / kShareRate)); }

// A recording of the two channels made by the recorder node (started,
// played through, stopped), as a WAV file.
void writeRecording (const juce::File& file, int seconds = kShareSeconds)
{
    file.deleteFile(); // the recorder makes a new file
    // The rig's default rate of 44100 Hz is also the file's rate and kShareRate, so the samples
    // pass without a rate conversion.
    rectest::RecorderRig rig;
    // A failed ASSERT leaves this function only; the calling test goes on with whatever file there
    // is.
    ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), rectest::wavInfo (file)));
    std::vector<float> left ((std::size_t) seconds * (std::size_t) kShareRate), right (left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = leftSample ((int) i);
        right[i] = rightSample ((int) i);
    }
    // Playing is paced by the ring's fill, so a longer recording does not outrun the writer by
    // much.
    rig.play (left, right);
    rig.recorder().stopRecording();
    // Callers read or upload the file right after this returns, so it has to be finished first;
    // stopRecording alone only asks for the end.
    ASSERT_NE (rig.results.waitFor (vqxfrm::kRecFinished), nullptr);
}

// One channel of a WAV file from its first sound on.
std::vector<float> fromFirstSound (const juce::AudioBuffer<float>& audio, int channel)
{
    const auto* data = audio.getReadPointer (channel);
    // Samples below 1.0e-4 count as silence. A channel that never gets louder gives an empty
    // vector, because `first` then reaches the end.
    int first = 0;
    while (first < audio.getNumSamples() && std::abs (data[first]) < 1.0e-4f)
        ++first;
    return { data + first, data + audio.getNumSamples() };
}

// The best correlation of a tenth of a second of a WAV channel, one second after
// its first sound, with the decoded channel around the same place (within
// 1100 frames either way: the encoder's delay and its pre-echo move the
// decoded first sound).
double correlationAfterOneSecond (const std::vector<float>& decoded, const std::vector<float>& wavFromFirstSound)
{
    // In frames at 44100 Hz: one second in, a tenth of a second long, and 1100 frames of play on
    // each side.
    constexpr std::size_t at = 44100, length = 4410, slack = 1100;
    std::size_t onset = 0;
    while (onset < decoded.size() && std::abs (decoded[onset]) < 1.0e-4f)
        ++onset;
    // Both ranges must lie inside their vectors: with the onset at 0 the decoded channel needs
    // 44100 + 4410 + 1100 = 49610 frames. Too short a channel gives 0, which fails a check for a
    // high correlation but passes one for a low correlation.
    if (onset + at + length + slack > decoded.size() || at + length > wavFromFirstSound.size())
        return 0.0;
    // The decoded window is 4410 + 2 * 1100 = 6610 frames long. If both onsets agree, the
    // reference sits 1100 frames into it, and the search can move it by that much either way.
    const std::vector<float> around (decoded.begin() + (long) (onset + at - slack), decoded.begin() + (long) (onset + at + length + slack));
    const std::vector<float> reference (wavFromFirstSound.begin() + (long) at, wavFromFirstSound.begin() + (long) (at + length));
    return testkit::alignedCorrelation (around, reference, (int) slack);
}

// The title and performer above the first TRACK belong to the whole sheet and must not turn up in
// a track. The first track's performer holds quotes escaped by backslashes, and the second track
// starts at 210 seconds.
const char* const kCueSheet = "REM DATE 2026/12/17 18:00\n"
                              "REM RECORDED BY \"Qamo\"\n"
                              "TITLE \"Rec-1\"\n"
                              "PERFORMER \"Unknown Artist\"\n"
                              "FILE \"Rec-1.WAV\" WAVE\n"
                              "    TRACK 01 AUDIO\n"
                              "        TITLE \"Opening\"\n"
                              "        PERFORMER \"A & \\\"B\\\"\"\n"
                              "        INDEX 01 00:00:00\n"
                              "    TRACK 02 AUDIO\n"
                              "        TITLE \"Peak\"\n"
                              "        PERFORMER \"C\"\n"
                              "        INDEX 01 00:03:30\n";

// Field names of a multipart body in the order they stand.
std::vector<std::string> fieldNames (const std::string& body)
{
    // This is a plain text search, so a value holding the same header text would count as a field.
    // A name ends at the next quote, which works because the writer escapes quotes within names as
    // %22.
    std::vector<std::string> names;
    const std::string mark = "Content-Disposition: form-data; name=\"";
    for (auto at = body.find (mark); at != std::string::npos; at = body.find (mark, at + 1))
    {
        const auto from = at + mark.size();
        names.push_back (body.substr (from, body.find ('"', from) - from));
    }
    return names;
}

std::string readAll (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    // The length is passed along so that zero bytes in audio or multipart bodies do not cut the
    // string short.
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// One loopback HTTPS server for both services, their configuration, a secret
// folder and the log lines of the test.
class ShareUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The URL settings are shared by the process. The copy keeps the other values, and the
        // server's own certificate authority lets HTTPS to the loopback address be verified.
        auto url = platform::UrlSession::getSettings();
        url.caFile = server.caFile();
        url.connectTimeoutMs = 60000;
        platform::UrlSession::setSettings (url);
        // The settings file lies under `root`, so the search for secrets in TearDown covers it as
        // well.
        platform::UserDefaults::setStandardFile (root.file ("settings.json"));
        MixcloudApi::Config mixcloud;
        mixcloud.webBaseUrl = mixcloud.apiBaseUrl = server.baseUrl();
        mixcloud.clientId = "mcid4711";
        mixcloud.clientSecret = kClientSecret;
        // The API keeps using this pointer to a member of the fixture, so TearDown sets it back to
        // null before the store is destroyed.
        MixcloudApi::setup (mixcloud, &secrets);
        SoundcloudApi::setup ({ server.baseUrl() });
        vqxfrm::LogSink::setHandler ([this] (std::string_view line)
                                     {
                                         // Log lines may come from a thread other than the test's,
                                         // so the list is locked while it grows.
                                         const std::lock_guard<std::mutex> guard (logLock);
                                         log.emplace_back (line);
                                     });
        recordings.createDirectory();
    }

    void TearDown() override
    {
        // The handler captures the fixture and is taken away first. After that the log no longer
        // grows, and it can be read below without the lock.
        vqxfrm::LogSink::setHandler ({});
        MixcloudApi::setup ({}, nullptr);
        platform::UrlSession::setSettings (savedUrl);
        // No secret in the log or in any file outside the secret store.
        for (const auto* secret : { kClientSecret, kMixcloudToken, kAccess, kRefresh, kNewAccess, kNewRefresh })
        {
            for (const auto& line : log)
                EXPECT_EQ (line.find (secret), std::string::npos) << line;
            // The search goes through all subfolders, so recordings, upload bodies and leftovers
            // of a conversion are looked at along with the settings file.
            for (const auto& file : root.get().findChildFiles (juce::File::findFiles, true))
            {
                if (! file.isAChildOf (secrets.getFolder()))
                {
                    EXPECT_EQ (readAll (file).find (secret), std::string::npos) << file.getFullPathName();
                }
            }
        }
    }

    // Each call puts the first pair of tokens back into the store, so a test that wants to see
    // refreshed tokens must not call it again before reading them. The callbacks capture the
    // fixture and must not outlive it.
    RecordingUpload::Credentials soundCloudCredentials()
    {
        secrets.write ("sc-access", kAccess);
        secrets.write ("sc-refresh", kRefresh);
        RecordingUpload::Credentials c;
        // The token is read from the store at each call and not captured by value, so a token
        // saved by a refresh is the one used from then on.
        c.accessToken = [this] { return juce::String (secrets.read ("sc-access")); };
        c.refreshToken = [this] { return juce::String (secrets.read ("sc-refresh")); };
        c.clientId = [] { return juce::String ("scid42"); };
        c.clientSecret = [] { return juce::String (kClientSecret); };
        // The reply counts as stored only if both tokens were written. If the access token cannot
        // be saved, the refresh token is not tried and the old one stays.
        c.storeTokenReply = [this] (const std::string& reply)
        {
            return secrets.write ("sc-access", SoundcloudApi::getTokenFromJson (reply).toStdString())
                && secrets.write ("sc-refresh", SoundcloudApi::getRefreshTokenFromJson (reply).toStdString());
        };
        return c;
    }

    RecordingUpload::Job job (int target, const juce::String& name)
    {
        RecordingUpload::Job j;
        // The middle number does not fit in 32 bits, so a narrowing on the way to the result would
        // show when the upload test compares it.
        j.audioID = { 5, 1234567890123LL, 1 };
        j.target = target;
        j.recording = recordings.getChildFile (name);
        // The quotes show that a field's value is sent as it is, unlike a field's name, in which
        // they are escaped.
        j.title = "My Mix \"live\"";
        // The bytes start with the PNG signature but are no real image; the tests compare them
        // byte for byte and do not decode them.
        j.artworkPng = std::string ("\x89PNG\r\n\x1a\n", 8) + "artwork-bytes";
        j.conversionFolder = root.file ("cache/VidizuroDorud/conv");
        return j;
    }

    // These values differ from each other, so a check can tell an old token from a refreshed one.
    // They consist of letters, digits and underscores, which URL encoding leaves alone, so the
    // search in TearDown also finds them inside a logged address.
    static constexpr const char* kClientSecret = "CsEcReT0123456789abcdef0123456789";
    static constexpr const char* kMixcloudToken = "McToKeN_9f8e7d6c";
    static constexpr const char* kAccess = "ScAcCeSs_1111";
    static constexpr const char* kRefresh = "ScReFrEsH_2222";
    static constexpr const char* kNewAccess = "ScAcCeSs_3333";
    static constexpr const char* kNewRefresh = "ScReFrEsH_4444";

    // Members are built in this order: the folder has to exist before the store and the recordings
    // folder derive their paths from it, and it is destroyed after them.
    testkit::TemporaryFolder root;
    LoopbackServer server { LoopbackServer::Tls::matchingHost };
    platform::SecretStore secrets { root.file ("settings.secrets") };
    juce::File recordings = root.file ("Documents/Recording");
    // Taken while the fixture is constructed, before SetUp changes the settings, so TearDown can
    // restore what was there.
    platform::UrlSettings savedUrl = platform::UrlSession::getSettings();
    std::mutex logLock;
    std::vector<std::string> log;
};

TEST (MultipartFormWriter, NamesAreEscapedAndTheBoundaryIsInNoValue)
{
    // A quote would end the name early and a line break would start a new header, so these become
    // %22, %0D and %0A. An empty name stays empty.
    const struct
    {
        const char* name;
        const char* escaped;
    } cases[] = { { "plain", "plain" }, { "a\"b", "a%22b" }, { "line\r\nbreak", "line%0D%0Abreak" }, { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (MultipartFormWriter::escapeName (c.name), c.escaped) << c.name;

    MultipartFormWriter form;
    // A value that imitates the body's own syntax: delimiter-like lines of hyphens and a header of
    // a false field. It has to travel unchanged, so the boundary itself must not occur in it.
    const std::string tricky = "--\r\n--" + std::string (24, '-') + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n";
    form.addText ("field \"one\"", tricky);
    form.addText ("grant_type", "refresh_token");
    const auto body = form.toString();
    const auto& boundary = form.getBoundary();
    EXPECT_GE (boundary.size(), 56u);
    EXPECT_EQ (tricky.find (boundary), std::string::npos);
    // Position 0 means that the body starts with the first delimiter, with nothing before it, and
    // that the value follows the blank line unescaped.
    EXPECT_EQ (body.find ("--" + boundary + "\r\nContent-Disposition: form-data; name=\"field %22one%22\"\r\n\r\n" + tricky + "\r\n"), 0u);
    // Two hyphens after the boundary mark the end of the whole body; without them a receiver would
    // wait for another part.
    EXPECT_TRUE (body.ends_with ("\r\n--" + boundary + "--\r\n"));
    EXPECT_NE (MultipartFormWriter::makeBoundary(), MultipartFormWriter::makeBoundary());
}

TEST (CueSheetTrackList, EachTrackBlockGivesItsOwnEntry)
{
    using Entries = std::vector<std::array<const char*, 3>>; // title, performer, index
    // The cases check that a value missing from one track stays empty and is not taken from the
    // sheet's header or from a neighbouring track. The first case also shows that backslashes
    // before quotes are kept in the text.
    const struct
    {
        const char* name;
        std::string text;
        Entries expected;
    } cases[] = {
        { "written sheet", kCueSheet, { { "Opening", "A & \\\"B\\\"", "00:00:00" }, { "Peak", "C", "00:03:30" } } },
        { "track without performer",
          "TITLE \"Rec\"\nTRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00:05\nTRACK 02 AUDIO\nTITLE \"y\"\nPERFORMER \"P\"\nINDEX 01 00:01:00\n",
          { { "x", "", "00:00:05" }, { "y", "P", "00:01:00" } } },
        { "track without index", "TITLE \"Rec\"\nTRACK 01 AUDIO\nTITLE \"x\"\nPERFORMER \"P\"\nTRACK 02 AUDIO\nINDEX 01 1:00:00\n",
          { { "x", "P", "" }, { "", "", "1:00:00" } } },
        { "header only", "TITLE \"Rec\"\nPERFORMER \"Unknown Artist\"\n", {} },
        { "carriage returns", "TITLE \"Rec\"\r\nTRACK 01 AUDIO\r\nTITLE \"x\"\r\nPERFORMER \"P\"\r\nINDEX 01 00:00:45\r\n", { { "x", "P", "00:00:45" } } },
    };
    for (const auto& c : cases)
    {
        const auto entries = CueSheetTrackList::parse (juce::String::fromUTF8 (c.text.c_str()));
        // The sizes are asserted first because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ (entries.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].title, juce::String (c.expected[i][0])) << c.name;
            EXPECT_EQ (entries[i].performer, juce::String (c.expected[i][1])) << c.name;
            EXPECT_EQ (entries[i].index, juce::String (c.expected[i][2])) << c.name;
        }
    }
    // An index is read as hours, minutes and seconds, not as the minutes, seconds and frames of a
    // standard cue sheet: 00:03:30 is 3 * 60 + 30 = 210. A lone number is seconds, and an empty
    // index is 0.
    const struct
    {
        const char* index;
        unsigned int seconds;
    } times[] = { { "0:03:30", 210 }, { "00:03:30", 210 }, { "1:00:00", 3600 }, { "45", 45 }, { "", 0 } };
    for (const auto& t : times)
        EXPECT_EQ (CueSheetTrackList::startSeconds (t.index), t.seconds) << t.index;

    testkit::TemporaryFolder folder;
    const auto latin1 = folder.file ("bad.cue");
    // The byte E9 followed by a quote is not valid UTF-8. Such a file gives no entries at all, the
    // same as a missing file, instead of a garbled title.
    latin1.replaceWithData ("TRACK 01 AUDIO\nTITLE \"caf\xe9\"\n", 27);
    EXPECT_TRUE (CueSheetTrackList::readFile (latin1).empty());
    EXPECT_TRUE (CueSheetTrackList::readFile (folder.file ("missing.cue")).empty());
}

TEST_F (ShareUpload, MixcloudExchangesACodeOnlyForTheOpenPagesStateAndOnce)
{
    // The login gets its time from this variable, which stays at 1000, so no state can grow old
    // while the test runs.
    juce::int64 now = 1000;
    platform::WebLogin login ([&now] { return now; });
    const auto state = login.beginPage();
    const auto page = MixcloudApi::loginUrl (state);
    EXPECT_TRUE (page.startsWith (juce::String (server.baseUrl()) + "/oauth/authorize?client_id=mcid4711&redirect_uri=wsyi-z5rgt9nj%3A%2F%2Fmixcloud.com&state="));
    EXPECT_TRUE (page.endsWith (state));

    const juce::String redirect = "wsyi-z5rgt9nj://mixcloud.com/?";
    // The order matters. The refused redirects come first, two of them with the right state, and
    // must not use it up, because the fifth case still has to succeed. The sixth repeats the fifth
    // exactly and is refused since the state is spent.
    const struct
    {
        const char* name;
        juce::String url;
        bool exchanged;
    } cases[] = {
        { "no state", redirect + "code=c1", false },
        { "wrong state", redirect + "code=c1&state=" + platform::WebLogin::makeState(), false },
        { "no code", redirect + "state=" + state, false },
        { "another address naming mixcloud", "https://evil.example/mixcloud?code=c1&state=" + state, false },
        { "the page's state", redirect + "code=ab%2Fc&state=" + state, true },
        { "the same state again", redirect + "code=ab%2Fc&state=" + state, false },
    };
    for (const auto& c : cases)
    {
        const auto request = MixcloudApi::createOauthRequest (c.url, login);
        EXPECT_EQ (request.has_value(), c.exchanged) << c.name;
        if (request.has_value())
        {
            // The code goes into the new address still encoded, as ab%2Fc. Encoding it a second
            // time would give ab%252Fc, and the server would then not see ab/c.
            EXPECT_EQ (request->url, server.baseUrl() + "/oauth/access_token?client_id=mcid4711&redirect_uri=wsyi-z5rgt9nj%3A%2F%2Fmixcloud.com"
                                     "&client_secret=" + kClientSecret + "&code=ab%2Fc");
            server.replyJson ("/oauth/access_token", std::string ("{\"access_token\":\"") + kMixcloudToken + "\"}");
            const auto reply = platform::UrlSession::perform (*request);
            EXPECT_TRUE (MixcloudApi::storeToken (MixcloudApi::getTokenFromJson (reply.body)));
        }
    }
    // One request in six cases: the refused redirects led to no exchange.
    EXPECT_EQ (server.requestsTo ("/oauth/access_token").size(), 1u);
    EXPECT_EQ (server.requestsTo ("/oauth/access_token")[0].param ("code"), "ab/c");
    EXPECT_EQ (MixcloudApi::readToken(), kMixcloudToken);
    MixcloudApi::deleteToken();
    EXPECT_TRUE (MixcloudApi::readToken().isEmpty());
}

TEST_F (ShareUpload, ATokenInTheSettingsFileMovesToTheSecretStore)
{
    auto& defaults = platform::UserDefaults::standard();
    // setObject takes the value first and the key second.
    defaults.setObject (kMixcloudToken, MixcloudApi::kLegacyTokenKey);
    defaults.setObject ("mcid4711", MixcloudApi::kClientIdKey);
    defaults.setObject (kClientSecret, MixcloudApi::kClientSecretKey);
    // Reading the configuration also moves things: the old token and the client secret go to the
    // store and are removed from the settings, while the client id, which is no secret, is merely
    // read.
    const auto config = MixcloudApi::configFrom (defaults, &secrets);
    EXPECT_EQ (config.clientId, "mcid4711");
    EXPECT_EQ (config.clientSecret, kClientSecret);
    EXPECT_TRUE (defaults.objectForKey (MixcloudApi::kLegacyTokenKey).isVoid());
    EXPECT_TRUE (defaults.objectForKey (MixcloudApi::kClientSecretKey).isVoid());
    // readToken looks in the store given to setup, which is the same one that configFrom was
    // handed.
    EXPECT_EQ (MixcloudApi::readToken(), kMixcloudToken);
    // TearDown finds neither secret in the settings file.
}

TEST_F (ShareUpload, BodiesCarryTheirFieldsInOrder)
{
    // An entry is title, performer, index, while the bodies name the artist first; hence "A - x"
    // in the description below.
    const std::vector<vqxfrm::TrackListEntry> entries { { "x", "A", "0:00:00" }, { "y", "B", "0:04:10" } };
    const auto audio = root.file ("a.m4a");
    // Building a body does not look into the audio, so any text will do here.
    audio.replaceWithText ("not really audio");
    const auto body = root.file ("body");
    ASSERT_TRUE (MixcloudApi::createUploadFile (body, audio, "a.m4a", "T", "png", entries).has_value());
    // Sections are counted from 0 and stay together, one track after the other, with the picture
    // and the audio as the last two parts.
    EXPECT_EQ (fieldNames (readAll (body)),
               (std::vector<std::string> { "name", "sections-0-artist", "sections-0-song", "sections-0-start_time",
                                           "sections-1-artist", "sections-1-song", "sections-1-start_time", "picture", "mp3" }));
    // The same path is used again, so the new body has to replace the old one completely;
    // leftovers would show up as extra field names.
    ASSERT_TRUE (SoundcloudApi::createUploadFile ("tok", body, audio, "a.m4a", "T", "png", entries).has_value());
    EXPECT_EQ (fieldNames (readAll (body)), (std::vector<std::string> { "track[title]", "track[sharing]", "track[description]",
                                                                        "track[artwork_data]", "track[asset_data]" }));
    // The description counts from 1 and keeps the index as text. An empty list gives an empty
    // text.
    EXPECT_EQ (SoundcloudApi::descriptionText (entries), "1. A - x [0:00:00]\n2. B - y [0:04:10]\n");
    EXPECT_EQ (SoundcloudApi::descriptionText ({}), "");
    // Filled by the next call with the content type that belongs to the body. The two must stay
    // together, since a multipart content type names the boundary used in the body.
    std::string type;
    const auto refresh = SoundcloudApi::createRefreshTokenHttpBody ("r", "i", "s", type);
    EXPECT_EQ (fieldNames (refresh), (std::vector<std::string> { "client_id", "client_secret", "grant_type", "refresh_token" }));
    const auto request = SoundcloudApi::createOauth2Http (refresh, type);
    EXPECT_EQ (request.body, refresh);
    EXPECT_EQ (request.headers[0], "Content-Type: " + type);
}

TEST_F (ShareUpload, ARecordingUploadsToEachServiceWithItsTrackList)
{
    // Mixcloud's token is read from the secret store, while SoundCloud's comes through the
    // credentials passed to the upload.
    secrets.write (MixcloudApi::kTokenSecretName, kMixcloudToken);
    server.replyJson ("/upload/", R"({"result":{"success":true,"key":"/dj/my-mix/"}})");
    // SoundCloud's token is tried against this address before the upload.
    server.replyJson ("/me", R"({"id":1})");
    server.replyJson ("/tracks", R"({"permalink_url":"https://soundcloud.example/dj/my-mix"})");

    const struct
    {
        int target;
        const char* name;
        const char* path;
        const char* audioField;
        const char* address;
    } cases[] = {
        { RecordingUpload::mixcloud, "Rec-1.WAV", "/upload/", "mp3", "/dj/my-mix/" },
        { RecordingUpload::soundCloud, "Rec-2.wav", "/tracks", "track[asset_data]", "https://soundcloud.example/dj/my-mix" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto j = job (c.target, c.name);
        writeRecording (j.recording);
        // The job has no field for a cue sheet. The upload finds it beside the recording, under
        // the same name with the extension cue.
        j.recording.withFileExtension ("cue").replaceWithText (kCueSheet);
        // While it runs, the upload's files lie in one private folder of its own.
        juce::Array<juce::File> ownFolders;
        mode_t ownMode = 0;
        j.onProgress = [&] (float)
        {
            // Progress is reported many times; the first report that finds a folder is kept. The
            // look has to happen during the run, because the folder is removed before run returns.
            if (! ownFolders.isEmpty())
                return;
            ownFolders = j.conversionFolder.findChildFiles (juce::File::findDirectories, false);
            struct stat info {};
            // The lower nine bits are the permissions. 0700 leaves the folder to its owner, which
            // matters since the upload's body may hold tokens and the user's audio.
            if (ownFolders.size() == 1 && ::stat (ownFolders[0].getFullPathName().toRawUTF8(), &info) == 0)
                ownMode = info.st_mode & 0777;
        };
        RecordingUpload upload (j, soundCloudCredentials());
        const auto result = upload.run();
        EXPECT_EQ (ownFolders.size(), 1);
        EXPECT_EQ (ownMode, (mode_t) 0700);
        EXPECT_EQ (result.outcome, Outcome::done) << result.message;
        EXPECT_EQ (result.updatedURL, c.address);
        EXPECT_EQ (result.audioID.uniqueId, 1234567890123LL);
        EXPECT_EQ (result.target, c.target);
        // Progress reaches exactly 1 once the upload has succeeded.
        EXPECT_FLOAT_EQ (upload.getProgress(), 1.0f);
        // The upload's own folder is gone.
        EXPECT_TRUE (j.conversionFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());

        const auto seen = server.requestsTo (c.path);
        ASSERT_EQ (seen.size(), 1u);
        const auto& request = seen.back();
        const auto* audio = request.formPart (c.audioField);
        ASSERT_NE (audio, nullptr);
        // The part keeps the recording's own file name, even though its content has been converted
        // from WAV to AAC in an MP4 container.
        EXPECT_EQ (audio->fileName, c.name);
        EXPECT_EQ (audio->contentType, "audio/mp4");
        const auto* picture = request.formPart (c.target == 0 ? "picture" : "track[artwork_data]");
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (picture->content, j.artworkPng);
        if (c.target == RecordingUpload::mixcloud)
        {
            EXPECT_EQ (request.param ("access_token"), kMixcloudToken);
            EXPECT_EQ (request.formPart ("name")->content, "My Mix \"live\"");
            // Mixcloud gets the start in seconds, 3 * 60 + 30, while SoundCloud's description
            // below shows the index as it stands in the sheet.
            EXPECT_EQ (request.formPart ("sections-1-start_time")->content, "210");
            EXPECT_EQ (request.formPart ("sections-0-artist")->content, "A & \\\"B\\\"");
            EXPECT_EQ (request.formPart ("sections-1-song")->content, "Peak");
        }
        else
        {
            // The token travels in a header, and the query stays empty, so it does not become part
            // of the address.
            EXPECT_EQ (request.header ("authorization"), std::string ("OAuth ") + kAccess);
            EXPECT_TRUE (request.query.empty());
            EXPECT_EQ (request.formPart ("track[sharing]")->content, "public");
            EXPECT_EQ (request.formPart ("track[description]")->content, "1. A & \\\"B\\\" - Opening [00:00:00]\n2. C - Peak [00:03:30]\n");
        }

        // The audio part is the recording as AAC.
        const auto m4a = root.file ("received.m4a");
        m4a.replaceWithData (audio->content.data(), audio->content.size());
        const auto decoded = rectest::decodeAac (m4a);
        ASSERT_TRUE (decoded.opened && decoded.isAac);
        EXPECT_EQ (decoded.channels, 2);
        EXPECT_EQ (decoded.sampleRate, 44100);
        const auto wav = rectest::readWav (j.recording);
        // An AAC frame holds 1024 samples, so 2048 allows two frames for the encoder's delay and
        // the padding at the end.
        EXPECT_NEAR ((double) decoded.left.size(), (double) wav.getNumSamples(), 2048.0);
        EXPECT_GT (correlationAfterOneSecond (decoded.left, fromFirstSound (wav, 0)), 0.98);
        EXPECT_GT (correlationAfterOneSecond (decoded.right, fromFirstSound (wav, 1)), 0.98);
        // The left channel is compared with the right one as well: without this, a file with the
        // same sound on both sides or a weak measure could go unnoticed.
        EXPECT_LT (correlationAfterOneSecond (decoded.left, fromFirstSound (wav, 1)), 0.5);
    }
}

TEST_F (ShareUpload, AnAacRecordingIsSentAsItIs)
{
    server.replyJson ("/upload/", R"({"result":{"key":"/dj/aac/"}})");
    // A small file, and one of 25 MiB that the body takes in three slices;
    // its bytes also hold many runs of hyphens, as a boundary would.
    std::string large ((std::size_t) 25 << 20, '\0');
    // A simple generator with a fixed start gives the same bytes in each run, so a failure can be
    // repeated.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < large.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        // One block of 4096 bytes in seven is all hyphens, starting with the first: bytes 0 to
        // 4095, then 28672 to 32767. The others take the generator's top byte.
        large[i] = (i / 4096) % 7 == 0 ? '-' : (char) (state >> 24);
    }
    // The literal is split because the f of ftyp is a hexadecimal digit and would be read as part
    // of \x18. The length of 26 keeps the leading zero bytes, at which a plain C string would end.
    const std::string small ("\0\0\0\x18" "ftypM4A whatever bytes", 26);
    const std::string* const files[] = { &small, &large };
    for (const auto* bytes : files)
    {
        SCOPED_TRACE (bytes->size());
        auto j = job (RecordingUpload::mixcloud, "Rec-3.m4a");
        j.recording.replaceWithData (bytes->data(), bytes->size());
        // The server remembers requests across the loop, and the count below is meant for this
        // file alone.
        server.clearRequests();
        const auto result = RecordingUpload (j).run();
        EXPECT_EQ (result.outcome, Outcome::done);
        const auto seen = server.requestsTo ("/upload/");
        ASSERT_EQ (seen.size(), 1u);
        ASSERT_NE (seen[0].formPart ("mp3"), nullptr);
        // Compared inside EXPECT_TRUE so that a mismatch does not print 25 MiB of bytes.
        EXPECT_TRUE (seen[0].formPart ("mp3")->content == *bytes);
        EXPECT_EQ (seen[0].formPart ("sections-0-artist"), nullptr); // no cue sheet, no track list
    }
}

TEST_F (ShareUpload, TransferFaultsEndAsTheirOutcome)
{
    // These are the fixture's settings with the server's certificate authority, kept to undo the
    // short time limit of the stalled case.
    const auto settings = platform::UrlSession::getSettings();
    const std::string address = R"({"permalink_url":"https://soundcloud.example/t/1"})";

    const struct
    {
        const char* name;
        std::function<void (LoopbackServer&, const std::string& path)> serve;
        Outcome outcome;
        juce::String message;
    } cases[] = {
        { "reply in three pieces",
          [&] (LoopbackServer& s, const std::string& path)
          {
              LoopbackServer::ByteResource r;
              r.bytes = address;
              // The address is 50 bytes long, so a piece is 50 / 3 + 1 = 17 bytes and the pieces
              // are 17, 17 and 16. Without the added 1 there would be a fourth piece of 2 bytes.
              r.pieceBytes = address.size() / 3 + 1;
              s.serveBytes (path, r);
          },
          Outcome::done, {} },
        { "stalled service", [&] (LoopbackServer& s, const std::string& path)
          {
              // A transfer is bounded; here to a second and a half.
              auto bounded = settings;
              bounded.totalTimeoutMs = 1500;
              platform::UrlSession::setSettings (bounded);
              s.stall (path);
          }, Outcome::transferError, {} },
        { "dropped connection",
          [&] (LoopbackServer& s, const std::string& path)
          {
              LoopbackServer::ByteResource r;
              r.bytes = address;
              // The connection ends after 10 of the 50 bytes. A reply cut short is a transfer
              // error and is not handed on as a service's answer.
              r.dropAfter = 10;
              s.serveBytes (path, r);
          },
          Outcome::transferError, {} },
        { "service error", [] (LoopbackServer& s, const std::string& path) { s.replyJson (path, R"({"errors":[{"error_message":"a"},{"error_message":"too long"}]})", 422); },
          Outcome::serviceError, "too long" },
        { "unknown answer", [] (LoopbackServer& s, const std::string& path) { s.replyJson (path, R"({"id":7})"); }, Outcome::serviceError, "UNKNOWN ERROR" },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case is a service of its own under the one server.
        const auto base = "/case" + std::to_string (++n);
        SoundcloudApi::setup ({ server.baseUrl() + base });
        // The token check succeeds in each case, so the fault is met at the upload itself.
        server.replyJson (base + "/me", "{}");
        // This runs just before the upload because the stalled case also changes the process's URL
        // settings here.
        c.serve (server, base + "/tracks");
        auto j = job (RecordingUpload::soundCloud, "Rec-4.m4a");
        j.recording.replaceWithText ("aac bytes");
        const auto result = RecordingUpload (j, soundCloudCredentials()).run();
        // Restored before the checks, so the next case does not inherit the limit of 1.5 seconds.
        platform::UrlSession::setSettings (settings);
        EXPECT_EQ (result.outcome, c.outcome) << result.message;
        // An address is given only after a success; the other outcomes leave it empty.
        EXPECT_EQ (result.updatedURL, c.outcome == Outcome::done ? "https://soundcloud.example/t/1" : "");
        // An empty expectation means that the message is not checked. Of the two messages in the
        // service's error the last, "too long", is reported, and an answer without a permalink_url
        // gives the fixed text.
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (result.message, c.message);
        }
        // The upload's own files are removed after a fault just as after a success.
        EXPECT_TRUE (j.conversionFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    }
}

TEST_F (ShareUpload, AnExpiredSoundCloudTokenIsRefreshedOnceAndTheUploadUsesTheNewOne)
{
    server.handle ("/me", [] (const LoopbackServer::Request& r)
                   {
                       LoopbackServer::Reply reply;
                       // Only the new access token is accepted. The first check with the old one
                       // gets a 401, which sets off the refresh.
                       reply.status = r.header ("authorization") == std::string ("OAuth ") + kNewAccess ? 200 : 401;
                       reply.body = "{}";
                       return reply;
                   });
    // The reply holds both tokens, and storeTokenReply writes both into the store.
    server.replyJson ("/oauth2/token/", std::string ("{\"access_token\":\"") + kNewAccess + "\",\"refresh_token\":\"" + kNewRefresh + "\"}");
    server.replyJson ("/tracks", R"({"permalink_url":"https://soundcloud.example/t/2"})");
    auto j = job (RecordingUpload::soundCloud, "Rec-5.m4a");
    j.recording.replaceWithText ("aac bytes");
    const auto result = RecordingUpload (j, soundCloudCredentials()).run();
    EXPECT_EQ (result.outcome, Outcome::done);

    const auto refreshes = server.requestsTo ("/oauth2/token/");
    ASSERT_EQ (refreshes.size(), 1u);
    EXPECT_EQ (refreshes[0].formPart ("grant_type")->content, "refresh_token");
    // The refresh is asked for with the old refresh token, which the reply then replaces.
    EXPECT_EQ (refreshes[0].formPart ("refresh_token")->content, kRefresh);
    EXPECT_EQ (refreshes[0].formPart ("client_secret")->content, kClientSecret);
    EXPECT_EQ (secrets.read ("sc-access"), kNewAccess);
    EXPECT_EQ (secrets.read ("sc-refresh"), kNewRefresh);
    // A single request with the new token shows that the body was not sent with the expired one
    // first.
    ASSERT_EQ (server.requestsTo ("/tracks").size(), 1u);
    EXPECT_EQ (server.requestsTo ("/tracks")[0].header ("authorization"), std::string ("OAuth ") + kNewAccess);
}

TEST_F (ShareUpload, CancelEndsTheUploadWithoutARequest)
{
    // The service would accept an upload, so the missing request comes from the cancel and not
    // from a fault.
    server.replyJson ("/upload/", R"({"result":{"key":"/x/"}})");
    const struct
    {
        const char* name;
        float cancelAt; // progress at which the user cancels
        bool requestMade;
    } cases[] = { { "during the conversion", 0.1f, false }, { "before anything", -1.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto j = job (RecordingUpload::mixcloud, "Rec-6.WAV");
        // A WAV file has to be converted before it is sent, which gives the first case something
        // to cancel.
        writeRecording (j.recording);
        // The callback needs the upload, but the upload is built from the job that holds the
        // callback. The pointer is captured by reference and set before run starts.
        RecordingUpload* running = nullptr;
        j.onProgress = [&] (float p)
        {
            // With cancelAt at 0.1 the first report from 0.1 up to 0.5 cancels. With -1 any report
            // below 0.5 would do so, but the cancel before run already decides that case.
            if (p >= c.cancelAt && p < 0.5f)
                running->cancel();
        };
        RecordingUpload upload (j);
        running = &upload;
        // A cancel that comes before run has to be remembered; run must not clear it when it
        // starts.
        if (c.cancelAt < 0)
            upload.cancel();
        const auto result = upload.run();
        EXPECT_EQ (result.outcome, Outcome::cancelled);
        EXPECT_LT (upload.getProgress(), 0.5f);
        EXPECT_FALSE (upload.hasStartedTransfer());
        EXPECT_TRUE (server.requestsTo ("/upload/").empty());
        EXPECT_TRUE (j.conversionFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    }
}

TEST_F (ShareUpload, TooLittleFreeSpaceEndsTheUploadBeforeAnythingIsWritten)
{
    server.replyJson ("/upload/", R"({"result":{"key":"/x/"}})");
    auto j = job (RecordingUpload::mixcloud, "Rec-7.WAV");
    writeRecording (j.recording);
    // The size sets the limit for the second case, so it is taken from the recording just made.
    const auto wav = j.recording.getSize();
    // The first case leaves no room beyond the spare bytes. The second is one byte short of two
    // quarters of the WAV plus the spare: for 400000 bytes that is the spare plus 199999. The
    // third has 1 TiB.
    const struct
    {
        juce::int64 free;
        Outcome outcome;
    } cases[] = { { RecordingUpload::kSpareBytes, Outcome::storageError },
                  { 2 * (wav / 4) + RecordingUpload::kSpareBytes - 1, Outcome::storageError },
                  { juce::int64 (1) << 40, Outcome::done } };
    for (const auto& c : cases)
    {
        // The upload asks this function for the free space in place of the real disk. It is set
        // anew in each round because it refers to that round's case.
        j.freeSpace = [&c, &j] (const juce::File& folder)
        {
            EXPECT_EQ (folder, j.conversionFolder);
            // Nothing of the upload's own is there before the check passes.
            if (c.outcome != Outcome::done)
            {
                EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
            }
            return c.free;
        };
        server.clearRequests();
        EXPECT_EQ (RecordingUpload (j).run().outcome, c.outcome) << c.free;
        // A refused upload makes no request, so lack of space is found before the service is
        // contacted.
        EXPECT_EQ (server.requestsTo ("/upload/").size(), c.outcome == Outcome::done ? 1u : 0u) << c.free;
    }
}

TEST_F (ShareUpload, AMissingOrUnconvertibleRecordingIsAStorageError)
{
    // The file is never created; the job merely names it.
    auto missing = job (RecordingUpload::mixcloud, "gone.WAV");
    EXPECT_EQ (RecordingUpload (missing).run().outcome, Outcome::storageError);

    auto mono = job (RecordingUpload::mixcloud, "mono.wav");
    {
        // The inner scope ends the writer's life before the upload opens the file. Its destructor
        // completes the WAV header and closes the stream.
        juce::WavAudioFormat wav;
        // One channel instead of the two that the recorder tests use; the conversion refuses it,
        // and the outcome is the same as for a missing file.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (mono.recording.createOutputStream().release(), kShareRate, 1, 16, {}, 0));
        juce::AudioBuffer<float> silence (1, 4410);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 4410);
    }
    EXPECT_EQ (RecordingUpload (mono).run().outcome, Outcome::storageError);
    // Both failures come before any contact with the service, so the server has seen no request at
    // all.
    EXPECT_TRUE (server.requests().empty());
}

} // namespace
