/*
 * Checks the firmware update path from the bottom up: reading the version list, unpacking
 * archives, fetching both over HTTPS, and last the on-screen flow that joins them. The plain tests
 * feed in byte blocks and archives built in memory, and the fixture tests serve the same kind of
 * data from a loopback TLS server. In the flow tests a launch on the navigator makes the slot
 * build an updater around a test controller, while a recording presenter stands in for the screen
 * and plays the user. Nothing advances in those tests unless the message thread is pumped, so each
 * wait also drives the controller. Settings that outlive a single test are put back in TearDown.
 */
#include "FirmwareTestSupport.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/FWUpdaterSlot.h"
#include "Source/controller/UpdateNavigator.h"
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

// The length comes from strlen, so the block has no terminating zero and holds just the bytes a
// server would send.
juce::MemoryBlock textBlock (const char* text) { return { text, std::strlen (text) }; }

TEST (FirmwareUpdateList, ReadsHeaderAndModelLines)
{
    struct Case
    {
        // Printed when an expectation fails, since the loop gives the cases no other name.
        const char* what;
        const char* text;
        bool valid;
        // Versions expected for the two models; 0 stands for a model that has no usable line.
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
        // A fresh list for each case, so a version left from the case before cannot satisfy a
        // lookup. The lookups run after a failed parse too, which must leave 0 and an empty
        // address.
        FirmwareUpdateList list;
        EXPECT_EQ (list.parse (textBlock (c.text)), c.valid) << c.what;
        // The lines carry TX481 but the lookup uses the name KZT-410: "x TX481,124,..." has to
        // come back as 124 for it.
        EXPECT_EQ (list.latestVersion ("KZT-410"), c.kzt410) << c.what;
        EXPECT_EQ (list.latestVersion ("KZT-Tiko4"), c.tiko4) << c.what;
        EXPECT_EQ (list.downloadUrl ("KZT-410"), juce::String (c.kzt410Url)) << c.what;
    }
}

// Leading blanks are skipped and reading stops at the first non-digit, so "12abc" gives 12 and
// "abc" gives 0. Values beyond the range of int stop at its ends rather than wrapping, so
// 99999999999 gives INT_MAX.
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
                               const juce::File& linkTo = {}, const juce::MemoryBlock* firstContent = nullptr)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, size] : entries)
    {
        // Zero-filled content deflates to very little, so an entry of 17 MiB still makes a small
        // archive.
        juce::MemoryBlock content (size, true);
        // The first byte is written only when there is one; an entry of size 0 has no storage to
        // write to.
        if (size > 0)
            static_cast<char*> (content.getData())[0] = 'F';
        // An image is stored as it is: its bytes do not compress.
        const bool image = firstContent != nullptr && &name == &entries.front().first;
        // The first entry is recognised by the address of its name, which works because the loop
        // binds references into the vector; a copied pair would never match. Its given size is
        // dropped here, which is why callers pass 0 for an image.
        if (image)
            content = *firstContent;
        // The stream takes its own copy of the bytes, because content is gone at the end of this
        // pass while the builder reads its entries only in writeToStream. The builder owns the
        // stream.
        builder.addEntry (new juce::MemoryInputStream (content, true), image ? 0 : 9, name, juce::Time());
    }
    // Has to live until writeToStream has run, since the builder looks at an added file only then.
    testkit::TemporaryFolder scratch;
    if (linkTo != juce::File())
    {
        // The link is real on disk, so the builder stores it as a link entry that names linkTo,
        // not as a copy of the file's bytes.
        const auto link = scratch.file ("kzt410_link.bin");
        EXPECT_TRUE (linkTo.createSymbolicLink (link, true));
        builder.addFile (link, 0, "kzt410_link.bin");
    }
    juce::MemoryOutputStream out;
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return out.getMemoryBlock();
}

