#include "Source/Platform/Url/UrlSession.h"
#include "Source/controller/FirmwareArchive.h"
#include "Source/controller/FirmwareUpdateClient.h"
#include "Source/controller/FirmwareUpdateList.h"
#include "support/LoopbackServer.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>

using djplay::FirmwareArchive;
using djplay::FirmwareUpdateClient;
using djplay::FirmwareUpdateList;
using Outcome = FirmwareUpdateClient::Outcome;

namespace
{

juce::MemoryBlock textBlock (const char* text) { return { text, std::strlen (text) }; }

TEST (FirmwareUpdateList, ReadsHeaderAndModelLines)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool valid;
        int kzt410, tiko4;
        const char* kzt410Url;
    };
    const Case cases[] = {
        { "the server's form", "x:y\nx TX481,124,https://127.0.0.1:1/f.zip\n", true, 124, 0,
          "https://127.0.0.1:1/f.zip" },
        { "header only", "x:y\n", false, 0, 0, "" },
        { "two colons in the header", "a:b:c\nx TX481,124,https://h/f.zip", false, 0, 0, "" },
        { "no colon", "header\nx TX481,124,https://h/f.zip", false, 0, 0, "" },
        { "carriage returns, lower case tiko", "h:1\r\nnew kzt-tiko4 fw,7,https://h/t.zip\r\n", true, 0, 7, "" },
        { "both names: the compact one", "h:1\nTX481 KZT-Tiko4,9,https://h/t.zip", true, 0, 9, "" },
        { "a comma in the address", "h:1\nTX481,5,https://h/a,b.zip", true, 0, 0, "" },
        { "the later line wins", "h:1\nTX481,5,https://h/a.zip\nTX481,6,https://h/b.zip", true, 6, 0,
          "https://h/b.zip" },
        { "negative", "h:1\nTX481,-5,https://h/a.zip", true, -5, 0, "https://h/a.zip" },
        { "not UTF-8", "h:1\nTX481,5,\xff\xfe", false, 0, 0, "" },
    };
    for (const auto& c : cases)
    {
        FirmwareUpdateList list;
        EXPECT_EQ (list.parse (textBlock (c.text)), c.valid) << c.what;
        EXPECT_EQ (list.latestVersion ("KZT-410"), c.kzt410) << c.what;
        EXPECT_EQ (list.latestVersion ("KZT-Tiko4"), c.tiko4) << c.what;
        EXPECT_EQ (list.downloadUrl ("KZT-410"), juce::String (c.kzt410Url)) << c.what;
    }
}

TEST (FirmwareUpdateList, VersionReadsLikeCIntegerConversionAndSaturates)
{
    const std::pair<const char*, int> cases[] = {
        { "  12", 12 }, { "12abc", 12 }, { "abc", 0 }, { "-5", -5 }, { "+7", 7 },
        { "99999999999", INT_MAX }, { "-99999999999", INT_MIN }, { "", 0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (FirmwareUpdateList::parseVersion (text), expected) << text;
}

// Archives made here: named entries of given sizes, and optionally a
// symbolic link.
juce::MemoryBlock makeArchive (const std::vector<std::pair<juce::String, std::size_t>>& entries,
                               const juce::File& linkTo = {})
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, size] : entries)
    {
        juce::MemoryBlock content (size, true);
        if (size > 0)
            static_cast<char*> (content.getData())[0] = 'F';
        builder.addEntry (new juce::MemoryInputStream (content, true), 9, name, juce::Time());
    }
    testkit::TemporaryFolder scratch;
    if (linkTo != juce::File())
    {
        const auto link = scratch.file ("kzt410_link.bin");
        EXPECT_TRUE (linkTo.createSymbolicLink (link, true));
        builder.addFile (link, 0, "kzt410_link.bin");
    }
    juce::MemoryOutputStream out;
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return out.getMemoryBlock();
}