// The archive with a 32-bit field of its nth central directory entry
// rewritten (16: the CRC-32, 24: the size inflated).
juce::MemoryBlock withCentralField (juce::MemoryBlock zip, int entry, int offset, std::uint32_t value)
{
    // The archive came in by value, so the caller's block keeps its old field.
    auto* bytes = static_cast<std::uint8_t*> (zip.getData());
    // Looks for the signature that starts a central directory entry; 46 is the fixed length of
    // such an entry, so a field at offset 16 or 24 lies inside the block. The countdown stands
    // last in the condition and so moves only on a signature: with entry 1 the first match lowers
    // it to 0 and the second match is taken.
    for (std::size_t i = 0; i + 46 <= zip.getSize(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2 && entry-- == 0)
        {
            // Zip fields are little-endian, so the lowest byte goes first: 1024 is written as 00
            // 04 00 00.
            for (int b = 0; b < 4; ++b)
                bytes[i + (std::size_t) offset + (std::size_t) b] = (std::uint8_t) (value >> (8 * b));
            return zip;
        }
    ADD_FAILURE() << "no such entry";
    return zip;
}

TEST (FirmwareArchive, RefusesArchivesThatLeaveTheFolderOrFillTheDisk)
{
    testkit::TemporaryFolder root;
    // Target of the link entry, placed beside the extraction folder. Its text is compared after
    // each case, so a write that followed the link would show.
    const auto secret = root.file ("secret.bin");
    ASSERT_TRUE (secret.replaceWithText ("outside"));
    struct Case
    {
        const char* what;
        juce::MemoryBlock archive;
        // The value extract must return. Plain text that is no archive expects true: finding
        // nothing to unpack is not a refusal, unlike an archive that breaks a rule.
        bool extracted;
    };
    // One-byte files with distinct names, f0 to f64, so that neither size nor a clash of names can
    // be the cause of the refusal, only the count of 65.
    std::vector<std::pair<juce::String, std::size_t>> many;
    for (int i = 0; i < 65; ++i)
        many.emplace_back ("f" + juce::String (i), 1);
    // The size limit is tried in two ways. One archive declares its 17 MiB openly, the other has
    // the declared size rewritten to 1024, so that only counting the bytes while inflating can
    // catch it. In both rewritten archives notes.txt comes first and is sound, which means
    // something may already be on disk when the second entry fails.
    const Case cases[] = {
        { "image and notes", makeArchive ({ { "kzt410__v124.bin", 4096 }, { "docs/readme.txt", 10 } }), true },
        { "a .. part", makeArchive ({ { "../x", 10 } }), false },
        { "a .. part deeper", makeArchive ({ { "a/../../x", 10 } }), false },
        { "absolute", makeArchive ({ { "/tmp/x", 10 } }), false },
        { "a symbolic link", makeArchive ({ { "a.txt", 1 } }, secret), false },
        { "65 entries", makeArchive (many), false },
        { "17 MiB", makeArchive ({ { "kzt410.bin", 17u << 20 } }), false },
        { "not an archive", textBlock ("plain text"), true },
        // Refused part way: what was written before goes again.
        { "an entry claiming 1 KiB that inflates to 17 MiB",
          withCentralField (makeArchive ({ { "notes.txt", 10 }, { "kzt410.bin", 17u << 20 } }), 1, 24, 1024), false },
        { "a damaged entry (its CRC-32 differs)",
          withCentralField (makeArchive ({ { "notes.txt", 10 }, { "kzt410.bin", 4096 } }), 1, 16, 0x12345678u), false },
    };
    for (const auto& c : cases)
    {
        const auto folder = root.file (".DL");
        // An accepted case leaves its files here, so the folder is made anew before each one. The
        // root then holds exactly three items: secret.bin, .DL and a.zip. An entry such as "../x"
        // that got out would make it four.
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
    // The identifier is the model name in lower case without its hyphen. The whole name has to
    // match: KZT-4100 merely starts like a known model and gets an empty identifier.
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-410"), "kzt410");
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-Tiko4"), "kzttiko4");
    EXPECT_EQ (FirmwareUpdateClient::identifierFor ("KZT-4100"), "");

    testkit::TemporaryFolder folder;
    // The directory and the link both carry the identifier in their names and sort ahead of the
    // regular file, so a search by name alone would return one of them.
    ASSERT_TRUE (folder.file ("a_kzt410_folder").createDirectory());
    // notes.txt is never created, so the link points at nothing; it must neither count as an image
    // nor survive emptyFolder.
    ASSERT_TRUE (folder.file ("notes.txt").createSymbolicLink (folder.file ("b_kzt410_link"), true));
    EXPECT_FALSE (FirmwareArchive::findImage (folder.get(), "kzt410").exists());
    ASSERT_TRUE (folder.file ("c_kzt410.bin").replaceWithText ("x"));
    ASSERT_TRUE (folder.file ("d_KZT410.bin").replaceWithText ("x"));
    EXPECT_EQ (FirmwareArchive::findImage (folder.get(), "kzt410"), folder.file ("c_kzt410.bin"));
    // Every name contains the empty string, so an empty identifier needs its own refusal. It is
    // what identifierFor returns for an unknown model, and without the refusal such a model would
    // be given some other model's image.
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
        // Starts from a copy of the saved settings, so only the certificate authority differs
        // during the test.
        auto settings = saved;
        settings.caFile = server.caFile();
        platform::UrlSession::setSettings (settings);
        ASSERT_TRUE (downloads.createDirectory());
    }
    // The settings are shared by all sessions in the process; left in place, they would have later
    // tests trust an authority that belongs to this server.
    void TearDown() override { platform::UrlSession::setSettings (saved); }

    juce::String base() const { return server.baseUrl(); }

    // Read while the fixture is being constructed, before SetUp changes the settings, so these are
    // the values to go back to.
    platform::UrlSettings saved = platform::UrlSession::getSettings();
    testkit::LoopbackServer server { testkit::LoopbackServer::Tls::matchingHost };
    // Declared ahead of downloads, whose initialiser uses it; members are initialised in the order
    // they are declared.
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

    // The body would parse and offers a higher version, so the status alone has to make the fetch
    // fail.
    server.reply (FirmwareUpdateClient::kListPath, { 404, "x:y\nTX481,999,https://h/f.zip", "text/plain", {} });
    EXPECT_TRUE (FirmwareUpdateClient::fetchList (base()).failed);

    // Forgets the two fetches above, so that an empty log at the end shows that neither the http
    // address nor the empty one led to a request.
    server.clearRequests();
    const auto plain = base().replace ("https://", "http://");
    EXPECT_TRUE (FirmwareUpdateClient::fetchList (plain).failed);
    EXPECT_TRUE (FirmwareUpdateClient::fetchList ("").failed);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (FirmwareServer, DownloadsExtractsAndPicksTheModelsImage)
{
    // Holds images for both models, so taking whichever file is there is not enough; the model's
    // identifier has to choose.
    const auto good = makeArchive ({ { "kzt410__v124.bin", 2048 }, { "kzttiko4__v300.bin", 16 } });
    server.serveBytes ("/f.zip", { std::string (static_cast<const char*> (good.getData()), good.getSize()) });
    // The model's own image comes first and is sound, yet the second entry has to spoil the whole
    // archive: the expected outcome is failedUncompress, not success with the good half.
    const auto evil = makeArchive ({ { "kzt410.bin", 16 }, { "../x", 16 } });
    server.serveBytes ("/evil.zip", { std::string (static_cast<const char*> (evil.getData()), evil.getSize()) });
    const auto other = makeArchive ({ { "readme.txt", 16 } });
    server.serveBytes ("/other.zip", { std::string (static_cast<const char*> (other.getData()), other.getSize()) });
    server.reply ("/gone.zip", { 404, "no", "text/plain", {} });
    // Its name fits the model, so it would pass for a fresh image if a download did not clear the
    // folder first.
    ASSERT_TRUE (downloads.getChildFile ("old_kzt410.bin").replaceWithText ("left over"));

    struct Case
    {
        const char* what;
        juce::String url;
        const char* model;
        // The outcome tells how far the download got: address, transfer, unpacking, then the
        // search for an image. Only success comes with a file; otherwise the image has an empty
        // name.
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
        // "../x" taken from the downloads folder would land here.
        EXPECT_FALSE (root.file ("x").exists()) << c.what;
    }
}

TEST_F (FirmwareServer, ClientDeliversOnTheMessageThread)
{
    server.reply (FirmwareUpdateClient::kListPath, { 200, "x:y\nTX481,1,https://h/f.zip", "text/plain", {} });
    FirmwareUpdateClient client;
    bool delivered = false;
    // The callback writes to locals by reference, so the wait below must finish before they go out
    // of scope.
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
        // An empty address fails without a server, so an outcome exists almost at once; the client
        // is destroyed at the closing brace, before any message has been pumped that could deliver
        // it.
        gone.startListFetch ("", [&] (FirmwareUpdateClient::ListResult) { late = true; });
    }
    // Gives a delivery that was already queued the time to run, otherwise the check would pass for
    // lack of opportunity.
    testkit::pumpMessages (50);
    EXPECT_FALSE (late);

    // A client gone during a transfer that would stall ends it at once.
    server.stall ("/stall.zip");
    {
        FirmwareUpdateClient stalled;
        stalled.startDownload (base() + "/stall.zip", "KZT-410", downloads, [&] (FirmwareUpdateClient::Download) {
            late = true;
        });
        // Waits until the server has seen the request, so the client is destroyed in the middle of
        // the transfer and not before it began. Its destructor has to end the transfer, as the
        // stalled reply will not.
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ! server.requestsTo ("/stall.zip").empty(); }, 10000));
    }
    testkit::pumpMessages (20);
    EXPECT_FALSE (late);
}

// What the flow put on screen, in order, and the stack of what is shown.
class RecordingPresenter : public djplay::FirmwareAlertPresenter
{
public:
    using Kind = djplay::FirmwareAlert::Kind;

    void showAlert (std::shared_ptr<djplay::FirmwareAlert> alert) override
    {
        shown.add (nameOf (alert->kind));
        // The braces evaluate from left to right, so the name is read from the alert before the
        // pointer is moved into the entry.
        stack.push_back ({ nameOf (alert->kind), std::move (alert), {}, {} });
    }
    // Null both when nothing is shown and when the agreement is on top, since that entry has no
    // alert.
    std::shared_ptr<djplay::FirmwareAlert> topAlert() override { return stack.empty() ? nullptr : stack.back().alert; }
    // The completion is posted rather than called, so the caller returns before it runs, and it is
    // posted even when there was nothing to dismiss. A test has to pump messages for the flow to
    // go on.
    void dismissTop (bool, std::function<void()> completion) override
    {
        if (! stack.empty())
            stack.pop_back();
        if (completion)
            juce::MessageManager::callAsync (std::move (completion));
    }
    void messageChanged (djplay::FirmwareAlert& alert) override { lastMessage = alert.message; }
    void showAgreement (std::function<void()> agree, std::function<void()> cancel) override
    {
        shown.add ("agreement");
        // The null alert marks this entry as the agreement; tap and agree tell the two sorts apart
        // by it.
        stack.push_back ({ "agreement", nullptr, std::move (agree), std::move (cancel) });
    }