TEST (FirmwareArchive, RefusesArchivesThatLeaveTheFolderOrFillTheDisk)
{
    testkit::TemporaryFolder root;
    const auto secret = root.file ("secret.bin");
    ASSERT_TRUE (secret.replaceWithText ("outside"));
    struct Case
    {
        const char* what;
        juce::MemoryBlock archive;
        bool extracted;
    };
    std::vector<std::pair<juce::String, std::size_t>> many;
    for (int i = 0; i < 65; ++i)
        many.emplace_back ("f" + juce::String (i), 1);
    const Case cases[] = {
        { "image and notes", makeArchive ({ { "kzt410__v124.bin", 4096 }, { "docs/readme.txt", 10 } }), true },
        { "a .. part", makeArchive ({ { "../x", 10 } }), false },
        { "a .. part deeper", makeArchive ({ { "a/../../x", 10 } }), false },
        { "absolute", makeArchive ({ { "/tmp/x", 10 } }), false },
        { "a symbolic link", makeArchive ({ { "a.txt", 1 } }, secret), false },
        { "65 entries", makeArchive (many), false },
        { "17 MiB", makeArchive ({ { "kzt410.bin", 17u << 20 } }), false },
        { "not an archive", textBlock ("plain text"), true },
    };
    for (const auto& c : cases)
    {
        const auto folder = root.file (".DL");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto archive = root.file ("a.zip");
        ASSERT_TRUE (archive.replaceWithData (c.archive.getData(), c.archive.getSize()));
        EXPECT_EQ (FirmwareArchive::extract (archive, folder), c.extracted) << c.what;
        // Nothing outside the folder, and a refused archive writes nothing.
        EXPECT_EQ (root.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << c.what;
        if (! c.extracted)
        {
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.what;
        }
        EXPECT_EQ (secret.loadFileAsString(), "outside") << c.what;
    }
}

TEST (FirmwareArchive, OnlyARegularFileCanBeTheImage)
{
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-410"), "kzt410");
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-Tiko4"), "kzttiko4");
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-4100"), "");

    testkit::TemporaryFolder folder;
    ASSERT_TRUE (folder.file ("a_kzt410_folder").createDirectory());
    ASSERT_TRUE (folder.file ("notes.txt").createSymbolicLink (folder.file ("b_kzt410_link"), true));
    EXPECT_FALSE (FirmwareArchive::findImage (folder.get(), "kzt410").exists());
    ASSERT_TRUE (folder.file ("c_kzt410.bin").replaceWithText ("x"));
    ASSERT_TRUE (folder.file ("d_KZT410.bin").replaceWithText ("x"));
    EXPECT_EQ (FirmwareArchive::findImage (folder.get(), "kzt410"), folder.file ("c_kzt410.bin"));
    EXPECT_FALSE (FirmwareArchive::findImage (folder.get(), "").exists());
    FirmwareArchive::emptyFolder (folder.get());
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A firmware server on 127.0.0.1 with a certificate of this run's own
// authority, trusted through the Url settings.
class FirmwareServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto settings = saved;
        settings.caFile = server.caFile();
        platform::UrlSession::setSettings (settings);
        ASSERT_TRUE (downloads.createDirectory());
    }
    void TearDown() override { platform::UrlSession::setSettings (saved); }

    juce::String base() const { return server.baseUrl(); }

    platform::UrlSettings saved = platform::UrlSession::getSettings();
    testkit::LoopbackServer server { testkit::LoopbackServer::Tls::matchingHost };
    testkit::TemporaryFolder root;
    juce::File downloads = root.file (".DL");
};