    // Taps the button of that title on the alert on top; false when none.
    bool tap (const juce::String& title)
    {
        if (stack.empty() || stack.back().alert == nullptr)
            return false;
        for (const auto& action : stack.back().alert->actions)
            if (action.title == title)
            {
                // Copied out first, because popping the entry may free the alert that owns the
                // action. The entry is popped before the call, so a screen the effect puts up
                // lands on top and is not the one removed.
                const auto effect = action.effect;
                stack.pop_back();
                effect();
                return true;
            }
        return false;
    }
    bool agree()
    {
        if (stack.empty() || stack.back().alert != nullptr)
            return false;
        // Same order as in tap: copy, pop, then call, so that what follows the agreement is pushed
        // onto a stack without it.
        const auto agreed = stack.back().agree;
        stack.pop_back();
        agreed();
        return true;
    }
    juce::String top() const { return stack.empty() ? juce::String() : stack.back().name; }

    static juce::String nameOf (Kind kind)
    {
        // Indexed by the number of the kind, so the names must keep the order of the enumerators;
        // a new kind needs its name at the matching place.
        static const char* const names[] = { "update available", "verifying", "up to date", "update guide",
                                             "cancelled", "downloading", "installing", "complete",
                                             "network error", "update error" };
        return names[(int) kind];
    }

    juce::StringArray shown;
    juce::String lastMessage;

private:
    struct Entry
    {
        juce::String name;
        std::shared_ptr<djplay::FirmwareAlert> alert;
        std::function<void()> agree, cancel;
    };
    std::vector<Entry> stack;
};

// The whole flow against the loopback firmware server, with a test
// controller behind the updater the slot makes; the server is the stored
// setting.
class FirmwareFlow : public FirmwareServer
{
protected:
    void SetUp() override
    {
        // Runs first because it creates the downloads folder and makes the server's certificate
        // trusted, which the flow depends on.
        FirmwareServer::SetUp();
        // Moves the defaults to a file in the temporary folder. This has to come before the server
        // address is stored, or the address would go into the defaults in use until then.
        platform::UserDefaults::setStandardFile (root.file ("defaults.json"));
        platform::UserDefaults::standard().setObject (base(), djplay::UpdateNavigator::kServerSetting);
        // Without a delay the error screens appear as soon as messages are pumped.
        navigator.setErrorDelayMs (0);
        djplay::DeviceManager::getInstance().connect ("KZT-410", nullptr);
        testkit::pumpMessages (5);
    }
    void TearDown() override
    {
        // Undone in reverse order; the device manager is a singleton, so a controller left
        // connected would still be there for the next test.
        djplay::DeviceManager::getInstance().disconnect ("KZT-410");
        testkit::pumpMessages (5);
        platform::UserDefaults::setStandardFile ({});
        FirmwareServer::TearDown();
    }

    // A version of 124 gives the line "x TX481,124,<base>/f.zip". The header is a parameter so
    // that a case can break it and leave the model line sound.
    void serveList (int version, const char* header = "x:y")
    {
        const auto list = std::string (header) + "\nx TX481," + std::to_string (version) + "," + base().toStdString()
                          + "/f.zip\n";
        server.reply (FirmwareUpdateClient::kListPath, { 200, list, "text/plain", {} });
    }
    void serveArchive (const juce::MemoryBlock& archive)
    {
        server.serveBytes ("/f.zip", { std::string (static_cast<const char*> (archive.getData()), archive.getSize()) });
    }
    // Runs the controller's answers and the message thread until `done`.
    bool runUntil (const std::function<bool()>& done, int timeoutMs = 20000)
    {
        return testkit::pumpMessagesUntil ([&] {
            // The cast gives null while the slot is empty, and then only messages are pumped.
            // Otherwise the controller gets its turn before done is asked, so an answer it gives
            // can count in the same pass.
            if (auto* updater = dynamic_cast<djplay::ModelFWUpdater*> (slot.get()))
                controller->run (*updater);
            return done();
        }, timeoutMs);
    }
    bool runUntilShown (const char* what) { return runUntil ([&] { return presenter.top() == what; }); }

    // Read when the slot builds an updater, so a new value takes effect only after the slot has
    // been released and asked again.
    const char* controllerVersion = "1.23";
    // The updater gets a bare pointer to this controller. Declared before the slot, it is
    // destroyed after it, so the pointer holds for as long as the updater exists.
    std::unique_ptr<firmwaretest::TestController> controller;
    djplay::FWUpdaterSlot slot { [this] (const juce::String& model) -> std::unique_ptr<djplay::FWUpdater> {
        const auto* fwModel = djplay::FWModel::forControllerName (model);
        if (fwModel == nullptr)
            return nullptr;
        // Replacing the controller destroys the one before, so the slot should be released before
        // a launch that builds another updater.
        controller = std::make_unique<firmwaretest::TestController> (*fwModel, controllerVersion);
        return std::make_unique<djplay::ModelFWUpdater> (*fwModel, controller.get());
    } };
    RecordingPresenter presenter;
    // Declared last and so destroyed first, while the presenter and the slot it was given still
    // exist.
    djplay::UpdateNavigator navigator { presenter, slot, downloads };
};