TEST_F (FirmwareServer, FetchesTheListOverVerifiedHttpsOnly)
{
    const auto list = "x:y\nx TX481,124," + base().toStdString() + "/f.zip\n";
    server.reply (FirmwareUpdateClient::kListPath, { 200, list, "text/plain", {} });
    const auto fetched = FirmwareUpdateClient::fetchList (base());
    ASSERT_FALSE (fetched.failed);
    FirmwareUpdateList parsed;
    ASSERT_TRUE (parsed.parse (fetched.data));
    EXPECT_EQ (parsed.latestVersion ("KZT-410"), 124);
    EXPECT_EQ (parsed.downloadUrl ("KZT-410"), base() + "/f.zip");

    server.reply (FirmwareUpdateClient::kListPath, { 404, "x:y\nTX481,999,https://h/f.zip", "text/plain", {} });
    EXPECT_TRUE (FirmwareUpdateClient::fetchList (base()).failed);

    server.clearRequests();
    const auto plain = base().replace ("https://", "http://");
    EXPECT_TRUE (FirmwareUpdateClient::fetchList (plain).failed);
    EXPECT_TRUE (FirmwareUpdateClient::fetchList ("").failed);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (FirmwareServer, DownloadsExtractsAndPicksTheModelsImage)
{
    const auto good = makeArchive ({ { "kzt410__v124.bin", 2048 }, { "kzttiko4__v300.bin", 16 } });
    server.serveBytes ("/f.zip", { std::string (static_cast<const char*> (good.getData()), good.getSize()) });
    const auto evil = makeArchive ({ { "kzt410.bin", 16 }, { "../x", 16 } });
    server.serveBytes ("/evil.zip", { std::string (static_cast<const char*> (evil.getData()), evil.getSize()) });
    const auto other = makeArchive ({ { "readme.txt", 16 } });
    server.serveBytes ("/other.zip", { std::string (static_cast<const char*> (other.getData()), other.getSize()) });
    server.reply ("/gone.zip", { 404, "no", "text/plain", {} });
    ASSERT_TRUE (downloads.getChildFile ("old_kzt410.bin").replaceWithText ("left over"));

    struct Case
    {
        const char* what;
        juce::String url;
        const char* model;
        Outcome outcome;
        const char* image;
    };
    const Case cases[] = {
        { "an image for the model", base() + "/f.zip", "KZT-410", Outcome::success, "kzt410__v124.bin" },
        { "an entry leaving the folder", base() + "/evil.zip", "KZT-410", Outcome::failedUncompress, "" },
        { "nothing for the model", base() + "/other.zip", "KZT-410", Outcome::notFoundUncompressFile, "" },
        { "not found", base() + "/gone.zip", "KZT-410", Outcome::failedDownload, "" },
        { "plain http", base().replace ("https://", "http://") + "/f.zip", "KZT-410", Outcome::noUsableAddress, "" },
        { "no address", "", "KZT-410", Outcome::noUsableAddress, "" },
    };
    for (const auto& c : cases)
    {
        const auto result = FirmwareUpdateClient::downloadFirmware (c.url, c.model, downloads);
        EXPECT_EQ (result.outcome, c.outcome) << c.what;
        EXPECT_EQ (result.image.getFileName(), juce::String (c.image)) << c.what;
        if (c.outcome == Outcome::success)
        {
            EXPECT_EQ (result.image.getParentDirectory(), downloads) << c.what;
        }
        EXPECT_FALSE (downloads.getChildFile ("old_kzt410.bin").exists()) << c.what;
        EXPECT_FALSE (root.file ("x").exists()) << c.what;
    }
}

TEST_F (FirmwareServer, ClientDeliversOnTheMessageThread)
{
    server.reply (FirmwareUpdateClient::kListPath, { 200, "x:y\nTX481,1,https://h/f.zip", "text/plain", {} });
    FirmwareUpdateClient client;
    bool delivered = false;
    client.startListFetch (base(), [&] (FirmwareUpdateClient::ListResult result) {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        EXPECT_FALSE (result.failed);
        delivered = true;
    });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return delivered; }, 10000));

    // A client gone before its outcome is delivered is not called.
    bool late = false;
    {
        FirmwareUpdateClient gone;
        gone.startListFetch ("", [&] (FirmwareUpdateClient::ListResult) { late = true; });
    }
    testkit::pumpMessages (50);
    EXPECT_FALSE (late);

    // A client gone during a transfer that would stall ends it at once.
    server.stall ("/stall.zip");
    {
        FirmwareUpdateClient stalled;
        stalled.startDownload (base() + "/stall.zip", "KZT-410", downloads, [&] (FirmwareUpdateClient::Download) {
            late = true;
        });
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ! server.requestsTo ("/stall.zip").empty(); }, 10000));
    }
    testkit::pumpMessages (20);
    EXPECT_FALSE (late);
}

} // namespace