TEST_F (FirmwareFlow, AManualUpdateOffersAgreesDownloadsAndInstalls)
{
    serveList (124);
    // The image carries 1.24 to agree with the listed 124; an older one would end in an update
    // error.
    const auto image = firmwaretest::makeImage ("1.24");
    serveArchive (makeArchive ({ { "kzt410__v124.bin", 0 }, { "readme.txt", 10 } }, {}, &image));

    navigator.launch (djplay::UpdateNavigator::manual, "KZT-410");
    // The controller reports 1.23 against a listed 124, so an update is offered.
    ASSERT_TRUE (runUntilShown ("update available"));
    ASSERT_TRUE (presenter.tap ("Update Now"));
    ASSERT_EQ (presenter.top(), "agreement");
    ASSERT_TRUE (presenter.agree());
    ASSERT_TRUE (runUntilShown ("complete"));
    EXPECT_EQ (presenter.shown, juce::StringArray ({ "verifying", "update available", "agreement", "downloading",
                                                     "installing", "complete" }));
    EXPECT_EQ (presenter.lastMessage, "100.00 %");
    EXPECT_FALSE (navigator.getErrorCode().has_value());
    // Both the downloaded archive and the unpacked files must be gone by the time the flow reports
    // completion.
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The flow counts as running until its last alert has been answered, not merely until the
    // install is done.
    EXPECT_TRUE (navigator.isRunning());
    ASSERT_TRUE (presenter.tap ("OK"));
    EXPECT_FALSE (navigator.isRunning());
    EXPECT_EQ (djplay::UpdateNavigator::progressText (0.5f), "50.00 %");
}

TEST_F (FirmwareFlow, EndsAsTheVersionsTheListAndTheArchiveSay)
{
    struct Case
    {
        const char* what;
        int launchType;
        const char* controllerVersion;
        std::function<void()> serve;
        juce::StringArray shown;
        // Empty when no error is expected, which differs from 0: that is the code for a list that
        // could not be fetched.
        std::optional<int> code;
        // Whether the list may be asked for at all; a controller without a readable version must
        // reach the guide with no request made.
        bool listRequested;
    };
    const auto archiveOf = [] (std::vector<std::pair<juce::String, std::size_t>> entries, const juce::MemoryBlock* image) {
        return makeArchive (entries, {}, image);
    };
    // The archive lists 124 and names its file v124, but the image itself says 1.22, so the check
    // has to read the image and not trust the name.
    static const auto older = firmwaretest::makeImage ("1.22");
    const auto manual = djplay::UpdateNavigator::manual, automatic = djplay::UpdateNavigator::automatic;
    // The codes tell the stages apart: 0 for a list not fetched, 1 for one that is malformed or
    // holds a negative version, 1001 for a refused archive, 1002 for no image for the model, -1
    // for an image older than listed. A controller at 0.00 goes from verifying straight to the
    // agreement with no offer between. The same missing list shows an error after a manual launch
    // and nothing after an automatic one.
    const std::vector<Case> cases {
        { "up to date, manual", manual, "1.24", [this] { serveList (124); },
          { "verifying", "up to date" }, std::nullopt, true },
        { "up to date, automatic", automatic, "1.24", [this] { serveList (124); }, {}, std::nullopt, true },
        { "no version, automatic", automatic, "\x7f\x7f\x7f\x7f", [this] { serveList (124); },
          { "update guide" }, std::nullopt, false },
        { "negative list version", manual, "1.23", [this] { serveList (-5); },
          { "verifying", "network error" }, 1, true },
        { "two colons in the header", manual, "1.23", [this] { serveList (124, "a:b:c"); },
          { "verifying", "network error" }, 1, true },
        { "no list", manual, "1.23",
          [this] { server.reply (FirmwareUpdateClient::kListPath, { 404, "x:y", "text/plain", {} }); },
          { "verifying", "network error" }, 0, true },
        { "no list, automatic", automatic, "1.23",
          [this] { server.reply (FirmwareUpdateClient::kListPath, { 404, "x:y", "text/plain", {} }); },
          {}, std::nullopt, true },
        { "an entry leaving the folder", manual, "0.00",
          [&] { serveList (124); serveArchive (archiveOf ({ { "kzt410.bin", 16 }, { "../x", 16 } }, nullptr)); },
          { "verifying", "agreement", "downloading", "update error" }, 1001, true },
        { "17 MiB", manual, "0.00",
          [&] { serveList (124); serveArchive (archiveOf ({ { "kzt410.bin", 17u << 20 } }, nullptr)); },
          { "verifying", "agreement", "downloading", "update error" }, 1001, true },
        { "nothing for the model", manual, "0.00",
          [&] { serveList (124); serveArchive (archiveOf ({ { "kzttiko4__v1.bin", 16 } }, nullptr)); },
          { "verifying", "agreement", "downloading", "update error" }, 1002, true },
        { "an older image than listed", manual, "0.00",
          [&] { serveList (124); serveArchive (archiveOf ({ { "kzt410__v124.bin", 0 } }, &older)); },
          { "verifying", "agreement", "downloading", "update error" }, -1, true },
    };
    for (const auto& c : cases)
    {
        server.clearRequests();
        // Assigned in place, because the navigator was built with this very object.
        presenter = RecordingPresenter();
        // Drops the updater of the case before, so that the launch builds one with the controller
        // version set below.
        slot.release();
        controllerVersion = c.controllerVersion;
        c.serve();
        navigator.launch (c.launchType, "KZT-410");
        bool agreed = false;
        // Agrees as soon as asked, then reads the top again because agreeing may have changed it.
        // The wait ends on a screen that is not a passing stage, or when the flow stops without
        // one, as the quiet automatic cases do. A timeout is not checked here; it shows up in the
        // comparisons below.
        runUntil ([&] {
            if (presenter.top() == "agreement")
                agreed = presenter.agree();
            const auto top = presenter.top();
            return (top.isNotEmpty() && top != "verifying" && top != "downloading" && top != "agreement")
                   || ! navigator.isRunning();
        });
        // Lets a surplus screen appear, so that it would spoil the comparison of what was shown.
        testkit::pumpMessages (20);
        EXPECT_EQ (presenter.shown, c.shown) << c.what;
        EXPECT_EQ (navigator.getErrorCode(), c.code) << c.what;
        EXPECT_EQ (! server.requestsTo (FirmwareUpdateClient::kListPath).empty(), c.listRequested) << c.what;
        EXPECT_EQ (agreed, c.shown.contains ("agreement")) << c.what;
        EXPECT_FALSE (root.file ("x").exists()) << c.what;
    }
}

TEST_F (FirmwareFlow, WithoutAServerAManualCheckFailsAndAnAutomaticOneIsQuiet)
{
    // SetUp stored the address; without it there is nowhere to fetch from, and the code is 0 as
    // for a list that is not found.
    platform::UserDefaults::standard().removeObjectForKey (djplay::UpdateNavigator::kServerSetting);
    navigator.launch (djplay::UpdateNavigator::manual, "KZT-410");
    ASSERT_TRUE (runUntilShown ("network error"));
    EXPECT_EQ (navigator.getErrorCode(), 0);

    // A clean record is needed, or the error from the manual launch would count against the
    // automatic one.
    presenter = RecordingPresenter();
    slot.release();
    navigator.launch (djplay::UpdateNavigator::automatic, "KZT-410");
    EXPECT_TRUE (runUntil ([&] { return ! navigator.isRunning(); }));
    EXPECT_TRUE (presenter.shown.isEmpty());
    // Covers both launches, as the log has not been cleared since the test began.
    EXPECT_TRUE (server.requests().empty());

    // No supported controller: the version request is refused.
    djplay::DeviceManager::getInstance().disconnect ("KZT-410");
    // Gives the disconnection time to be handled before the next launch looks for a controller.
    testkit::pumpMessages (5);
    slot.release();
    navigator.launch (djplay::UpdateNavigator::manual, "KZT-410");
    ASSERT_TRUE (runUntilShown ("update error"));
    EXPECT_EQ (navigator.getErrorCode(), -1);
}

} // namespace
